/*
 * Shows what a control node does to its input and gives the user a place to drag its output from.
 * The editors that keep a copy of the node's state read it when they are built, compare it with
 * the node again at a timer tick and, where a number differs, recompute their curves or repaint. A
 * curve is worked out in the units of its function, fitted into the drawing area by setCurves and
 * kept in component coordinates, which is why resizing has to recompute it too. The ring editor
 * keeps no copy and asks the node while painting. Registration at the end ties the editors to node
 * paths.
 */
#include "nodes/editor/nodes/CombinedParameterEditors.h"

#include "nodes/editor/NodeComponent.h"
#include "nodes/editor/NodeComponentFactory.h"
#include "nodes/editor/NodeComponentTable.h"
#include "nodes/editor/nodes/HostedObject.h"
#include "nodes/editor/ranges/RangePresets.h"
#include "nodes/graph/node/NodeBase.h"
#include "nodes/graph/node/Parameter.h"
#include "ui/style/Fonts.h"
#include "ui/style/PathFactory.h"
#include "ui/widgets/ComponentTree.h"

#include <cmath>

namespace nodalis::control
{
namespace
{
// The cast is checked at run time, so a null object or a node with another logic type gives null
// instead of a wrongly typed pointer.
template <typename LogicType>
pimpl::combined_parameter_base<LogicType>* asCombined (mothernode* object)
{
    return dynamic_cast<pimpl::combined_parameter_base<LogicType>*> (object);
}

// An empty result means that no node of this logic type is behind the pointer. The polling editors
// then keep the copy they have and go on drawing it.
template <typename LogicType>
std::optional<LogicType> readState (mothernode* object)
{
    if (auto* node = asCombined<LogicType> (object))
        return node->getDisplayState();

    return std::nullopt;
}

/** The width of one physical pixel in component units. */
float getPhysicalPixel (const juce::Component& c, const juce::Graphics& g)
{
    // Both the component's scale on screen and that of the graphics context count. With 2 and 1 a
    // pixel is 0.5 units wide; a product of 0 gives 1 rather than a division by zero.
    const auto scale = juce::Component::getApproximateScaleFactorForComponent (&c) * g.getInternalContext().getPhysicalPixelScaleFactor();
    return scale == 0.0f ? 1.0f : 1.0f / scale;
}

// Sub-paths of a single point leave no mark when the path is stroked, yet they count in
// Path::getBounds(). The path therefore spans the whole plot even where its visible part is short
// or flat.
void addBoundsPoints (juce::Path& p, juce::Point<float> a, juce::Point<float> b)
{
    p.startNewSubPath (a);
    p.startNewSubPath (b);
}
} // namespace

//==============================================================================
transfer_curve_display::transfer_curve_display (mothernode* object, vexa::PooledUIUpdater* updater, juce::Colour fallbackColour)
    : NodalisExtraComponent (object, updater), dragger (updater), fallback (fallbackColour)
{
    addAndMakeVisible (dragger);
}

juce::Colour transfer_curve_display::getCurveColour() const
{
    // The search takes a pointer to a non-const component, hence the cast; nothing is changed
    // through it. With the transparent colour paintCurves runs as usual but leaves nothing
    // visible.
    if (vexa::findEnclosing<NodeComponent> (const_cast<transfer_curve_display*> (this)) == nullptr)
        return juce::Colours::transparentBlack;

    return findVisibleNodeColourOf (*this, fallback);
}

void transfer_curve_display::setCurves (juce::Path full, juce::Path value, juce::Rectangle<float> bounds)
{
    // At the default 256 by 256 the intensity editor's area is 208 wide and starts at (24, 10), so
    // the target is 188 wide and starts at (34, 20). A curve point (0.5, 0.5) then lands on (128,
    // 114).
    const auto target = area.reduced (10.0f);

    // Bounds without width or height would make the scale divide by zero. Both curves are emptied
    // in that case, so that nothing of an earlier state stays on screen.
    if (bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f && ! target.isEmpty())
    {
        const auto t = juce::AffineTransform::translation (-bounds.getX(), -bounds.getY())
                           .scaled (target.getWidth() / bounds.getWidth(), target.getHeight() / bounds.getHeight())
                           .translated (target.getX(), target.getY());
        // One transform serves both paths, which keeps the solid part lying exactly on the dashed
        // curve.
        full.applyTransform (t);
        value.applyTransform (t);
        fullCurve = std::move (full);
        valueCurve = std::move (value);
    }
    else
    {
        fullCurve.clear();
        valueCurve.clear();
    }

    repaint();
}

void transfer_curve_display::paint (juce::Graphics& g)
{
    // The grid has to come first, because its background fills the area and would cover the
    // curves.
    paintGrid (g);
    paintCurves (g);
}

void transfer_curve_display::paintGrid (juce::Graphics& g) const
{
    vexa::NodalisComboBoxLookAndFeel::drawDarkBackground (g, area, false);

    // Whole pixels keep the one-pixel lines sharp. They stop 5 short of the box, and jmax turns a
    // box narrower than 10 into an empty rectangle instead of one with a negative width.
    const auto a = area.toNearestInt();
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1a));
    g.fillRect (a.getX() + 5, a.getCentreY(), juce::jmax (0, a.getWidth() - 10), 1);
    g.fillRect (a.getCentreX(), a.getY() + 5, 1, juce::jmax (0, a.getHeight() - 10));
    g.drawRect (a.reduced (5), 1);
}

