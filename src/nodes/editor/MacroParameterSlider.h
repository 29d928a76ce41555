#pragma once

#include "nodes/editor/ParameterSlider.h"
#include "ui/widgets/controls/VexaShapeButton.h"

#include <optional>

namespace nodalis
{
/** The knob of a container's macro parameter: a ParameterSlider that, in edit mode, is the drag source of new
    connections, with a warning when its range differs from a connected target's. Delete removes the parameter, F11
    selects its targets.
*/
class MacroParameterSlider final : public juce::Component
{
public:
    MacroParameterSlider (NodeBase* node, int parameterIndex);
    ~MacroParameterSlider() override;

    ParameterSlider& getSlider() noexcept { return slider; }
    juce::Button& getWarningButton() noexcept { return warningButton; }
    bool isInEditMode() const noexcept { return editMode; }
    Parameter* getParameter() const noexcept { return slider.getParameter(); }

    void setDragMode (bool on);

    void resized() override;
    void paintOverChildren (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

    /** Checks every parameter of the container against the macro's connections: the warning shows while any connected
        target's range differs from the macro's, and keeps its state when no target was found.
    */
    void checkAllParametersForWarning (const juce::Identifier& = {}, const juce::var& = {});

    /** After a change of one parameter's range: every target is checked again when it is one of them, so that a target
        that matches never hides another that does not.
    */
    void checkParameterForWarning (const juce::ValueTree& parameterTree);

    /** Asks whether to take the range of the first target. */
    void copyFirstTargetRange();

private:
    /** Empty when no connection of the macro drives that parameter, else whether their ranges are all the macro's. */
    std::optional<bool> matchesMacroRange (const juce::ValueTree& parameterTree) const;

    vexa::IconPathFactory factory;
    bool editMode = false;
    ParameterSlider slider;
    vexa::VexaShapeButton warningButton;
    vexa::valuetree::RecursivePropertyListener networkRangeListener;
    vexa::valuetree::PropertyListener ownRangeListener;
    vexa::valuetree::ChildListener connectionsListener;
};
} // namespace nodalis
