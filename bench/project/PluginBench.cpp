#include "LongestImpulse.h"
#include "base/files/Decoding.h"
#include "core/controller/MainController.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "data/ExternalDataHolder.h"
#include "data/audio/MultiChannelAudioBuffer.h"
#include "dsp/convolution/MultithreadedConvolver.h"
#include "frontend/FrontendProcessor.h"
#include "pools/PoolCollection.h"
#include "pools/PoolDataProvider.h"
#include "project/Halvane.h"
#include "support/Signals.h"
#include "support/TemporaryFolder.h"
#include "tools/host/BinaryUnderTest.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <thread>

namespace vexa::test
{
namespace
{
constexpr int blockSize = 128;

struct Surroundings
{
    TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI messageThread;
};

std::unique_ptr<FrontendProcessor> createPrepared()
{
    auto plugin = std::make_unique<FrontendProcessor> (project::describeProduct());
    plugin->prepareToPlay (44100.0, blockSize);
    return plugin;
}

template <typename Function>
double measureSeconds (Function&& function)
{
    const auto start = juce::Time::getHighResolutionTicks();
    function();
    return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
}

void wholePluginAgainstItsConvolver (benchmark::State& state)
{
    const Surroundings surroundings;
    const auto plugin = createPrepared();
    const auto impulse = loadLongestImpulse (plugin->getMainController());
    const auto input = makeNoise (2, blockSize, 1, 0.5f);

    const MultithreadedConvolver::Ptr convolvers[] { new MultithreadedConvolver (samplesOf (*impulse, 0), blockSize, 0.25),
                                                     new MultithreadedConvolver (samplesOf (*impulse, 1), blockSize, 0.75) };
    auto block = input;
    juce::MidiBuffer midi;
    double whole = 0.0, alone = 0.0;

    const auto renderPlugin = [&]
    {
        block.makeCopyOf (input, true);
        plugin->processBlock (block, midi);
    };

    const auto renderConvolvers = [&]
    {
        for (int channel = 0; channel < 2; ++channel)
            convolvers[channel]->process (samplesOf (input, channel), { block.getWritePointer (channel), blockSize }, nullptr);
    };

    const auto repeat = [] (auto& render)
    {
        return measureSeconds (
            [&]
            {
                for (int i = 0; i < 4096; ++i)
                    render();
            });
    };

    for (auto _ : state)
    {
        whole += repeat (renderPlugin);
        alone += repeat (renderConvolvers);
    }

    state.counters["ratio"] = whole / alone;
}

void startingAgainstDecodingAllResponses (benchmark::State& state)
{
    const Surroundings surroundings;
    PoolBase::DataProvider pool (FileHandlerBase::AudioFiles);
    pool.restorePool (project::describeProduct().audioFiles);
    double starting = 0.0, decoding = 0.0;

    const auto decodeAll = [&]
    {
        for (const auto& reference : pool.collectEmbeddedReferences())
        {
            const std::unique_ptr<juce::AudioFormatReader> reader (
                juce::FlacAudioFormat().createReaderFor (pool.createEmbeddedStream (reference).release(), true));

            juce::AudioBuffer<float> samples (2, (int) reader->lengthInSamples);
            reader->read (&samples, 0, samples.getNumSamples(), 0, true, true);
        }
    };

    for (auto _ : state)
    {
        std::unique_ptr<FrontendProcessor> plugin;
        starting += measureSeconds ([&] { plugin = createPrepared(); });
        decoding += measureSeconds (decodeAll);
    }

    state.counters["ratio"] = starting / decoding;
}

/** A host's turning the plug-in off and on again at the rate and block size that it is prepared for, as around a preset
    load while it plays, against a plain prepare, at a rate that it is not prepared for, each after a second of noise. */
void resumeAgainstPreparing (benchmark::State& state)
{
    const Surroundings surroundings;
    const auto plugin = createPrepared();
    const auto input = makeNoise (2, blockSize, 1, 0.5f);
    auto block = input;
    juce::MidiBuffer midi;
    double resuming = 0.0, preparing = 0.0;

    const auto play = [&]
    {
        for (int i = 0; i < 44100 / blockSize; ++i)
        {
            block.makeCopyOf (input, true);
            plugin->processBlock (block, midi);
        }
    };

    for (auto _ : state)
    {
        for (int i = 0; i < 8; ++i)
        {
            play();
            plugin->releaseResources();
            resuming += measureSeconds ([&] { plugin->prepareToPlay (44100.0, blockSize); });
            play();
            plugin->releaseResources();
            preparing += measureSeconds ([&] { plugin->prepareToPlay (48000.0, blockSize); });
            plugin->prepareToPlay (44100.0, blockSize);
        }
    }

    state.counters["ratio"] = resuming / preparing;
}

/** A host's preset load as Qtractor makes it while it plays: the state set, then the plug-in turned off and on again
    at the rate and block size that it is prepared for, each load followed by half a second of blocks at the audio's pace.
    Only the turn-on is timed: a load that changes the space against one that keeps it ("ratio"). */
void turnOnAfterAChangingAgainstAKeepingLoad (benchmark::State& state)
{
    const Surroundings surroundings;
    const auto plugin = createPrepared();
    const auto input = makeNoise (2, blockSize, 1, 0.5f);
    auto block = input;
    juce::MidiBuffer midi;

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);

