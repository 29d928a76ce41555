/*
 * Provides the editors of nodes with a selectable mode, which join a mode box to a live view, a
 * drag source or a data editor. A choice in the box goes to the node's Mode property, while live
 * values come back by polling: timer callbacks take a changed flag from the hosted object, or
 * repaint from its current values. Editors that are given the node bind their box at once, and the
 * others wait until they sit inside a node component. The hosted object can be null and is held as
 * a base class, so the casts here rely on the table rows at the end naming the right type.
 */
#include "nodes/editor/nodes/ModeEditors.h"

#include "nodes/editor/MultiOutputDragSource.h"
#include "nodes/editor/NodeComponent.h"
#include "nodes/editor/NodeComponentTable.h"
#include "nodes/editor/data/DataSlotEditor.h"
#include "nodes/editor/nodes/HostedObject.h"
#include "nodes/graph/data/DynamicDataSlot.h"
#include "nodes/graph/node/InterpretedNode.h"
#include "nodes/library/control/CloneNodes.h"
#include "nodes/library/control/Converter.h"
#include "nodes/library/control/FileAnalyser.h"
#include "nodes/library/control/MidiNodes.h"
#include "nodes/library/control/MultiOutputNodes.h"
#include "nodes/library/control/SmoothedParameter.h"
#include "nodes/library/control/Timer.h"
#include "nodes/runtime/parameter/CloneHolder.h"
#include "nodes/runtime/parameter/DynamicList.h"
#include "ui/style/Fonts.h"
#include "ui/style/look_and_feel/NodalisComboBoxLookAndFeel.h"
#include "ui/widgets/ComponentTree.h"

