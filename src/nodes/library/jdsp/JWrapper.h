#pragma once

#include "nodes/runtime/VexaDspBase.h"
#include "nodes/runtime/voices/PolyData.h"

#include <juce_dsp/juce_dsp.h>

namespace nodalis::jdsp::base
{
/** Holds one processor of JUCE's DSP module for each voice, and prepares them all with the network's conditions. Base is
    the node base that the wrapped node needs besides, such as a data base.

    JUCE's processors want blocks of exactly the channels they were prepared for; processBlock() and processFrame() hand
    them the first of those that a block has, and leave further channels unchanged. A block with fewer passes unchanged.

    The wrapped nodes' setters keep their values in atomics, which the audio thread hands to the processors at its next
    block: JUCE's setters write what processing reads, so a control thread that called them would race the audio thread.
*/
template <typename T, int NumVoices, typename Base = VexaDspBase>
class jwrapper : public Base
{
public:
    void prepare (const PrepareSpecs& specs)
    {
        objects.prepare (specs);
        preparedChannels = std::clamp (specs.numChannels, 1, ProcessDataDyn::maxNumChannels);

        const juce::dsp::ProcessSpec spec { specs.sampleRate > 0.0 ? specs.sampleRate : 44100.0,
                                            (juce::uint32) std::max (1, specs.blockSize),
                                            (juce::uint32) preparedChannels };

        for (auto& object : objects)
            object.prepare (spec);
    }

protected:
    void processBlock (T& object, const ProcessDataDyn& block) noexcept
    {
        if (block.getNumChannels() < preparedChannels || block.numSamples == 0)
            return;

        juce::dsp::AudioBlock<float> audio (block.channels.data(), (size_t) preparedChannels, (size_t) block.numSamples);
        object.process (juce::dsp::ProcessContextReplacing<float> (audio));
    }

    void processFrame (T& object, Frame frame) noexcept
    {
        if ((int) frame.size() < preparedChannels)
            return;

        std::array<float*, ProcessDataDyn::maxNumChannels> pointers {};

        for (int c = 0; c < preparedChannels; ++c)
            pointers[(size_t) c] = &frame[(size_t) c];

        juce::dsp::AudioBlock<float> audio (pointers.data(), (size_t) preparedChannels, 1);
        object.process (juce::dsp::ProcessContextReplacing<float> (audio));
    }

    PolyData<T, NumVoices> objects;
    int preparedChannels = 0;
};
} // namespace nodalis::jdsp::base
