// The space chosen with the window's selector, or restored, while a host plays: the new one is made on the side, what
// is played passes to it over 20 ms, and the old one rings out on what it heard.

#include "base/files/Decoding.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "core/services/presets/UserPresetFiles.h"
#include "data/ExternalDataHolder.h"
#include "data/audio/MultiChannelAudioBuffer.h"
#include "frontend/FrontendProcessor.h"
#include "modules/hardcoded/HardcodedSwappableEffect.h"
#include "project/Halvane.h"
#include "project/ScriptFx1.h"
#include "scripting/content/Content.h"
#include "scripting/content/ProcessorWithScriptingContent.h"
#include "support/HandOver.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <thread>

namespace vexa::test
{
namespace
{
using Buffer = juce::AudioBuffer<float>;

constexpr int blockSize = 256, dryOut = 6;

// A restore is heard from the first block that starts 100 ms after the first block that starts after it.
constexpr int handOverDelay = 4410, blocksToHandOver = (handOverDelay + blockSize - 1) / blockSize;

/** Items of the selector, which count from 1: a space with a short gap before its first sound, and the one with the
    longest; and more. */
constexpr int cinematicLove = 3, stadiumVox = 11, angelic = 1, forestFlow = 5, ohmHaven = 7, astralNebula = 2;

/** The plug-in with its dry path off, or else with every knob at its default, in one space from its first block on. */
struct Player
{
    explicit Player (int item, bool withoutDry = true, int block = blockSize)
    {
        plugin.prepareToPlay (44100.0, block);

        if (withoutDry)
            plugin.getParameters()[dryOut]->setValue (0.0f);

        select (item);
        EXPECT_TRUE (pumpUntil ([&] { return getSpace().contains (names[(size_t) item - 1]); })) << getSpace();

        // Prepared again, the space is in force at once and the knobs are at their values.
        plugin.prepareToPlay (44100.0, block);
    }

    /** As the selector does, from the message thread: the script's callback runs on the scripting thread. */
    void select (int item)
    {
        auto& script = *findInterfaceScriptProcessor (plugin.getMainController());
        const auto index = dynamic_cast<ProcessorWithScriptingContent&> (script).getScriptingContent()->getComponentIndex ("ComboBox1");
        script.setAttribute (index, (float) item, juce::sendNotificationAsync);
    }

    /** As a workstation's preset change or undo does, on the calling thread. */
    void restore (int item)
    {
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        const auto tree = readValueTree (state);
        tree.getChildWithName ("InterfaceData").getChild (0).getChildWithProperty ("id", "ComboBox1").setProperty ("value", item, nullptr);
        const auto restored = writeValueTree (tree);
        plugin.setStateInformation (restored.getData(), (int) restored.getSize());
    }

    /** Whether the reverb's new convolvers are still to be made, or handed over. */
    bool isReloading()
    {
        auto& effect = dynamic_cast<HardcodedSwappableEffect&> (
            *ProcessorHelpers::findProcessorWithId (plugin.getMainController().getMainSynthChain(), "HardcodedMasterFX1"));
        auto reloading = false;
        effect.withNetworkObject ([&] (void* reverb) { reloading = static_cast<project::ScriptFx1*> (reverb)->isReloading(); });
        return reloading;
    }

    juce::String getSpace()
    {
        auto* effect = ProcessorHelpers::findProcessorWithId (plugin.getMainController().getMainSynthChain(), "HardcodedMasterFX1");
        return dynamic_cast<plyx::ExternalDataHolder&> (*effect).getAudioFile (0)->toBase64String();
    }

    void play (Buffer& output, const Buffer& input, int start)
    {
        Buffer block (output.getArrayOfWritePointers(), 2, start, blockSize);

        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, input, channel, start, blockSize);

        plugin.processBlock (block, midi);
    }

    /** From where the input starts, in blocks, as long as the output. */
    void play (Buffer& output, const Buffer& input, int start, int end)
    {
        for (; start < end; start += blockSize)
            play (output, input, start);
    }

    static constexpr std::array names { "Angelic",   "Astral Nebula", "Cinematic Love", "Covered In Light", "Forest Flow", "Muted Dream",
                                        "Ohm Haven", "River Reverie", "Solar Wind",     "Soothing Stream",  "Stadium Vox" };