namespace nodalis
{
namespace
{
template <size_t N>
juce::StringArray toStringArray (const std::array<const char*, N>& names)
{
    juce::StringArray result;

    for (const auto* name : names)
        result.add (name);

    return result;
}

using Fader = control::xfader<parameter::dynamic_list, faders::dynamic>;
using CloneCable = control::clone_cable<parameter::clone_holder, duplilogic::dynamic>;
using Midi = control::midi<midi_logic::dynamic>;
using FileAnalyser = wrap::data<control::file_analyser<parameter::dynamic_base_holder, file_analysers::dynamic>, data::dynamic::audiofile>;
} // namespace

//==============================================================================
VuMeterWithModValue::VuMeterWithModValue (vexa::PooledUIUpdater* updater) : VuMeter (0.0f, 0.0f, Type::MonoHorizontal), SimpleTimer (updater)
{
    setColour (backgroundColourId, juce::Colour (0xff333333));
    setColour (outlineColourId, juce::Colour (0x45ffffff));
    setColour (ledColourId, juce::Colour (0xff808080));
}

// An empty result means that there is nothing new, and the meter is then sent no peak on that
// tick.
void VuMeterWithModValue::timerCallback()
{
    if (valueSource != nullptr)
        if (const auto value = valueSource())
            setPeak (*value);
}

//==============================================================================
namespace smoothers::dynamic_base
{
// The mode box stays unfilled here because the node isn't passed in; the timer binds it later.
// With an empty reader the strip has no activity dot.
editor::editor (mothernode* object, vexa::PooledUIUpdater* updater, const juce::String& defaultMode, juce::StringArray modes, ChangeReader reader)
    : NodalisExtraComponent (object, updater), modeNames (std::move (modes)), readChange (std::move (reader)),
      modeBox (defaultMode, PropertyIds::Mode), dragger (updater)
{
    addAndMakeVisible (modeBox);
    addAndMakeVisible (dragger);
    setSize (200, 58);
}

// Each cut is limited to the height that is left, so a small component gives empty areas, not
// negative ones. At 200 by 58 the box takes 24, the gap 10 and the dragger the last 24.
void editor::resized()
{
    auto b = getLocalBounds();
    modeBox.setBounds (b.removeFromTop (juce::jmin (b.getHeight(), 24)));
    b.removeFromTop (juce::jmin (b.getHeight(), 10));
    dragger.setBounds (b);
}

void editor::timerCallback()
{
    NodalisExtraComponent::timerCallback();

    // The node is looked up from the editor's place among its parent components, so the search is
    // repeated on each tick until it succeeds and the box is bound.
    if (! modeBox.isBound())
        if (auto* node = findEnclosingNodeOf (*this))
            modeBox.fillAndBindModes (modeNames, *node);

    // The readers made further down clear the flag as they read it, so the dot is green after a
    // tick that finds a change and grey again after the next one that finds none.
    if (auto* object = getObject(); object != nullptr && readChange != nullptr)
    {
        dotColour = juce::Colour (readChange (*object) ? 0xff90ffb1 : 0xff808080);
        repaint();
    }
}

void editor::paint (juce::Graphics& g)
{
    if (readChange == nullptr)
        return;

    // Repeats the sums of resized to put the dot at the right end of the dragger's row. At 200 by
    // 58, c is 24, the gap 10, and d and s are 24, which gives a circle 14 wide at x 181 and y 39.
    const auto h = getHeight();
    const auto c = juce::jmin (h, modeBox.getHeight());
    const auto gap = juce::jmin (h - c, 10);
    const auto d = h - c - gap;
    const auto s = juce::jmin (getWidth(), d);

    g.setColour (dotColour.withAlpha ((juce::uint8) 0x66));
    g.fillEllipse (juce::Rectangle<int> (getWidth() - s + 5, c + gap + 5, juce::jmax (0, s - 10), juce::jmax (0, d - 10)).toFloat());
}
} // namespace smoothers::dynamic_base

//==============================================================================
faders::dynamic::editor::FaderGraph::FaderGraph (mothernode* o, vexa::PooledUIUpdater* updater, NodeBase& node)
    : SimpleTimer (updater), object (o)
{
    listener.setCallback (node.getValueTree(), { PropertyIds::NumParameters, PropertyIds::Value }, vexa::valuetree::AsyncMode::Asynchronous,
                          [this] (juce::ValueTree, juce::Identifier) { rebuild(); });

    // The node only tells of a new input, and an earlier editor may have taken that news already: a graph made again,
    // as the canvas is rebuilt, starts where the input stands.
    if (auto* fader = static_cast<Fader*> (object.get()))
        inputPosition = fader->getLastInput();

    // The graph has no size yet, so this computes the curves alone; they are scaled when the
    // editor lays the graph out.
    rebuild();
}

// Samples the fade of one output at 256 inputs, from 0 to 255/256, and closes the shape along the
// zero line so that it can be filled. Values are negated because y points down: a fade value of
// 0.5 at input 0.25 becomes the point (64, -0.5).
juce::Path faders::dynamic::editor::FaderGraph::createCurve (const faders::dynamic& fader, int outputIndex, int numOutputs)
{
    juce::Path p;
    p.startNewSubPath (0.0f, 0.0f);

    for (int i = 0; i < 256; ++i)
        p.lineTo ((float) i, (float) -fader.getFadeValue (outputIndex, numOutputs, i / 256.0));

    p.lineTo (255.0f, 0.0f);
    p.closeSubPath();
    return p;
}

juce::Colour faders::dynamic::editor::FaderGraph::getCurveColour (int curveIndex) const
{
    return MultiOutputDragSource::getFadeColour (curveIndex, numOutputs).withAlpha (0.4f);
}

void faders::dynamic::editor::FaderGraph::setInputPosition (double newPosition)
{
    inputPosition = newPosition;
    repaint();
}

// If the hosted object is gone, no curves are made, and resized then empties the scaled ones too,
// as long as the graph has room.
void faders::dynamic::editor::FaderGraph::rebuild()
{
    curves.clear();

    if (auto* fader = static_cast<Fader*> (object.get()))
    {
        numOutputs = fader->holder.getNumOutputs();

        // The number of curves is capped, but the full number of outputs still goes into each fade
        // and colour, so the curves drawn keep the shape that they have among all outputs.
        for (int k = 0; k < juce::jmin (numOutputs, maxNumCurves); ++k)
            curves.push_back (createCurve (fader->fader, k, numOutputs));
    }

    resized();
}

void faders::dynamic::editor::FaderGraph::resized()
{
    const auto w = (float) getWidth() - 4.0f, h = (float) getHeight() - 4.0f;

    if (w <= 0.0f || h <= 0.0f)
        return;

    auto tallest = 0.0f;

    for (const auto& c : curves)
        tallest = juce::jmax (tallest, c.getBounds().getHeight());

    // One vertical scale for all, so that the curves keep their heights against each other; each stands on the bottom.
    scaledCurves.clear();

    for (auto c : curves)
    {
        const auto b = c.getBounds();
        const auto sx = b.getWidth() > 0.0f ? w / b.getWidth() : 1.0f;
        const auto sy = tallest > 0.0f ? h / tallest : 1.0f;
        // The bottom left corner goes to the origin before the scaling, so that the base line
        // stays in place, and then to the bottom of the inner area. At a height of 70, h is 66: if
        // the tallest curve has a height of 1, it spans y 2 to 68, and one of height 0.5 begins at
        // y 35.
        c.applyTransform (juce::AffineTransform::translation (-b.getX(), -b.getBottom()).scaled (sx, sy).translated (2.0f, 2.0f + h));
        scaledCurves.push_back (std::move (c));
    }

    repaint();
}

void faders::dynamic::editor::FaderGraph::timerCallback()
{
    setColour (0xff123532, findNodeColourOf (*this));

    // The flag is read and cleared in one step before the input is fetched, so a change that sets
    // it again in between is picked up at the next tick.
    if (auto* fader = static_cast<Fader*> (object.get()); fader != nullptr && fader->changed.exchange (false))
        setInputPosition (fader->getLastInput());
}

void faders::dynamic::editor::FaderGraph::paint (juce::Graphics& g)
{
    vexa::NodalisComboBoxLookAndFeel::drawDarkBackground (g, getLocalBounds().toFloat(), false);

    const auto x = (float) (getWidth() * inputPosition);
    const auto top = 5.0f, bottom = (float) getHeight() - 5.0f;
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
    g.drawLine (x, 2.0f, x, (float) getHeight() - 2.0f);

    for (int k = 0; k < (int) scaledCurves.size(); ++k)
    {
        const auto& curve = scaledCurves[(size_t) k];
        const auto colour = getCurveColour (k);
        g.setColour (colour.withMultipliedAlpha (0.7f));
        g.fillPath (curve);
        g.setColour (colour);
        g.strokePath (curve, juce::PathStrokeType (1.0f));

        // The dot marks where the upright line at the input meets the curve, tested from 5 pixels
        // below the top to 5 above the bottom. With both ends inside the shape, the curve reaches
        // higher than the tested stretch and the dot is held at the top. With both outside, as for
        // a value near zero, there is no dot. With just one inside, the outline must cross between
        // them, and the first segment that does gives the place.
        const auto topInside = curve.contains (x, top), bottomInside = curve.contains (x, bottom);
        std::optional<juce::Point<float>> crossing;

        if (topInside && bottomInside)
            crossing = juce::Point<float> (x, top);
        else if (topInside != bottomInside)
        {
            const juce::Line<float> line (x, top, x, bottom);

            for (juce::PathFlatteningIterator it (curve, {}, 0.36f); it.next() && ! crossing.has_value();)
                if (juce::Point<float> p; line.intersects ({ it.x1, it.y1, it.x2, it.y2 }, p))
                    crossing = p;
        }

        if (crossing.has_value())
        {
            g.setColour (colour.withAlpha (1.0f));
            g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (*crossing));
        }
    }
}

