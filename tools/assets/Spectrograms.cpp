/*
 * Computes the levels of the first channel once, then paints them pixel by pixel, with time across
 * and a logarithmic frequency axis that the image and the marks share.
 */
#include "assets/Spectrograms.h"

#include "dsp/analysis/Spectrogram.h"

namespace assets
{
namespace
{
constexpr float lowestFraction = 1.0f / 200.0f;
} // namespace

void drawSpectrogram (juce::Graphics& g, juce::Rectangle<int> area, const juce::AudioBuffer<float>& impulse, const juce::String& name)
{
    const std::span samples (impulse.getReadPointer (0), (size_t) impulse.getNumSamples());
    // The warp runs from 1/200 at 0 to 1 at 1. Of 22050 Hz, the lowest fraction is 110.25 Hz.
    const auto slices = vexa::computeSlices (samples, { .fftOrder = 10, .oversampling = 1, .gammaPercent = 25, .warp = [] (float x) {
                                                           return std::pow (1.0f / lowestFraction, x - 1.0f);
                                                       } });

    // Each slice fills one pixel column: columns past the last slice stay unpainted, and slices
    // past the width are left out.
    for (int x = 0; x < std::min (area.getWidth(), slices.getNumChannels()); ++x)
        for (int y = 0; y < area.getHeight(); ++y)
        {
            const auto level = slices.getSample (x, y * slices.getNumSamples() / area.getHeight());
            g.setColour (juce::Colour::fromHSV (0.7f - 0.6f * level, 0.8f, level, 1.0f));
            g.fillRect (area.getX() + x, area.getY() + y, 1, 1);
        }

    g.setColour (juce::Colours::white);
    g.drawText (name, area.reduced (8), juce::Justification::topRight);

    for (const auto& [frequency, label] : { std::pair (125.0f, "125"), { 1000.0f, "1k" }, { 8000.0f, "8k" } })
    {
        // The top edge counts as 22050 Hz. 1 kHz lies at ln 22.05 / ln 200 = 0.58 of the height,
        // so on row 116 of 200.
        const auto y = area.getY() + (int) ((float) area.getHeight() * std::log (22050.0f / frequency) / std::log (1.0f / lowestFraction));
        g.drawHorizontalLine (y, (float) area.getX(), (float) area.getX() + 6.0f);
        g.drawText (label, area.getX() + 8, y - 7, 40, 14, juce::Justification::centredLeft);
    }
}
} // namespace assets