    const auto withSpace = [&] (int item)
    {
        const auto tree = readValueTree (saved);
        tree.getChildWithName ("InterfaceData").getChild (0).getChildWithProperty ("id", "ComboBox1").setProperty ("value", item, nullptr);
        return writeValueTree (tree);
    };

    // One of the longest responses, and the shortest, each decoded once before.
    const std::array spaces { withSpace (2), withSpace (5) };
    std::vector<double> changing, keeping;

    const auto load = [&] (const juce::MemoryBlock& restored)
    {
        plugin->setStateInformation (restored.getData(), (int) restored.getSize());
        plugin->releaseResources();
        const auto seconds = measureSeconds ([&] { plugin->prepareToPlay (44100.0, blockSize); });

        for (int i = 0; i < 44100 / 2 / blockSize; ++i)
        {
            block.makeCopyOf (input, true);
            plugin->processBlock (block, midi);
            juce::Thread::sleep (2);
        }

        return seconds;
    };

    for (const auto& space : spaces)
        load (space);

    for (auto _ : state)
        for (int i = 0; i < 10; ++i)
        {
            changing.push_back (load (spaces[(size_t) i % 2]));
            keeping.push_back (load (spaces[(size_t) i % 2]));
        }

    const auto median = [] (std::vector<double> times)
    {
        std::ranges::sort (times);
        return times[times.size() / 2];
    };

    state.counters["changing_ms"] = 1000.0 * median (changing);
    state.counters["keeping_ms"] = 1000.0 * median (keeping);
    state.counters["changing_max_ms"] = 1000.0 * std::ranges::max (changing);
    state.counters["keeping_max_ms"] = 1000.0 * std::ranges::max (keeping);
    state.counters["ratio"] = median (changing) / median (keeping);
}

void memoryOfAFurtherInstance (benchmark::State& state)
{
    const Surroundings surroundings;
    const auto first = createPrepared();
    const auto getHeapBytes = [] { return (double) (mallinfo2().uordblks + mallinfo2().hblkhd); };

    for (auto _ : state)
    {
        const auto before = getHeapBytes();
        const auto further = createPrepared();
        state.counters["megabytes"] = (getHeapBytes() - before) / 1.0e6;
    }
}

/** A state restore while the audio plays, as a workstation's preset change makes it: one that changes the space against
    one that keeps it, each followed by enough blocks for the new space to be handed over and crossfade in. Only the
    restore itself is timed. The first change to each space, whose file is still to be decoded, is timed apart, and so
    are changes to a space that another instance plays. */
void restoreChangingAgainstKeepingTheSpace (benchmark::State& state)
{
    const Surroundings surroundings;
    const auto plugin = createPrepared();
    const auto input = makeNoise (2, blockSize, 1, 0.5f);
    auto block = input;
    juce::MidiBuffer midi;

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);