void transfer_curve_display::paintCurves (juce::Graphics& g) const
{
    // Line widths are multiples of a physical pixel, so the curves look equally thick at any zoom:
    // 2 pixels for the dashes, 4 for the solid part. Where a pixel is 0.5 units, the solid part is
    // 2 units wide.
    const auto p = getPhysicalPixel (*this, g);
    g.setColour (getCurveColour());

    const float dashes[] { 4.0f * p, 4.0f * p };
    juce::Path dashed;
    // createDashedStroke returns the outlines of the dashes as a shape, so the result is filled,
    // while the value curve is a bare line and is stroked.
    juce::PathStrokeType (2.0f * p).createDashedStroke (dashed, fullCurve, dashes, 2);
    g.fillPath (dashed);
    g.strokePath (valueCurve, juce::PathStrokeType (4.0f * p));
}

//==============================================================================
intensity_editor::intensity_editor (mothernode* object, vexa::PooledUIUpdater* updater)
    : transfer_curve_display (object, updater, juce::Colours::white.withAlpha ((juce::uint8) 0xcc))
{
    // Read before setSize, which calls resized and through it rebuild. In the other order the
    // first curve would show a default state until a tick found a difference.
    if (const auto state = readState<multilogic::intensity> (object))
        last = *state;

    setSize (256, 256);
}

void intensity_editor::resized()
{
    // The handle takes up to 28 at the bottom and the square plot is centred above it with a
    // margin of 10. At 256 by 256 that leaves s = 228, a side of 208 and a left edge of (256 -
    // 228) / 2 + 10 = 24.
    const auto r = juce::jmin (getHeight(), 28);
    dragger.setBounds (0, getHeight() - r, getWidth(), r);

    const auto s = getHeight() - r;
    const auto side = (float) juce::jmax (0, s - 20);
    area = { (float) (getWidth() - s) / 2.0f + 10.0f, 10.0f, side, side };
    rebuild();
}

void intensity_editor::timerCallback()
{
    NodalisExtraComponent::timerCallback();

    // The curve is recomputed only when a number that shapes it has moved, which spares a repaint
    // at idle ticks. If the node can't be read, the last curve stays.
    if (const auto state = readState<multilogic::intensity> (getObject());
        state.has_value() && (state->amount != last.amount || state->value != last.value))
    {
        last = *state;
        rebuild();
    }
}

// Since y grows downwards, the plotted height is 1 minus the output: 1 - ((1 - i) + i * x) = i *
// (1 - x). At an intensity of 0.5 and an input of 0.5 that is 0.25, an output of 0.75.
void intensity_editor::rebuild()
{
    const auto i = (float) last.amount, v = (float) last.value;
    juce::Path full, value;

    for (auto* p : { &full, &value })
        addBoundsPoints (*p, { 1.0f, 0.0f }, { 0.0f, 1.0f });

    // A new sub-path is needed here; a plain lineTo would draw a visible line from the last bounds
    // point.
    full.startNewSubPath (0.0f, i);
    full.lineTo (1.0f, 0.0f);
    value.startNewSubPath (0.0f, i);
    value.lineTo (v, (1.0f - v) * i);
    setCurves (std::move (full), std::move (value), { 0.0f, 0.0f, 1.0f, 1.0f });
}

//==============================================================================
blend_editor::blend_editor (mothernode* object, vexa::PooledUIUpdater* updater)
    : transfer_curve_display (object, updater, juce::Colours::white.withAlpha ((juce::uint8) 0xcc))
{
    if (const auto state = readState<multilogic::blend> (object))
        last = *state;

    // This first call of resized also builds the first curve, so `last` must be filled by now.
    setSize (256, 256);
}

