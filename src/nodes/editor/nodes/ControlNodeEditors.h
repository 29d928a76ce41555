#pragma once

#include "nodes/editor/ModulationSourceBaseComponent.h"
#include "nodes/editor/NodalisExtraComponent.h"
#include "nodes/editor/connections/DynamicListEditor.h"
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

    /** The dot, under the drag strip that covers the whole editor and draws its icon at the other end. */
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

private:
    CountReader readCount;
    int lastCount = 0;
    float flashAlpha = 0.0f;
    juce::Rectangle<float> flashArea;
    ModulationSourceBaseComponent dragger;
};

/** The transport's state as a play or stop icon, beside the drag strip of the output. */
class TransportDisplay final : public juce::Component, public vexa::PooledUIUpdater::SimpleTimer
{
public:
    explicit TransportDisplay (vexa::PooledUIUpdater*);

    bool isPlaying() const noexcept { return playing; }

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Reads the clock of the controller found above it, or in a node's component that of the node's network; without
        either it keeps its last state.
    */
    void timerCallback() override;

private:
    bool playing = false;
    juce::Rectangle<float> iconArea;
    ModulationSourceBaseComponent dragger;
};

/** The tempo node's duration in milliseconds, with a dot that blinks at that period. The whole display is the drag
    source of the output.
*/
class TempoDisplay final : public ModulationSourceBaseComponent
{
public:
    TempoDisplay (vexa::PooledUIUpdater*, mothernode* tempoNode);

    /** The shown duration, truncated to whole milliseconds. */
    juce::String getText() const;

    bool isBlinkOn() const noexcept { return blinkOn; }

    void paint (juce::Graphics&) override;
    void timerCallback() override;

private:
    juce::WeakReference<mothernode> node;
    double lastDuration = 0.0;
    bool blinkOn = false;
    juce::uint32 lastBlinkTime = 0;
    juce::Path icon;
};

/** A pad that sets the node's X and Y by dragging, with a dot at the last values of its two outputs and a trail of
    where it has been.
*/
class xy_editor final : public NodalisExtraComponent<mothernode>
{
public:
    static constexpr int maxTrailLength = 19;

    xy_editor (mothernode*, vexa::PooledUIUpdater*, NodeBase&);

    const std::vector<juce::Point<float>>& getTrail() const noexcept { return trail; }
    juce::Point<float> getCurrentPoint() const noexcept { return current; }

    juce::Rectangle<float> getPadArea() const noexcept;

    /** The handles of output 0, "X", and output 1, "Y"; null for a node that is gone. */
    parameter::ui::dynamic_list_editor::DragComponent* getHandle (int outputIndex) const noexcept;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDrag (const juce::MouseEvent&) override;
    void timerCallback() override;

private:
    juce::Rectangle<float> getDotArea (juce::Point<float> normalised) const noexcept;

    juce::WeakReference<NodeBase> node;
    std::vector<juce::Point<float>> trail;
    juce::Point<float> current;
    std::unique_ptr<parameter::ui::dynamic_list_editor::DragComponent> xHandle, yHandle;
};

/** The rows of the control node editors. */
void registerControlNodeEditors();
} // namespace nodalis::control
