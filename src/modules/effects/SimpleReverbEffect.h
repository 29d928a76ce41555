/*
 * Declares a stereo reverb whose settings live in atomics, apart from the reverb object, which
 * takes them up at the start of a block.
 */
#pragma once

#include "core/processors/effects/MasterEffectProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vexa
{
/** An algorithmic stereo reverb, with the six settings of juce::Reverb as its attributes. */
class SimpleReverbEffect final : public MasterEffectProcessor
{
public:
    static constexpr auto typeId = "SimpleReverb";

    // The numbering is the attribute index, used for the stored values, the defaults and the
    // parameter names alike; a new entry goes before numParameters, which gives the array size and
    // the loop bounds.
    enum Parameters
    {
        RoomSize = 0,
        Damping,
        WetLevel,
        DryLevel,
        Width,
        FreezeMode,
        numParameters
    };

    SimpleReverbEffect (MainController*, const juce::String& id);

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "a algorithmic reverb based on Freeverb."; }

    /** Each from 0 to 1; the freeze is on from 0.5. */
    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float value) override;

    bool hasTail() const override { return true; }
    bool isSuspendedOnSilence() const override { return true; }
    // Empties the reverb's delay buffers, which cuts the ringing tail at once; the settings stay.
    void voicesKilled() override { reverb.reset(); }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void applyEffect (juce::AudioSampleBuffer&, int startSample, int numSamples) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

private:
    // Filled with the defaults by the constructor.
    std::array<std::atomic<float>, numParameters> values;
    // Starts raised, so that the first block hands the initial values to the reverb.
    std::atomic<bool> parametersChanged { true };
    juce::Reverb reverb;
};
} // namespace vexa
