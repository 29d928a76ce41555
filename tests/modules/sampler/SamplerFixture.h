#pragma once

#include "modules/sampler/ModulatorSampler.h"
#include "modules/sampler/GroupedRoundRobinCollector.h"
#include "modules/sampler/ModulatorSamplerSoundPool.h"
#include "modules/sampler/ModulatorSamplerVoice.h"
#include "modules/sampler/SamplerModules.h"
#include "modules/sampler/StreamingFixture.h"
#include "modules/synths/SynthFixture.h"
#include "support/MessageLoop.h"

namespace vexa::test
{
/** A sampler under the root, and sample files of the streaming tests' signal in a folder of their own. */
struct SamplerFixture : SynthFixture
{
    static constexpr int fileLength = 20000;

    SamplerFixture()
    {
        sampler.setAttribute (ModulatorSampler::PreloadSize, 4096.0f, juce::dontSendNotification);
    }

    juce::File writeFile (const juce::String& name, int length = fileLength) { return writeSignalFile (folder / name, length); }

    static juce::ValueTree sample (const juce::File& file, int loKey = 0, int hiKey = 127, int root = 60, int group = 1)
    {
        return juce::ValueTree ("sample", { { "FileName", file.getFullPathName() },
                                            { "LoKey", loKey },
                                            { "HiKey", hiKey },
                                            { "Root", root },
                                            { "RRGroup", group } });
    }

    void load (const juce::ValueTree& map)
    {
        sampler.getSampleMap().readSamplesFromTree (map);
        sampler.refreshPreloadSizes();
    }

    static juce::ValueTree mapOf (std::initializer_list<juce::ValueTree> samples)
    {
        juce::ValueTree map ("samplemap", { { "ID", "Test" }, { "SaveMode", 0 } });

        for (const auto& child : samples)
            map.appendChild (child, nullptr);

        return map;
    }

    /** Three sounds over every key, one in each of three groups. */
    juce::ValueTree threeGroups()
    {
        auto map = mapOf ({ sample (writeFile ("one.wav"), 0, 127, 60, 1), sample (writeFile ("two.wav"), 0, 127, 60, 2),
                            sample (writeFile ("three.wav"), 0, 127, 60, 3) });
        map.setProperty ("RRGroupAmount", 3, nullptr);
        return map;
    }

    /** Once blocks have been rendered, changes to sample data run on the loading thread while the audio is suspended. */
    void settle()
    {
        const auto& killState = controller.getKillStateHandler();
        ASSERT_TRUE (pumpUntil (
            [&]
            {
                controller.render (blockSize);
                return killState.getState() == MainController::KillStateHandler::State::Running && ! killState.hasPendingTickets()
                       && ! controller.getSampleManager().isPreloading();
            }));
    }

    /** The test renders faster than real time, so each block waits until the voices' loaders have filled their buffers:
        otherwise a loaded machine would starve the voices, which then stop as they should, and the test would not say
        what it means to.
    */
    void beforeBlock() override
    {
        ASSERT_TRUE (pumpUntil (
            [&]
            {
                for (int i = 0; i < sampler.getNumVoices(); ++i)
                    if (auto* voice = dynamic_cast<ModulatorSamplerVoice*> (sampler.getSynthVoice (i)))
                        for (int mic = 0; mic < voice->getNumMicPositions(); ++mic)
                            if (voice->getStreamingVoice (mic).getLoader().isBusy())
                                return false;

                return true;
            }));
    }

    ModulatorSamplerSound& soundAt (int index) { return *sampler.getSoundAt (index); }

    TemporaryFolder folder;
    const bool registered = (registerSamplerModules (controller), true);
    ModulatorSampler& sampler = addSynth<ModulatorSampler> (ModulatorSampler::typeId, "Sampler");
};
} // namespace vexa::test