//==============================================================================
faders::dynamic::editor::editor (mothernode* object, vexa::PooledUIUpdater* updater, NodeBase& node)
    : NodalisExtraComponent (object, updater), modeBox ("Linear", PropertyIds::Mode), graph (object, updater, node)
{
    // The output list belongs to the hosted object, so without an object there is no output
    // editor, and resized has to test for it.
    if (object != nullptr)
        addAndMakeVisible (*(outputEditor = std::make_unique<parameter::ui::dynamic_list_editor> (&static_cast<Fader*> (object)->holder, updater)));

    addAndMakeVisible (modeBox);
    addAndMakeVisible (graph);
    modeBox.fillAndBindModes (toStringArray (faders::dynamic::modeNames), node);
    setRepaintsOnMouseActivity (true);
    startOrStop (false);
    setSize (256, 184);
}

faders::dynamic::editor::~editor() = default;

void faders::dynamic::editor::resized()
{
    auto b = getLocalBounds();
    modeBox.setBounds (b.removeFromTop (juce::jmin (b.getHeight(), 24)));
    b.removeFromTop (juce::jmin (b.getHeight(), 10));
    graph.setBounds (b.removeFromTop (juce::jmin (b.getHeight(), 70)));

    if (outputEditor != nullptr)
        outputEditor->setBounds (b);
}

