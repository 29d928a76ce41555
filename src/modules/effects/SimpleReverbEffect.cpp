/*
 * Wraps juce::Reverb as a master effect. Attribute changes are clamped and stored in atomics, then
 * flagged; the next block takes the flag and passes all six settings to the reverb before it
 * processes the audio. Saving and restoring go through the same attributes.
 */
#include "modules/effects/SimpleReverbEffect.h"

namespace vexa
{
SimpleReverbEffect::SimpleReverbEffect (MainController* controller, const juce::String& initialId)
    : MasterEffectProcessor (controller, initialId)
{
    finaliseModChains();
    // The names follow the order of the Parameters enum, because attributes are addressed by
    // index.
    addParameterIds ({ "RoomSize", "Damping", "WetLevel", "DryLevel", "Width", "FreezeMode" });

    for (int i = 0; i < numParameters; ++i)
        values[(size_t) i] = getDefaultValue (i);
}

float SimpleReverbEffect::getAttribute (int index) const
{
    return juce::isPositiveAndBelow (index, numParameters) ? values[(size_t) index].load() : 0.0f;
}

float SimpleReverbEffect::getDefaultValue (int index) const
{
    const juce::Reverb::Parameters defaults;
    // This order must match the enum as well, since the index picks straight from the array.
    const float all[] { defaults.roomSize, defaults.damping, defaults.wetLevel, defaults.dryLevel, defaults.width, defaults.freezeMode };
    return juce::isPositiveAndBelow (index, numParameters) ? all[index] : 0.0f;
}

void SimpleReverbEffect::setInternalAttribute (int index, float value)
{
    if (! juce::isPositiveAndBelow (index, numParameters))
        return;

    // The value is stored before the flag is raised. The other way round, a block could take the
    // flag, read the old value and miss the change.
    values[(size_t) index] = std::clamp (value, 0.0f, 1.0f);
    parametersChanged = true;
}

void SimpleReverbEffect::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    MasterEffectProcessor::prepareToPlay (sampleRate, samplesPerBlock);

    // The reverb sizes its delay buffers from the rate, so a rate of 0 is held back from it.
    if (sampleRate > 0.0)
        reverb.setSampleRate (sampleRate);
}

void SimpleReverbEffect::applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    // The reverb's parameters are not for other threads, so they are handed over here.
    if (parametersChanged.exchange (false))
        reverb.setParameters ({ values[RoomSize], values[Damping], values[WetLevel], values[DryLevel], values[Width], values[FreezeMode] });

    // The reverb needs a left and a right channel: a mono buffer passes unchanged, and channels
    // beyond the second are left alone. Dry and wet are mixed in place by the reverb itself.
    if (buffer.getNumChannels() >= 2)
        reverb.processStereo (buffer.getWritePointer (0, startSample), buffer.getWritePointer (1, startSample), numSamples);
}

juce::ValueTree SimpleReverbEffect::exportAsValueTree() const
{
    auto tree = MasterEffectProcessor::exportAsValueTree();

    for (int i = 0; i < numParameters; ++i)
        saveAttribute (tree, i);

    return tree;
}

void SimpleReverbEffect::restoreFromValueTree (const juce::ValueTree& tree)
{
    MasterEffectProcessor::restoreFromValueTree (tree);

    for (int i = 0; i < numParameters; ++i)
        loadAttribute (tree, i, getDefaultValue (i));
}
} // namespace vexa
