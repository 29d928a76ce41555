#pragma once

#include "nodes/editor/ModulationSourceBaseComponent.h"
#include "nodes/editor/NodalisExtraComponent.h"
#include "nodes/library/control/MultiParameter.h"
#include "ui/style/look_and_feel/NodalisComboBoxLookAndFeel.h"

/** The editors of the combined-parameter nodes. Each polls a plain copy of its node's first voice on the pooled timer
    and draws the node's transfer or state from it; the node takes no lock for the copy. Message thread only.
*/
namespace nodalis::control
{
/** The curves of a transfer function over a dark box: the whole of it dashed, the part up to the input solid. */
class transfer_curve_display : public NodalisExtraComponent<mothernode>
{
public:
    const juce::Path& getFullCurve() const noexcept { return fullCurve; }
    const juce::Path& getValueCurve() const noexcept { return valueCurve; }
    juce::Rectangle<float> getDrawingArea() const noexcept { return area; }

    /** The dark box with its grid, then the curves. */
    void paint (juce::Graphics&) override;

    /** The node colour, the fallback where it has no alpha, and nothing outside a node component. */
    juce::Colour getCurveColour() const;

protected:
    transfer_curve_display (mothernode*, vexa::PooledUIUpdater*, juce::Colour fallbackColour);

    /** Both curves are in 0..1 both ways, y growing downwards; they are fitted into the area less 10 a side. */
    void setCurves (juce::Path full, juce::Path value, juce::Rectangle<float> bounds);

    void paintGrid (juce::Graphics&) const;
    void paintCurves (juce::Graphics&) const;

    juce::Rectangle<float> area;
    juce::Path fullCurve, valueCurve;
    ModulationSourceBaseComponent dragger;

private:
    juce::Colour fallback;
};

/** The line of (1 - I) + I * input, its solid part ending at the input. */
class intensity_editor final : public transfer_curve_display
{
public:
    intensity_editor (mothernode*, vexa::PooledUIUpdater*);

    void resized() override;
    void timerCallback() override;

private:
    void rebuild();

    multilogic::intensity last;
};

/** The bipolar transfer curve for the node's scale and gamma, its solid part from the centre to the input. */
class bipolar_editor final : public transfer_curve_display
{
public:
    bipolar_editor (mothernode*, vexa::PooledUIUpdater*);

    void resized() override;
    void timerCallback() override;

private:
    void rebuild();

    multilogic::bipolar last;
};

/** The output over the alpha: the line from "Value1" at the left to "Value2" at the right, its solid part ending at
    the alpha.
*/
class blend_editor final : public transfer_curve_display
{
public:
    blend_editor (mothernode*, vexa::PooledUIUpdater*);

    void resized() override;
    void timerCallback() override;

private:
    void rebuild();

    multilogic::blend last;
};

/** The min-max node's output over its input, with its range as text and a box of the built-in range presets. */
class minmax_editor final : public transfer_curve_display
{
public:
    minmax_editor (mothernode*, vexa::PooledUIUpdater*);
    ~minmax_editor() override;

    /** Writes the preset named by the box's text into the node of the enclosing node component: the ranges of
        "Minimum" and "Maximum", then their values, "Skew", "Step" and "Polarity", each undoable.
    */
    void applyPreset();

    juce::ComboBox& getPresetBox() noexcept { return presetBox; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

private:
    void rebuild();

    multilogic::minmax last;
    juce::ComboBox presetBox;
    vexa::NodalisComboBoxLookAndFeel laf;
};

/** Two input circles, the operator between them and the output circle, each with a dot while it is on. */
class logic_op_editor final : public NodalisExtraComponent<mothernode>
{
public:
    logic_op_editor (mothernode*, vexa::PooledUIUpdater*);

    struct Dots
    {
        bool left = false, right = false, output = false;
    };

    /** What the last tick found. */
    Dots getDots() const noexcept;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

private:
    multilogic::logic_op last;
    ModulationSourceBaseComponent dragger;
};

/** The multiply-add mapping as arcs of a ring: A1 the span that Add adds, A2 the output, A3 the value times Multiply,
    A4 the value; dots light while Multiply and Add are not neutral. It is itself the drag source of the output.
*/
template <typename LogicType>
class pma_editor final : public ModulationSourceBaseComponent
{
public:
    pma_editor (mothernode*, vexa::PooledUIUpdater*);
    ~pma_editor() override;

    /** From and to angles in radians, clockwise from 12 o'clock. */
    struct Arc
    {
        float from = 0.0f, to = 0.0f;
        bool isEmpty() const noexcept { return from == to; }
    };

    struct Geometry
    {
        Arc arcs[4];
        juce::uint8 addDotAlpha = 0, multiplyDotAlpha = 0;
        juce::String labels[3];
    };

    /** The drawing for a state and a display range. */
    static Geometry computeGeometry (const LogicType&, const vexa::ParameterRange&);

    /** The node's "Value" range inside a node component, else 0 to 1. */
    vexa::ParameterRange getDisplayRange() const;

    std::optional<LogicType> getState() const;

    /** The drag icon in the middle of the ring, which is the node's modulation output: its cables start there. */
    juce::Rectangle<float> getOutputArea() const noexcept;

    /** Where the range's start (0), middle (1) and end (2) are written. */
    juce::Rectangle<float> getLabelArea (int index) const noexcept;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

private:
    juce::WeakReference<mothernode> object;
    juce::Path icon;
};

extern template class pma_editor<multilogic::pma>;
extern template class pma_editor<multilogic::pma_unscaled>;

/** The rows of the combined-parameter editors; "bang", "change" and "delay_cable" show the plain drag strip. */
void registerCombinedParameterEditors();
} // namespace nodalis::control
