#pragma once

#include "nodes/graph/NetworkHolder.h"
#include "nodes/runtime/OpaqueNode.h"
#include "project/ReverbModel.h"
#include "project/ScriptFx1.h"
#include "support/Signals.h"

namespace vexa::test
{
/** The network that the graph stores for the product. */
inline juce::ValueTree loadStoredNetwork()
{
    const auto file = juce::File (HALVANE_DATA_FOLDER).getChildFile ("script_fx1.xml");
    return juce::ValueTree::fromXml (file.loadFileAsString());
}

/** The network, restored as a script effect restores its state, and made active. */
inline nodalis::DspNetwork& restoreNetwork (NetworkHolderEffect& owner, const juce::ValueTree& tree)
{
    juce::ValueTree state ("State");
    juce::ValueTree list ("Networks");
    list.addChild (tree.createCopy(), -1, nullptr);
    state.addChild (list, -1, nullptr);
    owner.restoreNetworks (owner, state);
    return *owner.getActiveNetwork();
}

/** Fills the node with the compiled reverb, set to the stored values with the holder's impulse, and prepares it. */
inline void makeCompiledReverb (nodalis::OpaqueNode& compiled, NetworkHolderEffect& holder, double sampleRate, int blockSize)
{
    compiled.create<project::ScriptFx1>();

    for (int index = 0; const auto value : storedValues)
        compiled.getParameters()[index++].callback (value);

    compiled.setExternalData (holder.getData (plyx::ExternalData::DataType::AudioFile, 0), 0);
    compiled.prepare ({ .sampleRate = sampleRate, .blockSize = blockSize, .numChannels = 2 });
}

/** 100 ms of silence at 44100 Hz, longer than the gains' ramps after a reset, then noise. */
inline juce::AudioBuffer<float> makeLeadInAndNoise (int numNoiseSamples, int seed)
{
    constexpr int leadIn = 4410;
    juce::AudioBuffer<float> input (2, leadIn + numNoiseSamples);
    input.clear();

    const auto noise = makeNoise (2, numNoiseSamples, seed, 0.5f);

    for (int channel = 0; channel < 2; ++channel)
        input.copyFrom (channel, leadIn, noise, channel, 0, numNoiseSamples);

    return input;
}

/** In place, in blocks of that size, as a host calls. */
template <typename Process>
juce::AudioBuffer<float>& renderInBlocks (juce::AudioBuffer<float>& audio, int blockSize, Process&& process)
{
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, std::min (blockSize, audio.getNumSamples() - start));
        process (block);
    }

    return audio;
}
} // namespace vexa::test
