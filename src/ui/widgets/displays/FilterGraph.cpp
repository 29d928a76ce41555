/*
 * Plots the combined frequency response of a list of filter bands on a logarithmic axis, and tells
 * the value under the mouse as a tooltip. The bands are the shared state: readBands() fills them
 * from a data object, or the owner adds them and updates them through setCoefficients(). Each
 * change to them asks for a repaint, and paint() computes grid and curve anew from the bands and
 * the current size. The frequencyToX(), xToFrequency() and gainToY() mappings keep curve, grid and
 * tooltip in step. A reload from the data object replaces the whole list, including bands the
 * owner added.
 */
#include "ui/widgets/displays/FilterGraph.h"

#include "ui/style/look_and_feel/GlobalVexaLookAndFeel.h"

#include <complex>

namespace vexa
{
namespace
{
constexpr float lowestFrequency = 20.0f, highestFrequency = 20000.0f, inset = 2.5f;

bool areEqual (const juce::IIRCoefficients& a, const juce::IIRCoefficients& b)
{
    // An exact comparison of the five coefficients. Against a default-constructed set it tells
    // whether a source has delivered any yet.
    return std::equal (std::begin (a.coefficients), std::end (a.coefficients), b.coefficients);
}

// The cap turns an infinite magnitude into 200 dB, and zero or NaN comes out as -200 dB, so the
// path gets finite coordinates.
float toDecibels (double magnitude) { return (float) juce::Decibels::gainToDecibels (std::min (magnitude, 1.0e10), -200.0); }
} // namespace

double FilterGraph::ResponseBand::getMagnitude (double frequency) const
{
    // The first three coefficients are the numerator and the last two the denominator, whose
    // leading 1 is not stored.
    const auto& c = response.coefficients.coefficients;
    const auto z = std::polar (1.0, -juce::MathConstants<double>::twoPi * frequency / sampleRate);
    const auto evaluate = [z] (double c0, double c1, double c2) { return std::abs (c0 + z * (c1 + z * c2)); };

    // The stages are identical and in series, so their gains multiply: two stages of 0.5 each give
    // 0.25.
    return std::pow (evaluate (c[0], c[1], c[2]) / evaluate (1.0, c[3], c[4]), response.numStages);
}

FilterGraph::FilterGraph()
{
    setEditorLookAndFeel (new LookAndFeelWith<PopupLookAndFeel, LookAndFeelMethods>(), true);
    setColour (backgroundColourId, juce::Colour (0xff333333));
    setColour (lineColourId, juce::Colours::white);
    setColour (fillColourId, palette::white (0x80));
    setColour (gridColourId, palette::white (0x33));
    setColour (textColourId, juce::Colours::white);
    setOpaque (true);
    setSize (500, 300);
}

// Takes the listener off the updater, which would otherwise be left with a pointer to a destroyed
// graph.
FilterGraph::~FilterGraph() { setEditedObject (nullptr); }

void FilterGraph::setEditedObject (ComplexDataUIBase* object)
{
    // The listener has to leave the old object before data is replaced, as the updater is reached
    // through it.
    if (data != nullptr)
        data->getUpdater().removeEventListener (this);

    // An object of another type gives null here, which leaves the graph without data and, after
    // readBands(), without bands.
    data = dynamic_cast<FilterDataObject*> (object);

    if (data != nullptr)
        data->getUpdater().addEventListener (this);

    readBands();
}

void FilterGraph::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var)
{
    // Other event types are ignored. The call ends up in readBands(), through the callback that
    // update was given.
    if (type == ComplexDataUIUpdaterBase::EventType::DisplayIndex)
        update.call();
}

void FilterGraph::readBands()
{
    clearBands();

    for (int i = 0; data != nullptr && i < data->getNumProviders(); ++i)
    {
        auto& band = bands.emplace_back();
        band.response = data->getProviderCoefficients (i);
        // A source without coefficients is left out from the start, as it is once it says so, and not drawn as an empty path.
        band.enabled = ! areEqual (band.response.coefficients, {});

        // Without a positive rate the band keeps its default of 44100, as getMagnitude() divides
        // by it.
        if (const auto rate = data->getSampleRate(); rate > 0.0)
            band.sampleRate = rate;
    }
}

