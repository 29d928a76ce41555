// The plug-in while a host's audio thread renders it without pause, and every other thread pulls at it.

#include "assets/Layout.h"
#include "base/files/Decoding.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "core/services/presets/UserPresetFiles.h"
#include "data/ExternalDataHolder.h"
#include "data/audio/MultiChannelAudioBuffer.h"
#include "frontend/FrontendProcessor.h"
#include "modules/hardcoded/HardcodedSwappableEffect.h"
#include "pools/PoolCollection.h"
#include "project/Halvane.h"
#include "project/ScriptFx1.h"
#include "scripting/content/Content.h"
#include "scripting/content/ProcessorWithScriptingContent.h"
#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"
#include "support/Painting.h"
#include "support/Signals.h"
#include "support/SyntheticInput.h"
#include "support/TemporaryFolder.h"
#include "support/Threads.h"
#include "support/WaitGuard.h"

#include <gtest/gtest.h>

#include <thread>

namespace vexa::test
{
namespace
{
using Buffer = juce::AudioBuffer<float>;

constexpr int blockSize = 256, numImpulses = 11;

/** A host's audio thread. It renders blocks of noise, of changing lengths, until it is stopped and has rendered at least
    the number asked for, and automates a parameter before each block as a host that sends automation with the audio does.
    None of it may allocate or wait. */
class AudioThread
{
public:
    AudioThread (juce::AudioProcessor& plugin, int minimumBlocks)
        : thread ([&plugin, minimumBlocks, this] (std::stop_token token) { run (plugin, minimumBlocks, token); })
    {
    }

    void stop()
    {
        thread.request_stop();
        thread.join();
    }

    int numBlocks = 0, numHeardBlocks = 0;
    bool allFinite = true;

private:
    void run (juce::AudioProcessor& plugin, int minimumBlocks, const std::stop_token& token)
    {
        // One longer than the prepared size, which is rendered in pieces, and one empty.
        constexpr std::array lengths { blockSize, 1, blockSize + 77, 0, 64 };
        const auto noise = makeNoise (2, blockSize + 77, 1, 0.5f);
        const auto& parameters = plugin.getParameters();
        auto audio = noise;
        juce::MidiBuffer midi;

        for (; numBlocks < minimumBlocks || ! token.stop_requested(); ++numBlocks)
        {
            const auto length = lengths[(size_t) numBlocks % lengths.size()];
            audio.makeCopyOf (noise, true);
            Buffer block (audio.getArrayOfWritePointers(), 2, 0, length);
            {
                const AllocationGuard noAllocation;
                const WaitGuard noWaiting;
                parameters[numBlocks % parameters.size()]->setValue ((float) (numBlocks % 11) / 10.0f);
                plugin.processBlock (block, midi);
            }

            const auto range = audio.findMinMax (0, 0, length).getUnionWith (audio.findMinMax (1, 0, length));
            allFinite = allFinite && std::isfinite (range.getStart()) && std::isfinite (range.getEnd());
            numHeardBlocks += range.getLength() > 0.0f ? 1 : 0;

            // A host's device paces its thread; this one only lets the others run.
            std::this_thread::yield();
        }
    }

    std::jthread thread;
};

/** The plug-in, prepared, and the ways into it that a host and its user have. */
struct Instance
{
    Instance() { plugin.prepareToPlay (44100.0, blockSize); }

    Processor& getInterface() { return *findInterfaceScriptProcessor (plugin.getMainController()); }

    int getSelectorIndex()
    {
        return dynamic_cast<ProcessorWithScriptingContent&> (getInterface()).getScriptingContent()->getComponentIndex ("ComboBox1");
    }

    /** As the selector does. Items count from 1. On the message thread this leaves the script's callback to the script
        thread; elsewhere it runs on the calling thread. */
    void selectImpulse (int item) { getInterface().setAttribute (getSelectorIndex(), (float) item, juce::sendNotificationAsync); }

    MultiChannelAudioBuffer& getImpulse()
    {
        auto* effect = ProcessorHelpers::findProcessorWithId (plugin.getMainController().getMainSynthChain(), "HardcodedMasterFX1");
        return *dynamic_cast<plyx::ExternalDataHolder&> (*effect).getAudioFile (0);
    }

    juce::String getImpulseName() { return getImpulse().toBase64String(); }

    /** Whether the reverb's new convolvers are still to be made. */
    bool isReloading()
    {
        auto& effect = dynamic_cast<HardcodedSwappableEffect&> (
            *ProcessorHelpers::findProcessorWithId (plugin.getMainController().getMainSynthChain(), "HardcodedMasterFX1"));
        auto reloading = false;
        effect.withNetworkObject ([&] (void* reverb) { reloading = static_cast<project::ScriptFx1*> (reverb)->isReloading(); });
        return reloading;
    }

    juce::MemoryBlock save()
    {
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        return state;
    }

