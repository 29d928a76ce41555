#pragma once

#include "core/controller/settings/AudioProcessorDriver.h"
#include "core/processors/TreeFixture.h"
#include "modules/midi/MidiModules.h"
#include "modules/synths/SynthModules.h"
#include "support/AllocationGuard.h"

namespace vexa::test
{
/** The real generators under the root, each with a gate envelope, rendered block by block as their parent would. */
struct SynthFixture : TreeFixture
{
    static constexpr double sampleRate = 44100.0;
    static constexpr int blockSize = 256;

    SynthFixture()
    {
        registerSynthModules (controller.getModuleRegistry());
        registerMidiModules (controller.getModuleRegistry());
        controller.setBufferSpecifications (sampleRate, blockSize);
        controller.getSettingManager().voiceAmountMultiplier = 1;

        // The tests render each generator themselves; the controller's block only keeps the audio going.
        root.setRendersChildren (false);
    }

    template <typename Synth = ModulatorSynth>
    Synth& addSynth (const juce::Identifier& type, const juce::String& id, bool withEnvelope = true)
    {
        auto& synth = addModule<Synth> (root, type, id);
        synth.setGain (1.0f);

        if (withEnvelope)
            addModule<GateEnvelope> (synth.getGainChain(), "SimpleEnvelope", id + " Envelope");

        return synth;
    }

    /** Renders blocks, none of which may allocate, and returns the left side of all of them; right gets the other side.
        The events go into the first block.
    */
    std::vector<float> render (ModulatorSynth& synth, int numBlocks, std::initializer_list<VexaEvent> input = {})
    {
        std::vector<float> left;
        auto events = bufferOf (input);
        right.clear();

        for (int block = 0; block < numBlocks; ++block)
        {
            beforeBlock();
            controller.render (blockSize);
            output.clear();

            {
                const AllocationGuard guard;
                synth.renderBlockWithModulators (output, events);
            }

            events.clear();
            left.insert (left.end(), output.getReadPointer (0), output.getReadPointer (0) + blockSize);
            right.insert (right.end(), output.getReadPointer (1), output.getReadPointer (1) + blockSize);
        }

        return left;
    }

    /** Called before each rendered block: a fixture whose generators depend on background work waits for it here. */
    virtual void beforeBlock() {}

    /** Upward zero crossings per second, which is the frequency of a plain periodic wave. */
    static double measureFrequency (const std::vector<float>& samples)
    {
        int crossings = 0;
        int first = -1, last = -1;

        for (size_t i = 1; i < samples.size(); ++i)
        {
            if (samples[i - 1] <= 0.0f && samples[i] > 0.0f)
            {
                if (first < 0)
                    first = (int) i;

                last = (int) i;
                ++crossings;
            }
        }

        return crossings > 1 ? (crossings - 1) * sampleRate / (last - first) : 0.0;
    }

    static float peak (const std::vector<float>& samples)
    {
        float result = 0.0f;

        for (auto sample : samples)
            result = std::max (result, std::abs (sample));

        return result;
    }

    juce::AudioSampleBuffer output { 2, blockSize };
    std::vector<float> right;
};
} // namespace vexa::test
