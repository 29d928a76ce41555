/*
 * Draws an envelope from the settings in a ring buffer, highlights the stage that is running and
 * puts a ball on the curve. refresh() copies the settings under the read lock and rebuilds the
 * paths only when a value has changed, while resized() rebuilds them for a new size. paint() works
 * from those stored paths and the display index, and hands the drawing to overridable
 * look-and-feel methods.
 */
#include "ui/widgets/displays/AhdsrGraph.h"

#include "data/ring/ShapeProperties.h"
#include "ui/style/look_and_feel/GlobalVexaLookAndFeel.h"

namespace vexa
{
using Envelope = AhdsrRingBufferProperties;

AhdsrGraph::AhdsrGraph()
{
    setEditorLookAndFeel (new DefaultLookAndFeel(), true);
    setColour (lineColourId, palette::lightGrey (0x4c));
    // The drawing is cached as an image, so a change of state shows only after repaint().
    setBufferedToImage (true);
}

void AhdsrGraph::setFlatStyle (bool shouldBeFlat)
{
    flatStyle = shouldBeFlat;
    repaint();
}

void AhdsrGraph::refresh()
{
    const auto before = settings;

    // Without a buffer, or with one of another length, the last settings stay in use.
    if (rb != nullptr)
    {
        const juce::ScopedLock guard (rb->getReadBufferLock());

        // A value that is not finite counts as 0, so that no point of the paths lands at NaN.
        if (const auto& values = rb->getReadBuffer(); values.getNumSamples() == Envelope::numSlots)
            std::transform (values.getReadPointer (0), values.getReadPointer (0) + settings.size(), settings.begin(),
                            [] (float value) { return std::isfinite (value) ? value : 0.0f; });
    }

    // A refresh that only moves the ball skips the rebuild. A NaN would defeat this test, as it
    // never equals itself.
    if (settings != before)
        rebuildPaths();

    repaint();
}

void AhdsrGraph::rebuildPaths()
{
    // An empty component keeps its old paths; resized() builds new ones once there is a size.
    if (getLocalBounds().isEmpty())
        return;

    using Point = juce::Point<float>;
    constexpr auto margin = 3.0f;

    const auto width = (float) getWidth() - 2.0f * margin, height = (float) getHeight() - 2.0f * margin, bottom = margin + height;
    // Levels beyond 0 and -100 dB, and negative times, are held at the edges, or the curve would leave the graph.
    const auto getY = [&] (size_t slot) { return margin + height * std::pow (juce::jlimit (0.0f, 1.0f, -settings[slot] / 100.0f), 0.4f); };
    // The fifth root leaves short times visible: 20000 takes a fifth of the width, and 625, a 32nd
    // of that, still takes a tenth.
    const auto getLength = [&] (size_t slot) { return 0.2f * width * std::pow (std::max (0.0f, settings[slot]) / 20000.0f, 0.2f); };

    // Sustain ends at 80% of the width whatever the times are, which leaves the last fifth for a
    // release of up to 20000.
    const Point start (margin, bottom), sustainEnd (0.8f * width, getY (Envelope::Sustain));
    // y grows downwards, so the smaller value keeps the peak from being drawn below the sustain
    // level.
    const Point attackEnd (margin + getLength (Envelope::Attack), std::min (sustainEnd.y, getY (Envelope::AttackLevel)));
    const auto holdEnd = attackEnd.translated (getLength (Envelope::Hold), 0.0f);
    const auto decayEnd = sustainEnd.withX (std::min (sustainEnd.x, holdEnd.x + 4.0f * getLength (Envelope::Decay)));
    // A curve of 0.5 puts the control point halfway along the straight line to the peak, so the
    // attack is straight. Towards 0 it bulges upwards, towards 1 it sags.
    const Point attackControl ((start.x + attackEnd.x) * 0.5f, std::lerp (attackEnd.y, bottom, settings[Envelope::AttackCurve]));

    envelopePath.clear();
    envelopePath.startNewSubPath (start);

    // Continues the envelope, and closes the area below the new stretch.
    const auto addStage = [&] (juce::Path& stage, auto&& trace)
    {
        // Has to be read before the trace moves the position on.
        const auto from = envelopePath.getCurrentPosition();
        trace (envelopePath);

        stage.clear();
        stage.startNewSubPath (from.withY (bottom));
        stage.lineTo (from);
        trace (stage);
        stage.lineTo (stage.getCurrentPosition().withY (bottom));
        stage.closeSubPath();
    };

    addStage (attackPath, [&] (juce::Path& p) { p.quadraticTo (attackControl, attackEnd); });
    addStage (holdPath, [&] (juce::Path& p) { p.lineTo (holdEnd); });
    addStage (decayPath,
              [&] (juce::Path& p)
              {
                  p.quadraticTo (holdEnd.withY (decayEnd.y), decayEnd);
                  p.lineTo (sustainEnd);
              });
    addStage (releasePath,
              [&] (juce::Path& p) { p.quadraticTo (sustainEnd.x, bottom, sustainEnd.x + getLength (Envelope::Release), bottom); });
}

const juce::Path* AhdsrGraph::getActiveStage() const
{
    // The whole part of the position picks the stage, so 2.25 is a quarter into the decay. Both 3
    // and 5 show the release, and 4 shows nothing.
    const std::array<const juce::Path*, 6> stages { &attackPath, &holdPath, &decayPath, &releasePath, nullptr, &releasePath };
    const auto position = getBallPosition();
    // The range is tested before the cast, and NaN fails it too, so the index stays inside the
    // array.
    return position >= 0.0f && position < (float) stages.size() ? stages[(size_t) position] : nullptr;
}

void AhdsrGraph::paint (juce::Graphics& g)
{
    auto& methods = getDrawingMethods<LookAndFeelMethods>();
    methods.drawAhdsrBackground (g, *this);
    methods.drawAhdsrPath (g, *this, envelopePath, false);

    const auto* stage = getActiveStage();

    if (stage == nullptr)
        return;

    methods.drawAhdsrPath (g, *this, *stage, true);

    const auto x = stage->getBounds().getRelativePoint (std::fmod (getBallPosition(), 1.0f), 0.0f).x;

    // Clipping keeps the part of the vertical line inside the envelope, so its start is the point
    // on the curve. Where the curve lies below the end of the line nothing is left, and no ball is
    // drawn.
    if (const auto below = envelopePath.getClippedLine ({ x, 0.0f, x, (float) getHeight() - 4.0f }, false); below.getLength() > 0.0f)
        methods.drawAhdsrBall (g, *this, below.getStart());
}

void AhdsrGraph::LookAndFeelMethods::drawAhdsrBackground (juce::Graphics& g, AhdsrGraph& graph)
{
    g.fillAll (graph.getColourFor (backgroundColour));
}

void AhdsrGraph::LookAndFeelMethods::drawAhdsrPath (juce::Graphics& g, AhdsrGraph& graph, const juce::Path& path, bool isActive)
{
    if (isActive)
    {
        g.setColour (palette::white (0x1a));
        g.fillPath (path);
        return;
    }

    if (graph.flatStyle)
    {
        // Fills the whole component, so the envelope has to be drawn before the highlight of the
        // active stage.
        g.fillAll (palette::find (graph, backgroundColourId));
        g.setColour (palette::find (graph, fillColourId));
        g.fillPath (path);
    }
    else
    {
        GlobalVexaLookAndFeel::fillGlowingPath (g, path);
    }

    g.setColour (graph.findColour (lineColourId));
    g.strokePath (path, juce::PathStrokeType (1.0f));
    g.setColour (graph.flatStyle ? palette::find (graph, outlineColourId) : palette::lightGrey (0x1a));
    g.drawRect (graph.getLocalBounds());
}

void AhdsrGraph::LookAndFeelMethods::drawAhdsrBall (juce::Graphics& g, AhdsrGraph& graph, juce::Point<float> position)
{
    g.setColour (graph.findColour (lineColourId).withAlpha (1.0f));
    g.fillRoundedRectangle (juce::Rectangle (6.0f, 6.0f).withCentre (position), 2.0f);
}
} // namespace vexa
