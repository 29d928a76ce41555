// A host whose audio thread goes on calling process as fast as it can while its main thread turns the binary off and on,
// sets it up anew or loads a preset in between, as Qtractor 0.9.31 does through its VST2 plug-ins: neither format's
// interface allows it, and a plug-in that frees under a running call what the call uses takes the whole session down.

#include "host/Vst3Controller.h"
#include "support/Signals.h"
#include "support/TemporaryFolder.h"
#include "support/TimeLimits.h"
#include "tools/host/BinaryUnderTest.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <span>
#include <thread>

namespace host
{
namespace
{
constexpr int blockSize = 512, numTurns = 200;

/** How the host turns the plug-in about, once a turn. */
enum class Sequence
{
    newBlockSize, // off, another longest block, on
    newRate,      // off, another rate, on
    presetLoad,   // off, a state, on, at the same rate and block size
    newRateWhileOn
};

/** A host's audio thread that calls process in blocks of a noise, in place, one after the other, while another thread
    turns the plug-in about. Each block is counted by the stage of the other thread's work that it began and ended in,
    and by whether it came out silent. Nothing that it waits on orders the two threads' calls, so that a race detector
    still sees whatever the plug-in's calls race with. */
class FlatOutAudioThread
{
public:
    enum Stage
    {
        playing, // on, with no turn under way
        off,     // turned off, and not yet being set up or turned on
        turning, // the rest of a turn
        numStages
    };

    explicit FlatOutAudioThread (std::function<void (juce::AudioBuffer<float>&)> processToCall)
        : process (std::move (processToCall)), thread ([this] (std::stop_token stop) { run (stop); })
    {
    }

    void setStage (Stage newStage) noexcept { stage.store (newStage, std::memory_order_relaxed); }

    /** Returns once a block has begun and ended in this stage; false if none came in time. */
    bool waitForBlockIn (Stage wanted) const
    {
        const auto before = getNumBlocksIn (wanted, true) + getNumBlocksIn (wanted, false);
        const auto limit = juce::Time::getMillisecondCounter() + (juce::uint32) vexa::test::scaleTimeLimit (20000);

        while (getNumBlocksIn (wanted, true) + getNumBlocksIn (wanted, false) == before)
        {
            if (juce::Time::getMillisecondCounter() > limit)
                return false;

            std::this_thread::yield();
        }

        return true;
    }

    int getNumBlocksIn (Stage wanted, bool silent) const noexcept
    {
        return counts[(size_t) wanted][silent ? 1 : 0].load (std::memory_order_relaxed);
    }

    /** Blocks that held a sample that is no number, or one far louder than any the plug-in makes of the noise. */
    int getNumWildBlocks() const noexcept { return numWild.load (std::memory_order_relaxed); }

private:
    void run (const std::stop_token& stop)
    {
        juce::AudioBuffer<float> block (2, blockSize);

        for (int seed = 0; ! stop.stop_requested();)
        {
            block.makeCopyOf (vexa::test::makeNoise (2, blockSize, ++seed % 16, 0.25f));
            const auto began = stage.load (std::memory_order_relaxed);
            process (block);

            const auto isWild = [&]
            {
                for (int channel = 0; channel < 2; ++channel)
                    for (const auto sample : std::span (block.getReadPointer (channel), (size_t) blockSize))
                        if (! std::isfinite (sample) || std::abs (sample) > 100.0f)
                            return true;

                return false;
            };

            if (isWild())
                numWild.fetch_add (1, std::memory_order_relaxed);

            if (const auto ended = stage.load (std::memory_order_relaxed); ended == began)
                counts[(size_t) began][block.getMagnitude (0, blockSize) == 0.0f ? 1 : 0].fetch_add (1, std::memory_order_relaxed);
        }
    }