//==============================================================================
midi_logic::dynamic::editor::editor (mothernode* object, vexa::PooledUIUpdater* updater, NodeBase& node)
    : NodalisExtraComponent (object, updater), modeBox ("Gate", PropertyIds::Mode), meter (updater), dragger (updater)
{
    modeBox.fillAndBindModes (toStringArray (midi_logic::dynamic::modeNames), node);

    // The meter may ask after the object has gone, so the lambda holds a weak reference and
    // resolves it at each call. It clears the flag as it reads it, so each new value is handed out
    // once.
    meter.setValueSource (
        [weak = juce::WeakReference<mothernode> (object)]() -> std::optional<float>
        {
            if (auto* midi = static_cast<Midi*> (weak.get()); midi != nullptr && midi->displayChanged.exchange (false))
                return midi->displayValue.load();

            return std::nullopt;
        });

    addAndMakeVisible (modeBox);
    addAndMakeVisible (meter);
    addAndMakeVisible (dragger);
    setSize (256, 58);
}

void midi_logic::dynamic::editor::resized()
{
    // At 256 by 58 the meter takes the top 8, 18 are left free, and the row of controls starts at
    // y 26 with a height of 24. The box is then 100 wide and the dragger runs from x 110 to the
    // right edge.
    const auto w = getWidth(), h = getHeight();
    const auto m = juce::jmin (h, 8);
    meter.setBounds (0, 0, w, m);

    const auto r = h - m, gap = juce::jmin (r, 18), c = juce::jmin (w, 100);
    const auto rowHeight = juce::jmin (r - gap, 24);
    modeBox.setBounds (0, m + gap, c, rowHeight);

    const auto x = c + juce::jmin (w - c, 10);
    dragger.setBounds (x, m + gap, w - x, rowHeight);
}

void midi_logic::dynamic::editor::timerCallback()
{
    NodalisExtraComponent::timerCallback();
    meter.setColour (vexa::VuMeter::ledColourId, findVisibleNodeColourOf (*this, juce::Colours::white));
}

void midi_logic::dynamic::editor::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x33));
    g.setFont (vexa::fonts::bold (14.0f));

    const auto first = juce::jmin (h, 18);
    g.drawText ("Normalised MIDI Value", 0, 0, w, first, juce::Justification::centredLeft, true);

    const auto y = first + juce::jmin (h - first, meter.getHeight());
    g.drawText ("Mode", 0, y, juce::jmin (w, 128), juce::jmin (h - y, 18), juce::Justification::centredLeft, true);
}

//==============================================================================
duplilogic::dynamic::editor::editor (mothernode* object, vexa::PooledUIUpdater* updater)
    : NodalisExtraComponent (object, updater), dragger (updater), modeBox ("Spread", PropertyIds::Mode)
{
    addAndMakeVisible (modeBox);
    addAndMakeVisible (dragger);
    setSize (150, 236);
}

void duplilogic::dynamic::editor::resized()
{
    // The plot starts 10 below the box and ends 10 above the dragger, which itself ends 10 above
    // the bottom. At a height of 236 the plot covers y 38 to 188 and the dragger 198 to 226; at 86
    // or less the plot is empty.
    const auto w = getWidth(), h = getHeight();
    modeBox.setBounds (0, 0, w, juce::jmin (h, 28));
    dragger.setBounds (0, juce::jmax (0, h - 38), w, 28);
    plotArea = { 0, 38, w, juce::jmax (0, h - 86) };
}

void duplilogic::dynamic::editor::timerCallback()
{
    NodalisExtraComponent::timerCallback();

    // The constructor isn't given the node, so the box is filled once, at the first tick that
    // finds an enclosing node.
    if (! modesBound)
        if (auto* node = findEnclosingNodeOf (*this))
        {
            modeBox.fillAndBindModes (toStringArray (duplilogic::dynamic::modeNames), *node);
            modesBound = true;
        }

    // The clone values are read from the cable while painting, with no flag to tell of a change,
    // so each tick repaints.
    repaint();
}

std::vector<juce::Point<float>> duplilogic::dynamic::editor::getClonePoints() const
{
    std::vector<juce::Point<float>> points;
    auto* cable = static_cast<CloneCable*> (getObject());

    if (cable == nullptr)
        return points;

    // Spreads the clones evenly across the plot inside a margin of 5, with value 1 at the top and
    // 0 at the bottom. At a width of 150 the inner width is 140, so five clones lie 35 apart, at x
    // 5, 40, 75, 110 and 145. A single clone gets step 0, which avoids a division by zero, and
    // sits at the left edge.
    const auto inner = plotArea.toFloat().reduced (5.0f);
    const auto n = cable->getNumClones();
    const auto step = n > 1 ? inner.getWidth() / (float) (n - 1) : 0.0f;

    for (int i = 0; i < n; ++i)
    {
        const auto c = (float) cable->logic.getValue (i, n, cable->getValue(), cable->getGamma());
        points.emplace_back (inner.getX() + (float) i * step, inner.getY() + (1.0f - c) * inner.getHeight());
    }

    return points;
}

