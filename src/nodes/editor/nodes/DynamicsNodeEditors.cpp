/*
 * Draws the editors of the up/down compressor and of four effect nodes. Each rebuildPath reads the
 * node's parameters, and all but the reverb's pass them to a static function that computes 100
 * points for a polyline, so a curve depends on parameter values and not on audio. The compressor's
 * meter is the exception: its timer scans the slot's display buffer, and paint draws the value it
 * left. Paths have y pointing down, so a level v is drawn at 1 - v. The two register functions put
 * a factory for each node path into NodeComponentTable.
 */
#include "nodes/editor/nodes/DynamicsNodeEditors.h"

#include "data/LiveSamples.h"
#include "data/ring/SimpleRingBuffer.h"
#include "nodes/editor/NodeComponent.h"
#include "nodes/editor/NodeComponentTable.h"
#include "nodes/graph/node/InterpretedNode.h"
#include "nodes/library/dynamics/UpdownComp.h"

namespace nodalis
{
namespace
{
// std::isnormal rejects NaN and infinity, which have no place in a path, and subnormals too; zero
// also fails the test but comes back as zero.
float finiteOrZero (float value) noexcept { return std::isnormal (value) ? value : 0.0f; }

/** A move to (0, 1 - y0), then a line to each further (i, 1 - yi). */
void addPolyline (juce::Path& path, const fx::CurveTable& y)
{
    path.startNewSubPath (0.0f, 1.0f - y[0]);

    for (size_t i = 1; i < y.size(); ++i)
        path.lineTo ((float) i, 1.0f - y[i]);
}

// One full period over 100 points: index 100 would be 0 again, which lets phase_delay_editor wrap
// round the table without a jump.
fx::CurveTable makeSine()
{
    fx::CurveTable x;

    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (float) std::sin (juce::MathConstants<double>::twoPi * (double) i / 100.0);

    return x;
}

/** The data slot that a wrapped node keeps beside its object, or null. */
data::pimpl::dynamic_base* findSlot (NodeBase& node)
{
    auto* wrapper = dynamic_cast<WrapperNode*> (&node);
    return wrapper != nullptr ? wrapper->getDataSlot() : nullptr;
}
} // namespace

namespace dynamics
{
//==============================================================================
updown_editor::viz::viz (NodeBase* node, vexa::PooledUIUpdater* updater) : simple_visualiser (node, updater) { lineWidth = 2.0f; }

std::array<float, 100> updown_editor::viz::computeTransferCurve (const std::array<double, 8>& p)
{
    // A compressor of its own, with the settings in force at once.
    updown_comp comp;
    comp.setLowThreshold (p[0]);
    comp.setLowRatio (p[1]);
    comp.setHighThreshold (p[2]);
    comp.setHighRatio (p[3]);
    comp.setKnee (p[4]);
    comp.setRMS (p[7]);
    comp.reset();

    std::array<float, 100> out {};

    for (size_t i = 0; i < out.size(); ++i)
        out[i] = (float) i / 100.0f;

    comp.getTransferCurve (out);

    for (auto& level : out)
        level = finiteOrZero (level);

    return out;
}

void updown_editor::viz::rebuildPath (juce::Path& curve)
{
    std::array<double, 8> parameters {};

    // Entries 5 and 6 stay 0 because computeTransferCurve does not read them.
    for (int i : { 0, 1, 2, 3, 4, 7 })
        parameters[(size_t) i] = readParameterValue (i);

    const auto out = computeTransferCurve (parameters);
    const auto yOf = [] (float v) { return 1.0f - juce::jlimit (0.0f, 1.0f, v); };

    // The two lone points draw nothing but stretch the path's bounds to y 0 and 1, so a flat or
    // low curve does not shrink them.
    curve.startNewSubPath (0.0f, 0.0f);
    curve.startNewSubPath (1.0f, 1.0f);
    curve.startNewSubPath (0.0f, yOf (out[0]));

    for (size_t i = 1; i < out.size(); ++i)
        curve.lineTo ((float) i, yOf (out[i]));

    for (auto q : { 0.25f, 0.5f, 0.75f })
    {
        guidePath.startNewSubPath (q, 0.0f);
        guidePath.lineTo (q, 1.0f);
        guidePath.startNewSubPath (0.0f, q);
        guidePath.lineTo (1.0f, q);
    }

    // The diagonal marks output equal to input.
    dashPath.startNewSubPath (0.0f, 1.0f);
    dashPath.lineTo (1.0f, 0.0f);
}

//==============================================================================
updown_editor::updown_editor (data::pimpl::dynamic_base* slot, vexa::PooledUIUpdater* updater, NodeBase* node)
    : NodalisExtraComponent (slot, updater), visualiser (node, updater), dragger (updater)
{
    addAndMakeVisible (visualiser);
    addAndMakeVisible (dragger);
    setSize (358, 330);
}

void updown_editor::resized()
{
    auto area = getLocalBounds();
    dragger.setBounds (area.removeFromBottom (juce::jmin (getHeight(), 28)));
    // At 358 x 330 the strip takes 28, leaving c = 330 - 28 - 20 = 282, a square at x = 38 with 10
    // above and below it.
    const auto c = juce::jmax (0, getHeight() - juce::jmin (getHeight(), 28) - 20);
    visualiser.setBounds ((getWidth() - c) / 2, 10, c, c);
}

// Derived from the curve's bounds, so resized has to run first. With the curve spanning x 38 to
// 320, the meter starts at 320 - 18 + 20 = 322.
juce::Rectangle<int> updown_editor::getMeterArea() const
{
    const auto v = visualiser.getBounds();
    const auto w = juce::jmin (v.getWidth(), 18);
    return { v.getRight() - w + 20, v.getY(), w, v.getHeight() };
}

void updown_editor::timerCallback()
{
    NodalisExtraComponent::timerCallback();
    auto* slot = getObject();
    auto* buffer = slot != nullptr ? slot->getDisplayBuffer (0) : nullptr;

    // Without a slot or buffer the meter freezes at its last value, whereas a ring without
    // channels counts as a peak of 0 and lets it fall.
    if (buffer == nullptr)
        return;

    float m = 0.0f;

    // The audio thread writes the ring in place meanwhile.
    if (const auto ring = buffer->getWriteBuffer(); ring != nullptr && ring->getNumChannels() > 0)
    {
        const auto* samples = ring->getReadPointer (0);

        for (int i = 0; i < juce::jmin (1323, ring->getNumSamples()); ++i)
            m = juce::jmax (m, std::abs (vexa::LiveSamples::load (samples[i])));

        m = juce::jmin (1.0f, m);
    }

    meterValue = m > meterValue ? m : meterValue * 0.97f;
    repaint();
}

void updown_editor::paint (juce::Graphics& g)
{
    auto area = getMeterArea().toFloat();
    g.setColour (juce::Colours::black);
    g.fillRect (area);
    g.setColour (juce::Colours::white);
    g.fillRect (area.withHeight (juce::jmin (area.getHeight(), area.getHeight() * meterValue)));
}

void registerDynamicsNodeEditors()
{
    NodeComponentTable::addRow ({ "dynamics.updown_comp",
                                  {},
                                  [] (NodeBase& node, vexa::PooledUIUpdater* updater) -> std::unique_ptr<juce::Component>
                                  { return std::make_unique<updown_editor> (findSlot (node), updater, &node); },
                                  {} });
}
} // namespace dynamics

namespace fx
{
//==============================================================================
CurveTable bitcrush_editor::compute (double bitDepth, bool bipolar)
{
    const auto b = std::pow (2.0, bitDepth / 2.5);
    CurveTable y;

    for (size_t i = 0; i < y.size(); ++i)
    {
        // The ramp runs from -50, as the drawing always has.
        const auto x = (double) i / 100.0 - 50.0;
        // bitDepth 5 gives b = 4, so steps are 0.25 high. At i = 30, x = -49.7 and b * x = -198.8,
        // which ceil takes to -198: -49.5 when bipolar, and half a step lower, -49.625, otherwise.
        const auto v = bipolar ? (x > 0.0 ? std::floor (b * x) : std::ceil (b * x)) / b : std::ceil (b * x) / b - 1.0 / (2.0 * b);
        y[i] = finiteOrZero ((float) v);
    }

    return y;
}

void bitcrush_editor::rebuildPath (juce::Path& curve) { addPolyline (curve, compute (readParameterValue (0), readParameterValue (1) != 0.0)); }

CurveTable sampleandhold_editor::compute (double counter)
{
    const auto x = makeSine();
    const auto n = (int) (counter / 10.0);
    CurveTable y;
    int count = 0;
    float held = 0.0f;

    for (size_t i = 0; i < y.size(); ++i)
    {
        // counter 50 gives n = 5: points 0 to 4 stay at 0, point 5 samples the sine, the next five
        // hold it and point 11 samples again. From 0 up to 10, n is 0 and the sine passes
        // unchanged.
        if (count < n)
            ++count;
        else
        {
            count = 0;
            held = x[i];
        }

        y[i] = held;
    }

    return y;
}

void sampleandhold_editor::rebuildPath (juce::Path& curve)
{
    if (findNode() != nullptr)
        addPolyline (curve, compute (readParameterValue (0)));
}

CurveTable phase_delay_editor::compute (double frequency)
{
    // 500 Hz sits in the middle.
    static const auto exponent = std::log (0.5) / std::log (480.0 / 19980.0);
    const auto e = std::pow (juce::jlimit (0.0, 1.0, (frequency - 20.0) / 19980.0), exponent);
    // The shift starts at half a period: 20 Hz gives s = 50, an inverted sine, 500 Hz about 74,
    // and 20000 Hz gives 99, one point short of a full period.
    const auto s = (size_t) juce::roundToInt (49.0 * e) + 50;
    const auto x = makeSine();
    CurveTable y;

    for (size_t k = 0; k < y.size(); ++k)
        y[k] = x[(s + k) % x.size()];

    return y;
}

void phase_delay_editor::rebuildPath (juce::Path& curve)
{
    addPolyline (curve, compute (readParameterValue (0)));
    addPolyline (dashPath, makeSine());
}

void reverb_editor::rebuildPath (juce::Path& curve)
{
    const auto damping = readParameterValue (0), width = readParameterValue (1), size = readParameterValue (2);
    curve.startNewSubPath (0.0f, 0.0f);
    curve.startNewSubPath (1.0f, 1.0f);

    for (int i = 0; i < 8; ++i)
    {
        // i = 0 collapses to a point at the centre. With damping 0 the factors are evenly spaced
        // up to 0.875; with damping 1 they are squared, so the inner ones crowd together and the
        // outermost drops to 0.766.
        const auto f = std::pow ((double) i / 8.0, damping + 1.0);
        curve.addRectangle (juce::Rectangle<float> ((float) (2.0 * width * f), (float) (size * f)).withCentre ({ 0.5f, 0.5f }));
    }
}

void registerFxNodeEditors()
{
    // makeEditor is generic because each lambda returns a different unique_ptr type; the stored
    // factory converts the result to a Component pointer.
    const auto add = [] (const char* path, auto makeEditor)
    {
        NodeComponentTable::addRow ({ path,
                                      {},
                                      [makeEditor] (NodeBase& node, vexa::PooledUIUpdater* updater) -> std::unique_ptr<juce::Component>
                                      { return makeEditor (&node, updater); },
                                      {} });
    };

    add ("fx.bitcrush", [] (NodeBase* n, vexa::PooledUIUpdater* u) { return std::make_unique<bitcrush_editor> (n, u); });
    add ("fx.sampleandhold", [] (NodeBase* n, vexa::PooledUIUpdater* u) { return std::make_unique<sampleandhold_editor> (n, u); });
    add ("fx.phase_delay", [] (NodeBase* n, vexa::PooledUIUpdater* u) { return std::make_unique<phase_delay_editor> (n, u); });
    add ("fx.reverb", [] (NodeBase* n, vexa::PooledUIUpdater* u) { return std::make_unique<reverb_editor> (n, u); });
}
} // namespace fx
} // namespace nodalis
