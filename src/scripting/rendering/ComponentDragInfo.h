#pragma once

#include "scripting/content/components/ScriptPanel.h"

namespace vexa
{
class ScriptContentComponent;

/** One drag from a script panel to another component. The script paints the image, judges each target, and hears the outcome.

    Deleting it without stop() cancels the drag, and tells the script nothing.
*/
class ComponentDragInfo final : private juce::MouseListener
{
public:
    /** Null unless the data has both "paintRoutine" and "dragCallback", and the mouse is being dragged. */
    static std::unique_ptr<ComponentDragInfo> start (ScriptContentComponent&, ScriptPanel& source, juce::Component& control,
                                                     const juce::var& data);
    ~ComponentDragInfo() override;

    void repaintDragImage();

    /** Whether the script takes the component under the mouse. */
    bool hasValidTarget() const noexcept { return isValid; }

    /** Queues the script's callback. */
    void stop();

    /** Keeps the drag going when the controls are built again, as the source's control is about to go. */
    void leaveSourceControl();

private:
    ComponentDragInfo (ScriptContentComponent&, ScriptPanel& source, juce::Component& control, const juce::var& data);

    void mouseDrag (const juce::MouseEvent&) override;
    juce::ScaledImage createDragImage();
    juce::String getTargetId() const { return target != nullptr ? target->getName().toString() : juce::String(); }

    ScriptContentComponent& view;
    const ScriptPanel::Ptr source;
    const WeakCallbackHolder paintRoutine, isValidFunction;
    const bool hasValidityCheck;
    juce::var canvas;
    ScriptCallbackSlot dragCallback;

    juce::Component areaComponent; // what JUCE sees as the source, so that its drag ends when this goes
    ScriptComponent::Ptr target;
    bool isValid = false;
};
} // namespace vexa