void blend_editor::resized()
{
    auto b = getLocalBounds();
    dragger.setBounds (b.removeFromBottom (juce::jmin (b.getHeight(), 28)));

    // The smaller side decides, which keeps the plot square in a wide or a tall component. At 256
    // by 256 the handle leaves 256 by 228, so the square is 228 and, less its margin, 208.
    const auto side = juce::jmin (b.getWidth(), b.getHeight());
    area = b.withSizeKeepingCentre (side, side).reduced (10).toFloat();
    rebuild();
}

void blend_editor::timerCallback()
{
    NodalisExtraComponent::timerCallback();

    // All three inputs of the blend shape the drawing: the two values set the ends of the line,
    // the alpha sets where its solid part stops.
    if (const auto state = readState<multilogic::blend> (getObject());
        state.has_value() && (state->alpha != last.alpha || state->value1 != last.value1 || state->value2 != last.value2))
    {
        last = *state;
        rebuild();
    }
}

void blend_editor::rebuild()
{
    // The inputs are not limited, so the drawing keeps them inside the box.
    const auto y = [] (double v) { return 1.0f - juce::jlimit (0.0f, 1.0f, (float) v); };
    const auto alpha = juce::jlimit (0.0f, 1.0f, (float) last.alpha);
    // Blends first and limits afterwards, then flips the result for the screen. With values of 0.2
    // and 0.8 and an alpha of 0.25 the blend is 0.35 and y is 0.65.
    const auto at = [this, &y] (float a) { return y ((1.0 - a) * last.value1 + a * last.value2); };

    juce::Path full, value;

    for (auto* p : { &full, &value })
        addBoundsPoints (*p, { 1.0f, 0.0f }, { 0.0f, 1.0f });

    full.startNewSubPath (0.0f, at (0.0f));
    full.lineTo (1.0f, at (1.0f));
    value.startNewSubPath (0.0f, at (0.0f));
    // The alpha is both the position along the line and the weight of the blend, so the solid part
    // ends at the node's present mix.
    value.lineTo (alpha, at (alpha));
    setCurves (std::move (full), std::move (value), { 0.0f, 0.0f, 1.0f, 1.0f });
}

//==============================================================================
bipolar_editor::bipolar_editor (mothernode* object, vexa::PooledUIUpdater* updater)
    : transfer_curve_display (object, updater, juce::Colours::white.withAlpha ((juce::uint8) 0xcc))
{
    if (const auto state = readState<multilogic::bipolar> (object))
        last = *state;

    setSize (256, 256);
}

void bipolar_editor::resized()
{
    auto b = getLocalBounds();
    dragger.setBounds (b.removeFromBottom (juce::jmin (b.getHeight(), 28)));

    const auto side = juce::jmin (b.getWidth(), b.getHeight());
    // Integer bounds are reduced first and converted last, so the plot's edges fall on whole
    // units.
    area = b.withSizeKeepingCentre (side, side).reduced (10).toFloat();
    rebuild();
}

void bipolar_editor::timerCallback()
{
    NodalisExtraComponent::timerCallback();

    // Scale and gamma change the whole curve, the value just the solid part; any of the three
    // leads to a full rebuild, because setCurves replaces both paths together.
    if (const auto state = readState<multilogic::bipolar> (getObject());
        state.has_value() && (state->value != last.value || state->scale != last.scale || state->gamma != last.gamma))
    {
        last = *state;
        rebuild();
    }
}

void bipolar_editor::rebuild()
{
    const auto output = [this] (double input)
    {
        // Works on a copy, so the trial inputs never reach `last`. The timer compares the node
        // with `last`, and a leftover trial value there would look like a change.
        auto s = last;
        s.value = input;
        // Asking the logic itself keeps the plot in step with the node's formula. The subtraction
        // from 1 puts high outputs at the top.
        return (float) (1.0 - s.computeOutput());
    };

    juce::Path full, value;

    for (auto* p : { &full, &value })
        addBoundsPoints (*p, { 1.0f, 0.0f }, { 0.0f, 1.0f });

    // 64 segments need 65 points; the loop runs to numPoints inclusive so that both x = 0 and x =
    // 1 are hit exactly.
    constexpr int numPoints = 64;

    for (int i = 0; i <= numPoints; ++i)
    {
        const auto x = (double) i / numPoints;

        // The first point opens its own sub-path, as a lineTo would join the curve to the last
        // bounds point.
        if (i == 0)
            full.startNewSubPath (0.0f, output (0.0));
        else
            full.lineTo ((float) x, output (x));
    }

    // From the centre to the input, which lies on either side of it.
    const auto v = juce::jlimit (0.0, 1.0, last.value);
    value.startNewSubPath (0.5f, output (0.5));

    for (int i = 1; i <= numPoints / 2; ++i)
    {
        // Steps evenly from 0.5 to the input in 32 parts, in whichever direction it lies. For an
        // input of 0.25, i = 16 gives 0.375 and i = 32 gives 0.25; for 0.5 all points coincide.
        const auto x = 0.5 + (v - 0.5) * i / (numPoints / 2);
        value.lineTo ((float) x, output (x));
    }

    setCurves (std::move (full), std::move (value), { 0.0f, 0.0f, 1.0f, 1.0f });
}