int FilterGraph::addDesignedBand (int kind)
{
    // A gain factor of 1, not 0: a shelf without gain has no numerator at all, and a peak without gain divides by it.
    const auto type = kind == 0 ? FilterDisplayType::LowShelf : kind == 1 ? FilterDisplayType::HighShelf : FilterDisplayType::Peak;
    return appendBand (designBiquad (type, ResponseBand().sampleRate, 100.0, 1.0, 1.0));
}

int FilterGraph::addButterworthBand (int kind)
{
    const auto type = kind == 1 ? FilterDisplayType::HighPass : FilterDisplayType::LowPass;
    // A Q of sqrt (0.5) makes a second-order filter maximally flat, with about -3 dB at the 100 Hz
    // cutoff.
    return appendBand (designBiquad (type, ResponseBand().sampleRate, 100.0, std::sqrt (0.5), 1.0));
}

int FilterGraph::appendBand (const FilterDisplayCoefficients& response)
{
    bands.emplace_back().response = response;
    repaint();
    // Bands are only appended, so an index stays valid until the list is cleared or read again.
    return getNumBands() - 1;
}

void FilterGraph::clearBands()
{
    bands.clear();
    repaint();
}

void FilterGraph::setCoefficients (int bandIndex, double sampleRate, const FilterDisplayCoefficients& response)
{
    // No rate divides by nothing; the same five coefficients at another rate or stage count draw another response.
    if (! juce::isPositiveAndBelow (bandIndex, bands.size()) || ! (sampleRate > 0.0))
        return;

    auto& band = bands[(size_t) bandIndex];

    // Sending the same response again costs no repaint.
    if (areEqual (band.response.coefficients, response.coefficients) && band.response.numStages == response.numStages
        && band.sampleRate == sampleRate)
        return;

    band.response = response;
    band.sampleRate = sampleRate;
    repaint();
}

void FilterGraph::enableBand (int bandIndex, bool shouldBeEnabled)
{
    if (juce::isPositiveAndBelow (bandIndex, bands.size()))
        setFlag (bands[(size_t) bandIndex].enabled, shouldBeEnabled);
}

void FilterGraph::setFlag (bool& flag, bool value)
{
    if (std::exchange (flag, value) != value)
        repaint();
}

void FilterGraph::setGainRange (float range)
{
    // A range that leaves no decibels above the middle would turn the graph upside down or divide by nothing.
    if (const auto newRange = range - 6.0f; newRange > 0.0f)
    {
        // Capped, as a range set from a script could otherwise ask for millions of grid lines, or an endless count of them.
        gainRange = std::min (1000.0f, newRange);
        numHorizontalLines = juce::roundToInt (gainRange / 3.0f) + 1;
        repaint();
    }
}

float FilterGraph::frequencyToX (float frequency) const
{
    // Maps 20 Hz to the left inset and 20 kHz to the right one. At a width of 500, 200 Hz is a
    // third of the way: 495 / 3 + 2.5 = 167.5.
    return juce::mapFromLog10 (frequency, lowestFrequency, highestFrequency) * ((float) getWidth() - 2.0f * inset) + inset;
}

float FilterGraph::xToFrequency (float x) const
{
    // The inverse of frequencyToX(). The lower limit of 1 avoids a division by zero in a component
    // no wider than its insets.
    return juce::mapToLog10 ((x - inset) / std::max (1.0f, (float) getWidth() - 2.0f * inset), lowestFrequency, highestFrequency);
}

float FilterGraph::getGridY (int line) const
{
    return (float) line * ((float) getHeight() - 2.0f * inset) / (float) (numHorizontalLines + 1) + inset;
}

float FilterGraph::gainToY (float decibels) const { return std::lerp ((float) getHeight() * 0.5f, getGridY (1), decibels / gainRange); }

double FilterGraph::getMagnitude (double frequency, bool enabledOnly) const
{
    // Gains in series multiply, so the product starts at 1, and a graph without bands reads 0 dB.
    auto magnitude = 1.0;

    for (const auto& band : bands)
        if (band.enabled || ! enabledOnly)
            magnitude *= band.getMagnitude (frequency);

    return magnitude;
}

