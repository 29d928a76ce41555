#pragma once

#include "core/processors/Chain.h"
#include "core/processors/Processor.h"
#include "core/processors/effects/MasterEffectProcessor.h"
#include "core/processors/registry/ModuleRegistry.h"
#include "core/processors/registry/ModuleTypes.h"
#include "core/support/TestController.h"
#include "modules/effects/CurveEq.h"
#include "modules/effects/EffectModules.h"
#include "modules/effects/PolyFilterEffect.h"
#include "modules/midi/MidiFixture.h"
#include "modules/midi/MidiModules.h"
#include "modules/midi/MidiPlayer.h"
#include "modules/modulators/ModulatorModules.h"
#include "modules/synths/SynthModules.h"
#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"
#include "support/Signals.h"
#include "support/WaitGuard.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

namespace vexa::test
{
/** Lets a test act in the middle of a block, where the audio thread is known to be that without asking anyone. */
struct BlockHost : TestHost
{
    juce::AudioPlayHead* getHostPlayHead() override
    {
        if (auto* function = std::exchange (duringBlock, nullptr))
            (*function)();

        return TestHost::getHostPlayHead();
    }

    const std::function<void()>* duringBlock = nullptr;
};

/** Host automation, modulation and scripts set attributes on the audio thread, with whatever values they have. */
struct AudioThreadAttributes : ::testing::Test
{
    static constexpr double sampleRate = 44100.0;
    static constexpr int blockSize = 256;

    AudioThreadAttributes()
    {
        auto& registry = controller.getModuleRegistry();
        registerEffectModules (registry);
        registerModulatorModules (registry);
        registerMidiModules (registry);
        registerSynthModules (registry);
        controller.setHost (&host);
        controller.setBufferSpecifications (sampleRate, blockSize);

        // From the first block on, work that must not run on the audio thread is deferred.
        onAudioThread ([] {});
    }

    ~AudioThreadAttributes() override { controller.setHost (&controller.testHost); }

    /** Runs the function inside a block that a thread of its own renders, and waits for it. */
    void onAudioThread (const std::function<void()>& function)
    {
        std::thread ([&]
                     {
                         host.duringBlock = &function;
                         controller.render (blockSize);
                         EXPECT_EQ (host.duringBlock, nullptr) << "the block was not rendered";
                     })
            .join();
    }

    /** Runs the function on an audio thread that has rendered, outside its blocks, as host automation comes just before
        one, and waits for it.
    */
    void afterBlockOnAudioThread (const std::function<void()>& function)
    {
        std::thread ([&]
                     {
                         controller.render (blockSize);
                         function();
                     })
            .join();
    }

    /** Delivers what the changes posted, and waits for the work that they left to the loading thread, which the modules
        must outlive: made here, outside the tree, they are not removed by way of that thread as the tree's are.
    */
    [[nodiscard]] bool settle()
    {
        pumpPending();
        return pumpUntil ([&] { return ! controller.getSampleManager().isPreloading(); });
    }

    /** Every module type that the modules' registrations make, prepared as its chain would prepare it. */
    std::vector<std::unique_ptr<Processor>> makeEveryModule()
    {
        std::vector<std::unique_ptr<Processor>> modules;
        const auto& registry = controller.getModuleRegistry();

        for (const auto family :
             { ModuleTypes::Family::soundGenerator, ModuleTypes::Family::voiceStartModulator, ModuleTypes::Family::timeVariantModulator,
               ModuleTypes::Family::envelope, ModuleTypes::Family::effect, ModuleTypes::Family::midiProcessor })
            for (const auto& type : ModuleTypes::getTypes (family))
                if (registry.canCreate (type.id))
                    if (auto module = registry.create (type.id, { &controller, type.id, 8, ModulationMode::GainMode }))
                    {
                        giveSomethingToChange (*module);
                        module->prepareToPlay (sampleRate, blockSize);
                        modules.push_back (std::move (module));
                    }

        return modules;
    }

    /** Bands, a sequence and children, without which some attributes have nothing to act on. */
    static void giveSomethingToChange (Processor& module)
    {
        if (auto* eq = dynamic_cast<CurveEq*> (&module))
        {
            eq->addFilterBand (1000.0, 6.0);
            eq->addFilterBand (4000.0, -6.0);
        }
        else if (auto* player = dynamic_cast<MidiPlayer*> (&module))
        {
            player->addSequence (sequenceOf (fileOf ({ trackOf ({ { 60, 0.0, 480.0 } }) })));
            player->addSequence (sequenceOf (fileOf ({ trackOf ({ { 64, 0.0, 960.0 } }), trackOf ({ { 67, 0.0, 240.0 } }) })));
        }
        else if (auto* group = dynamic_cast<Chain*> (&module); group != nullptr && module.getType() == juce::Identifier ("SynthGroup"))
        {
            auto& factory = *group->getFactoryType();

            for (const auto* id : { "First", "Second" })
                group->getHandler()->add (factory.createProcessor (factory.getProcessorTypeIndex ("SineSynth"), id));
        }
    }

    std::unique_ptr<Processor> make (const juce::Identifier& type)
    {
        auto module = controller.getModuleRegistry().create (type, { &controller, type.toString(), 8, ModulationMode::GainMode });

        if (module != nullptr)
            module->prepareToPlay (sampleRate, blockSize);

        return module;
    }

    /** Sets it as the audio thread would: without allocating or waiting. */
    void setOnAudioThread (Processor& module, const juce::Identifier& id, float value)
    {
        const auto index = module.getParameterIndexForIdentifier (id);
        ASSERT_GE (index, 0) << id.toString();

        onAudioThread (
            [&]
            {
                const AllocationGuard noAllocation;
                const WaitGuard noWait;
                module.setAttribute (index, value, juce::sendNotificationAsync);
            });
    }

    /** Sets every attribute of each module to ordinary values and to what automation or a script may send by mistake,
        inside a block and outside one, without allocating or waiting, and checks that each reads back as a number.
    */
    void sweepAttributes (const std::vector<std::unique_ptr<Processor>>& modules)
    {
        constexpr auto infinity = std::numeric_limits<float>::infinity();

        // Ordinary values of many kinds of attribute, then what automation or a script may send by mistake.
        const float values[] { 0.0f,
                               1.0f,
                               0.5f,
                               2.0f,
                               3.0f,
                               4.0f,
                               7.0f,
                               8.0f,
                               16.0f,
                               100.0f,
                               1000.0f,
                               20000.0f,
                               -1.0f,
                               -100.0f,
                               1.0e9f,
                               -1.0e9f,
                               infinity,
                               -infinity,
                               std::numeric_limits<float>::quiet_NaN() };

        const auto sweep = [&]
        {
            for (const auto& module : modules)
            {
                for (int index = 0; index < module->getNumAttributes(); ++index)
                {
                    SCOPED_TRACE (module->getType().toString() + " " + module->getIdentifierForParameterIndex (index).toString());

                    for (const auto value : values)
                    {
                        SCOPED_TRACE (value);
                        const AllocationGuard noAllocation;
                        const WaitGuard noWait;
                        module->setAttribute (index, value, juce::sendNotificationAsync);
                    }

                    EXPECT_FALSE (std::isnan (module->getAttribute (index)));
                }
            }
        };

        {
            SCOPED_TRACE ("inside a block");
            onAudioThread (sweep);
        }

        {
            SCOPED_TRACE ("outside a block");
            afterBlockOnAudioThread (sweep);
        }

    }

    BlockHost host;
    TestController controller;
};

} // namespace vexa::test
