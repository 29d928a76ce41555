/*
 * Runs a stereo block through a pre-gain, a soft clip and a post-gain, and adds the unprocessed
 * input in proportion. The setters turn amounts and decibels into linear factors, which
 * applyEffect reads once at the start of a block, so a change is heard from the next block on. The
 * modulation scales the saturation amount, and the last curve coefficient is carried from one
 * block to the next.
 */
#include "modules/effects/SaturatorEffect.h"

#include "core/processors/registry/FactoryTypes.h"
#include "dsp/Signal.h"

namespace vexa
{
SaturatorEffect::SaturatorEffect (MainController* controller, const juce::String& initialId) : MasterEffectProcessor (controller, initialId)
{
    // applyEffect reads this chain as modChains[0], so a further chain has to be added after it.
    modChains.add ({ this, "Saturation Modulation" });
    finaliseModChains();

    auto* chain = modChains[0].getChain();
    chain->setFactoryType (std::make_unique<TimeVariantModulatorFactoryType> (ModulationMode::GainMode, chain));

    addParameterIds ({ "Saturation", "WetAmount", "PreGain", "PostGain" });
    addEditorStates ({ "SaturationChainShown" });
}

// An amount of 0.5 gives 2 * 0.5 / 0.5 = 2, and the cap of 0.999 gives about 1998. The comparison
// with 0 also turns an amount that is not a number into 0.
float SaturatorEffect::curveCoefficient (float amount) noexcept
{
    // An infinite amount times a modulation of 0 is no number, and that modulation leaves the signal as it is.
    const auto k = amount > 0.0f ? std::min (amount, 0.999f) : 0.0f;
    return 2.0f * k / (1.0f - k);
}

float SaturatorEffect::getAttribute (int index) const
{
    switch (index)
    {
        case Saturation: return saturation;
        case WetAmount: return wet;
        // The gains are held as linear factors; a factor of 0 reads back as -100 dB.
        case PreGain: return juce::Decibels::gainToDecibels (preGain.load(), -100.0f);
        case PostGain: return juce::Decibels::gainToDecibels (postGain.load(), -100.0f);
        default: return 0.0f;
    }
}

void SaturatorEffect::setInternalAttribute (int index, float value)
{
    switch (index)
    {
        case Saturation:
            saturation = value;
            coefficient = curveCoefficient (value);
            break;
        case WetAmount:
            // Beyond 0 to 1 the dry or the wet part is turned over; infinite, the two would make no number.
            if (std::isfinite (value))
            {
                wet = value;
                dry = 1.0f - value;
            }

            break;
        case PreGain: preGain = limitedDecibelsToGain (value); break;
        case PostGain: postGain = limitedDecibelsToGain (value); break;
        default: break;
    }
}

void SaturatorEffect::applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    if (buffer.getNumChannels() < 2)
        return;

    const float a = preGain, b = postGain, w = wet, d = dry, amount = saturation;
    const auto& entry = modChains[0];
    float* channels[] { buffer.getWritePointer (0, startSample), buffer.getWritePointer (1, startSample) };
    auto k = coefficient.load();

    // Full scale stays full scale before the post-gain, whatever k is: with k = 2, a driven 0.5
    // becomes 3 * 0.5 / 2 = 0.75, while 1 stays 1. The dry part takes x ahead of both gains.
    const auto curve = [&] (float x)
    {
        const auto driven = a * x;
        return (k + 1.0f) * driven / (std::abs (driven) * k + 1.0f) * b * w + x * d;
    };

    if (const auto* values = entry.getReadPointer (startSample))
    {
        // The amount follows the modulation every sample but each eighth, which keeps the one before.
        for (int i = 0; i < numSamples; ++i)
        {
            if (i % 8 != 0)
                k = curveCoefficient (values[i] * amount);

            channels[0][i] = curve (channels[0][i]);
            channels[1][i] = curve (channels[1][i]);
        }
    }
    else
    {
        // Without values per sample one coefficient serves the whole block, so the channels can be
        // run one after the other.
        k = curveCoefficient (entry.getConstantValue() * amount);

        for (auto* channel : channels)
            for (int i = 0; i < numSamples; ++i)
                channel[i] = curve (channel[i]);
    }

    // Sample 0 of a modulated block computes no coefficient of its own and starts from this one.
    coefficient = k;
}

juce::ValueTree SaturatorEffect::exportAsValueTree() const
{
    auto tree = MasterEffectProcessor::exportAsValueTree();

    for (int i = 0; i < numParameters; ++i)
        saveAttribute (tree, i);

    return tree;
}

void SaturatorEffect::restoreFromValueTree (const juce::ValueTree& tree)
{
    MasterEffectProcessor::restoreFromValueTree (tree);

    for (int i = 0; i < numParameters; ++i)
        loadAttribute (tree, i);
}
} // namespace vexa