void duplilogic::dynamic::editor::paint (juce::Graphics& g)
{
    vexa::NodalisComboBoxLookAndFeel::drawDarkBackground (g, plotArea.toFloat(), false);

    const auto inner = plotArea.toFloat().reduced (5.0f);
    const auto points = getClonePoints();

    if (points.empty() || inner.isEmpty())
        return;

    const auto* nc = vexa::findEnclosing<NodeComponent> (this);
    const auto accent = nc != nullptr ? findNodeColourOf (*this, juce::Colour (0xffdadada)) : juce::Colours::white.withAlpha ((juce::uint8) 0x99);

    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The thickness covers whole physical pixels: a scale of 2 gives 1, which is two pixels, and
    // 1.5 gives about 0.67, which is one. A scale below 1 would give 0 and no visible line, so t
    // becomes 1 instead.
    auto t = std::floor (scale) / scale;

    if (t == 0.0f)
        t = 1.0f;

    // Rounds a position to the physical pixel grid, which keeps the thin lines sharp: at a scale
    // of 2, 10.3 becomes 10.5.
    const auto snap = [scale] (float v) { return std::round (v * scale) / scale; };

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x08));
    // Lowest and highest are meant as seen on screen, so the lowest point has the largest y. The
    // faint band between them shows the spread of the values.
    auto lowest = points.front().y, highest = points.front().y;

    for (const auto& p : points)
    {
        g.fillRect (inner.getX(), snap (p.y), inner.getWidth(), t);
        lowest = juce::jmax (lowest, p.y);
        highest = juce::jmin (highest, p.y);
    }

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x05));
    g.fillRect (inner.getX(), highest, inner.getWidth(), lowest - highest);

    if (points.size() < 2)
        return;

    juce::Path line;

    for (const auto& p : points)
    {
        if (p.x > (float) getWidth())
            break;

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x08));
        g.fillRect (snap (p.x), inner.getY(), t, inner.getHeight());

        if (&p == &points.front())
            line.startNewSubPath (p);
        else
            line.lineTo (p);

        g.setColour (accent);
        g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre (p));
    }

    g.setColour (accent);
    g.strokePath (line, juce::PathStrokeType (1.0f));
}

//==============================================================================
file_analysers::dynamic::editor::editor (mothernode* object, vexa::PooledUIUpdater* updater, NodeBase& node)
    : NodalisExtraComponent (object, updater), modeBox (file_analysers::dynamic::modeNames[0], PropertyIds::Mode)
{
    modeBox.fillAndBindModes (toStringArray (file_analysers::dynamic::modeNames), node);
    addAndMakeVisible (modeBox);

    // A slot editor is made only for a wrapper node that has a data slot; for another kind of node
    // the cast gives null, and the mode box stands alone.
    if (auto* wrapper = dynamic_cast<WrapperNode*> (&node); wrapper != nullptr && wrapper->getDataSlot() != nullptr)
        addAndMakeVisible (*(fileEditor = data::ui::pimpl::createDefaultSlotEditor (*wrapper->getDataSlot(), updater, true)));

    const auto below = fileEditor != nullptr ? 10 + fileEditor->getHeight() : 0;
    // The size follows the slot editor: one that is 300 by 80 gives 300 by 114, and without one
    // the component is 256 by 24.
    setSize (fileEditor != nullptr ? juce::jmax (256, fileEditor->getWidth()) : 256, 24 + below);
}

file_analysers::dynamic::editor::~editor() = default;

void file_analysers::dynamic::editor::resized()
{
    auto b = getLocalBounds();
    modeBox.setBounds (b.removeFromTop (juce::jmin (b.getHeight(), 24)).removeFromLeft (juce::jmin (b.getWidth(), 128)));
    b.removeFromTop (juce::jmin (b.getHeight(), 10));

    if (fileEditor != nullptr)
        fileEditor->setBounds (b);
}