//==============================================================================
minmax_editor::minmax_editor (mothernode* object, vexa::PooledUIUpdater* updater)
    : transfer_curve_display (object, updater, juce::Colours::white)
{
    if (const auto state = readState<multilogic::minmax> (object))
        last = *state;

    // The box refers to the look and feel without owning it, so the destructor has to take it away
    // again.
    presetBox.setLookAndFeel (&laf);
    presetBox.setColour (juce::ComboBox::textColourId, juce::Colours::white.withAlpha ((juce::uint8) 0xcc));

    const RangePresets presets;

    // Presets without a name are left out. Item ids are the preset's index plus one, because a
    // ComboBox reserves the id 0 for "nothing selected".
    for (int i = 0; i < presets.size(); ++i)
        if (const auto p = presets[i]; p.name.isNotEmpty())
            presetBox.addItem (p.name, p.index + 1);

    presetBox.onChange = [this] { applyPreset(); };
    addAndMakeVisible (presetBox);
    setSize (256, 128);
}

// `laf` is declared after the box and so is destroyed before it. Without this reset the box would
// still be using it at that moment.
minmax_editor::~minmax_editor() { presetBox.setLookAndFeel (nullptr); }

void minmax_editor::resized()
{
    const auto w = getWidth(), h = getHeight();
    // At 256 by 128 the handle is 28 by 28 at (228, 100), the preset box 218 wide beside it and
    // the plot 256 by 90 above. The jmin terms shrink the gaps of 10 in a small component, so that
    // no size turns negative.
    const auto r = juce::jmin (w, 28), q = juce::jmin (h, 28);
    dragger.setBounds (w - r, h - q, r, q);
    presetBox.setBounds (0, h - q, w - r - juce::jmin (w - r, 10), q);
    area = juce::Rectangle<int> (0, 0, w, (h - q) - juce::jmin (h - q, 10)).toFloat();
    rebuild();
}

void minmax_editor::timerCallback()
{
    NodalisExtraComponent::timerCallback();

    if (const auto state = readState<multilogic::minmax> (getObject()))
    {
        // The range is compared field by field, as skew, step and polarity bend the curve even
        // where both ends stay the same.
        const auto& a = state->range;
        const auto& b = last.range;

        if (a.start != b.start || a.end != b.end || a.skew != b.skew || a.interval != b.interval || a.inverted != b.inverted
            || state->value != last.value)
        {
            last = *state;
            rebuild();
        }
    }
}

void minmax_editor::rebuild()
{
    const auto& range = last.range;

    // The comparison holds when the end is not above the start. Such a range has no curve to plot,
    // so the paths are emptied; paint still writes the range as text.
    if (getWidth() <= 0 || range.start == juce::jmax (range.start, range.end))
    {
        fullCurve.clear();
        valueCurve.clear();
        repaint();
        return;
    }

    // The node's own output for an input, so that the curve snaps and clamps as the node does.
    const auto output = [this] (double input)
    {
        auto s = last;
        s.value = input;
        // Outputs are in the units of the range, not 0 to 1, and are negated so that larger ones
        // lie higher: an output of 100 becomes y = -100. setCurves scales this to the box by the
        // bounds passed below.
        return (float) -s.computeOutput();
    };

    juce::Path full, value;
    const auto y0 = output (0.0), y1 = output (1.0);

    for (auto* p : { &full, &value })
        addBoundsPoints (*p, { 0.0f, y0 }, { 1.0f, y1 });

    // One sample for every third pixel is enough for the plot. At a width of 256 that makes 86
    // points, the last at x = 255 / 256.
    for (int i = 0; i < getWidth(); i += 3)
    {
        const auto x = (double) i / getWidth();
        const juce::Point<float> point ((float) x, output (x));

        if (i == 0)
            full.startNewSubPath (point);
        else
            full.lineTo (point);

        // The solid part holds the samples below the input, so it stops at most one sample short
        // of it, and an input of 0 adds none.
        if (x < last.value)
        {
            if (i == 0)
                value.startNewSubPath (point);
            else
                value.lineTo (point);
        }
    }

    // The samples stop short of the right edge, so the end point is added by hand.
    full.lineTo (1.0f, y1);

    // The solid part reaches the edge at an input of exactly 1; for a smaller one this line would
    // draw past the input.
    if (last.value == 1.0)
        value.lineTo (1.0f, y1);

    // Taken before the call, because arguments are evaluated in no fixed order and the move could
    // empty the path before its bounds were read. Should all outputs be equal, the height is 0 and
    // setCurves clears both curves.
    const auto bounds = full.getBounds();
    setCurves (std::move (full), std::move (value), bounds);
}

