/*
 * Draws a waveform as a filled outline from a private copy of its values. The constructor
 * registers with the broadcaster and fetches the first table, and later tables also come in
 * through setWaveformTable(). That and each resize call refresh(), which rebuilds the path that
 * paint() uses.
 */
#include "ui/widgets/displays/WaveformComponent.h"

#include "data/LiveSamples.h"
#include "ui/style/Palette.h"

namespace vexa
{
WaveformComponent::WaveformComponent (WaveformBroadcaster* source, int displayIndex) : broadcaster (source), index (displayIndex)
{
    setColour (backgroundColour, {});
    setColour (fillColour, palette::white (0x80));
    setColour (lineColour, juce::Colours::white);
    setBufferedToImage (true);

    // With no source or an index out of range, nothing is registered or fetched and the display
    // stays blank.
    if (source != nullptr && juce::isPositiveAndBelow (index, source->getNumWaveformDisplays()))
    {
        source->addWaveformDisplay (this);
        setWaveformTable (source->getWaveformTableValues (index));
    }
}

WaveformComponent::~WaveformComponent()
{
    // The reference is weak, so it is null if the broadcaster was destroyed first.
    if (broadcaster != nullptr)
        broadcaster->removeWaveformDisplay (this);
}

void WaveformComponent::setWaveformTable (const WaveformBroadcaster::WaveformTable& table)
{
    values.resize (table.values.size());
    LiveSamples::copy (values.data(), table.values.data(), (int) values.size());
    normaliseFactor = table.normaliseFactor;
    refresh();
}

void WaveformComponent::refresh()
{
    // Cleared before the early return, so that a lost source or an empty table also wipes the old
    // shape.
    path.clear();
    repaint();

    if (broadcaster == nullptr || values.empty())
        return;

    const auto interpolates = broadcaster->interpolationMode == WaveformBroadcaster::InterpolationMode::Linear;
    const auto middle = (float) getHeight() * 0.5f;
    path.startNewSubPath (0.0f, middle);

    for (int x = 0; x < getWidth(); ++x)
    {
        const auto position = (double) x * (double) values.size() / getWidth();
        const auto i = (size_t) position;
        // Interpolation wraps at the end: with 64 values over 100 pixels, x = 99 lies at 63.36 and
        // blends value 63 with value 0.
        const auto value =
            interpolates ? std::lerp (values[i], values[(i + 1) % values.size()], (float) (position - (double) i)) : values[i];
        const auto level = broadcaster->scaleFunction (value) * normaliseFactor;

        // A level that is not finite is drawn on the middle line. The spare pixel leaves room for
        // the stroke: at a height of 100, levels of 1 and -1 land on 1 and 99.
        path.lineTo ((float) x, middle - (std::isfinite (level) ? level : 0.0f) * (middle - 1.0f));
    }

    // Ending on the middle line makes the fill close along it.
    path.lineTo ((float) getWidth(), middle);
}

juce::Colour WaveformComponent::getColourFor (int colourId) { return palette::find (*this, colourId); }

void WaveformComponent::paint (juce::Graphics& g)
{
    g.fillAll (getColourFor (backgroundColour));
    g.setColour (getColourFor (fillColour));
    g.fillPath (path);
    g.setColour (getColourFor (lineColour));
    g.strokePath (path, juce::PathStrokeType (2.0f));
}
} // namespace vexa