    FrontendProcessor plugin { project::describeProduct() };
    juce::MidiBuffer midi;
};

/** Runs the call on this thread, or on one of its own and waits for it, as a host that restores and renders on
    different threads does. */
void runOn (bool anotherThread, const std::function<void()>& call)
{
    if (anotherThread)
        std::thread (call).join();
    else
        call();
}

/** Of all channels over a stretch, or of their difference from another buffer's. */
double getEnergy (const Buffer& buffer, int start, int numSamples, const Buffer* less = nullptr)
{
    auto sum = 0.0;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = start; i < start + numSamples; ++i)
            sum += juce::square ((double) buffer.getSample (channel, i) - (less != nullptr ? less->getSample (channel, i) : 0.0f));

    return sum;
}

double toDecibels (double energyRatio) { return 10.0 * std::log10 (std::max (energyRatio, 1.0e-30)); }

/** The input times the weight that a change at the sample gives the space that it takes up (w), or the one that it
    leaves (1 - w): w rises linearly from 0 at the change to 1 at its end, 20 ms on. */
Buffer weigh (const Buffer& input, int changeAt, bool isTaken)
{
    auto weighed = input;

    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        const auto w = i <= changeAt ? 0.0f : i >= changeAt + 882 ? 1.0f : (float) (i - changeAt) / 882.0f;

        for (int channel = 0; channel < input.getNumChannels(); ++channel)
            weighed.setSample (channel, i, input.getSample (channel, i) * (isTaken ? w : 1.0f - w));
    }

    return weighed;
}

/** Of the 10 ms windows from the given sample on where either is over -140 dB: the worst energy of their difference
    against theirs. */
double getWorstWindowError (const Buffer& heard, const Buffer& expected, int from)
{
    auto worst = -400.0;

    for (int start = from; start + 441 <= heard.getNumSamples(); start += 441)
    {
        const auto loudest = std::max (getEnergy (heard, start, 441), getEnergy (expected, start, 441));

        if (loudest > 882.0 * 1.0e-14)
            worst = std::max (worst, toDecibels (getEnergy (heard, start, 441, &expected) / loudest));
    }

    return worst;
}

/** The input in one space from the first block on. */
Buffer renderInOneSpace (int item, const Buffer& input)
{
    Player player (item);
    auto heard = makeConstant (2, input.getNumSamples(), 0.0f);
    player.play (heard, input, 0, input.getNumSamples());
    return heard;
}

/** What a change from one space to the other at the sample gives: the first one's render of the input times 1 - w
    plus the other's of the input times w. */
Buffer renderTheChange (int from, int to, const Buffer& input, int changeAt)
{
    auto expected = renderInOneSpace (from, weigh (input, changeAt, false));
    const auto next = renderInOneSpace (to, weigh (input, changeAt, true));

    for (int channel = 0; channel < 2; ++channel)
        expected.addFrom (channel, 0, next, channel, 0, expected.getNumSamples());

    return expected;
}

/** The input in one space, and in another from a restore after the given number of samples on. */
Buffer renderWithRestore (int from, int to, const Buffer& input, int restoreAt)
{
    Player player (from);
    auto heard = makeConstant (2, input.getNumSamples(), 0.0f);
    player.play (heard, input, 0, restoreAt);
    player.restore (to);
    player.play (heard, input, restoreAt, input.getNumSamples());
    return heard;
}
} // namespace