void minmax_editor::applyPreset()
{
    auto* node = findEnclosingNodeOf (*this);

    // The code below writes the parameters 1 to 5, so a node with fewer than six is left alone, as
    // is an editor outside a node.
    if (node == nullptr || node->getNumParameters() < 6)
        return;

    const RangePresets presets;
    const auto name = presetBox.getText();

    for (int i = 0; i < presets.size(); ++i)
    {
        const auto preset = presets[i];

        // The choice is found by its text. The first preset of that name is applied and ends the
        // search; a text that matches none changes nothing.
        if (preset.name != name)
            continue;

        const auto& r = preset.range;
        auto* undo = node->getUndoManager();

        // The two ends get the preset's range before their new values are set below, so the values
        // arrive at parameters that already span them.
        for (int index : { 1, 2 })
        {
            auto tree = node->getParameterAt (index)->getTreeWithValue();
            r.storeToValueTree (tree, undo);
        }

        // A preset keeps its ends in order and says by its flag that it runs downwards; the node's "Polarity" is that
        // flag, so its "Minimum" and "Maximum" take the ends as they are. Swapped, an inverted preset would leave the
        // node an empty range, sending its start whatever the input.
        node->getParameterAt (1)->setValueWithUndo (juce::jmin (r.start, r.end));
        node->getParameterAt (2)->setValueWithUndo (juce::jmax (r.start, r.end));
        node->getParameterAt (3)->setValueWithUndo (r.skew);
        node->getParameterAt (4)->setValueWithUndo (r.interval);
        // The flag travels as a number, 1 for a preset that runs downwards and 0 otherwise.
        node->getParameterAt (5)->setValueWithUndo (r.inverted ? 1.0 : 0.0);
        // Draws from `last`, which this method leaves as it is; the node's new numbers reach the
        // curve through timerCallback, which copies them.
        rebuild();
        return;
    }
}

void minmax_editor::paint (juce::Graphics& g)
{
    vexa::NodalisComboBoxLookAndFeel::drawDarkBackground (g, area, false);

    const auto& range = last.range;
    g.setColour (juce::Colours::white);
    g.setFont (vexa::fonts::bold (14.0f));
    // With a skew below 1 a rising curve stays low over most of its width, which leaves the top
    // free for the text; otherwise the text goes to the bottom.
    g.drawText ("[" + juce::String (range.start) + " - " + juce::String (range.end) + "]", area.reduced (10.0f),
                range.skew < 1.0 ? juce::Justification::centredTop : juce::Justification::centredBottom, true);

    paintCurves (g);
}

//==============================================================================
logic_op_editor::logic_op_editor (mothernode* object, vexa::PooledUIUpdater* updater) : NodalisExtraComponent (object, updater), dragger (updater)
{
    if (const auto state = readState<multilogic::logic_op> (object))
        last = *state;

    addAndMakeVisible (dragger);
    setSize (256, 60);
}

logic_op_editor::Dots logic_op_editor::getDots() const noexcept
{
    // The output is not part of the polled state but computed here. A copy is used, so that `last`
    // is not touched by the computation, and anything above 0.5 counts as on.
    auto copy = last;
    return { last.leftState == multilogic::logic_op::on, last.rightState == multilogic::logic_op::on, copy.computeOutput() > 0.5 };
}

void logic_op_editor::resized()
{
    const auto third = getWidth() / 3;
    // Centres the 56 by 28 handle in the right third. At 256 by 60 a third is 85, which puts the
    // handle at (184, 16).
    dragger.setBounds (2 * third + (third - 56) / 2, (getHeight() - 28) / 2, 56, 28);
}

void logic_op_editor::timerCallback()
{
    NodalisExtraComponent::timerCallback();

    // The output needs no comparison of its own, since it follows from the two states and the
    // operator.
    if (const auto state = readState<multilogic::logic_op> (getObject());
        state.has_value() && (state->leftState != last.leftState || state->rightState != last.rightState || state->op != last.op))
    {
        last = *state;
        repaint();
    }
}

