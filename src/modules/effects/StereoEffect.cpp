/*
 * Pans a voice by its own modulation, then scales the stereo width of the summed voices.
 * applyEffect() multiplies the pan setting by the value of the single modulation chain and turns
 * the product into one gain for each channel, while renderAllChains() works on the sum. Callers
 * see the pan from -100 to 100 and the width in percent, but the atomic members hold them as
 * fractions.
 */
#include "modules/effects/StereoEffect.h"

#include "dsp/Signal.h"
#include "dsp/StereoWidth.h"
#include "modules/effects/ChainValueText.h"

namespace vexa
{
StereoEffect::StereoEffect (MainController* controller, const juce::String& initialId, int numVoices)
    : VoiceEffectProcessor (controller, initialId, numVoices)
{
    modChains.add ({ this, "Pan Modulation", ModChainEntry::Type::Normal, ModulationMode::PanMode }).autoSimplifyVoiceValues = true;
    finaliseModChains();
    // An attribute is addressed by its index, so the ids follow the order of the Parameters enum.
    addParameterIds ({ "Pan", "Width" });
    addEditorStates ({ "PanChainShown" });

    modChains[0].getChain()->setTableValueConverter (
        makeChainValueText (*this, [] (StereoEffect& e, float x) { return panValueToText (juce::roundToInt (e.getAttribute (Pan) * x)); }));
}

float StereoEffect::getAttribute (int index) const
{
    // Inverts setInternalAttribute(): a pan set to 50 is stored as 0.75 and read back as 0.75 *
    // 200 - 100 = 50.
    switch (index)
    {
        case Pan: return pan * 200.0f - 100.0f;
        case Width: return width * 100.0f;
        default: return 1.0f;
    }
}

void StereoEffect::setInternalAttribute (int index, float value)
{
    switch (index)
    {
        // An infinite value would make the gains infinite, or not a number.
        case Pan:
            if (std::isfinite (value))
                pan = (value + 100.0f) / 200.0f;

            break;
        case Width:
            if (std::isfinite (value))
                width = value / 100.0f;

            break;
        default: break;
    }
}

void StereoEffect::applyEffect (int, juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    const auto& entry = modChains[0];

    if (buffer.getNumChannels() < 2 || ! entry.getChain()->hasActiveModulators())
        return;

    // Read once, so that both channels and all samples of the block use the same pan, even if it
    // is changed meanwhile.
    const auto p = getAttribute (Pan);
    auto* left = buffer.getWritePointer (0, startSample);
    auto* right = buffer.getWritePointer (1, startSample);

    if (const auto* values = entry.getReadPointer (startSample))
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto c = p * values[i];
            left[i] *= balanceToGain (c, true);
            right[i] *= balanceToGain (c, false);
        }

        return;
    }

    // Without a value for each sample the modulation is constant over the block, and one gain per
    // channel is enough.
    const auto c = p * entry.getConstantValue();
    juce::FloatVectorOperations::multiply (left, balanceToGain (c, true), numSamples);
    juce::FloatVectorOperations::multiply (right, balanceToGain (c, false), numSamples);
}

void StereoEffect::renderAllChains (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    // The local copy keeps the test and the call on the same value. A factor of 1 leaves the sum
    // as it is.
    if (const float w = width; w != 1.0f && buffer.getNumChannels() >= 2)
        applyStereoWidth (buffer.getWritePointer (0, startSample), buffer.getWritePointer (1, startSample), numSamples, w);
}

juce::ValueTree StereoEffect::exportAsValueTree() const
{
    auto tree = Processor::exportAsValueTree();
    saveAttribute (tree, Pan);
    saveAttribute (tree, Width);
    return tree;
}

void StereoEffect::restoreFromValueTree (const juce::ValueTree& tree)
{
    Processor::restoreFromValueTree (tree);
    loadAttribute (tree, Pan);
    loadAttribute (tree, Width);
}
} // namespace vexa