TEST (ChangeOfSpace, ARestoreIsHeardAFixedTimeAfterTheNextBlockAndRendersTheSameEveryTime)
{
    const TemporaryHome home;

    // A host that restores the state and then renders at once: from the start, or once it has played a while.
    constexpr int played = 64 * blockSize, length = 2 * played;
    const auto input = makeHeldTone (length);

    struct Order
    {
        const char* name;
        bool restoresElsewhere, rendersElsewhere;
    };

    // The new spaces are the one with the longest impulse, and one that the instance has yet to decode.
    for (const auto& [from, to] : { std::pair { cinematicLove, stadiumVox }, std::pair { stadiumVox, forestFlow } })
    {
        const auto old = renderInOneSpace (from, input), restored = renderInOneSpace (to, input);

        for (const auto& order : { Order { "restored and rendered on this thread", false, false },
                                   Order { "restored on another thread than the one that renders", true, false },
                                   Order { "rendered on another thread than the one that restores", false, true } })
            for (const auto before : { 0, played })
            {
                SCOPED_TRACE (juce::String (order.name) + ", from " + juce::String (from) + " to " + juce::String (to) + " after "
                              + juce::String (before) + " samples");
                std::vector<Buffer> renders;

                for (int run = 0; run < 9; ++run)
                {
                    Player player (from);
                    auto& heard = renders.emplace_back (makeConstant (2, length, 0.0f));
                    runOn (order.rendersElsewhere, [&] { player.play (heard, input, 0, before); });
                    runOn (order.restoresElsewhere, [&] { player.restore (to); });

                    // Once something has played, the restore leaves its work to the restorer's thread, and the new
                    // space to the loader, which makes it only once the next block has fixed where it is heard, so it
                    // has returned before either is done.
                    if (before > 0)
                    {
                        EXPECT_TRUE (player.plugin.getStateRestorer().isPending() || player.isReloading())
                            << "the restore waited for its work";
                    }

                    runOn (order.rendersElsewhere, [&] { player.play (heard, input, before, length); });
                }

                for (const auto& heard : renders)
                    EXPECT_EQ (getLargestDifference (heard, renders.front()), 0.0f) << "a render differs from the first";

                const auto& heard = renders.front();

                if (before == 0)
                {
                    EXPECT_EQ (getLargestDifference (heard, restored), 0.0f) << "not the restored space from the start";
                    continue;
                }

                // The old space until the change, and from its block on the old space's render of what it heard plus
                // the new one's of what followed.
                const auto heardAt = before + blocksToHandOver * blockSize;
                EXPECT_EQ (getEnergy (heard, 0, heardAt, &old), 0.0);
                EXPECT_LT (getWorstWindowError (heard, renderTheChange (from, to, input, heardAt), heardAt), -60.0);
            }
    }
}

TEST (ChangeOfSpace, ARestoreIntoANewInstanceIsHeardFromTheFirstSample)
{
    // As an editor that applies the effect to a selection makes a new instance each time: it restores the state, then
    // prepares, then plays; or, as other hosts do, it prepares first. The knobs stay at their defaults, so that nothing
    // but the space changes, and the input starts at once, as the reverb starts again from silence after a silent stretch.
    const TemporaryHome home;
    const auto input = makeClickTrain (32 * blockSize);

    const auto render = [&] (FrontendProcessor& plugin)
    {
        auto heard = input;
        juce::MidiBuffer midi;

        for (int start = 0; start < heard.getNumSamples(); start += blockSize)
        {
            Buffer block (heard.getArrayOfWritePointers(), 2, start, blockSize);
            plugin.processBlock (block, midi);
        }

        return heard;
    };

    for (const auto to : { stadiumVox, forestFlow })
    {
        Player settled (to, false);
        juce::MemoryBlock state;
        settled.plugin.getStateInformation (state);
        const auto expected = render (settled.plugin);

        for (const auto preparesFirst : { false, true })
        {
            SCOPED_TRACE (juce::String (to) + (preparesFirst ? ", prepared first" : ", restored first"));
            FrontendProcessor plugin { project::describeProduct() };

            if (preparesFirst)
                plugin.prepareToPlay (44100.0, blockSize);

            plugin.setStateInformation (state.getData(), (int) state.getSize());

            if (! preparesFirst)
                plugin.prepareToPlay (44100.0, blockSize);

            EXPECT_EQ (getLargestDifference (render (plugin), expected), 0.0f);
        }
    }
}

TEST (ChangeOfSpace, ARestoreWhileAHostPlaysIsHeardAFixedTimeAfterTheFirstBlockThatStartsAfterIt)
{
    const TemporaryHome home;
    constexpr int changeAt = 44100 / 2, heardFor = 44100 / 2 + blocksToHandOver * blockSize, longest = 20 * 44100;
    const auto input = makeClickTrain (longest);

    for (const auto& [from, to] : { std::pair { cinematicLove, stadiumVox }, std::pair { stadiumVox, forestFlow } })
    {
        SCOPED_TRACE ("from " + juce::String (from) + " to " + juce::String (to));
        Player old (from), changed (from), next (to);
        auto heard = makeConstant (2, longest, 0.0f), oldHeard = heard, nextHeard = heard;
        std::atomic<bool> mayChange { false }, hasRestored { false };
        auto length = 0, firstAfter = longest;

        // At the pace of a host's audio device, while this thread, the message thread, restores the state between two
        // blocks or during one. The first block that starts once the restore has returned fixes the hand-over.
        std::jthread audio (
            [&]
            {
                const auto startTime = std::chrono::steady_clock::now();

                for (; length + blockSize <= std::min (longest, firstAfter + heardFor); length += blockSize)
                {
                    if (firstAfter == longest && hasRestored)
                        firstAfter = length;

                    old.play (oldHeard, input, length);
                    changed.play (heard, input, length);
                    next.play (nextHeard, input, length);
                    mayChange = mayChange || length >= changeAt;
                    std::this_thread::sleep_until (startTime + std::chrono::microseconds ((length + blockSize) * 1000000LL / 44100));
                }
            });

        ASSERT_TRUE (pumpUntil ([&] { return mayChange.load(); }));
        changed.restore (to);
        hasRestored = true;
        audio.join();

        for (auto* buffer : { &heard, &oldHeard, &nextHeard })
            buffer->setSize (2, length, true);

        ASSERT_LT (firstAfter, length);
        // What is played goes to the new space from the first sample of that block on, and is heard once the gaps before
        // the first sounds of the two spaces have passed.
        expectAHandOverWithoutACut (heard, oldHeard, nextHeard, changeAt, firstAfter + blocksToHandOver * blockSize + 4410);
    }
}