    const auto withSpace = [&] (int item)
    {
        const auto tree = readValueTree (saved);
        tree.getChildWithName ("InterfaceData").getChild (0).getChildWithProperty ("id", "ComboBox1").setProperty ("value", item, nullptr);
        return writeValueTree (tree);
    };

    // One of the longest responses, and the shortest.
    const std::array spaces { withSpace (2), withSpace (5) };

    const auto restoreAndPlay = [&] (const juce::MemoryBlock& restored)
    {
        const auto seconds = measureSeconds ([&] { plugin->setStateInformation (restored.getData(), (int) restored.getSize()); });

        // At a host's pace, so that the reverb's other threads have the time that a host leaves them.
        for (int i = 0; i < 100; ++i)
        {
            block.makeCopyOf (input, true);
            plugin->processBlock (block, midi);
            juce::Thread::sleep (1);
        }

        return seconds;
    };

    double firstUse = 0.0, changing = 0.0, keeping = 0.0, sharing = 0.0;

    for (const auto& space : spaces)
        firstUse += restoreAndPlay (space);

    // Each change comes back to a space that this instance let go of a hundred blocks before; then to one that another
    // instance plays, as in a session with two more of it, whose spectra the change shares.
    const auto changeTenTimes = [&] (double& changes)
    {
        for (int i = 0; i < 10; ++i)
        {
            changes += restoreAndPlay (spaces[(size_t) i % 2]);
            restoreAndPlay (spaces[(size_t) i % 2]);
            keeping += restoreAndPlay (spaces[(size_t) i % 2]);
        }
    };

    for (auto _ : state)
    {
        changeTenTimes (changing);

        std::array others { createPrepared(), createPrepared() };

        for (size_t i = 0; i < others.size(); ++i)
            others[i]->setStateInformation (spaces[i].getData(), (int) spaces[i].getSize());

        changeTenTimes (sharing);
    }

    const auto count = 10.0 * (double) state.iterations();
    state.counters["first_use_ms"] = 1000.0 * firstUse / (double) spaces.size();
    state.counters["changing_ms"] = 1000.0 * changing / count;
    state.counters["sharing_ms"] = 1000.0 * sharing / count;
    state.counters["keeping_ms"] = 1000.0 * keeping / (2.0 * count);
    state.counters["ratio"] = state.counters["changing_ms"] / state.counters["keeping_ms"];
    state.counters["sharing_to_keeping"] = state.counters["sharing_ms"] / state.counters["keeping_ms"];
    state.counters["sharing_to_changing"] = sharing / changing;
    state.counters["sharing_to_first_use"] = state.counters["sharing_ms"] / state.counters["first_use_ms"];
    state.counters["changing_to_first_use"] = state.counters["changing_ms"] / state.counters["first_use_ms"];
}

/** The host's restore call while the audio plays on a thread of its own at a host's pace, in blocks of 128 samples,
    against the whole restore done at once: what the restorer's thread does for it, reading the bytes and restoring the
    state, which the call did itself before. Restores that change the space and restores that keep it, 0.2 s apart, so
    that each is heard before the next: to an instance in this process, and then through each built binary, whose own
    work is not to be seen from here, as a workstation calls it. */