void logic_op_editor::paint (juce::Graphics& g)
{
    const auto t = (float) getWidth() / 3.0f;
    const auto e = (float) (getHeight() - 16) / 2.0f;
    const juce::Rectangle<float> a ((t - 16.0f) / 2.0f, e, 16.0f, 16.0f);
    const juce::Rectangle<float> b (t + (juce::jmin ((float) getWidth() - t, t) - 16.0f) / 2.0f, e, 16.0f, 16.0f);
    const auto handle = dragger.getBounds().toFloat();
    // The output circle sits on the right half of the handle and moves with it. For a handle at
    // (184, 16) its centre is (226, 30), level with the two input circles.
    const auto out = juce::Rectangle<float> (16.0f, 16.0f).withCentre (handle.withTrimmedLeft (handle.getWidth() / 2.0f).getCentre());

    vexa::NodalisComboBoxLookAndFeel::drawDarkBackground (g, a.getUnion (b).expanded (6.0f), true);

    const auto white = juce::Colours::white.withAlpha ((juce::uint8) 0xe6);
    g.setColour (white);

    for (const auto& circle : { a, b, out })
        g.drawEllipse (circle, 2.0f);

    static constexpr const char* operators[] { "AND", "OR", "XOR" };
    g.setFont (vexa::fonts::monospace (15.0f));
    // The operator indexes a table of three names, so a number outside 0 to 2 is caught first and
    // leaves the text empty.
    g.drawText (last.op >= 0 && last.op < 3 ? operators[last.op] : "", juce::Rectangle<float> (a.getRight(), e, b.getX() - a.getRight(), 16.0f),
                juce::Justification::centred, false);

    const auto dots = getDots();

    for (const auto& [on, circle] : { std::pair { dots.left, a }, std::pair { dots.right, b }, std::pair { dots.output, out } })
        if (on)
            g.fillEllipse (circle.withSizeKeepingCentre (8.0f, 8.0f));
}

//==============================================================================
template <typename LogicType>
pma_editor<LogicType>::pma_editor (mothernode* o, vexa::PooledUIUpdater* updater)
    : ModulationSourceBaseComponent (updater), object (asCombined<LogicType> (o) != nullptr ? o : nullptr)
{
    setSize (300, 120);
}

template <typename LogicType>
pma_editor<LogicType>::~pma_editor() = default;

// The weak reference turns null once the node is deleted, and the constructor stores null for
// another logic type. Both give an empty state here, and paint then draws nothing.
template <typename LogicType>
std::optional<LogicType> pma_editor<LogicType>::getState() const
{
    return readState<LogicType> (object.get());
}

// Looked up anew for each painting instead of being kept, so an edited range shows at the next
// repaint.
template <typename LogicType>
vexa::ParameterRange pma_editor<LogicType>::getDisplayRange() const
{
    if (auto* node = findEnclosingNodeOf (*this))
        if (auto* value = node->findParameterById ("Value"))
            return vexa::ParameterRange::fromValueTree (value->getTreeWithValue());

    return {};
}