TEST (ChangeOfSpace, AChangeInASilenceLeavesTheNextSoundToTheNewSpaceAlone)
{
    const TemporaryHome home;

    // The next sound comes 13.35 s in, within a block, once the input has been silent for longer than any space reaches,
    // so that the reverb rests. The change is asked for, and made, in the silence, in a render silent from its start, or
    // once the reverb rests after the sound before: the next sound plays in the new space alone, to the last bit.
    constexpr int soundAt = 2300 * blockSize + 100, soundBlock = soundAt / blockSize * blockSize, length = soundBlock + 128 * blockSize;

    struct Case
    {
        const char* name;
        bool soundsFirst;
        int restoreAt;
    };

    const Case cases[] { { "silent from its start", false, 20 * blockSize }, { "once the reverb rests", true, 2200 * blockSize } };

    for (const auto& test : cases)
        for (const auto& [from, to] : { std::pair { forestFlow, ohmHaven }, std::pair { stadiumVox, angelic } })
        {
            SCOPED_TRACE (juce::String (test.name) + ", from " + juce::String (from) + " to " + juce::String (to));
            auto input = makeNoise (2, length, 7, 0.3f);

            for (int channel = 0; channel < 2; ++channel)
                input.clear (channel, test.soundsFirst ? 44100 / 2 : 0, soundAt - (test.soundsFirst ? 44100 / 2 : 0));

            auto next = renderInOneSpace (to, input), changed = renderWithRestore (from, to, input, test.restoreAt);
            EXPECT_EQ (getLargestDifference (Buffer (changed.getArrayOfWritePointers(), 2, soundBlock, length - soundBlock),
                                             Buffer (next.getArrayOfWritePointers(), 2, soundBlock, length - soundBlock)),
                       0.0f);
            EXPECT_GT (next.getMagnitude (soundAt, 44100 / 10), 0.005f);
        }
}

TEST (ChangeOfSpace, ARestoreWhileTheHostPlaysNothingIsMadeAtTheNextBlock)
{
    // A host that stops its transport calls no block until it plays again, and nothing is heard meanwhile: a restore made
    // then is made at the next block, where what is played passes to the new space and the old one rings out on what
    // it heard. The test waits, as the host does, until the plug-in takes the host for one that plays nothing.
    const TemporaryHome home;
    constexpr int stopAt = 344 * blockSize, length = stopAt + 80 * blockSize;
    const auto input = makeNoise (2, length, 9, 0.3f);

    for (const auto& [from, to] : { std::pair { forestFlow, ohmHaven }, std::pair { stadiumVox, angelic } })
    {
        SCOPED_TRACE ("from " + juce::String (from) + " to " + juce::String (to));
        Player player (from);
        auto heard = makeConstant (2, length, 0.0f);

        player.play (heard, input, 0, stopAt);
        player.restore (to);
        ASSERT_TRUE (pumpUntil ([&] { return player.plugin.getStateRestorer().getHostActivity().isPaused(); }));
        player.play (heard, input, stopAt, length);
        EXPECT_LT (getWorstWindowError (heard, renderTheChange (from, to, input, stopAt), 0), -60.0);
    }
}