//==============================================================================
namespace control
{
namespace
{
using Row = NodeComponentTable::Row;
using Maker = NodeComponentTable::ExtraComponentMaker;

// The forms for one voice and for every voice are separate types, so the reader must cast to the
// one that the node hosts. It keeps the answer from when the editor was made and so relies on the
// node hosting the same form for as long as the editor reads from it.
template <template <int> typename NodeClass>
Maker makeSmootherEditor()
{
    return [] (NodeBase& node, vexa::PooledUIUpdater* updater) -> std::unique_ptr<juce::Component>
    {
        const bool poly = hostsPolyphonicObject (node);
        auto reader = [poly] (mothernode& m)
        {
            if (poly)
                return static_cast<NodeClass<numPolyphonicVoices>&> (m).changed.exchange (false);

            return static_cast<NodeClass<1>&> (m).changed.exchange (false);
        };

        return std::make_unique<smoothers::dynamic_base::editor> (getPolyHostedObject<NodeClass> (node), updater, "Linear Ramp",
                                                                 toStringArray (smoothers::dynamic<1>::modeNames), reader);
    };
}

// The maker captures its own copy of the array of names and a plain function pointer, so it can be
// called long after this function has returned. The first name is the default mode, and the empty
// reader leaves out the dot.
template <size_t N>
Maker makeModeStrip (mothernode* (*getObject) (NodeBase&), const std::array<const char*, N>& modes)
{
    return [getObject, modes] (NodeBase& node, vexa::PooledUIUpdater* updater) -> std::unique_ptr<juce::Component>
    {
        return std::make_unique<smoothers::dynamic_base::editor> (getObject (node), updater, modes[0], toStringArray (modes),
                                                                 smoothers::dynamic_base::editor::ChangeReader());
    };
}

// Fixes the second template argument, because getPolyHostedObject takes a template whose one
// parameter is the number of voices.
template <int NumVoices>
using plyx_timer_node = timer<NumVoices, plyx_timer>;

mothernode* getConverter (NodeBase& node)
{
    return getHostedObject<converter<parameter::dynamic_base_holder, conversion_logic::dynamic>> (node);
}

mothernode* getTimer (NodeBase& node) { return getPolyHostedObject<plyx_timer_node> (node); }
} // namespace

// The casts to the hosted types aren't checked at run time, so the type used in a row has to be
// the one that nodes of that path host. A changed node type must be changed here as well.
void registerModeEditors()
{
    NodeComponentTable::addRow ({ "control.smoothed_parameter", {}, makeSmootherEditor<smoothed_parameter>(), {} });
    NodeComponentTable::addRow ({ "control.smoothed_parameter_unscaled", {}, makeSmootherEditor<smoothed_parameter_unscaled>(), {} });
    NodeComponentTable::addRow ({ "control.converter", {}, makeModeStrip (&getConverter, conversion_logic::dynamic::modeNames), {} });
    NodeComponentTable::addRow ({ "control.timer", {}, makeModeStrip (&getTimer, plyx_timer::modeNames), {} });

    NodeComponentTable::addRow ({ "control.xfader",
                                  {},
                                  [] (NodeBase& node, vexa::PooledUIUpdater* updater) -> std::unique_ptr<juce::Component>
                                  { return std::make_unique<faders::dynamic::editor> (getHostedObject<Fader> (node), updater, node); },
                                  {} });

    NodeComponentTable::addRow ({ "control.midi",
                                  {},
                                  [] (NodeBase& node, vexa::PooledUIUpdater* updater) -> std::unique_ptr<juce::Component>
                                  { return std::make_unique<midi_logic::dynamic::editor> (getHostedObject<Midi> (node), updater, node); },
                                  {} });

    NodeComponentTable::addRow ({ "control.file_analyser",
                                  {},
                                  [] (NodeBase& node, vexa::PooledUIUpdater* updater) -> std::unique_ptr<juce::Component>
                                  {
                                      // The analyser is wrapped together with its data slot, and
                                      // the editor needs the inner node. The null test comes first
                                      // because no member may be taken from a null wrapper.
                                      auto* analyser = getHostedObject<FileAnalyser> (node);
                                      return std::make_unique<file_analysers::dynamic::editor> (
                                          analyser != nullptr ? &analyser->node : nullptr, updater, node);
                                  },
                                  {} });

    NodeComponentTable::addRow ({ "control.clone_cable",
                                  {},
                                  [] (NodeBase& node, vexa::PooledUIUpdater* updater) -> std::unique_ptr<juce::Component>
                                  { return std::make_unique<duplilogic::dynamic::editor> (getHostedObject<CloneCable> (node), updater); },
                                  {} });

    NodeComponentTable::addRow ({ "control.midi_cc",
                                  {},
                                  [] (NodeBase&, vexa::PooledUIUpdater* updater) -> std::unique_ptr<juce::Component>
                                  { return std::make_unique<ModulationSourceBaseComponent> (updater); },
                                  {} });
}
} // namespace control
} // namespace nodalis