template <typename LogicType>
typename pma_editor<LogicType>::Geometry pma_editor<LogicType>::computeGeometry (const LogicType& state, const vexa::ParameterRange& range)
{
    Geometry result;

    // Plain positions in the range, as a NormalisableRange has them: a value between two steps sits between them.
    const auto n = [&range] (double x)
    {
        // Values beyond the range are held at its ends before the skew is applied; a negative base
        // would make std::pow return no number for a fractional skew.
        const auto proportion = juce::jlimit (0.0, 1.0, (x - range.start) / (range.end - range.start));
        return range.skew == 1.0 ? proportion : std::pow (proportion, range.skew);
    };
    // The inverse of the mapping above: the value that lands on the middle of the ring. For 0 to
    // 100 with a skew of 0.5 it is 25, as the square root of 0.25 is 0.5.
    const auto middle = range.start + (range.end - range.start) * std::pow (0.5, 1.0 / range.skew);
    // The proportions 0, 0.5 and 1 become -2.5, 0 and 2.5 radians, so the ring is open at the
    // bottom and its middle is at 12 o'clock.
    const auto angle = [] (double x) { return (float) juce::jlimit (-2.5, 2.5, x * 5.0 - 2.5); };
    // The ends are sorted, so a negative Add gives a proper arc as well, running back from the
    // product.
    const auto arc = [&angle] (double a, double b) { return Arc { angle (juce::jmin (a, b)), angle (juce::jmax (a, b)) }; };

    const auto product = state.value * state.mulValue;
    const auto mv = n (product);
    // The scaled logic limits the sum to 0..1 before it is placed in the range, the unscaled one
    // places it directly. With value 0.5, Multiply 0.5, Add 0.25 and a range of 0 to 1 the product
    // is 0.25 and the output 0.5, so the Add arc runs from -1.25 to 0.
    const auto out = std::is_same_v<LogicType, multilogic::pma> ? n (juce::jlimit (0.0, 1.0, product + state.addValue))
                                                                 : n (product + state.addValue);
    const auto v = n (state.value);

    result.arcs[0] = arc (mv, out);
    result.arcs[1] = arc (out, 0.0);
    result.arcs[2] = arc (mv, 0.0);
    result.arcs[3] = arc (v, 0.0);

    // A lit dot has an alpha of 204, an unlit one a fifth of it, rounded to 41. Neutral means 0
    // for Add and 1 for Multiply.
    const auto dotAlpha = [] (bool lit) { return (juce::uint8) juce::roundToInt (204.0 * (lit ? 1.0 : 0.2)); };
    result.addDotAlpha = dotAlpha (state.addValue != 0.0);
    result.multiplyDotAlpha = dotAlpha (state.mulValue != 1.0);

    // The step decides the decimals: 0.01 gives k = -2 and two decimals, while a step of 1 or none
    // at all gives one. At least one is asked for, because juce::String takes 0 as "as many as
    // needed".
    const auto k = range.interval > 0.0 ? juce::roundToInt (std::log10 (range.interval)) : -1;
    const auto decimals = juce::jmax (1, -k);
    result.labels[0] = juce::String (range.start, decimals);
    result.labels[1] = juce::String (middle, decimals);
    result.labels[2] = juce::String (range.end, decimals);
    return result;
}

template <typename LogicType>
juce::Rectangle<float> pma_editor<LogicType>::getOutputArea() const noexcept
{
    // Shares its centre with the ring in paint, including the shift of 5 downwards; at 300 by 120
    // both are centred on (150, 65). A change to one has to be made to the other.
    return { (float) (getWidth() - 28) / 2.0f, (float) (getHeight() - 28) / 2.0f + 5.0f, 28.0f, 28.0f };
}

template <typename LogicType>
juce::Rectangle<float> pma_editor<LogicType>::getLabelArea (int index) const noexcept
{
    // Offsets from the middle of the component: start at the lower left, middle at the top, end at
    // the lower right. The index is limited, so it can't read beyond the tables.
    static constexpr float lefts[] { -105.0f, -35.0f, 35.0f }, tops[] { 80.0f, 0.0f, 80.0f };
    const auto i = juce::jlimit (0, 2, index);
    return { (float) getWidth() / 2.0f + lefts[i], tops[i], 70.0f, 15.0f };
}

template <typename LogicType>
void pma_editor<LogicType>::resized()
{
    setRepaintsOnMouseActivity (true);

    // Created once and afterwards scaled in place at each resize.
    if (icon.isEmpty())
        icon = DspNetworkPathFactory().createPath ("drag");

    // The cables start on the icon in the middle of the ring. The strip that this editor is made from puts its own icon,
    // and with it the start of the cables, at its left end, which here is empty space.
    getProperties().set ("circleOffsetX", 0.0);
    getProperties().set ("circleOffsetY", 2.0 - getHeight() * 0.5);

    const auto square = getOutputArea();

    if (! icon.getBounds().isEmpty() && vexa::PathFactory::canScalePathToArea (icon, square))
        vexa::PathFactory::scalePath (icon, square);
}

template <typename LogicType>
void pma_editor<LogicType>::timerCallback()
{
    setColour (0xff123532, findNodeColourOf (*this));
    // Nothing is compared here: the state and the range are fetched in paint, so a repaint at each
    // tick is what keeps the ring current.
    repaint();
}