TEST (ChangeOfSpace, ARestoreWhileTheReverbRestsBringsItsKnobsAtItsTime)
{
    // The input falls silent for longer than any space reaches, so that the reverb rests, and sounds again less than
    // 100 ms after a restore that turns the dry path on: the dry signal is heard from the block 100 ms after the restore,
    // as anywhere else.
    const TemporaryHome home;
    constexpr int soundAt = 2300 * blockSize + 100, soundBlock = soundAt / blockSize * blockSize, length = soundBlock + 32 * blockSize;
    auto input = makeNoise (2, length, 7, 0.3f);

    for (int channel = 0; channel < 2; ++channel)
        input.clear (channel, 44100 / 2, soundAt - 44100 / 2);

    juce::MemoryBlock withDry;
    Player (forestFlow, false).plugin.getStateInformation (withDry);

    for (const auto restoreAt : { soundBlock - 4 * blockSize, soundBlock })
    {
        SCOPED_TRACE (restoreAt);
        Player restored (forestFlow), steady (forestFlow);
        auto heard = makeConstant (2, length, 0.0f), steadyHeard = heard;
        restored.play (heard, input, 0, restoreAt);
        restored.plugin.setStateInformation (withDry.getData(), (int) withDry.getSize());
        restored.play (heard, input, restoreAt, length);
        steady.play (steadyHeard, input, 0, length);

        int firstDifference = 0;

        while (firstDifference < length && heard.getSample (0, firstDifference) == steadyHeard.getSample (0, firstDifference))
            ++firstDifference;

        // The dry gain sets out from there, and its first sample is the old one.
        EXPECT_EQ (firstDifference, restoreAt + blocksToHandOver * blockSize + 1);
    }
}

TEST (ChangeOfSpace, ByTheSelectorWhileAHostPlaysHandsTheReverbOverWithoutACut)
{
    const TemporaryHome home;

    // However long the new space takes to make, the host plays on until it is heard and for a second after, but for no
    // longer than this: a change that never comes still fails.
    constexpr int changeAt = 44100 / 2, heardFor = 44100, longest = 20 * 44100;

    for (const auto& [name, input] :
         { std::pair { "held tone", makeHeldTone (longest) }, std::pair { "click train", makeClickTrain (longest) } })
        for (const auto& [from, to] : { std::pair { cinematicLove, stadiumVox }, std::pair { stadiumVox, cinematicLove } })
        {
            SCOPED_TRACE (juce::String (name) + " from " + juce::String (from) + " to " + juce::String (to));
            Player old (from), changed (from), next (to);
            auto heard = makeConstant (2, longest, 0.0f), oldHeard = heard, nextHeard = heard;
            std::atomic<bool> mayChange { false };
            auto length = 0;

            // The three in step, at the pace of a host's audio device, which leaves the other threads the time that a
            // host leaves them. Meanwhile this thread is the message thread, on which the selector is turned.
            std::jthread audio (
                [&]
                {
                    const auto startTime = std::chrono::steady_clock::now();
                    auto heardAt = longest;

                    for (; length + blockSize <= std::min (longest, heardAt + heardFor); length += blockSize)
                    {
                        old.play (oldHeard, input, length);
                        changed.play (heard, input, length);
                        next.play (nextHeard, input, length);
                        mayChange = mayChange || length >= changeAt;

                        for (int i = length; heardAt == longest && i < length + blockSize; ++i)
                            if (heard.getSample (0, i) != oldHeard.getSample (0, i))
                                heardAt = i;

                        std::this_thread::sleep_until (startTime + std::chrono::microseconds ((length + blockSize) * 1000000LL / 44100));
                    }
                });

            ASSERT_TRUE (pumpUntil ([&] { return mayChange.load(); }));
            changed.select (to);
            audio.join();

            EXPECT_TRUE (changed.getSpace().contains (Player::names[(size_t) to - 1]));

            for (auto* buffer : { &heard, &oldHeard, &nextHeard })
                buffer->setSize (2, length, true);

            expectAHandOverWithoutACut (heard, oldHeard, nextHeard, changeAt, length);
        }
}