juce::Path FilterGraph::createGridPath() const
{
    juce::Path grid;

    for (int line = 1; line <= numHorizontalLines; ++line)
    {
        grid.startNewSubPath (0.0f, getGridY (line));
        grid.lineTo ((float) getWidth(), getGridY (line));
    }

    for (int frequency = 30, step = 10; frequency < (int) highestFrequency; frequency += step)
    {
        grid.startNewSubPath (frequencyToX ((float) frequency), inset);
        grid.lineTo (frequencyToX ((float) frequency), (float) getHeight() - inset);

        // The step grows tenfold at each decade: 30, 40 to 100, then 200 to 1000, then 2000 to
        // 10000. The next would be 20000, which ends the loop, so the edges get no line.
        if (frequency == 10 * step)
            step = frequency;
    }

    return grid;
}

juce::Path FilterGraph::createResponsePath() const
{
    const auto isFlat = bypassed || std::none_of (bands.begin(), bands.end(), [] (const auto& band) { return band.enabled; });

    // A response of exactly zero at the lowest frequency is drawn as nothing at all.
    if (! isFlat && getMagnitude (lowestFrequency, true) == 0.0)
        return {};

    juce::Path path;
    // Start and end lie outside the component at 0 dB. Filling therefore closes the path along the
    // 0 dB line, and the joins stay out of sight.
    path.startNewSubPath (-3.0f, gainToY (0.0f));

    for (int x = 0; ! isFlat && x < getWidth(); ++x)
        path.lineTo ((float) x, gainToY (toDecibels (getMagnitude (xToFrequency ((float) x), true))));

    path.lineTo ((float) getWidth() + 3.0f, gainToY (0.0f));
    return path;
}

void FilterGraph::paint (juce::Graphics& g)
{
    auto* methods = getEditorLookAndFeel<LookAndFeelMethods>();

    if (methods == nullptr)
        return;

    methods->drawFilterBackground (g, *this);

    if (showGrid)
        methods->drawFilterGridLines (g, *this, createGridPath());

    methods->drawFilterPath (g, *this, createResponsePath());
}

void FilterGraph::mouseMove (const juce::MouseEvent& e)
{
    // Without bands there is nothing to tell of, and what was told of the last ones would be wrong.
    if (bands.empty())
        return setTooltip ({});

    const auto frequency = xToFrequency (e.position.x);
    setTooltip (juce::String (frequency, 1) + "Hz, " + juce::String (toDecibels (getMagnitude (frequency, false)), 1) + "dB");
}

void FilterGraph::LookAndFeelMethods::drawFilterBackground (juce::Graphics& g, FilterGraph& graph)
{
    if (graph.flatStyle)
        return g.fillAll (graph.findColour (backgroundColourId));

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff444444), juce::Colour (0xff222222), graph.getLocalBounds()));
    g.fillAll();
    g.setColour (palette::lightGrey (0x66));
    g.drawRect (graph.getLocalBounds());
}

void FilterGraph::LookAndFeelMethods::drawFilterPath (juce::Graphics& g, FilterGraph& graph, const juce::Path& response)
{
    if (! graph.flatStyle)
        return GlobalVexaLookAndFeel::fillGlowingPath (g, response);

    g.setColour (graph.findColour (fillColourId));
    g.fillPath (response);
    g.setColour (graph.findColour (lineColourId));
    g.strokePath (response, juce::PathStrokeType (1.0f));
}

void FilterGraph::LookAndFeelMethods::drawFilterGridLines (juce::Graphics& g, FilterGraph& graph, const juce::Path& grid)
{
    auto area = graph.getLocalBounds().removeFromLeft (300).reduced (4);
    // The labels give the gain at the outermost grid lines, 18.0dB by default, not the range up to
    // the edge.
    const auto label = juce::String (graph.gainRange, 1) + "dB";

    // The labels take the text colour: in the faint colour of the lines they could hardly be read.
    g.setColour (graph.findColour (textColourId));
    g.setFont (13.0f);
    g.drawText (label, area.removeFromTop (18), juce::Justification::left);
    g.drawText ("-" + label, area.removeFromBottom (18), juce::Justification::left);

    g.setColour (palette::white (0x22));
    g.strokePath (grid, juce::PathStrokeType (0.5f));
}
} // namespace vexa