template <typename LogicType>
void pma_editor<LogicType>::paint (juce::Graphics& g)
{
    const auto state = getState();

    if (! state.has_value())
        return;

    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto geometry = computeGeometry (*state, getDisplayRange());
    const auto x0 = (w - 85.0f) / 2.0f, y0 = (h - 85.0f) / 2.0f + 5.0f;
    const auto cx = x0 + 42.5f, cy = y0 + 42.5f;

    const auto strokeArc = [&] (float radius, Arc a, float thickness)
    {
        if (a.isEmpty())
            return;

        juce::Path p;
        p.addCentredArc (cx, cy, radius, radius, 0.0f, a.from, a.to, true);
        g.strokePath (p, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    };

    auto ring = juce::Colour (0xff4f4f4f);

    // Hovering and pressing each brighten the ring by a tenth, so both together give a factor of
    // 1.21, limited to full brightness.
    for (const bool lit : { isMouseOver (true), isMouseButtonDown (true) })
        if (lit)
            ring = ring.withBrightness (juce::jmin (1.0f, ring.getBrightness() * 1.1f));

    // The three grey tracks are drawn at the same radii as the coloured arcs and must come before
    // them, or they would hide them.
    g.setColour (ring);
    strokeArc (42.5f, { -2.5f, 2.5f }, 3.0f);
    strokeArc (37.5f, { -2.5f, 2.5f }, 5.0f);
    strokeArc (32.5f, { -2.5f, 2.5f }, 3.0f);
    g.fillPath (icon);

    const auto addColour = juce::Colour::fromHSV (0.2f, 0.3f, 1.0f, 1.0f).withAlpha ((juce::uint8) 204);
    const auto mulColour = juce::Colour::fromHSV (0.5f, 0.3f, 1.0f, 1.0f).withAlpha ((juce::uint8) 204);
    const auto third = w / 3.0f;
    const auto mulDot = juce::Rectangle<float> (5.0f, 5.0f).withCentre ({ third * 1.5f, h - 5.0f });
    const auto addDot = juce::Rectangle<float> (5.0f, 5.0f).withCentre ({ third * 2.5f, h - 5.0f });

    g.setColour (addColour);
    strokeArc (42.5f, geometry.arcs[0], 2.0f);
    g.setColour (addColour.withAlpha (geometry.addDotAlpha));
    g.fillEllipse (addDot);
    g.setColour (juce::Colour (0xffd7d7d7));
    strokeArc (37.5f, geometry.arcs[1], 4.0f);
    // The plain value is drawn faintly and before the product on the same radius. With Multiply
    // below 1 its end stays visible beyond the brighter arc.
    g.setColour (mulColour.withAlpha ((juce::uint8) 82));
    strokeArc (32.5f, geometry.arcs[3], 2.0f);
    g.setColour (mulColour.withAlpha (geometry.multiplyDotAlpha));
    g.fillEllipse (mulDot);
    g.setColour (mulColour);
    strokeArc (32.5f, geometry.arcs[2], 3.0f);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 76));
    g.setFont (vexa::fonts::bold (14.0f));
    for (int i = 0; i < 3; ++i)
        g.drawText (geometry.labels[i], getLabelArea (i), juce::Justification::centred, true);
}

// The member functions are defined in this source file, so the two logic types are instantiated
// here to match the extern declarations in the header. A further logic type needs a line in both
// places.
template class pma_editor<multilogic::pma>;
template class pma_editor<multilogic::pma_unscaled>;

//==============================================================================
namespace
{
template <typename Editor, typename LogicType>
NodeComponentTable::Row makeRow()
{
    // The node path comes from the logic type's own id, and the same type picks the object that
    // the editor receives, so path, object and editor can't be mismatched within a row.
    return { juce::String ("control.") + LogicType::id,
             {},
             [] (NodeBase& node, vexa::PooledUIUpdater* updater) -> std::unique_ptr<juce::Component>
             { return std::make_unique<Editor> (getPolyHostedObject<multilogic::node<LogicType>::template type> (node), updater); },
             {} };
}
} // namespace

void registerCombinedParameterEditors()
{
    namespace ml = multilogic;
    NodeComponentTable::addRow (makeRow<intensity_editor, ml::intensity>());
    NodeComponentTable::addRow (makeRow<bipolar_editor, ml::bipolar>());
    NodeComponentTable::addRow (makeRow<blend_editor, ml::blend>());
    NodeComponentTable::addRow (makeRow<minmax_editor, ml::minmax>());
    NodeComponentTable::addRow (makeRow<logic_op_editor, ml::logic_op>());
    NodeComponentTable::addRow (makeRow<pma_editor<ml::pma>, ml::pma>());
    NodeComponentTable::addRow (makeRow<pma_editor<ml::pma_unscaled>, ml::pma_unscaled>());

    // These nodes have no state to draw, so the factory ignores the node and creates just the drag
    // strip.
    for (const auto* id : { "bang", "change", "delay_cable" })
        NodeComponentTable::addRow ({ juce::String ("control.") + id,
                                      {},
                                      [] (NodeBase&, vexa::PooledUIUpdater* updater) -> std::unique_ptr<juce::Component>
                                      { return std::make_unique<ModulationSourceBaseComponent> (updater); },
                                      {} });
}
} // namespace nodalis::control
