#include "modules/effects/PhaseFX.h"

#include "dsp/Signal.h"
#include "modules/effects/ChainValueText.h"

namespace vexa
{
PhaseFX::PhaseFX (MainController* controller, const juce::String& initialId) : MasterEffectProcessor (controller, initialId)
{
    modChains.add ({ this, "Phase Modulation" });
    finaliseModChains();
    addParameterIds ({ "Frequency1", "Frequency2", "Feedback", "Mix" });
    addEditorStates ({ "PhaseModulationChainShown" });

    modChains[0].getChain()->setTableValueConverter (makeChainValueText (
        *this, [] (PhaseFX& e, float x) { return frequencyToText (e.frequency1 + (e.frequency2 - e.frequency1) * x); }));
}

float PhaseFX::getAttribute (int index) const
{
    switch (index)
    {
        case Frequency1: return frequency1;
        case Frequency2: return frequency2;
        case Feedback: return feedback;
        case Mix: return mix;
        default: return 1.0f;
    }
}

float PhaseFX::getDefaultValue (int index) const
{
    switch (index)
    {
        case Frequency1: return 400.0f;
        case Frequency2: return 1600.0f;
        case Feedback: return 0.7f;
        default: return 1.0f;
    }
}

void PhaseFX::setInternalAttribute (int index, float value)
{
    switch (index)
    {
        // An infinite frequency would reach the ramps, which would make it not a number.
        case Frequency1:
        case Frequency2:
            if (! std::isfinite (value))
                return;

            (index == Frequency1 ? frequency1 : frequency2) = value;
            break;
        case Feedback: feedback = value; return;
        case Mix:
            // Beyond 0 to 1 the dry part is turned over or the phased part is; infinite, either would be no number.
            if (std::isfinite (value))
                mix = value;

            return;
        default: return;
    }

    // The audio thread takes the new targets up at its next block; before the first prepare they apply at once.
    if (lastSampleRate <= 0.0)
    {
        frequency1Ramp.jumpTo (frequency1);
        frequency2Ramp.jumpTo (frequency2);
    }

    rampsChanged = true;
}

void PhaseFX::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    MasterEffectProcessor::prepareToPlay (sampleRate, samplesPerBlock);

    if (sampleRate <= 0.0 || sampleRate == lastSampleRate)
        return;

    lastSampleRate = sampleRate;
    const auto blockRate = samplesPerBlock > 0 ? sampleRate / samplesPerBlock : 0.0;

    // One step a block. A ramp under way goes on to its frequency at the new length, where a jump to where it is would
    // leave it there until the next change.
    frequency1Ramp.setValueAndRampTime (frequency1, blockRate, 0.05);
    frequency2Ramp.setValueAndRampTime (frequency2, blockRate, 0.05);
}

void PhaseFX::applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    if (buffer.getNumChannels() < 2)
        return;

    if (rampsChanged.exchange (false))
    {
        frequency1Ramp.setTarget (frequency1);
        frequency2Ramp.setTarget (frequency2);
    }

    const auto f1 = frequency1Ramp.getNextValue(), f2 = frequency2Ramp.getNextValue();
    lowFrequency = std::min (f1, f2);
    highFrequency = std::max (f1, f2);

    // The stages take 0.99 x the feedback from their Q; beyond 1 the phaser would ring for ever.
    feedbackQ = std::clamp ((float) feedback, -1.0f, 1.0f) * 9.6f + 0.3f;

    const auto wet = (float) mix, dry = 1.0f - wet;
    const auto& entry = modChains[0];
    float* samples[] { buffer.getWritePointer (0, startSample), buffer.getWritePointer (1, startSample) };

    if (const auto* values = entry.getReadPointer (startSample))
    {
        for (int i = 0; i < numSamples; ++i)
            for (size_t c = 0; c < 2; ++c)
            {
                auto& channel = channels[c];
                setPosition (channel, values[i]);
                samples[c][i] = dry * samples[c][i] + wet * channel.stages.process (channel.memory, samples[c][i]);
            }

        return;
    }

    for (size_t c = 0; c < 2; ++c)
    {
        auto& channel = channels[c];
        setPosition (channel, entry.getConstantValue());

        for (int i = 0; i < numSamples; ++i)
            samples[c][i] = dry * samples[c][i] + wet * channel.stages.process (channel.memory, samples[c][i]);
    }
}

void PhaseFX::setPosition (Channel& channel, float position) const noexcept
{
    const auto sampleRate = lastSampleRate > 0.0 ? lastSampleRate : 44100.0;
    const auto frequency = lowFrequency + ((double) highFrequency - lowFrequency) * position;

    // At 0 Hz and below the stages would no longer be stable. Above half the rate they are still all-passes.
    channel.stages.updateCoefficients (
        { .sampleRate = sampleRate, .frequency = std::max (frequency, 1.0), .q = feedbackQ, .gain = 1.0, .mode = 0 });
}

//==============================================================================
juce::ValueTree PhaseFX::exportAsValueTree() const
{
    auto tree = MasterEffectProcessor::exportAsValueTree();

    for (int i = 0; i < numParameters; ++i)
        saveAttribute (tree, i);

    return tree;
}

void PhaseFX::restoreFromValueTree (const juce::ValueTree& tree)
{
    MasterEffectProcessor::restoreFromValueTree (tree);

    for (int i = 0; i < numParameters; ++i)
        loadAttribute (tree, i);
}
} // namespace vexa
