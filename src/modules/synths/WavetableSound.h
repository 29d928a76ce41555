#pragma once

#include "core/processors/synths/ModulatorSynthSound.h"

namespace vexa
{
/** A set of single-cycle tables of equal size, mono or stereo, that a wavetable voice sweeps through. Read-only once built. */
class WavetableSound final : public ModulatorSynthSound
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<WavetableSound>;

    /** The tables lie back to back in each channel; a trailing part shorter than a table is left out. The note number
        is the key the tables were made for.
    */
    WavetableSound (const juce::AudioSampleBuffer& tables, int tableSize, bool isReversed = false, int noteNumber = 60);

    int getNoteNumber() const noexcept { return noteNumber; }

    int getNumTables() const noexcept { return numTables; }
    int getTableSize() const noexcept { return tableSize; }
    bool isStereo() const noexcept { return data.getNumChannels() > 1; }

    /** 1 when the last table is played first. */
    float getReversedValue() const noexcept { return reversed ? 1.0f : 0.0f; }

    /** Null for a table out of range. */
    const float* getTable (int index, int channel = 0) const noexcept;

    float getPeak (int tableIndex) const noexcept;
    float getMaxPeak() const noexcept { return maxPeak; }

    /** The sample at a phase in cycles and a position 0...1 across the tables. The tables are crossfaded linearly; within
        a table the phase is read linearly, or cubically through the four samples around it. Audio thread.
    */
    float getSample (double phase, float position, int channel = 0, bool cubic = false) const noexcept;

private:
    juce::AudioSampleBuffer data;
    int tableSize = 0, numTables = 0, noteNumber = 60;
    bool reversed = false;
    std::vector<float> peaks;
    float maxPeak = 0.0f;
};
} // namespace vexa