    juce::MemoryBlock withImpulse (const juce::MemoryBlock& state, int item)
    {
        const auto tree = readValueTree (state);
        tree.getChildWithName ("InterfaceData").getChild (0).getChildWithProperty ("id", "ComboBox1").setProperty ("value", item, nullptr);
        return writeValueTree (tree);
    }

    Buffer render (Buffer audio)
    {
        juce::MidiBuffer midi;

        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        {
            Buffer block (audio.getArrayOfWritePointers(), 2, start, std::min (blockSize, audio.getNumSamples() - start));
            plugin.processBlock (block, midi);
        }

        return audio;
    }

    void restore (const juce::MemoryBlock& state) { plugin.setStateInformation (state.getData(), (int) state.getSize()); }

    juce::AudioProcessorParameter& parameter (int index) { return *plugin.getParameters()[index]; }

    FrontendProcessor plugin { project::describeProduct() };
};

class WhileAudioRuns : public testing::Test
{
protected:
    TemporaryHome home;
    Instance instance;
};
} // namespace

TEST_F (WhileAudioRuns, AllThreadsMayWriteSaveRestoreSwitchAndOpenTheWindowAtOnce)
{
    constexpr int numWrites = 500, numStates = 30, numSwitches = 50, numWindows = 8;
    const auto numParameters = instance.plugin.getParameters().size();
    ASSERT_EQ (numParameters, 7);

    auto& content = *dynamic_cast<ProcessorWithScriptingContent&> (instance.getInterface()).getScriptingContent();
    const std::array knobs { content.getComponentIndex ("WetInKnob"), content.getComponentIndex ("LPDryKnob"),
                             content.getComponentIndex ("DryOutKnob") };

    const auto state = instance.save();
    const std::array states { instance.withImpulse (state, 2), instance.withImpulse (state, 9) };

    AudioThread audio (instance.plugin, 200);
    std::atomic<int> numFinished { 0 };

    {
        // As a host's automation does, and as a job of the plug-in's own moves the knobs on its thread.
        const std::jthread automation (
            [&]
            {
                for (int index = 0; index < numWrites; ++index)
                    instance.parameter (index % numParameters).setValue ((float) (index % 101) / 100.0f);

                ++numFinished;
            });

        const std::jthread worker (
            [&]
            {
                for (int index = 0; index < numWrites; ++index)
                    instance.getInterface().setAttribute (knobs[(size_t) index % knobs.size()], (float) (index % 37) / 36.0f,
                                                          juce::sendNotificationAsync);

                ++numFinished;
            });

        const std::jthread sessions (
            [&]
            {
                for (int index = 0; index < numStates; ++index)
                {
                    EXPECT_GT (instance.save().getSize(), 0u);
                    instance.restore (states[(size_t) index % states.size()]);
                }

                ++numFinished;
            });

        const std::jthread selector (
            [&]
            {
                for (int index = 0; index < numSwitches; ++index)
                    instance.selectImpulse (1 + index % numImpulses);

                ++numFinished;
            });

        // The message thread opens and closes the window, draws it, and turns knobs in it, until all the others are done.
        for (int index = 0; index < numWindows || numFinished < 4; ++index)
        {
            const std::unique_ptr<juce::AudioProcessorEditor> editor (instance.plugin.createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);

            // Every other time it is on screen, and a knob is dragged in it.
            if (index % 2 == 0)
            {
                showInWindow (*editor);
                const auto centre =
                    assets::layout::knobs[(size_t) index % std::size (assets::layout::knobs)].getBox().toFloat().getCentre();
                WindowMouse (*editor).down (centre).drag (centre.translated (0, -30)).up();
            }

            instance.parameter (index % numParameters).setValue (0.5f);
            instance.selectImpulse (1 + index % numImpulses);
            pumpPending();
            paintToImage (*editor);
        }
    }
    audio.stop();
    pumpPending();

    EXPECT_TRUE (audio.allFinite);
    EXPECT_GT (audio.numHeardBlocks, 0);
    EXPECT_EQ (instance.plugin.getActiveEditor(), nullptr);

    // Whoever came last, what the plug-in holds agrees with what it reports.
    instance.selectImpulse (5);
    EXPECT_TRUE (pumpUntil ([&] { return instance.getImpulseName().contains ("Forest Flow"); })) << instance.getImpulseName();
    instance.restore (states[0]);
    EXPECT_TRUE (pumpUntil ([&] { return instance.getImpulseName().contains ("Astral Nebula"); })) << instance.getImpulseName();

    // And once the host prepares it again, with that space's convolvers made, which starts both paths from rest, it
    // sounds as an instance that was left in peace. A prepare at the rate and block size that it had makes nothing: a
    // space still to be made would come in later, as at a change while the host plays.
    Instance undisturbed;

    for (auto* each : { &instance, &undisturbed })
    {
        each->restore (states[0]);
        EXPECT_TRUE (pumpUntil ([&] { return ! each->plugin.getStateRestorer().isPending() && ! each->isReloading(); }));
        each->plugin.prepareToPlay (44100.0, blockSize);
    }

    const auto noise = makeNoise (2, 64 * blockSize, 2, 0.5f);
    const auto heard = instance.render (noise), expected = undisturbed.render (noise);
    auto largest = 0.0f;

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 32 * blockSize; i < noise.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (heard.getSample (channel, i) - expected.getSample (channel, i)));

