/*
 * Copies the source tables into a buffer of its own, notes each table's peak, and then answers
 * reads by phase and position. Table n starts at n * tableSize in each channel. getSample finds
 * the two neighbouring tables for the position, reads them at the same phase and blends them.
 */
#include "modules/synths/WavetableSound.h"

#include "dsp/Signal.h"

namespace vexa
{
// With a size of 512, 2100 samples make 4 tables and the last 52 are dropped; a size of 0 or less
// makes none.
WavetableSound::WavetableSound (const juce::AudioSampleBuffer& tables, int size, bool isReversed, int note)
    : tableSize (std::max (size, 0)), numTables (size > 0 ? tables.getNumSamples() / size : 0), noteNumber (note), reversed (isReversed)
{
    data.setSize (std::clamp (tables.getNumChannels(), 1, 2), numTables * tableSize);
    data.clear();

    for (int channel = 0; channel < std::min (data.getNumChannels(), tables.getNumChannels()); ++channel)
        data.copyFrom (channel, 0, tables, channel, 0, data.getNumSamples());

    for (int table = 0; table < numTables; ++table)
    {
        float peak = 0.0f;

        for (int channel = 0; channel < data.getNumChannels(); ++channel)
            peak = std::max (peak, data.getMagnitude (channel, table * tableSize, tableSize));

        peaks.push_back (peak);
        maxPeak = std::max (maxPeak, peak);
    }
}

const float* WavetableSound::getTable (int index, int channel) const noexcept
{
    if (! juce::isPositiveAndBelow (index, numTables))
        return nullptr;

    return data.getReadPointer (std::min (channel, data.getNumChannels() - 1), index * tableSize);
}

float WavetableSound::getPeak (int tableIndex) const noexcept
{
    return juce::isPositiveAndBelow (tableIndex, numTables) ? peaks[(size_t) tableIndex] : 0.0f;
}

float WavetableSound::getSample (double phase, float position, int channel, bool cubic) const noexcept
{
    if (numTables == 0)
        return 0.0f;

    // With 4 tables, position 0.5 lands at 1.5, halfway between tables 1 and 2; reversed, 0.25 is
    // read as 0.75 and lands at 2.25.
    const auto tablePosition = (reversed ? 1.0f - position : position) * (float) (numTables - 1);
    const auto firstTable = std::clamp ((int) tablePosition, 0, numTables - 1);
    const auto secondTable = std::min (firstTable + 1, numTables - 1);
    const auto tableAlpha = std::clamp (tablePosition - (float) firstTable, 0.0f, 1.0f);

    const auto index = phase * tableSize;
    // The cycle closes on itself: in a table of 4, phase 0.875 lies halfway between samples 3 and
    // 0.
    const auto first = (int) index % tableSize, second = (first + 1) % tableSize;
    const auto alpha = (float) (index - std::floor (index));

    const auto read = [&] (int table)
    {
        const auto* samples = getTable (table, channel);

        // Adding tableSize before the modulo keeps the left neighbour of sample 0 from a negative
        // index.
        if (cubic)
            return cubicInterpolation (samples[(first + tableSize - 1) % tableSize], samples[first], samples[second],
                                       samples[(second + 1) % tableSize], alpha);

        return samples[first] + alpha * (samples[second] - samples[first]);
    };

    const auto a = read (firstTable);
    return tableAlpha > 0.0f ? a + tableAlpha * (read (secondTable) - a) : a;
}
} // namespace vexa
