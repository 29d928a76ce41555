#pragma once

#include "nodes/editor/ModulationSourceBaseComponent.h"
#include "nodes/editor/NodalisExtraComponent.h"
#include "nodes/runtime/VexaDspBase.h"

namespace nodalis
{
class NodeBase;
}

namespace nodalis::control
{
/** Two bars under the "Value1" and "Value2" knobs, the selected one opaque, above the drag strip of the output. */
class input_toggle_editor : public NodalisExtraComponent<mothernode>
{
public:
    input_toggle_editor (mothernode*, vexa::PooledUIUpdater*, NodeBase&);

    /** Whether the node's "Input" selects the first value. */
    bool isUsingValue1() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override
    {
        NodalisExtraComponent::timerCallback();
        repaint();
    }

private:
    juce::WeakReference<NodeBase> node;
    ModulationSourceBaseComponent dragger;
};

/** A circle that flashes with every impulse of the node and fades by a step on each tick; the whole editor is the drag
    strip of the output.
*/
class resetter_editor : public NodalisExtraComponent<mothernode>
{
public:
    /** The node's count of impulses, read without a lock. */
    using CountReader = std::function<int (mothernode&)>;

    resetter_editor (mothernode*, vexa::PooledUIUpdater*, CountReader);

    float getFlashAlpha() const noexcept { return flashAlpha; }

    /** Over the drag strip, which covers the whole editor. */
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

private:
    CountReader readCount;
    int lastCount = 0;
    float flashAlpha = 0.0f;
    juce::Rectangle<float> flashArea;
    ModulationSourceBaseComponent dragger;
};

/** The rows of the control node editors. */
void registerControlNodeEditors();
} // namespace nodalis::control