    EXPECT_LT (largest, 1.0e-5f);
}

TEST_F (WhileAudioRuns, AThousandImpulseSwitchesLeaveMemoryFlat)
{
    constexpr int numSwitches = 1000;
    auto& pool = instance.plugin.getMainController().getPools().getAudioFilePool();

    // Every file is in the pool once, and the retiring of old convolvers is under way, before anything is counted. The
    // reverb decodes a new file on its own thread, and a switch that another overtakes decodes nothing, so each file is
    // asked for here, as by a caller that needs its samples at once.
    AudioThread warmUp (instance.plugin, 20);

    runOnThreads (1,
                  [&] (int)
                  {
                      for (int index = 0; index < 2 * numImpulses; ++index)
                      {
                          instance.selectImpulse (1 + (numSwitches - 1 + index) % numImpulses);
                          instance.getImpulse().getWholeFile();
                      }
                  });

    warmUp.stop();

    // Each phase ends on the item that the switches end on, so that the same impulse is held when memory is counted. The
    // loader may still be making the convolvers of a switch before, and leave them for the next block however long after.
    // So the phase ends with a restore of that item, which makes its convolvers before it returns, as a host expects, and
    // overtakes whatever the loader still had: nothing of that arrives later.
    const auto state = instance.save();
    std::vector<juce::MemoryBlock> states;

    for (int index = 0; index < numImpulses; ++index)
        states.push_back (instance.withImpulse (state, 1 + index));

    const auto endOnLastItem = [&]
    {
        for (const auto index : { numSwitches - 2, numSwitches - 1 })
            instance.restore (states[(size_t) (index % numImpulses)]);
    };

    // Adopts the last convolvers and ends their crossfade, so that what they replaced is released.
    const auto render = [&]
    {
        AudioThread audio (instance.plugin, 16);
        audio.stop();
        pumpPending();
    };

    endOnLastItem();
    render();
    const auto entries = pool.getNumLoadedEntries();
    const auto bytes = getHeapBytesInUse();

    AudioThread audio (instance.plugin, 100);

    runOnThreads (1,
                  [&] (int)
                  {
                      // The selector's switches come faster than the loader makes convolvers, so it drops all but the
                      // last of a run; every tenth is a restore, whose convolvers are made at once and handed over.
                      for (int index = 0; index < numSwitches; ++index)
                      {
                          if (index % 10 == 0)
                              instance.restore (states[(size_t) (index % numImpulses)]);
                          else
                              instance.selectImpulse (1 + index % numImpulses);
                      }
                  });

    audio.stop();
    EXPECT_TRUE (audio.allFinite);

    // Each impulse with its convolvers holds megabytes, so a leak of one in a hundred switches stands well above this.
    // Whatever a render may still adopt or release is given blocks until it has, and a leak never is.
    constexpr long long slack = 1 << 20;
    endOnLastItem();
    EXPECT_TRUE (pumpUntil (
        [&]
        {
            render();
            return getHeapBytesInUse() < bytes + slack;
        }))
        << getHeapBytesInUse() - bytes << " more bytes";
    EXPECT_EQ (pool.getNumLoadedEntries(), entries);
}

TEST_F (WhileAudioRuns, KnobsMovedOnOtherThreadsReachTheHostFromTheMessageThreadAlone)
{
    // A host takes gestures from its message thread; from two threads at once they would interleave.
    struct Host final : juce::AudioProcessorListener
    {
        void note() { offThread += juce::MessageManager::existsAndIsCurrentThread() ? 0 : 1, ++calls; }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { note(); }
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { note(); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { note(); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        std::atomic<int> calls { 0 }, offThread { 0 };
    } host;

    instance.plugin.addListener (&host);
    auto& content = *dynamic_cast<ProcessorWithScriptingContent&> (instance.getInterface()).getScriptingContent();
    const std::array knobs { content.getComponentIndex ("WetInKnob"), content.getComponentIndex ("WetOutKnob") };

    // As a script's job, or any of the plug-in's own threads, moves a knob.
    runOnThreads (2,
                  [&] (int thread)
                  {
                      for (int step = 1; step <= 50; ++step)
                          instance.getInterface().setAttribute (knobs[(size_t) thread], (float) step / 50.0f, juce::sendNotificationAsync);
                  });

    EXPECT_TRUE (pumpUntil ([&] { return instance.parameter (0).getValue() == 1.0f && host.calls > 0; }));
    pumpPending();
    instance.plugin.removeListener (&host);

    EXPECT_EQ (host.offThread, 0) << "of " << host.calls;
}
} // namespace vexa::test
