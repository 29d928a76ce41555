// Restores of whole states, knobs and space, while the binaries play: each is heard from the same sample in every order
// in which workstations set a plug-in up and restore it, offline and in real time.

#include "base/files/Decoding.h"
#include "base/threads/HostActivity.h"
#include "host/Render.h"
#include "support/MessageLoop.h"
#include "support/Signals.h"
#include "support/TemporaryFolder.h"
#include "tools/host/RenderInOrder.h"

#include <gtest/gtest.h>

#include <thread>

namespace host
{
namespace
{
using Buffer = juce::AudioBuffer<float>;
using Values = std::vector<std::pair<const char*, double>>;

constexpr int blockSize = 256;

/** The plug-in's own state with the given controls at other values. */
juce::MemoryBlock makeState (HostedPlugin& plugin, const Values& values)
{
    const auto tree = vexa::readValueTree (plugin.getState());
    auto controls = tree.getChildWithName ("InterfaceData").getChild (0);

    for (const auto& [id, value] : values)
        controls.getChildWithProperty ("id", id).setProperty ("value", value, nullptr);

    return vexa::writeValueTree (tree);
}

struct Restore
{
    int at; // a block's first sample
    Values values;
};

/** From another thread: runs the call on the message thread, which the caller pumps, and waits for it. */
void onMessageThread (const std::function<void()>& call)
{
    juce::WaitableEvent done;
    juce::MessageManager::callAsync (
        [&]
        {
            call();
            done.signal();
        });
    done.wait();
}

/** What the binary, loaded in this process, makes of the clip from one state on, restored to the others at their
    blocks, set up and restored as the order has it. In real time, where this thread left as long as a host that plays
    ever leaves between two blocks (a loaded machine may stall it so), the plug-in rightly takes that for the host's
    pause, in which a restore is heard at once: the render then tells nothing of a host that plays, and says so in
    paused. Offline no gap is a pause. stallAfter stalls this thread so after that restore. */
Buffer renderWithRestores (Format format, const Clip& clip, Options::Order order, bool realtime, const Values& first,
                           const std::vector<Restore>& restores, bool* paused = nullptr, int stallAfter = -1)
{
    const auto plugin = HostedPlugin::load (format);
    const auto offline = ! realtime;
    const auto initial = makeState (*plugin, first);
    std::vector<juce::MemoryBlock> states;

    for (const auto& restore : restores)
        states.push_back (makeState (*plugin, restore.values));

    switch (order)
    {
        case Options::Order::settled:
            plugin->setState (initial);
            prepareSettled (*plugin, clip.sampleRate, blockSize, offline);
            break;

        case Options::Order::rateLate:
            plugin->prepare (44100.0, 8192, offline);
            plugin->setState (initial);
            plugin->setRateWhileOn (clip.sampleRate, blockSize);
            break;

        case Options::Order::restoreLate:
        case Options::Order::audioThread:
            plugin->prepare (clip.sampleRate, blockSize, offline);
            plugin->setState (initial);
            break;
    }

    auto output = clip.samples;
    using Clock = std::chrono::steady_clock;
    const auto shortestPause = std::chrono::duration<double> (vexa::HostActivity::shortestPauseSeconds);

    if (paused != nullptr)
        *paused = false;

    const auto renderBlocks = [&] (const std::function<void (const juce::MemoryBlock&)>& restore)
    {
        // The plug-in times a pause from the end of one block to the start of the next, as this thread does, with room
        // for what the wrapper does around a block; a block that waits for a thread of the plug-in's is no pause.
        auto lastEnd = Clock::now();

        for (int start = 0, next = 0; start < output.getNumSamples(); start += blockSize)
        {
            for (; next < (int) restores.size() && restores[(size_t) next].at == start; ++next)
            {
                restore (states[(size_t) next]);

                if (next == stallAfter)
                    std::this_thread::sleep_for (shortestPause * 1.5);
            }

            if (paused != nullptr && realtime && start > 0 && Clock::now() - lastEnd >= shortestPause / 2)
                *paused = true;

            Buffer block (output.getArrayOfWritePointers(), 2, start, std::min (blockSize, output.getNumSamples() - start));
            plugin->process (block);
            lastEnd = Clock::now();
        }
    };

    if (order != Options::Order::audioThread)
    {
        renderBlocks ([&] (const juce::MemoryBlock& state) { plugin->setState (state); });
        return output;
    }

    // The message thread restores while the audio thread waits for it, and handles its messages meanwhile.
    std::atomic<bool> isDone { false };
    std::thread audio (
        [&]
        {
            renderBlocks ([&] (const juce::MemoryBlock& state) { onMessageThread ([&] { plugin->setState (state); }); });
            isDone = true;
        });

    EXPECT_TRUE (vexa::test::pumpUntil ([&] { return isDone.load(); }, 600000));
    audio.join();
    return output;
}

class HostOrderKnobs : public testing::TestWithParam<Format>
{
protected:
    const vexa::test::TemporaryHome home;
};

const std::pair<Options::Order, const char*> orders[] { { Options::Order::settled, "settled" },
                                                        { Options::Order::rateLate, "rate-late" },
                                                        { Options::Order::restoreLate, "restore-late" },
                                                        { Options::Order::audioThread, "audio-thread" } };
} // namespace

TEST_P (HostOrderKnobs, FiveRendersWithRestoresOfKnobsAndSpacesWhileItPlaysAreTheSameInEveryOrder)
{
    // A preset with another space and other knobs, one that keeps the space and moves the knobs again, and one that goes
    // back; the last comes in the very block where the one before is heard.
    const auto clip = makeBursts (48000.0);
    const Values first { { "ComboBox1", 11 }, { "WetInKnob", 0.9 }, { "LPDryKnob", 0.8 }, { "DryOutKnob", 0.6 } };
    const std::vector<Restore> restores { { 40 * blockSize, { { "ComboBox1", 3 }, { "WetOutKnob", 0.5 }, { "HPDryKnob", 0.3 } } },
                                          { 70 * blockSize, { { "ComboBox1", 3 }, { "DryOutKnob", 0.4 }, { "LPWetKnob", 0.6 } } },
                                          { 70 * blockSize + 19 * blockSize, first } };

    const auto expected = renderWithRestores (GetParam(), clip, Options::Order::settled, false, first, restores);
    ASSERT_GT (vexa::test::getLargestDifference (expected, renderWithRestores (GetParam(), clip, Options::Order::settled, false, first, {})),
               0.01f)
        << "the restores are not heard";

    // The first render of each order stalls as long as a host's pause after the first restore. Offline that changes
    // nothing. Live it is a host that paused, which hears the restore at once; a live render in which this thread
    // stalled so is played again.
    for (const auto& [order, name] : orders)
        for (const auto realtime : { false, true })
            for (int turn = 0; turn < 5; ++turn)
            {
                SCOPED_TRACE (juce::String (name) + (realtime ? " live, turn " : " offline, turn ") + juce::String (turn));
                auto paused = false;
                auto heard = renderWithRestores (GetParam(), clip, order, realtime, first, restores, &paused, turn == 0 ? 0 : -1);

                if (realtime && turn == 0)
                {
                    EXPECT_GT (vexa::test::getLargestDifference (heard, expected), 0.01f) << "a live host's pause is not heard";
                }

                for (int again = 0; paused && again < 8; ++again)
                    heard = renderWithRestores (GetParam(), clip, order, realtime, first, restores, &paused);

                ASSERT_FALSE (paused) << "the machine stalled every render";
                EXPECT_EQ (vexa::test::getLargestDifference (heard, expected), 0.0f);
            }
}

TEST_P (HostOrderKnobs, TheKnobsOfARestoredStateAreHeardFromTheSameSampleInEveryOrder)
{
    // The dry path alone, whose knobs alone the restore changes: until the first block that begins 0.1 s after the first
    // block after the restore, it is the state before, and from that block's first sample on the restored one.
    constexpr int restoreAt = 28 * blockSize, heardAt = restoreAt + (4800 + blockSize - 1) / blockSize * blockSize;
    const auto clip = makeBursts (48000.0);
    const Values first { { "WetOutKnob", 0.0 }, { "DryOutKnob", 0.7 } };
    const std::vector<Restore> restores { { restoreAt, { { "WetOutKnob", 0.0 }, { "DryOutKnob", 0.3 }, { "LPDryKnob", 0.2 } } } };
    auto before = renderWithRestores (GetParam(), clip, Options::Order::settled, false, first, {});

    for (const auto& [order, name] : orders)
        for (const auto realtime : { false, true })
        {
            SCOPED_TRACE (juce::String (name) + (realtime ? " live" : " offline"));
            auto heard = renderWithRestores (GetParam(), clip, order, realtime, first, restores);
            EXPECT_EQ (vexa::test::getLargestDifference (Buffer (heard.getArrayOfWritePointers(), 2, 0, heardAt),
                                                         Buffer (before.getArrayOfWritePointers(), 2, 0, heardAt)),
                       0.0f);
            EXPECT_NE (heard.getSample (0, heardAt), before.getSample (0, heardAt));
        }
}

TEST_P (HostOrderKnobs, ASendsStateWithBothOutputsOffIsSilentFromItsFirstSampleInEveryOrderAndAfterAPause)
{
    // Nothing has played before the restore, or nothing since the host paused: every knob of it is in force at once,
    // the dry level too.
    const Clip noise { vexa::test::makeNoise (2, 48 * blockSize, 5, 0.5f), 48000.0 };
    const Values send { { "DryOutKnob", 0.0 }, { "WetOutKnob", 0.0 } };

    for (const auto& [order, name] : orders)
        for (const auto realtime : { false, true })
        {
            SCOPED_TRACE (juce::String (name) + (realtime ? " live" : " offline"));
            const auto heard = renderWithRestores (GetParam(), noise, order, realtime, send, {});
            EXPECT_EQ (heard.getMagnitude (0, heard.getNumSamples()), 0.0f);
        }

    // A host that plays the noise, stops for longer than a pause, restores the state, and plays on.
    constexpr int restoreAt = 16 * blockSize;
    auto paused = false;
    const auto heard = renderWithRestores (GetParam(), noise, Options::Order::settled, true, {}, { { restoreAt, send } }, &paused, 0);
    ASSERT_TRUE (paused);
    EXPECT_GT (heard.getMagnitude (0, restoreAt), 0.1f);
    EXPECT_EQ (heard.getMagnitude (restoreAt, heard.getNumSamples() - restoreAt), 0.0f);
}

TEST_P (HostOrderKnobs, TheStateInForceSentWhileStoppedOrPlayingChangesNoSample)
{
    // The high-passes at 1 kHz, where a filter that forgot what it had heard would be heard at once. The first restore
    // comes while the host plays, or while it has stopped (this thread stalls as long as a host's pause after it),
    // which hears it at once; the second while it plays. The input sounds throughout, so that the filters have something
    // in their memory at each.
    const Clip clip { vexa::test::makeNoise (2, 140 * blockSize, 3, 0.3f), 48000.0 };
    const Values inForce { { "ComboBox1", 5 },    { "HPDryKnob", 0.5 },  { "HPWetKnob", 0.5 }, { "LPDryKnob", 0.8 },
                           { "LPWetKnob", 0.75 }, { "DryOutKnob", 0.7 }, { "WetInKnob", 0.8 } };
    const std::vector<Restore> restores { { 40 * blockSize, inForce }, { 90 * blockSize, inForce } };
    const auto expected = renderWithRestores (GetParam(), clip, Options::Order::settled, false, inForce, {});

    for (const auto realtime : { false, true })
        for (const auto stops : { false, true })
        {
            SCOPED_TRACE (juce::String (realtime ? "live" : "offline") + (stops ? ", stopped" : ", playing"));
            auto paused = false;
            auto heard = renderWithRestores (GetParam(), clip, Options::Order::settled, realtime, inForce, restores, &paused, stops ? 0 : -1);
            // A live render in which the machine stalled this thread while it played is played again.
            for (int again = 0; paused && ! stops && again < 8; ++again)
                heard = renderWithRestores (GetParam(), clip, Options::Order::settled, realtime, inForce, restores, &paused);

            ASSERT_EQ (paused, realtime && stops);
            EXPECT_EQ (vexa::test::getLargestDifference (heard, expected), 0.0f);
        }
}

TEST_P (HostOrderKnobs, AHostReadsTheRestoredStateRightAfterTheCallAndARefusedOneChangesNothing)
{
    // What the parameters are once the restore is in force, from an instance that was restored before it was prepared.
    const Values values { { "ComboBox1", 5 }, { "WetInKnob", 0.25 }, { "LPWetKnob", 0.125 }, { "DryOutKnob", 0.5 } };
    const auto reference = HostedPlugin::load (GetParam());
    const auto state = makeState (*reference, values);
    reference->setState (state);
    prepareSettled (*reference, 48000.0, blockSize);

    const auto plugin = HostedPlugin::load (GetParam());
    plugin->prepare (48000.0, blockSize, false);
    Buffer block (2, blockSize);
    const auto noise = vexa::test::makeNoise (2, blockSize, 4, 0.3f);

    const auto play = [&] (int numBlocks)
    {
        for (int i = 0; i < numBlocks; ++i)
        {
            block.makeCopyOf (noise);
            plugin->process (block);
        }
    };

    // Their values, and their texts as the plug-in shows them.
    const auto readParameters = [] (HostedPlugin& instance)
    {
        std::vector<std::pair<float, juce::String>> read;

        for (int i = 0; i < instance.getParameterNames().size(); ++i)
            read.emplace_back (instance.getParameter (i), instance.getParameterText (i));

        return read;
    };

    const auto getControls = [] (const juce::MemoryBlock& saved) { return vexa::readValueTree (saved).getChildWithName ("InterfaceData"); };
    play (8);
    const auto before = readParameters (*plugin);
    const auto expected = readParameters (*reference);
    auto textsDiffer = false; // and not only the values

    for (size_t i = 0; i < expected.size(); ++i)
        textsDiffer = textsDiffer || before[i].second != expected[i].second;

    ASSERT_TRUE (textsDiffer);

    // While it plays, before the next block, and before the restore is heard.
    plugin->setState (state);
    EXPECT_EQ (readParameters (*plugin), readParameters (*reference));
    EXPECT_TRUE (getControls (plugin->getState()).isEquivalentTo (getControls (state)));
    play (2);
    EXPECT_EQ (readParameters (*plugin), readParameters (*reference));
    EXPECT_TRUE (getControls (plugin->getState()).isEquivalentTo (getControls (state)));

    // A state cut short, or of no plug-in, is refused in the call and changes nothing, before or after the next blocks.
    const auto saved = plugin->getState();
    const auto restored = readParameters (*plugin);

    for (const auto& refused : { juce::MemoryBlock (state.getData(), state.getSize() / 2), juce::MemoryBlock (noise.getReadPointer (0), 400) })
    {
        plugin->setState (refused);
        EXPECT_EQ (readParameters (*plugin), restored);
        EXPECT_EQ (plugin->getState(), saved);
        play (40);
        EXPECT_EQ (readParameters (*plugin), restored);
        EXPECT_TRUE (getControls (plugin->getState()).isEquivalentTo (getControls (state)));
    }
}

TEST_P (HostOrderKnobs, ARestoreWhileTheReverbRestsBringsItsSpaceAndKnobsAtItsTime)
{
    // The input falls silent for longer than any space reaches, so that the reverb rests, and sounds again less than
    // 100 ms after a restore of another space: the sound plays in the old space, and the space and the knobs of the
    // restore both come at the first block that starts 100 ms after the one that followed the restore, as anywhere else.
    constexpr int soundAt = 2171 * blockSize + 100, soundBlock = soundAt / blockSize * blockSize, length = soundBlock + 64 * blockSize;
    constexpr int changeBlocks = (4410 + blockSize - 1) / blockSize;
    const Values from { { "ComboBox1", 5 }, { "DryOutKnob", 0.0 } }, space { { "ComboBox1", 11 }, { "DryOutKnob", 0.0 } },
        knobs { { "ComboBox1", 11 }, { "DryOutKnob", 0.5 }, { "WetInKnob", 0.25 } };
    auto input = vexa::test::makeNoise (2, length, 7, 0.3f);
    input.clear (44100 / 2, soundAt - 44100 / 2);

    const auto playFrom = [&] (const Values& first, int restoreAt, const Values& restored)
    {
        const auto plugin = HostedPlugin::load (GetParam());
        plugin->setState (makeState (*plugin, first));
        prepareSettled (*plugin, 44100.0, blockSize, false);
        const auto state = makeState (*plugin, restored);
        Buffer heard (2, length), block (2, blockSize);

        for (int start = 0; start < length; start += blockSize)
        {
            if (start == restoreAt)
                plugin->setState (state);

            for (int channel = 0; channel < 2; ++channel)
                block.copyFrom (channel, 0, input, channel, start, blockSize);

            plugin->process (block);

            for (int channel = 0; channel < 2; ++channel)
                heard.copyFrom (channel, start, block, channel, 0, blockSize);
        }

        return heard;
    };

    const auto findFirstDifference = [] (const Buffer& a, const Buffer& b)
    {
        int first = 0;

        while (first < length && a.getSample (0, first) == b.getSample (0, first))
            ++first;

        return first;
    };

    const auto steady = playFrom (from, -1, from);
    EXPECT_GT (steady.getMagnitude (soundAt, length - soundAt), 0.01f);

    for (const auto restoreAt : { soundBlock - 4 * blockSize, soundBlock })
    {
        SCOPED_TRACE (restoreAt);
        const auto changeAt = restoreAt + changeBlocks * blockSize;
        const auto heard = playFrom (from, restoreAt, space);
        EXPECT_GE (findFirstDifference (heard, steady), changeAt);
        EXPECT_LT (findFirstDifference (heard, steady), changeAt + 4410) << "the new space is not heard once its first sound has come";
        EXPECT_EQ (findFirstDifference (playFrom (from, restoreAt, knobs), heard), changeAt + 1) << "the dry gain sets out from the change";
    }
}

INSTANTIATE_TEST_SUITE_P (BothFormats, HostOrderKnobs, testing::Values (Format::vst3, Format::vst2),
                          [] (const auto& info) { return info.param == Format::vst3 ? "vst3" : "vst2"; });
} // namespace host
