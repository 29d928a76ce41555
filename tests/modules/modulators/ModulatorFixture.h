#pragma once

#include "core/controller/settings/AudioProcessorDriver.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/TreeFixture.h"
#include "modules/modulators/ModulatorModules.h"
#include "support/AllocationGuard.h"

namespace vexa::test
{
/** A controller with the real modulators, and ways to run one of them by hand, as a chain would. */
struct ModulatorFixture : TreeFixture
{
    static constexpr double sampleRate = 44100.0;
    static constexpr int blockSize = 256;

    ModulatorFixture()
    {
        registerModulatorModules (controller.getModuleRegistry());
        controller.getSettingManager().voiceAmountMultiplier = 1;
    }

    void prepare() { controller.setBufferSpecifications (sampleRate, blockSize); }

    /** The raw values of a block, from 0 to 1, without the intensity. */
    template <typename Modulator>
    static std::vector<float> calculate (Modulator& modulator, int numSamples, int voiceIndex = 0)
    {
        std::vector<float> values ((size_t) numSamples);
        modulator.setInternalBufferTarget (values.data(), numSamples);

        if constexpr (std::is_base_of_v<VoiceModulation, Modulator>)
            modulator.setCurrentVoice (voiceIndex);

        const AllocationGuard guard;
        modulator.calculateBlock (0, numSamples);
        return values;
    }

    /** A module made by the registry, as a chain of that kind would make it. */
    template <typename Module>
    Module& make (const juce::Identifier& type, int numVoices = 8, ModulationMode mode = ModulationMode::GainMode)
    {
        auto processor = controller.getModuleRegistry().create (type, { &controller, type.toString(), numVoices, mode });
        auto* module = dynamic_cast<Module*> (processor.get());
        owned.push_back (std::move (processor));
        module->prepareToPlay (sampleRate, blockSize);
        return *module;
    }

    /** Stores and restores the module's state into a fresh one of the same type. */
    template <typename Module>
    Module& copyOf (const Module& module, int numVoices = 8, ModulationMode mode = ModulationMode::GainMode)
    {
        auto& copy = make<Module> (module.getType(), numVoices, mode);
        copy.restoreFromValueTree (module.exportAsValueTree());
        copy.prepareToPlay (sampleRate, blockSize);
        return copy;
    }

    std::vector<std::unique_ptr<Processor>> owned;
};

/** A plotter that keeps every value it is given; room for them is made first, as the audio side allocates nothing. */
struct RecordingPlotter : Modulation::Plotter
{
    RecordingPlotter() { values.reserve (4096); }

    void connected (Modulation::Mode, Modulation::ValueTextConverter, std::function<void()>) override {}
    void addValues (std::span<const float> block) override { values.insert (values.end(), block.begin(), block.end()); }

    std::vector<float> values;
};

inline VexaEvent controllerEvent (int number, int value, int channel = 1)
{
    VexaEvent event (VexaEvent::Type::Controller, number, value);
    event.setChannel (channel);
    return event;
}

inline VexaEvent pitchBend (int value14Bit, int channel = 1)
{
    VexaEvent event (VexaEvent::Type::PitchBend, value14Bit & 127, (value14Bit >> 7) & 127);
    event.setChannel (channel);
    return event;
}
} // namespace vexa::test