    const std::function<void (juce::AudioBuffer<float>&)> process;
    std::atomic<Stage> stage { playing };
    std::atomic<int> numWild { 0 };
    std::array<std::array<std::atomic<int>, 2>, numStages> counts {};
    std::jthread thread;
};

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor")

/** A workstation's component handler that takes what it is told and answers that it did. */
class QuietHandler final : public Steinberg::Vst::IComponentHandler
{
public:
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override
    {
        using namespace Steinberg;
        const auto known = FUnknownPrivate::iidEqual (iid, Vst::IComponentHandler::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid);
        *object = known ? static_cast<Vst::IComponentHandler*> (this) : nullptr;
        return known ? kResultOk : kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32) override { return Steinberg::kResultOk; }
};

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

/** The host's side of a turn, in either format: what it calls to turn the plug-in off, between, and to turn it on. */
struct Turns
{
    std::function<void (juce::AudioBuffer<float>&)> process;
    std::function<void()> turnOff;
    std::function<void (double rate, int longestBlock, const juce::MemoryBlock* state)> setUpAndTurnOn;
    std::function<void (double rate)> setRateWhileOn;
};

class TurnWhilePlaying : public testing::TestWithParam<std::tuple<Format, Sequence>>
{
protected:
    /** Plays the turns of the sequence against the audio thread: while the plug-in is off, the audio thread has had a block
        each time, and it has had one after each turn-on. */
    void replay (const Turns& turns, const std::array<juce::MemoryBlock, 2>& states)
    {
        const auto sequence = std::get<1> (GetParam());
        turns.turnOff();
        turns.setUpAndTurnOn (48000.0, blockSize, nullptr);

        {
            FlatOutAudioThread audio (turns.process);
            auto blocksCameInTime = true;

            for (int turn = 0; turn < numTurns; ++turn)
            {
                const auto other = turn % 2 == 0;
                const auto rate =
                    sequence == Sequence::newRate || sequence == Sequence::newRateWhileOn ? (other ? 44100.0 : 48000.0) : 48000.0;
                const auto longestBlock = sequence == Sequence::newBlockSize && other ? 2 * blockSize : blockSize;

                audio.setStage (FlatOutAudioThread::turning);

                if (sequence == Sequence::newRateWhileOn)
                {
                    turns.setRateWhileOn (rate);
                }
                else
                {
                    turns.turnOff();
                    audio.setStage (FlatOutAudioThread::off);
                    blocksCameInTime = audio.waitForBlockIn (FlatOutAudioThread::off) && blocksCameInTime;
                    audio.setStage (FlatOutAudioThread::turning);
                    turns.setUpAndTurnOn (rate, longestBlock, sequence == Sequence::presetLoad ? &states[other ? 1 : 0] : nullptr);
                }

                audio.setStage (FlatOutAudioThread::playing);
                blocksCameInTime = audio.waitForBlockIn (FlatOutAudioThread::playing) && blocksCameInTime;
            }

            EXPECT_TRUE (blocksCameInTime);
            EXPECT_EQ (audio.getNumWildBlocks(), 0);
            EXPECT_EQ (audio.getNumBlocksIn (FlatOutAudioThread::off, false), 0) << "blocks that sounded while the plug-in was off";

            // The noise passes the dry path: the replay played the plug-in.
            EXPECT_GT (audio.getNumBlocksIn (FlatOutAudioThread::playing, false), 0);
        }

        // And it plays on once the host calls process as it should.
        juce::AudioBuffer<float> block;

        for (int i = 0; i < 4; ++i)
            turns.process (block = vexa::test::makeNoise (2, blockSize, 1, 0.25f));

        EXPECT_GT (block.getMagnitude (0, blockSize), 0.01f);
    }

    const vexa::test::TemporaryHome home;
};
} // namespace

/** Each turn waits for a process call under way, and a call that comes meanwhile, or while the plug-in is off, touches
    nothing that the turn frees or remakes and gives silence, the dry signal too. */
TEST_P (TurnWhilePlaying, ACallThatComesDuringATurnUsesNothingThatItRemakesAndIsSilentWhileOff)
{
    const auto format = std::get<0> (GetParam());
    const std::array states { Binary (format).getStateWith ({}), Binary (format).getStateWith ({ { "ComboBox1", 7 } }) };

    if (format == Format::vst2)
    {
        const auto plugin = HostedPlugin::load (Format::vst2);
        replay ({ .process = [&] (juce::AudioBuffer<float>& block) { plugin->process (block); },
                  .turnOff = [&] { plugin->release(); },
                  .setUpAndTurnOn =
                      [&] (double rate, int longestBlock, const juce::MemoryBlock* state)
                  {
                      if (state != nullptr)
                          plugin->setState (*state);

                      plugin->prepare (rate, longestBlock, false);
                  },
                  .setRateWhileOn = [&] (double rate) { plugin->setRateWhileOn (rate, blockSize); } },
                states);
        return;
    }

    using namespace Steinberg;
    Vst3Module module;
    const auto instance = module.makeInstance (blockSize);
    QuietHandler handler;
    Vst3Controller controller (module, *instance, handler);
    auto& component = instance->getComponent();
    Vst::IAudioProcessor* processor = nullptr;
    component.queryInterface (Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor));
    ASSERT_NE (processor, nullptr);

    const auto setUp = [&] (double rate, int longestBlock)
    {
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, longestBlock, rate };
        EXPECT_EQ (processor->setupProcessing (setup), kResultTrue);
    };

    replay ({ .process = [&] (juce::AudioBuffer<float>& block) { instance->process (block); },
              .turnOff =
                  [&]
              {
                  processor->setProcessing (false);
                  component.setActive (false);
              },
              .setUpAndTurnOn =
                  [&] (double rate, int longestBlock, const juce::MemoryBlock* state)
              {
                  if (state != nullptr)
                      controller.loadPreset (*state);
                  else
                      setUp (rate, longestBlock);

                  component.setActive (true);
                  processor->setProcessing (true);
              },
              .setRateWhileOn = [&] (double rate) { setUp (rate, blockSize); } },
            states);

    processor->release();
}

namespace
{
std::string nameOf (const testing::TestParamInfo<TurnWhilePlaying::ParamType>& info)
{
    const char* const names[] { "NewBlockSize", "NewRate", "PresetLoad", "NewRateWhileOn" };
    return std::string (std::get<0> (info.param) == Format::vst3 ? "vst3" : "vst2") + names[(int) std::get<1> (info.param)];
}
} // namespace

INSTANTIATE_TEST_SUITE_P (BothFormats, TurnWhilePlaying,
                          testing::Combine (testing::Values (Format::vst3, Format::vst2),
                                            testing::Values (Sequence::newBlockSize, Sequence::newRate, Sequence::presetLoad,
                                                             Sequence::newRateWhileOn)),
                          nameOf);
} // namespace host
