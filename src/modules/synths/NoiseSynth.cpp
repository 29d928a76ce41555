/*
 * Writes random samples to channel 0 of each voice's buffer, then leaves the other side, the gain
 * and the effects to finishBlock.
 */
#include "modules/synths/NoiseSynth.h"

#include "modules/synths/PitchedVoice.h"

namespace vexa
{
namespace
{
struct NoiseVoice final : PitchedVoice
{
    explicit NoiseVoice (ModulatorSynth* owner) : PitchedVoice (owner) { random.setSeedRandomly(); }

    void calculateBlock (int startSample, int numSamples) override
    {
        auto* left = voiceBuffer.getWritePointer (0, startSample);

        // nextFloat lies from 0 up to but below 1, so the samples lie from -1 to just below 1.
        for (int i = 0; i < numSamples; ++i)
            left[i] = 2.0f * random.nextFloat() - 1.0f;

        finishBlock (startSample, numSamples);
    }

    juce::Random random;
};
} // namespace

NoiseSynth::NoiseSynth (MainController* controller, const juce::String& initialId, int numVoices)
    : ModulatorSynth (controller, initialId, numVoices)
{
    for (int i = 0; i < numVoices; ++i)
        addVoice (new NoiseVoice (this));

    addSound (new ModulatorSynthSound);
    finaliseModChains();
}
} // namespace vexa
