/*
 * Sets a voice's phase step when its note starts, and finishes the blocks that its subclasses
 * render.
 */
#include "modules/synths/PitchedVoice.h"

namespace vexa
{
double PitchedVoice::getNoteFrequency (const VexaEvent& event) noexcept
{
    // Note 69 is 440 Hz and 12 semitones double it: note 60 with a transpose of 21 gives 880.
    return 440.0 * std::exp2 ((event.getNoteNumber() + event.getTransposeAmount() - 69) / 12.0);
}

void PitchedVoice::startNote (int noteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheel)
{
    ModulatorSynthVoice::startNote (noteNumber, velocity, sound, pitchWheel);
    const auto sampleRate = getSampleRate();
    // In cycles per sample: 441 Hz at 44100 is 0.01. A sample rate of 0 gives a step of 0.
    uptimeDelta = sampleRate > 0.0 ? getNoteFrequency (getCurrentEvent()) / sampleRate : 0.0;
}

void PitchedVoice::finishBlock (int startSample, int numSamples) noexcept
{
    if (voiceBuffer.getNumChannels() > 1)
        voiceBuffer.copyFrom (1, startSample, voiceBuffer, 0, startSample, numSamples);

    applyGainModulation (startSample, numSamples);
    getOwnerSynth()->getEffectChain().renderVoice (getVoiceIndex(), voiceBuffer, startSample, numSamples);
}
} // namespace vexa