void restoreCallAgainstWholeRestore (benchmark::State& state)
{
    const Surroundings surroundings;
    const auto plugin = createPrepared();
    std::atomic<bool> isPlaying { true };

    std::thread audio (
        [&]
        {
            const auto input = makeNoise (2, blockSize, 1, 0.5f);
            auto block = input;
            juce::MidiBuffer midi;
            const auto start = std::chrono::steady_clock::now();

            for (std::int64_t played = 0; isPlaying; played += blockSize)
            {
                block.makeCopyOf (input, true);
                plugin->processBlock (block, midi);
                std::this_thread::sleep_until (start + std::chrono::microseconds ((played + blockSize) * 1000000 / 44100));
            }
        });

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);

    const auto withSpace = [&] (int item)
    {
        const auto tree = readValueTree (saved);
        tree.getChildWithName ("InterfaceData").getChild (0).getChildWithProperty ("id", "ComboBox1").setProperty ("value", item, nullptr);
        return writeValueTree (tree);
    };

    const std::array spaces { withSpace (2), withSpace (5) };
    auto& restorer = plugin->getStateRestorer();

    // The call, and the work that the restorer's thread did for it.
    const auto restore = [&] (const juce::MemoryBlock& restored)
    {
        const auto call = measureSeconds ([&] { plugin->setStateInformation (restored.getData(), (int) restored.getSize()); });

        while (restorer.isPending())
            juce::Thread::sleep (1);

        juce::Thread::sleep (200);
        return std::pair { call, restorer.getLastWorkSeconds() };
    };

    for (const auto& space : spaces)
        restore (space);

    double changeCall = 0.0, changeWork = 0.0, keepCall = 0.0, keepWork = 0.0;
    auto count = 0;

    for (auto _ : state)
    {
        for (int i = 0; i < 10; ++i, ++count)
        {
            const auto [call, work] = restore (spaces[(size_t) i % 2]);
            const auto [keptCall, keptWork] = restore (spaces[(size_t) i % 2]);
            changeCall += call;
            changeWork += work;
            keepCall += keptCall;
            keepWork += keptWork;
        }
    }

    isPlaying = false;
    audio.join();

    // The host's call into each binary, which holds the audio thread of a workstation that takes the same lock: the VST2
    // chunk call, and IComponent::setState of the VST3.
    for (const auto format : { host::Format::vst2, host::Format::vst3 })
    {
        host::Binary binary (format, blockSize);
        const std::array states { binary.getStateWith ({ { "ComboBox1", 2.0 } }), binary.getStateWith ({ { "ComboBox1", 5.0 } }) };
        std::atomic<bool> plays { true };

        std::thread blocks (
            [&]
            {
                const auto start = std::chrono::steady_clock::now();

                for (std::int64_t played = 0; plays; played += blockSize)
                {
                    binary.playBlock();
                    std::this_thread::sleep_until (start + std::chrono::microseconds ((played + blockSize) * 1000000 / 44100));
                }
            });

        const auto restoreBinary = [&] (const juce::MemoryBlock& restored)
        {
            const auto seconds = measureSeconds ([&] { binary.setState (restored); });
            juce::Thread::sleep (200);
            return seconds;
        };

        for (const auto& space : states)
            restoreBinary (space);

        double changes = 0.0, keeps = 0.0;

        for (int i = 0; i < count; ++i)
        {
            changes += restoreBinary (states[(size_t) i % 2]);
            keeps += restoreBinary (states[(size_t) i % 2]);
        }

        plays = false;
        blocks.join();

        const juce::String name (format == host::Format::vst2 ? "vst2" : "vst3");
        state.counters[(name + "_change_call_ms").toStdString()] = 1000.0 * changes / count;
        state.counters[(name + "_keep_call_ms").toStdString()] = 1000.0 * keeps / count;
        state.counters[(name + "_change_ratio").toStdString()] = changes / changeWork;
        state.counters[(name + "_keep_ratio").toStdString()] = keeps / keepWork;
    }

    state.counters["change_call_ms"] = 1000.0 * changeCall / count;
    state.counters["change_whole_ms"] = 1000.0 * changeWork / count;
    state.counters["change_ratio"] = changeCall / changeWork;
    state.counters["keep_call_ms"] = 1000.0 * keepCall / count;
    state.counters["keep_whole_ms"] = 1000.0 * keepWork / count;
    state.counters["keep_ratio"] = keepCall / keepWork;
    state.counters["audio_waits"] = restorer.getNumWaits();
}

BENCHMARK (wholePluginAgainstItsConvolver)->Iterations (5);
BENCHMARK (restoreCallAgainstWholeRestore)->Iterations (2);
BENCHMARK (restoreChangingAgainstKeepingTheSpace)->Iterations (3);
BENCHMARK (startingAgainstDecodingAllResponses)->Iterations (3);
BENCHMARK (memoryOfAFurtherInstance)->Iterations (1);
BENCHMARK (resumeAgainstPreparing)->Iterations (3);
BENCHMARK (turnOnAfterAChangingAgainstAKeepingLoad)->Iterations (2);
} // namespace
} // namespace vexa::test
