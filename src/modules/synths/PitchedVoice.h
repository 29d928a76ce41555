#pragma once

#include "core/processors/synths/ModulatorSynth.h"

namespace vexa
{
/** A voice that runs a phase in cycles at the note's frequency, bent sample by sample by its owner's pitch modulation.
    Subclasses give one mono sample for a phase; the voice copies it to both sides. Audio thread only.
*/
class PitchedVoice : public ModulatorSynthVoice
{
public:
    using ModulatorSynthVoice::ModulatorSynthVoice;

    /** The frequency of the note, with its transpose amount and without its detune, which the event pitch adds later. */
    static double getNoteFrequency (const VexaEvent&) noexcept;

    void startNote (int noteNumber, float velocity, juce::SynthesiserSound*, int pitchWheel) override;

protected:
    /** Fills the range with next (phase, phaseDelta) for each sample, then applies the gain modulation and the voice effects. */
    template <typename NextSample>
    void renderMono (int startSample, int numSamples, NextSample next) noexcept
    {
        const auto* pitch = getOwnerSynth()->getPitchValues();
        auto* left = voiceBuffer.getWritePointer (0, startSample);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto delta = uptimeDelta * (pitch != nullptr ? (double) pitch[startSample + i] : 1.0);
            left[i] = next (voiceUptime, delta);
            voiceUptime += delta;

            if (voiceUptime >= 1.0)
                voiceUptime -= std::floor (voiceUptime);
        }

        finishBlock (startSample, numSamples);
    }

    /** Copies the left side to the right, and applies the gain modulation and the voice effects. */
    void finishBlock (int startSample, int numSamples) noexcept;
};
} // namespace vexa
