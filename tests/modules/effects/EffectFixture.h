#pragma once

#include "core/processors/Chain.h"
#include "core/processors/effects/MasterEffectProcessor.h"
#include "core/processors/registry/ModuleRegistry.h"
#include "core/support/TestController.h"
#include "modules/effects/EffectModules.h"
#include "support/Signals.h"

#include <gmock/gmock.h>

namespace vexa::test
{
/** A controller that knows the built-in effects, and makes them by type. */
struct EffectFixture : ::testing::Test
{
    static constexpr double sampleRate = 44100.0;
    static constexpr int blockSize = 512;

    EffectFixture() { registerEffectModules (controller.getModuleRegistry()); }

    /** Prepared at 44.1 kHz, in blocks of 512. */
    template <typename Module = Processor>
    std::unique_ptr<Module> create (const juce::Identifier& type, int numVoices = 1)
    {
        auto created = controller.getModuleRegistry().create (type, { &controller, type.toString(), numVoices, ModulationMode::GainMode });
        auto* module = dynamic_cast<Module*> (created.get());

        if (module == nullptr)
            return nullptr;

        created.release();
        module->prepareToPlay (sampleRate, blockSize);
        return std::unique_ptr<Module> (module);
    }

    /** Appends a module to a chain, made by the chain's own factory. */
    template <typename Module = Processor>
    Module& addModule (Chain& chain, const juce::Identifier& type, const juce::String& id)
    {
        auto& factory = *chain.getFactoryType();
        return dynamic_cast<Module&> (*chain.getHandler()->add (factory.createProcessor (factory.getProcessorTypeIndex (type), id)));
    }

    /** Renders blocks through the effect, each from the given offset of the input. */
    static void renderInBlocks (MasterEffectProcessor& effect, juce::AudioSampleBuffer& buffer, int length = blockSize)
    {
        for (int start = 0; start < buffer.getNumSamples(); start += length)
        {
            juce::AudioSampleBuffer block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                           std::min (length, buffer.getNumSamples() - start));
            effect.renderAllChains (block, 0, block.getNumSamples());
            effect.renderWholeBuffer (block);
        }
    }

    TestController controller;
};

/** A single one in the first sample, and silence after it. */
inline juce::AudioSampleBuffer makeImpulse (int numChannels, int numSamples)
{
    auto buffer = makeConstant (numChannels, numSamples, 0.0f);

    for (int channel = 0; channel < numChannels; ++channel)
        buffer.setSample (channel, 0, 1.0f);

    return buffer;
}
} // namespace vexa::test