TEST (ChangeOfSpace, RestoresInQuickSuccessionEndOnTheLastOneAskedFor)
{
    const TemporaryHome home;
    constexpr int changeAt = 44100 / 2, settled = 44100 / 2, longest = 20 * 44100;
    const auto input = makeHeldTone (longest);
    Player changed (cinematicLove), last (stadiumVox);
    auto heard = makeConstant (2, longest, 0.0f), lastHeard = heard;
    std::atomic<bool> mayChange { false }, hasChanged { false };
    auto length = 0;

    // Over the last half second: the energy of what is heard, less what the last space gives if it is given.
    const auto getEnergy = [&] (const Buffer& buffer, const Buffer* less)
    {
        auto sum = 0.0;

        for (int channel = 0; channel < 2; ++channel)
            for (int i = length - settled; i < length; ++i)
                sum += juce::square ((double) buffer.getSample (channel, i) - (less != nullptr ? less->getSample (channel, i) : 0.0f));

        return sum;
    };

    // Whatever the loader's pace, what is heard ends up as the last space, which has heard the same all along: the host
    // plays on until it does, and for no longer than this.
    const auto isTheLast = [&]
    {
        return hasChanged && length >= changeAt + settled && getEnergy (heard, &lastHeard) < 0.01 * getEnergy (lastHeard, nullptr);
    };

    std::jthread audio (
        [&]
        {
            const auto startTime = std::chrono::steady_clock::now();

            for (; length + blockSize <= longest && ! isTheLast(); length += blockSize)
            {
                changed.play (heard, input, length);
                last.play (lastHeard, input, length);
                mayChange = mayChange || length >= changeAt;
                std::this_thread::sleep_until (startTime + std::chrono::microseconds ((length + blockSize) * 1000000LL / 44100));
            }
        });

    // Two spaces that this instance has yet to decode, and then the last, between two blocks.
    ASSERT_TRUE (pumpUntil ([&] { return mayChange.load(); }));
    changed.restore (angelic);
    changed.restore (forestFlow);
    changed.restore (stadiumVox);
    hasChanged = true;
    audio.join();

    EXPECT_TRUE (changed.getSpace().contains ("Stadium Vox")) << changed.getSpace();
    EXPECT_LT (length + blockSize, longest) << "another space is heard";
}

TEST (ChangeOfSpace, RestoresWhileAHostRendersGiveTheSameRenderAtEveryBlockSize)
{
    // Bursts of a quarter of a second with gaps, in a long space, then a short one and another long one, each restored as
    // a workstation's preset change does it, 0.1 s before its time, with a block starting at both. Then a fourth comes as
    // the short space's ring-out has ended, though at blocks of 128 its largest partitions have yet to give their exact
    // zeros, while the first space still rings; and a fifth, at which the first space fades at every block size. The
    // renders at blocks of 128, 512 and 1024 are the same to rounding.
    const TemporaryHome home;
    constexpr int length = 215 * 1024, burst = 44100 / 4;
    const std::array<std::pair<int, int>, 4> changes {
        { { 22050, forestFlow }, { 44100, astralNebula }, { 126000, angelic }, { 180000, forestFlow } }
    };

    // The short space's input last sounds at 37484, and has been silent for 88515 samples at the fourth change: more than
    // its impulse and two partitions of 4096, less than its impulse and two of 8192.
    auto input = makeConstant (2, length, 0.0f);
    const auto noise = makeNoise (2, length, 13, 0.3f);

    for (const auto start : { 0, 26460, 52920, 140000, 190000 })
        for (int channel = 0; channel < 2; ++channel)
            input.copyFrom (channel, start, noise, channel, start, burst);

    std::vector<Buffer> renders;

    for (const auto block : { 128, 512, 1024 })
    {
        SCOPED_TRACE ("blocks of " + juce::String (block));
        Player player (ohmHaven, true, block);
        player.plugin.setNonRealtime (true);
        auto& heard = renders.emplace_back (input);
        auto played = 0;
        const auto playTo = [&] (int end)
        {
            for (int size = 0; played < end; played += size)
            {
                size = std::min (block, end - played);
                Buffer part (heard.getArrayOfWritePointers(), 2, played, size);
                player.plugin.processBlock (part, player.midi);
            }
        };

        for (const auto& [at, item] : changes)
        {
            playTo (at - handOverDelay);
            player.restore (item);
            playTo (at);
        }

        playTo (length);
        EXPECT_TRUE (player.getSpace().contains (Player::names[(size_t) changes.back().second - 1])) << player.getSpace();
    }

    for (size_t n = 1; n < renders.size(); ++n)
        EXPECT_LT (getLargestDifference (renders[n], renders[0]), 1e-6f) << "blocks of " << (n == 1 ? 512 : 1024) << " against 128";

    // The spaces did change, from the first change on.
    const auto unchanged = renderInOneSpace (ohmHaven, input);
    EXPECT_LT (getEnergy (renders[0], 0, changes[0].first, &unchanged), 1.0e-9);
    EXPECT_GT (getEnergy (renders[0], changes[0].first, length - changes[0].first, &unchanged), 1.0);
}
} // namespace vexa::test
