#include "dsp/convolution/ConvolutionEffectBase.h"
#include "dsp/convolution/ImpulseShaping.h"
#include "dsp/convolution/MultithreadedConvolver.h"
#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"
#include "support/Signals.h"
#include "support/Threads.h"
#include "support/TimeLimits.h"
#include "support/WaitGuard.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <optional>
#include <semaphore>
#include <thread>

namespace vexa::test
{
namespace
{
using Buffer = juce::AudioBuffer<float>;

struct Engine final : ConvolutionEffectBase
{
    explicit Engine (Buffer samples, int block = 512, double fileRate = 44100.0, double playbackRate = 44100.0)
        : impulse { std::make_shared<const Buffer> (std::move (samples)), fileRate, {} }
    {
        // The blocks come as fast as the machine gives them: on a loaded one, or while a test works out what it expects
        // between two blocks, the gap must not look like a host's pause, which makes a change at once. A test of pauses
        // sets a clock of its own.
        getHostActivity().setClock ([] () noexcept { return HostActivity::Clock::time_point(); });
        prepareBase (playbackRate, block);
        resetBase();
    }

    Impulse getImpulse() const override
    {
        const std::scoped_lock guard (lock);
        return impulse;
    }

    void setSamples (Buffer samples)
    {
        const std::scoped_lock guard (lock);
        impulse.samples = std::make_shared<const Buffer> (std::move (samples));
        impulse.decode = nullptr;
    }

    /** As an owner whose file is still to be decoded: the decoding puts its samples in place, or empties them if the
        file gives no audio. */
    void loadLater (Buffer samples, bool givesAudio = true)
    {
        const std::scoped_lock guard (lock);
        impulse.decode = [this, samples, givesAudio] (Impulse& decoded)
        {
            decodedOn = std::this_thread::get_id();
            setSamples (givesAudio ? samples : Buffer());
            decoded = getImpulse();
            return givesAudio;
        };
    }

    void load (Buffer samples)
    {
        setSamples (std::move (samples));
        requestUpdate (juce::sendNotificationSync);
    }

    /** The block lengths are used in turn. */
    Buffer run (Buffer audio, const std::vector<int>& blockLengths = { 100 })
    {
        const AllocationGuard guard;

        for (int start = 0, turn = 0, length = 0; start < audio.getNumSamples(); start += length)
        {
            length = std::min (blockLengths[(size_t) turn++ % blockLengths.size()], audio.getNumSamples() - start);
            Buffer block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);
            processBase (channelsOf (block), length);
        }

        return audio;
    }

    /** Once a reload asked for has been handed over, a held input gives the wet level of a unit impulse of this height:
        half of it. What is asked for in the background is heard 100 ms after the next block starts. */
    void settleOn (float level)
    {
        EXPECT_NEAR (run (makeConstant (2, 8000, 1.0f)).getSample (1, 7999), 0.5f * level, 1e-5f);
        EXPECT_FALSE (isReloading());
    }

    mutable std::mutex lock;
    Impulse impulse;
    std::atomic<std::thread::id> decodedOn;
};

Buffer makeUnitImpulse (float level) { return makeConstant (1, 1, level); }

Buffer makeClick (int length)
{
    auto click = makeConstant (2, length, 0.0f);
    click.setSample (0, 0, 1.0f);
    click.setSample (1, 0, 1.0f);
    return click;
}
} // namespace

TEST (Convolution, IsHalfTheDirectConvolutionAtAnyBlockLength)
{
    constexpr int impulseLength = 3 * 44100, length = 200000;
    const auto impulse = makeNoise (2, impulseLength, 1, 0.05f), input = makeNoise (2, length, 2);

    // The direct sum is too slow to take at every sample. The stride is prime, so it visits all places in the partitions.
    std::vector<std::tuple<int, int, double>> expected;

    for (int i = 0; i < length; i += i < 40 ? 1 : 499)
    {
        const auto channel = (int) expected.size() % 2;
        const auto *h = impulse.getReadPointer (channel), *x = input.getReadPointer (channel);
        auto sum = 0.0;

        for (int k = 0; k <= i && k < impulseLength; ++k)
            sum += (double) h[k] * x[i - k];

        expected.emplace_back (channel, i, 0.5 * sum);
    }

    for (const auto prepared : { 1, 64, 128, 480, 8192 })
    {
        Engine engine (impulse, prepared);
        const auto lengths = prepared == 1 ? std::vector { 1 } : std::vector { 1, 2, 3, 0, prepared, 61, 3 * prepared + 7, 17 };
        const auto output = engine.run (input, lengths);
        auto error = 0.0, energy = 0.0;

        for (const auto& [channel, i, value] : expected)
        {
            error += juce::square (output.getSample (channel, i) - value);
            energy += juce::square (value);
        }

        EXPECT_LT (10.0 * std::log10 (error / energy), -100.0) << "prepared for " << prepared;

        engine.setUseBackgroundThread (true);
        engine.resetBase();
        EXPECT_EQ (getLargestDifference (engine.run (input, lengths), output), 0.0f)
            << "threaded and after a reset, prepared for " << prepared;
    }
}

TEST (Convolution, AnInputThatFallsSilentRingsOutAsTheDirectConvolutionAndThenGivesExactZeros)
{
    // Bursts of noise between silences shorter and longer than the impulse, in which the convolver passes over the
    // windows of its input that are silent: its output is still the direct sum, and where nothing of a burst is left,
    // exact zeros. The impulse is long enough for a tail stage of every partition size.
    constexpr int impulseLength = 100000, length = 800 * 512;
    const auto impulse = makeNoise (1, impulseLength, 81, 0.05f);
    auto input = makeNoise (1, length, 82);
    input.clear (0, 5000, 60000);
    input.clear (0, 70000, 200000);
    input.clear (0, 275000, length - 275000);
    const std::span h (impulse.getReadPointer (0), impulseLength), x (input.getReadPointer (0), length);

    for (const auto block : { 64, 512 })
    {
        SCOPED_TRACE (block);
        MultithreadedConvolver convolver (h, block);
        std::vector<float> output ((size_t) length);

        for (int start = 0; start < length; start += block)
            convolver.process (x.subspan ((size_t) start, (size_t) block), std::span (output).subspan ((size_t) start, (size_t) block));

        auto error = 0.0, energy = 0.0;

        for (int i = 0; i < length; i += 397)
        {
            auto sum = 0.0;

            for (int k = 0; k <= i && k < impulseLength; ++k)
                sum += (double) h[(size_t) k] * x[(size_t) (i - k)];

            error += juce::square (output[(size_t) i] - sum);
            energy += juce::square (sum);
        }

        EXPECT_LT (10.0 * std::log10 (error / energy), -100.0);

        // Two of the largest partitions after the impulse's end, every partition's result is out.
        for (const auto silentFrom : { 70000, 275000 })
        {
            const auto zerosFrom = silentFrom + impulseLength + 2 * 8192;
            EXPECT_TRUE (std::all_of (output.begin() + zerosFrom, output.begin() + std::min (length, silentFrom + 200000 - 5000),
                                      [] (float y) { return y == 0.0f; }))
                << silentFrom;
        }
    }
}

TEST (Convolution, ConvolversThatShareAnotherOnesSpectraPlayAsItWould)
{
    // One stage; a head and a tail; a head and two tails. With silent stretches, which each passes over.
    for (const auto& [impulseLength, preparedFor] : { std::pair { 900, 64 }, { 30000, 256 }, { 100000, 64 } })
    {
        const auto impulse = makeNoise (1, impulseLength, 5, 0.05f);
        auto input = makeNoise (1, 40000, 6);
        input.clear (0, 10000, 12000);
        const std::span samples (impulse.getReadPointer (0), (size_t) impulseLength);
        const MultithreadedConvolver::Ptr made (new MultithreadedConvolver (samples, preparedFor, 0.25));
        const MultithreadedConvolver::Ptr sharing (new MultithreadedConvolver (made->getSpectra(), 0.75));
        auto outputs = makeConstant (2, input.getNumSamples(), 0.0f);
        const std::array blocks { 1, 37, preparedFor };

        for (int start = 0, length = 0, turn = 0; start < input.getNumSamples(); start += length)
        {
            length = std::min (blocks[(size_t) turn++ % blocks.size()], input.getNumSamples() - start);
            const std::span in (input.getReadPointer (0, start), (size_t) length);
            made->process (in, { outputs.getWritePointer (0, start), (size_t) length });
            sharing->process (in, { outputs.getWritePointer (1, start), (size_t) length });
        }

        const auto* a = outputs.getReadPointer (0);
        EXPECT_TRUE (std::equal (a, a + input.getNumSamples(), outputs.getReadPointer (1))) << impulseLength;
    }
}

TEST (Convolution, EnginesThatPlayTheSameImpulseShareItsSpectraWhileOneOfThemPlaysIt)
{
    // Each engine has its own copy of the samples, as each instance of a plug-in decodes its own file.
    const auto impulse = makeNoise (2, 100000, 7, 0.1f), other = makeNoise (2, 100000, 8, 0.1f), input = makeNoise (2, 20000, 9);
    const auto impulseBytes = (long long) (2 * impulse.getNumSamples() * sizeof (float));

    const auto makeEngine = [] (const Buffer& samples, long long& bytes)
    {
        const auto before = getHeapBytesInUse();
        auto engine = std::make_unique<Engine> (samples, 64);
        bytes = getHeapBytesInUse() - before;
        return engine;
    };

    long long firstBytes = 0, secondBytes = 0, thirdBytes = 0, fourthBytes = 0;
    auto first = makeEngine (impulse, firstBytes), second = makeEngine (impulse, secondBytes);

    // The shaped impulse and its spectra, once, and then only the state of the input.
    EXPECT_LT (secondBytes, firstBytes - 2 * impulseBytes) << firstBytes;
    EXPECT_EQ (getLargestDifference (first->run (input), second->run (input)), 0.0f);

    // Another shaping is another impulse.
    second->setDamping (0.5f);
    second->requestUpdate (juce::sendNotificationSync);
    EXPECT_GT (getLargestDifference (first->run (input), second->run (input)), 1e-3f);

    // What the first plays is still to be had; once none plays it, it is made again.
    auto third = makeEngine (impulse, thirdBytes);
    EXPECT_LT (thirdBytes, firstBytes - 2 * impulseBytes) << firstBytes;
    third = nullptr;

    // The old convolvers go once they have rung out, on the background thread.
    const auto heapBefore = getHeapBytesInUse();
    first->load (other);
    first->run (input);

    for (auto* engine : { first.get(), second.get() })
    {
        engine->run (makeConstant (2, 140000, 0.0f));
        EXPECT_EQ (engine->getNumPlayingPairs(), 1u);
    }

    ASSERT_TRUE (pumpUntil ([&] { return getHeapBytesInUse() < heapBefore + impulseBytes / 2; }));

    auto fourth = makeEngine (impulse, fourthBytes);
    EXPECT_GT (fourthBytes, firstBytes - impulseBytes / 2) << firstBytes;
}

TEST (Convolution, PlaysAnImpulseToItsLastSampleWhereverThePartitionsEnd)
{
    for (const auto length : { 1, 64, 65, 1024, 1025, 1089, 2048, 2049, 8192, 8705, 16384, 16385, 73728, 73729 })
    {
        const auto impulse = makeNoise (2, length, 3);
        auto expected = makeConstant (2, length + 40000, 0.0f);

        for (int channel = 0; channel < 2; ++channel)
            expected.addFrom (channel, 0, impulse, channel, 0, length, 0.5f);

        // The noise leaves something in every buffer that the reset has to forget.
        Engine engine (impulse, 64);
        engine.run (makeNoise (2, 50001, 4));
        engine.resetBase();
        EXPECT_LT (getLargestDifference (engine.run (makeClick (expected.getNumSamples())), expected), 1e-5f) << length;
    }
}

TEST (Convolution, ASwapCrossfadesTheInputIn20MillisecondsAtTheNextBlock)
{
    // Of two swaps before a block, the later one counts. Before anything has played there is nothing to fade from.
    Engine engine (makeUnitImpulse (2.0f));
    engine.load (makeUnitImpulse (6.0f));
    engine.load (makeUnitImpulse (-2.0f));
    auto output = engine.run (makeConstant (2, 1000, 1.0f));
    EXPECT_LT (getLargestDifference (output, makeConstant (2, 1000, -1.0f)), 1e-5f);
    EXPECT_EQ (engine.getNumPlayingPairs(), 1u);

    // Once it has, the old impulse is given the input times 1 - w and the new one the input times w, w rising linearly
    // over 882 samples: with impulses of one sample, the output moves linearly from one level to the other.
    engine.load (makeUnitImpulse (2.0f));
    output = engine.run (makeConstant (2, 1000, 1.0f));

    for (int i = 0; i < 1000; ++i)
    {
        const auto w = std::min (1.0f, (float) i / 882.0f);
        ASSERT_NEAR (output.getSample (1, i), 0.5f * (-2.0f * (1.0f - w) + 2.0f * w), 1e-5f) << i;
    }

    // Without one, the old one rings out on the input of the crossfade alone.
    engine.load ({});
    EXPECT_LT (engine.run (makeConstant (1, 1000, 1.0f)).getMagnitude (882, 100), 1.0e-6f);

    engine.load (makeUnitImpulse (2.0f));
    engine.resetBase();
    EXPECT_NEAR (engine.run (makeClick (1)).getSample (0, 0), 1.0f, 1e-5f) << "a reset puts a waiting impulse in force";
}

/** A wet stage whose memory rings long: a one-pole low-pass. */
struct RingingStage final : ConvolutionEffectBase::WetStage
{
    void process (std::span<float* const> wet, int numSamples) noexcept override
    {
        for (size_t channel = 0; channel < wet.size(); ++channel)
            for (int i = 0; i < numSamples; ++i)
                wet[channel][i] = memory[channel] = 0.999f * memory[channel] + 0.001f * wet[channel][i];
    }

    void reset() noexcept override { memory = {}; }

    std::array<float, 2> memory {};
};

/** The input times the weight that a change at the sample gives the space that it leaves (1 - w), or the one that it
    takes up (w): w rises linearly from 0 at the change to 1 at its end, 882 samples on. */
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

/** The worst of the 10 ms windows where either is over -140 dBFS: the energy of their difference against theirs. */
double getWorstWindowError (const Buffer& heard, const Buffer& expected)
{
    constexpr int window = 441;
    auto worst = -400.0;

    for (int start = 0; start + window <= heard.getNumSamples(); start += window)
    {
        auto error = 0.0, energy = 0.0, heardEnergy = 0.0;

        for (int channel = 0; channel < 2; ++channel)
            for (int i = start; i < start + window; ++i)
            {
                error += juce::square ((double) heard.getSample (channel, i) - expected.getSample (channel, i));
                energy += juce::square ((double) expected.getSample (channel, i));
                heardEnergy += juce::square ((double) heard.getSample (channel, i));
            }

        if (const auto loudest = std::max (energy, heardEnergy); loudest > 2.0 * window * 1.0e-14)
            worst = std::max (worst, 10.0 * std::log10 (std::max (error, 1.0e-300) / loudest));
    }

    return worst;
}

/** A noise that dies away over the given time constant, as a room's response does. */
Buffer makeDecayingSpace (int numSamples, float decay, float level, int seed)
{
    auto space = makeNoise (2, numSamples, seed, level);

    for (int i = 0; i < numSamples; ++i)
        for (int channel = 0; channel < 2; ++channel)
            space.setSample (channel, i, space.getSample (channel, i) * std::exp (-(float) i / decay));

    return space;
}

TEST (Convolution, AChangeGivesTheOldImpulsesRenderOfWhatItHeardPlusTheNewOnesOfWhatFollows)
{
    // At a change at sample T the output is A(x (1 - w)) + B(x w), sample for sample, whatever the input: in music, a
    // few tenths of a second or more into a pause, in a soft phrase far under a loud one, in a quiet pluck's tail, and
    // at two changes a second apart, three spaces at once. The new space reaches far further than the old one, as loud
    // on a steady noise, so that its tail of what was played would rise out of the old one's. The wet stage, a filter
    // with a long memory, hears the sum.
    constexpr int rate = 44100, length = 5 * rate;
    const std::array spaces { makeDecayingSpace (rate, 4000.0f, 0.1f, 61), makeDecayingSpace (2 * rate, 16000.0f, 0.05f, 62),
                              makeDecayingSpace (rate, 8000.0f, 0.07f, 63) };

    struct Case
    {
        const char* name;
        std::function<Buffer()> makeInput;
        double firstAt, secondAt = 0.0; // when each change is asked for, 0.1 s before it is made, in seconds; 0 for none
        bool hasWetStage = false;
    };

    const auto noise = makeNoise (2, length, 64, 0.5f);
    const auto stopsAt = [&] (int sample)
    {
        auto input = noise;
        input.clear (sample, length - sample);
        return input;
    };

    const Case cases[] {
        { "in music", [&] { return noise; }, 1.5, 0.0, true },
        { "0.3 s into a pause", [&] { return stopsAt (rate); }, 1.2 },
        { "1.5 s into a pause", [&] { return stopsAt (rate); }, 2.4 },
        { "0.5 s into a phrase 45 dB under a loud one",
          [&]
          {
              auto input = noise;
              input.applyGain (rate, length - rate, juce::Decibels::decibelsToGain (-45.0f));
              return input;
          },
          1.4 },
        { "0.2 s into a pluck at -80 dB",
          [&]
          {
              auto input = makeConstant (2, length, 0.0f);

              for (int channel = 0; channel < 2; ++channel)
                  for (int i = 0; i < 2646; ++i)
                      input.setSample (channel, rate + i, 1.0e-4f * noise.getSample (channel, i) * std::exp (-(float) i / 600.0f));

              return input;
          },
          1.1 },
        { "two changes a second apart", [&] { return noise; }, 1.0, 2.0 },
    };

    for (const auto block : { 64, 4096 })
        for (const auto& test : cases)
        {
            SCOPED_TRACE (juce::String (test.name) + ", blocks of " + juce::String (block));
            const auto input = test.makeInput();

            // A request between blocks; the change comes at the first block that starts 100 ms after the next one starts.
            const auto requestAt = [&] (double seconds) { return (int) (seconds * rate) / block * block; };
            const auto changeAt = [&] (double seconds) { return requestAt (seconds) + (4410 + block - 1) / block * block; };
            const auto makeEngine = [&] (const Buffer& space)
            {
                auto engine = std::make_unique<Engine> (space, block);

                if (test.hasWetStage)
                {
                    engine->setWetStage ([] (double, int) { return std::make_unique<RingingStage>(); });
                    engine->prepareBase (44100.0, block);
                    engine->resetBase();
                }

                return engine;
            };

            // Offline, where the engine waits for its loader rather than take a slow test for a host's pause.
            auto changed = makeEngine (spaces[0]);
            changed->nonRealtimeModeChanged (true);
            auto heard = input;
            auto played = 0;
            const auto playTo = [&] (int end)
            {
                Buffer part (heard.getArrayOfWritePointers(), 2, played, end - played);
                changed->run (part, { block });
                played = end;
            };

            for (const auto& [seconds, space] : { std::pair { test.firstAt, 1 }, std::pair { test.secondAt, 2 } })
            {
                if (seconds == 0.0)
                    continue;

                playTo (requestAt (seconds));
                changed->setSamples (spaces[(size_t) space]);
                changed->requestUpdateInBackground();
                playTo (changeAt (seconds) + block);

                if (space == 2)
                {
                    EXPECT_EQ (changed->getNumPlayingPairs(), 3u) << "the first space still rings";
                }
            }

            playTo (length);

            // What each space is given, through an engine that stays in it.
            auto expected = makeEngine (spaces[0])->run (weigh (input, changeAt (test.firstAt), false), { block });
            auto taken = weigh (input, changeAt (test.firstAt), true);

            if (test.secondAt > 0.0)
            {
                const auto last = makeEngine (spaces[2])->run (weigh (input, changeAt (test.secondAt), true), { block });
                taken = weigh (taken, changeAt (test.secondAt), false);

                for (int channel = 0; channel < 2; ++channel)
                    expected.addFrom (channel, 0, last, channel, 0, length);
            }

            const auto next = makeEngine (spaces[1])->run (taken, { block });

            for (int channel = 0; channel < 2; ++channel)
                expected.addFrom (channel, 0, next, channel, 0, length);

            EXPECT_LT (getWorstWindowError (heard, expected), -60.0);
        }
}

/** A space's render of its share of the input: from the change that takes it up (w), to the one that leaves it
    (1 - w), -1 for none; and its output faded out from a sample on by the square of what is left of 882 samples. */
Buffer renderShare (const Buffer& space, const Buffer& input, int block, int takenAt, int leftAt, int fadedAt = -1)
{
    auto given = input;

    if (takenAt >= 0)
        given = weigh (given, takenAt, true);

    if (leftAt >= 0)
        given = weigh (given, leftAt, false);

    auto output = Engine (space, block).run (given, { block });

    if (fadedAt >= 0)
        for (int i = fadedAt; i < output.getNumSamples(); ++i)
            for (int channel = 0; channel < 2; ++channel)
                output.setSample (channel, i,
                                  output.getSample (channel, i)
                                      * (i >= fadedAt + 882 ? 0.0f : juce::square (1.0f - (float) (i - fadedAt) / 882.0f)));

    return output;
}

TEST (Convolution, AChangeWhileTwoSpacesRingFadesTheOldestOutOnItsOutputOver20Milliseconds)
{
    // Three changes 0.2 s apart, made on this thread and so at the next block: at the third, the first space and the
    // second still ring beside the one in force. The first one's output then fades out by the square of what is left of
    // the crossfade, and it goes at its end; each of the others gives its render of its share of the input. The first
    // space rings long and loud, so that its tail would be heard had it not faded.
    constexpr int block = 64, length = 1728 * block;
    constexpr std::array changes { 320 * block, 460 * block, 600 * block };
    const std::array spaces { makeDecayingSpace (66150, 20000.0f, 0.1f, 81), makeDecayingSpace (44100, 8000.0f, 0.1f, 82),
                              makeDecayingSpace (44100, 8000.0f, 0.1f, 83), makeDecayingSpace (44100, 8000.0f, 0.1f, 84) };
    const auto input = makeNoise (2, length, 85, 0.5f);

    Engine changed (spaces[0], block);
    auto heard = input;
    auto played = 0;
    const auto playTo = [&] (int end)
    {
        Buffer part (heard.getArrayOfWritePointers(), 2, played, end - played);
        changed.run (part, { block });
        played = end;
    };

    for (size_t n = 0; n < changes.size(); ++n)
    {
        playTo (changes[n]);
        changed.load (spaces[n + 1]);
        playTo (changes[n] + block);
        EXPECT_EQ (changed.getNumPlayingPairs(), n + 2) << "every space before still rings";
    }

    // The fade ends within the block that ends 896 samples on; the first space goes at the block after.
    playTo (changes[2] + 896);
    EXPECT_EQ (changed.getNumPlayingPairs(), 4u);
    playTo (changes[2] + 896 + block);
    EXPECT_EQ (changed.getNumPlayingPairs(), 3u) << "the faded space went";
    playTo (length);

    const auto first = renderShare (spaces[0], input, block, -1, changes[0], changes[2]);
    auto expected = renderShare (spaces[3], input, block, changes[2], -1);

    for (const auto& share : { first, renderShare (spaces[1], input, block, changes[0], changes[1]),
                               renderShare (spaces[2], input, block, changes[1], changes[2]) })
        for (int channel = 0; channel < 2; ++channel)
            expected.addFrom (channel, 0, share, channel, 0, length);

    EXPECT_LT (getWorstWindowError (heard, expected), -60.0);
    EXPECT_GT (first.getRMSLevel (0, changes[2], 441), 0.1f * heard.getRMSLevel (0, changes[2], 441))
        << "the first space is heard as it fades";
}

TEST (Convolution, AChangeThatWaitsForTheOldestSpacesFadeIsMadeAtTheFirstBlockAfterIt)
{
    // A fourth change, asked while the oldest of four spaces fades out, waits for the crossfade under way and is made at
    // the first block that starts after its end, whose convolvers are released first: the space that faded goes, the
    // oldest of those left fades in its turn, and each of the others gives its render of its share of the input.
    constexpr int block = 64, length = 1728 * block;
    constexpr std::array changes { 320 * block, 460 * block, 600 * block, 600 * block + 896 };
    const std::array spaces { makeDecayingSpace (44100, 8000.0f, 0.1f, 91), makeDecayingSpace (44100, 20000.0f, 0.1f, 92),
                              makeDecayingSpace (44100, 8000.0f, 0.1f, 93), makeDecayingSpace (44100, 8000.0f, 0.1f, 94),
                              makeDecayingSpace (44100, 8000.0f, 0.1f, 95) };
    const auto input = makeNoise (2, length, 96, 0.5f);

    Engine changed (spaces[0], block);
    auto heard = input;
    auto played = 0;
    const auto playTo = [&] (int end)
    {
        Buffer part (heard.getArrayOfWritePointers(), 2, played, end - played);
        changed.run (part, { block });
        played = end;
    };

    for (size_t n = 0; n < 3; ++n)
    {
        playTo (changes[n]);
        changed.load (spaces[n + 1]);
    }

    playTo (changes[2] + 10 * block);
    changed.load (spaces[4]);
    playTo (changes[3]);
    EXPECT_EQ (changed.getNumPlayingPairs(), 4u) << "the oldest space has faded, and is yet to go";
    playTo (changes[3] + block);
    EXPECT_EQ (changed.getNumPlayingPairs(), 4u) << "made at the block after the fade's end";
    playTo (length);

    auto expected = renderShare (spaces[4], input, block, changes[3], -1);

    for (const auto& share : { renderShare (spaces[0], input, block, -1, changes[0], changes[2]),
                               renderShare (spaces[1], input, block, changes[0], changes[1], changes[3]),
                               renderShare (spaces[2], input, block, changes[1], changes[2]),
                               renderShare (spaces[3], input, block, changes[2], changes[3]) })
        for (int channel = 0; channel < 2; ++channel)
            expected.addFrom (channel, 0, share, channel, 0, length);

    EXPECT_LT (getWorstWindowError (heard, expected), -60.0);
}

TEST (Convolution, WhichSpacesRingAtAChangeIsTheSameAtEveryBlockSize)
{
    // A long space, a short one, another long one, and a change as the short one's ring-out ends, while the first still
    // rings: past its impulse's length the short one sounds no more, though its largest partitions, longer at blocks of
    // 128 than of 512, have yet to find their exact zeros at some block sizes. Whether the first space fades there must
    // not follow that: the renders are the same at every block size, to rounding, through that change and the next, which
    // fades the first space at all of them.
    constexpr int rate = 44100, length = 4 * rate, shortLength = 40000;
    const auto longSpace = makeDecayingSpace (3 * rate, 30000.0f, 0.1f, 101), otherLongSpace = makeDecayingSpace (3 * rate, 30000.0f, 0.1f, 102);
    const auto shortSpace = makeDecayingSpace (shortLength, 8000.0f, 0.1f, 103);

    // Bursts of a quarter of a second: one in each space, the short one's ending at 31505.
    auto input = makeConstant (2, length, 0.0f);
    const auto noise = makeNoise (2, length, 104, 0.25f);

    for (const auto start : { 0, 20480, 40960, 92160 })
        for (int channel = 0; channel < 2; ++channel)
            input.copyFrom (channel, start, noise, channel, start, rate / 4);

    // At 81920 the short space's input has been silent for 50415 samples: more than its length and two partitions of
    // 4096, less than its length and two of 8192.
    const std::array<std::pair<int, const Buffer*>, 4> changes {
        { { 16384, &shortSpace }, { 32768, &otherLongSpace }, { 81920, &longSpace }, { 102400, &shortSpace } }
    };

    std::vector<Buffer> renders;

    for (const auto block : { 128, 512, 1024 })
    {
        Engine engine (longSpace, block);
        auto& heard = renders.emplace_back (input);
        auto played = 0;
        const auto playTo = [&] (int end)
        {
            Buffer part (heard.getArrayOfWritePointers(), 2, played, end - played);
            engine.run (part, { block });
            played = end;
        };

        for (const auto& [at, space] : changes)
        {
            playTo (at);
            engine.load (*space);
        }

        playTo (length);
    }

    for (size_t n = 1; n < renders.size(); ++n)
        EXPECT_LT (getLargestDifference (renders[n], renders[0]), 1e-6f) << "blocks of " << (n == 1 ? 512 : 1024) << " against 128";
}

TEST (Convolution, WhatRingsOutEndsInExactZerosAndItsConvolversGo)
{
    // The old space is given the input until the change's end, and silence from there: it goes once that silence is as
    // long as it reaches, where what it gives is exact zeros, and no later than a block after.
    constexpr int block = 256, length = 3 * 44100;
    const auto oldSpace = makeDecayingSpace (30000, 3000.0f, 0.1f, 71), newSpace = makeDecayingSpace (20000, 3000.0f, 0.1f, 72);
    const auto input = makeNoise (2, length, 73, 0.5f);
    Engine changed (oldSpace, block);
    changed.run (Buffer (const_cast<float* const*> (input.getArrayOfReadPointers()), 2, 0, 40 * block), { block });
    changed.setSamples (newSpace);
    changed.requestUpdateInBackground();

    const auto changeAt = 40 * block + (4410 + block - 1) / block * block;
    const auto ringOut = Engine (oldSpace, block).run (weigh (input, changeAt, false), { block });
    auto goneAt = 0;

    for (int start = 40 * block; start < length && goneAt == 0; start += block)
    {
        Buffer part (2, block);

        for (int channel = 0; channel < 2; ++channel)
            part.copyFrom (channel, 0, input, channel, start, block);

        changed.run (part, { block });

        if (start > changeAt && changed.getNumPlayingPairs() == 1)
            goneAt = start;
    }

    ASSERT_GT (goneAt, changeAt + 882 + 30000) << "went before the impulse's end";
    EXPECT_EQ (ringOut.getMagnitude (goneAt - block, length - goneAt + block), 0.0f) << "went while it could give more than zeros";
    EXPECT_GT (ringOut.getMagnitude (changeAt + 882 + 20000, 2000), 0.0f);

    // Its reach is the impulse and two of its largest partitions.
    const auto partition = (int) MultithreadedConvolver ({ oldSpace.getReadPointer (0), 30000 }, block).getSpectra().partitionSizes.back();
    EXPECT_LE (goneAt, changeAt + 882 + 30000 + 2 * partition + block);
}

TEST (Convolution, AReloadInTheBackgroundLeavesTheCallerAtOnceAndTheNewestRequestWins)
{
    Engine engine (makeUnitImpulse (2.0f));

    engine.setSamples (makeUnitImpulse (6.0f));
    engine.requestUpdateInBackground();
    engine.load (makeUnitImpulse (4.0f));
    engine.settleOn (4.0f);

    engine.load (makeUnitImpulse (6.0f));
    engine.setSamples (makeUnitImpulse (8.0f));
    engine.requestUpdateInBackground();
    engine.settleOn (8.0f);
}

TEST (Convolution, ABackgroundReloadIsHeardAFixedTimeAfterTheNextBlockOfflineOrLive)
{
    // The first block after the request starts at 1000; 100 ms on is 5410, and the first block from there starts at 5500.
    constexpr int requestAt = 1000, heardAt = 5500 - requestAt, crossfade = 882;

    for (const auto offline : { false, true })
    {
        SCOPED_TRACE (offline ? "offline" : "live");
        Engine engine (makeUnitImpulse (2.0f));
        engine.nonRealtimeModeChanged (offline);
        engine.run (makeConstant (2, requestAt, 1.0f));

        // A request that is not heard yet gives way to the next, whose own start counts.
        engine.setSamples (makeUnitImpulse (4.0f));
        engine.requestUpdateInBackground();
        const auto isOld = [] (const Buffer& output, int numSamples)
        {
            const auto range = output.findMinMax (0, 0, numSamples);
            return std::abs (range.getStart() - 1.0f) < 1e-5f && std::abs (range.getEnd() - 1.0f) < 1e-5f;
        };

        auto output = engine.run (makeConstant (2, 2000, 1.0f));
        EXPECT_TRUE (isOld (output, 2000));

        engine.setSamples (makeUnitImpulse (6.0f));
        engine.requestUpdateInBackground();
        output = engine.run (makeConstant (2, heardAt + 2000, 1.0f));
        EXPECT_TRUE (isOld (output, heardAt + 1)) << "the old impulse until the change, whose first sample it has alone";
        EXPECT_NEAR (output.getSample (0, heardAt + 1), 1.0f + 2.0f / crossfade, 1e-5f) << "a crossfade from the next sample on";
        EXPECT_NEAR (output.getSample (0, heardAt + crossfade / 2), 2.0f, 1e-5f) << "half way";
        EXPECT_NEAR (output.getSample (0, heardAt + crossfade + 100), 3.0f, 1e-5f);

        // Where nothing has played since a reset, from the first sample.
        engine.resetBase();
        engine.setSamples (makeUnitImpulse (8.0f));
        engine.requestUpdateInBackground();
        EXPECT_NEAR (engine.run (makeClick (1)).getSample (0, 0), 4.0f, 1e-5f);
    }
}

TEST (Convolution, ABackgroundReloadWhileAPacedAudioThreadPlaysNeverMakesItWait)
{
    // A long impulse, in blocks of 256 samples. The request comes between blocks 40 and 41, so the first block after it
    // starts at 10240, and the hand-over is the first that starts 4410 samples on: block 58, at 14848.
    constexpr int block = 256, numBlocks = 100, requestAt = 40, handOverAt = 58;
    const auto input = makeNoise (2, block * numBlocks, 4, 0.5f);
    Engine engine (makeNoise (2, 44100, 1, 0.05f), block), steady (makeNoise (2, 44100, 1, 0.05f), block);
    auto heard = input, steadyHeard = input;
    std::binary_semaphore atRequest { 0 }, requested { 0 };

    // As an audio device keeps its pace, which leaves the loader the time until the hand-over, but no more: the block
    // there starts once the loader has nothing left to do, so that only the engine itself could make it wait.
    std::thread audio (
        [&]
        {
            for (int i = 0; i < numBlocks; ++i)
            {
                if (i == requestAt)
                {
                    atRequest.release();
                    requested.acquire();
                }

                if (i == handOverAt)
                    while (engine.isReloading())
                        std::this_thread::yield();

                Buffer part (heard.getArrayOfWritePointers(), 2, i * block, block), other (steadyHeard.getArrayOfWritePointers(), 2, i * block, block);
                engine.processBase (channelsOf (part), block);
                steady.processBase (channelsOf (other), block);
            }
        });

    // The request returns with the new convolvers still to be made, on the loader.
    atRequest.acquire();
    engine.setSamples (makeNoise (2, 44100, 2, 0.05f));
    engine.requestUpdateInBackground();
    EXPECT_TRUE (engine.isReloading()) << "the convolvers were made on the thread that asked";
    requested.release();
    audio.join();

    EXPECT_EQ (engine.getNumWaitsForLoader(), 0) << "a block waited for the loader";
    EXPECT_FALSE (engine.isReloading());

    // The old impulse alone until the hand-over, whose first sample has not moved the crossfade yet.
    int firstDifference = 0;

    while (firstDifference < heard.getNumSamples() && heard.getSample (0, firstDifference) == steadyHeard.getSample (0, firstDifference))
        ++firstDifference;

    EXPECT_GE (firstDifference, handOverAt * block);
    EXPECT_LE (firstDifference, handOverAt * block + 1);
}

TEST (Convolution, ABackgroundReloadWhereTheGateIsClosedOrRestartsIsHeardFromTheFirstSampleThatItReopens)
{
    // Nothing of the old space is heard while the gate is closed, nor once it restarts from silence: the new one plays
    // from the first reopened sample as if it had been prepared with it, whether the request came before the gate closed,
    // while it was closed, or just before it restarted. The gate closes 2646 samples after it is turned off.
    struct Case
    {
        const char* name;
        int offFor, requestAt; // how long the gate is off, and when the request comes after it was turned off
        bool waitsClosed;      // for the loader to finish while the gate is still closed
    };

    const Case cases[] = { { "requested while it closes", 4000, 1000, false },
                           { "requested once it is closed", 5000, 3000, false },
                           { "requested as it restarts", 0, 0, false },
                           { "closed long after the request", 90000, 3000, true } };

    const auto oldImpulse = makeNoise (2, 20000, 11, 0.05f), newImpulse = makeNoise (2, 20000, 12, 0.05f);
    const auto input = makeNoise (2, 100000, 13, 0.5f);

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.name);
        Engine reloaded (oldImpulse), steady (newImpulse);
        const auto play = [&] (Engine& engine, int start, int numSamples)
        {
            Buffer part (2, numSamples);
            part.copyFrom (0, 0, input, 0, start, numSamples);
            part.copyFrom (1, 0, input, 1, start, numSamples);
            return engine.run (part);
        };

        for (auto* engine : { &reloaded, &steady })
        {
            play (*engine, 0, 3000);
            engine->enableProcessing (false);
            play (*engine, 3000, test.requestAt);
        }

        reloaded.setSamples (newImpulse);
        reloaded.requestUpdateInBackground();
        play (reloaded, 3000 + test.requestAt, test.offFor - test.requestAt);
        play (steady, 3000 + test.requestAt, test.offFor - test.requestAt);

        if (test.waitsClosed)
        {
            ASSERT_TRUE (pumpUntil ([&] { return ! reloaded.isReloading(); })) << "the loader waits for the gate";
        }

        const auto waitsBefore = reloaded.getNumWaitsForLoader();
        reloaded.enableProcessing (true);
        steady.enableProcessing (true);
        const auto at = 3000 + test.offFor;
        EXPECT_EQ (getLargestDifference (play (reloaded, at, 6000), play (steady, at, 6000)), 0.0f);
        EXPECT_FALSE (reloaded.isReloading());

        if (test.waitsClosed)
        {
            EXPECT_EQ (reloaded.getNumWaitsForLoader(), waitsBefore) << "a reopened gate waited for a loader that was done";
        }
    }
}

TEST (Convolution, AReloadInASilenceThatLastsUntilTheNextSoundLeavesThatSoundToTheNewImpulseAlone)
{
    // A change in a silence that lasts until the next sound: the old impulse rings out on what it heard and goes, the
    // engine rests, and the next sound plays in the new one as if it had been prepared with it, to the last bit, as it
    // does where the change is asked for in a render silent from its start. The next sound comes within a block, after
    // both tails.
    constexpr int soundAt = 60050, length = soundAt + 10000;

    struct Case
    {
        const char* name;
        int soundsFor, requestAt;
        bool inBackground;
    };

    const Case cases[] { { "silent from its start", 0, 1000, true },
                         { "silent from its start, made on the caller", 0, 1000, false },
                         { "while the old tail sounds", 5000, 7000, true },
                         { "once the old tail has died away", 5000, 40000, true },
                         { "once the old tail has died away, made on the caller", 5000, 40000, false } };

    const auto makeSpace = [] (int numSamples, int seed)
    {
        auto space = makeNoise (2, numSamples, seed, 0.1f);

        for (int i = 0; i < numSamples; ++i)
            for (int channel = 0; channel < 2; ++channel)
                space.setSample (channel, i, space.getSample (channel, i) * (1.0f - (float) i / (float) numSamples));

        return space;
    };

    const auto oldImpulse = makeSpace (8000, 21), newImpulse = makeSpace (20000, 22);

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.name);
        auto input = makeNoise (2, length, 23, 0.5f);
        input.clear (0, test.soundsFor, soundAt - test.soundsFor);
        input.clear (1, test.soundsFor, soundAt - test.soundsFor);

        Engine changed (oldImpulse), steady (newImpulse);
        const auto play = [&] (Engine& engine, int start, int end)
        {
            Buffer part (2, end - start);
            part.copyFrom (0, 0, input, 0, start, end - start);
            part.copyFrom (1, 0, input, 1, start, end - start);
            return engine.run (part);
        };

        play (changed, 0, test.requestAt);
        changed.setSamples (newImpulse);

        if (test.inBackground)
            changed.requestUpdateInBackground();
        else
            changed.requestUpdate (juce::sendNotificationSync);

        play (changed, test.requestAt, soundAt - 50);
        play (steady, 0, soundAt - 50);

        const auto heard = play (changed, soundAt - 50, length), expected = play (steady, soundAt - 50, length);
        EXPECT_EQ (getLargestDifference (heard, expected), 0.0f);
        EXPECT_GT (expected.getMagnitude (0, 2000), 0.01f);
        EXPECT_FALSE (changed.isReloading());
    }
}

TEST (Convolution, AReloadInASilenceLeavesTheNextSoundToTheNewImpulseWheneverTheLoaderFinishes)
{
    // The engine rests from its start; a change asked for in the background in that silence is heard in the next sound
    // alone, as if the engine had been prepared with the new impulse, whether the loader is done before the change is
    // due, while the engine still rests after it, or only once the sound has come and the engine waits for it.
    constexpr int requestAt = 1000, soundAt = 60050, length = soundAt + 10000;

    enum class Finish
    {
        beforeDue,
        whileResting,
        atTheSound
    };

    const auto oldImpulse = makeNoise (2, 8000, 31, 0.05f), newImpulse = makeNoise (2, 20000, 32, 0.05f);
    auto input = makeNoise (2, length, 33, 0.5f);
    input.clear (0, 0, soundAt);
    input.clear (1, 0, soundAt);

    for (const auto finish : { Finish::beforeDue, Finish::whileResting, Finish::atTheSound })
    {
        SCOPED_TRACE ((int) finish);
        Engine changed (oldImpulse), steady (newImpulse);
        const auto play = [&] (Engine& engine, int start, int end)
        {
            Buffer part (2, end - start);
            part.copyFrom (0, 0, input, 0, start, end - start);
            part.copyFrom (1, 0, input, 1, start, end - start);
            return engine.run (part);
        };

        play (changed, 0, requestAt);
        changed.loadLater (newImpulse);
        std::binary_semaphore released { 0 };

        {
            const std::scoped_lock guard (changed.lock);
            changed.impulse.decode = [decode = changed.impulse.decode, &released] (Engine::Impulse& decoded)
            {
                released.acquire();
                return decode (decoded);
            };
        }

        changed.requestUpdateInBackground();
        const auto waitsBefore = changed.getNumWaitsForLoader();
        std::atomic<bool> played { false };
        std::optional<std::jthread> releaser;

        // The change is due 100 ms after the request's block, some 5500 samples into the render.
        const auto finishAt = finish == Finish::beforeDue ? 2000 : finish == Finish::whileResting ? 30000 : soundAt - 50;
        play (changed, requestAt, finishAt);

        if (finish == Finish::atTheSound)
            releaser.emplace ([&]
                              {
                                  // Should the engine not wait for the loader, the sound has played without it.
                                  while (changed.getNumWaitsForLoader() == waitsBefore && ! played)
                                      std::this_thread::yield();

                                  released.release();
                              });
        else
        {
            released.release();
            ASSERT_TRUE (pumpUntil ([&] { return ! changed.isReloading(); })) << "the loader finishes";
        }

        play (changed, finishAt, soundAt - 50);
        play (steady, 0, soundAt - 50);

        const auto heard = play (changed, soundAt - 50, length), expected = play (steady, soundAt - 50, length);
        played = true;
        releaser.reset();
        EXPECT_EQ (getLargestDifference (heard, expected), 0.0f);
        EXPECT_GT (expected.getMagnitude (0, 2000), 0.01f);
        EXPECT_EQ (changed.getNumWaitsForLoader() > waitsBefore, finish == Finish::atTheSound) << "only the sound waits for the loader";
        EXPECT_FALSE (changed.isReloading());
    }
}

TEST (Convolution, AQuietSoundKeepsAllTheTailThatALouderOneHasWhereverTheBlocksEnd)
{
    // The engine is linear, so a sound 40 dB quieter gives a hundredth of the louder one's output, sample by sample, to the
    // end of its tail, however faint: a rest cuts nothing of it. The impulse falls silent for a while before a late echo.
    constexpr int length = 90000;
    auto impulse = makeNoise (2, 30000, 45, 0.1f);
    impulse.clear (4000, 20000);

    for (int i = 0; i < 30000; ++i)
        for (int channel = 0; channel < 2; ++channel)
            impulse.setSample (channel, i, impulse.getSample (channel, i) * std::exp (-(float) i / 8000.0f));

    auto loud = makeNoise (2, length, 46, 1.0e-2f);
    loud.clear (2646, length - 2646);
    auto quiet = loud;
    quiet.applyGain (1.0e-2f);

    for (const auto blockLength : { 64, 100, 512 })
    {
        SCOPED_TRACE (blockLength);
        const auto reference = Engine (impulse, blockLength).run (loud, { blockLength });
        const auto heard = Engine (impulse, blockLength).run (quiet, { blockLength });
        auto compared = 0;

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < length; ++i)
                if (const auto expected = 1.0e-2f * reference.getSample (channel, i); std::abs (expected) > 3.16e-7f)
                {
                    ASSERT_NEAR (heard.getSample (channel, i), expected, 1.0e-3f * std::abs (expected)) << channel << ", " << i;
                    ++compared;
                }

        EXPECT_GT (compared, 20000);
    }
}

TEST (Convolution, AShortSoundInASpaceWhoseFirstSoundComesLateIsNotTakenForOneThatHasDiedAway)
{
    // The impulse is silent for longer than the rule's silence and quiet together: the output of a click stays silent
    // that long, and then sounds.
    constexpr int gap = 12000, length = 30000;
    auto impulse = makeNoise (2, gap + 4000, 51, 0.1f);
    impulse.clear (0, gap);

    Engine engine (impulse);
    const auto output = engine.run (makeClick (length));

    for (int channel = 0; channel < 2; ++channel)
        for (int i = gap; i < gap + 4000; i += 97)
            EXPECT_NEAR (output.getSample (channel, i), 0.5f * impulse.getSample (channel, i), 1.0e-6f) << i;
}

TEST (Convolution, AReloadAskedWhileTheHostPlaysNothingIsMadeAtTheNextBlock)
{
    // A host that stops its transport calls no block until it plays again, and nothing is heard meanwhile. Where it has
    // called none for longer than four of its longest blocks and no less than 200 ms, a space asked for then comes in at
    // the next block, the old one ringing out on what it heard; a shorter pause is a host that plays, and keeps the
    // change 100 ms after the next block. An offline render has no pause, whatever the time between
    // blocks: the engine's own, or the host's that it follows. The engines' clock stands still but for the pause.
    enum class Offline
    {
        no,
        engine,
        host
    };

    struct Case
    {
        const char* name;
        int block;
        double pauseSeconds;
        bool atOnce, loaderFinishesFirst;
        int hostBlock = 0; // where the engine is given the host's blocks in parts
        Offline offline = Offline::no;
        bool inHostsBlock = false; // the time passes, and the request comes, in the host's block before the engine's part
    };

    const Case cases[] { { "a pause longer than 200 ms", 512, 0.25, true, true },
                         { "a pause longer than 200 ms, a block coming before the loader is done", 512, 0.25, true, false },
                         { "a pause shorter than 200 ms", 512, 0.15, false, false },
                         { "a pause longer than 200 ms but shorter than four long blocks", 4096, 0.3, false, false },
                         { "a pause longer than four long blocks", 4096, 0.4, true, true },
                         { "a pause shorter than four of the host's blocks, given in parts", 512, 0.3, false, false, 4096 },
                         { "a pause longer than four of the host's blocks, given in parts", 512, 0.4, true, true, 4096 },
                         { "offline, a gap of 10 s", 512, 10.0, false, false, 0, Offline::engine },
                         { "in a host's offline render given in parts, a gap of 10 s", 512, 10.0, false, false, 4096, Offline::host },
                         { "a wait of 400 ms in the host's block, as for a thread of the plug-in's", 512, 0.4, false, false, 4096,
                           Offline::no, true } };

    static std::atomic<std::int64_t> ticks { 0 };
    const auto getTime = [] () noexcept { return HostActivity::Clock::time_point (HostActivity::Clock::duration (ticks.load())); };
    const auto makeSpace = [] (int numSamples, int seed)
    {
        auto space = makeNoise (2, numSamples, seed, 0.1f);

        for (int i = 0; i < numSamples; ++i)
            for (int channel = 0; channel < 2; ++channel)
                space.setSample (channel, i, space.getSample (channel, i) * (1.0f - (float) i / (float) numSamples));

        return space;
    };

    const auto oldImpulse = makeSpace (20000, 31), newImpulse = makeSpace (30000, 32);

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.name);
        const auto stopAt = 8 * test.block, length = stopAt + 12 * test.block;
        const auto input = makeNoise (2, length, 33, 0.5f);
        Engine changed (oldImpulse, test.block), old (oldImpulse, test.block);
        changed.getHostActivity().setClock (getTime);
        changed.nonRealtimeModeChanged (test.offline == Offline::engine);
        HostActivity host;
        host.setClock (getTime);
        host.prepare (44100.0, test.hostBlock);
        host.setOffline (test.offline == Offline::host);

        const auto play = [&] (Engine& engine, int start, int end, const std::function<void()>& beforeEngine = {})
        {
            std::optional<HostActivity::Playing> inHostsBlock;

            if (test.hostBlock > 0)
            {
                inHostsBlock.emplace (host);
                host.beginBlock();
            }

            if (beforeEngine != nullptr)
                beforeEngine();

            Buffer part (2, end - start);
            part.copyFrom (0, 0, input, 0, start, end - start);
            part.copyFrom (1, 0, input, 1, start, end - start);
            const auto played = engine.run (part, { test.block });

            if (test.hostBlock > 0)
                host.endBlock();

            return played;
        };

        for (auto* engine : { &changed, &old })
            play (*engine, 0, stopAt);

        const auto pauseAndRequest = [&]
        {
            ticks += std::chrono::duration_cast<HostActivity::Clock::duration> (std::chrono::duration<double> (test.pauseSeconds)).count();
            changed.setSamples (newImpulse);
            changed.requestUpdateInBackground();

        };

        if (! test.inHostsBlock)
            pauseAndRequest();

        if (test.loaderFinishesFirst)
        {
            ASSERT_TRUE (pumpUntil ([&] { return ! changed.isReloading(); })) << "the loader is done during the pause";
        }

        const auto waitsBefore = changed.getNumWaitsForLoader();
        const auto heard = play (changed, stopAt, length, test.inHostsBlock ? std::function<void()> (pauseAndRequest) : nullptr),
                   oldHeard = play (old, stopAt, length);
        EXPECT_FALSE (changed.isReloading());

        // At the first block after the pause, or at the first that starts 100 ms after it: the old space alone until then.
        const auto changeAt = test.atOnce ? 0 : (4410 + test.block - 1) / test.block * test.block;
        int firstDifference = 0;

        while (firstDifference < heard.getNumSamples() && heard.getSample (0, firstDifference) == oldHeard.getSample (0, firstDifference))
            ++firstDifference;

        EXPECT_GE (firstDifference, changeAt);
        EXPECT_LE (firstDifference, changeAt + 1);

        if (test.atOnce && test.loaderFinishesFirst)
        {
            EXPECT_EQ (changed.getNumWaitsForLoader(), waitsBefore) << "a block waited for a loader that had the pause";
        }
    }
}

TEST (Convolution, ASecondChangeDuringACrossfadeMakesNoClick)
{
    // A low tone in three unrelated spaces: a crossfade between them moves its level smoothly, so nothing above 4 kHz
    // is heard but a step.
    constexpr int ms = 44, heardAt = 44100, length = heardAt + 600 * ms;
    const auto tone = makeSine (2, length, 200.0, 44100.0);

    const auto makeSpace = [] (int seed)
    {
        auto space = makeNoise (2, 8820, seed, 0.1f);

        for (int i = 0; i < space.getNumSamples(); ++i)
            for (int channel = 0; channel < 2; ++channel)
                space.setSample (channel, i, space.getSample (channel, i) * std::exp (-(float) i / 2000.0f));

        return space;
    };

    // Through a fourth-order Butterworth high pass at 4 kHz, in double precision.
    const auto getHighs = [] (const Buffer& buffer, int channel)
    {
        std::vector<double> out ((size_t) buffer.getNumSamples());
        const auto w = 2.0 * std::numbers::pi * 4000.0 / 44100.0;

        for (size_t i = 0; i < out.size(); ++i)
            out[i] = buffer.getSample (channel, (int) i);

        for (const auto q : { 0.5412, 1.3066 })
        {
            const auto alpha = std::sin (w) / (2.0 * q), c = std::cos (w), a0 = 1.0 + alpha;
            const double b0 = (1.0 + c) / 2.0 / a0, b1 = -(1.0 + c) / a0, a1 = -2.0 * c / a0, a2 = (1.0 - alpha) / a0;
            double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

            for (auto& x : out)
            {
                const auto y = b0 * x + b1 * x1 + b0 * x2 - a1 * y1 - a2 * y2;
                x2 = std::exchange (x1, x);
                y2 = std::exchange (y1, y);
                x = y;
            }
        }

        return out;
    };

    struct Row
    {
        int secondAfterMs;
        bool madeOnTheCaller;
    };

    for (const auto& [after, onTheCaller] : { Row { 5, true }, Row { 10, true }, Row { 15, true }, Row { 5, false }, Row { 10, false },
                                              Row { 15, false } })
    {
        SCOPED_TRACE (juce::String (after) + " ms into the crossfade" + (onTheCaller ? ", made on the caller" : ", in the background"));
        Engine engine (makeSpace (1));
        auto heard = tone;
        const auto play = [&] (int start, int end)
        {
            Buffer part (heard.getArrayOfWritePointers(), 2, start, end - start);
            engine.run (part);
        };

        // The first change is made on this thread, and so heard from the next block.
        play (0, heardAt);
        engine.setSamples (makeSpace (2));
        engine.requestUpdate (juce::sendNotificationSync);
        play (heardAt, heardAt + after * ms);
        engine.setSamples (makeSpace (3));

        if (onTheCaller)
            engine.requestUpdate (juce::sendNotificationSync);
        else
            engine.requestUpdateInBackground();

        play (heardAt + after * ms, length);

        auto highs = 0.0, wet = 0.0;

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto filtered = getHighs (heard, channel);

            for (int i = heardAt - 20 * ms; i < length; ++i)
            {
                highs += juce::square (filtered[(size_t) i]);
                wet += juce::square ((double) heard.getSample (channel, i));
            }
        }

        EXPECT_LT (10.0 * std::log10 (highs / wet), -60.0);
        EXPECT_GT (heard.getMagnitude (length - 100 * ms, 100 * ms), 0.01f);
    }
}

TEST (Convolution, AFileStillToBeDecodedIsDecodedWhereTheConvolversAreMade)
{
    Engine engine (makeUnitImpulse (2.0f));

    engine.loadLater (makeUnitImpulse (6.0f));
    engine.requestUpdateInBackground();
    engine.settleOn (6.0f);
    EXPECT_NE (engine.decodedOn.load(), std::this_thread::get_id()) << "in the background, on the loader";

    // A file that gives no audio leaves the old impulse playing.
    engine.loadLater (makeUnitImpulse (4.0f), false);
    engine.requestUpdateInBackground();
    engine.settleOn (6.0f);

    engine.loadLater (makeUnitImpulse (-2.0f));
    engine.requestUpdate (juce::sendNotificationSync);
    EXPECT_EQ (engine.decodedOn.load(), std::this_thread::get_id()) << "at once, on the caller";
    engine.settleOn (-2.0f);

    // Nor does a reload that the message thread makes for a new damping wait for the decoder.
    engine.loadLater (makeUnitImpulse (2.0f));
    engine.setDamping (1.0f);
    pumpPending();
    engine.settleOn (2.0f);
    EXPECT_NE (engine.decodedOn.load(), std::this_thread::get_id()) << "a new damping";

    // Prepared at another rate, on the caller, and in force from the first sample.
    engine.prepareBase (48000.0, 512);
    engine.loadLater (makeUnitImpulse (3.0f));
    engine.prepareBase (44100.0, 512);
    EXPECT_EQ (engine.decodedOn.load(), std::this_thread::get_id()) << "prepared";
    EXPECT_NEAR (engine.run (makeClick (1)).getSample (0, 0), 1.5f, 1e-5f) << "in force from the first sample";
}

TEST (Convolution, APrepareAtTheRateAndBlockSizeItHasMakesNothingAndTakesANewImpulseOnceItIsReady)
{
    // As a host turns the plug-in off and on again around a preset load that brings another space: the prepare makes and
    // decodes nothing, the old impulse plays on from silence until the loader is done, with no block waiting for it, and
    // the input then crossfades to the new one, as at a change while the host plays; offline the first block waits for
    // it, and it is in force from the first sample. Should the loader be left to decode, it is let go of in the end.
    for (const auto offline : { false, true })
    {
        SCOPED_TRACE (offline ? "offline" : "live");
        Engine engine (makeUnitImpulse (2.0f));
        engine.nonRealtimeModeChanged (offline);
        engine.run (makeConstant (2, 1000, 1.0f));

        juce::WaitableEvent mayDecode;
        engine.loadLater (makeUnitImpulse (6.0f));
        {
            const std::scoped_lock guard (engine.lock);
            engine.impulse.decode = [&mayDecode, decode = engine.impulse.decode] (ConvolutionEffectBase::Impulse& impulse)
            {
                mayDecode.wait (scaleTimeLimit (2000));
                return decode (impulse);
            };
        }

        engine.requestUpdateInBackground();
        engine.prepareBase (44100.0, 512);
        engine.resetBase();
        EXPECT_NE (engine.decodedOn.load(), std::this_thread::get_id()) << "decoded on the caller";

        if (offline)
        {
            std::thread letGo ([&] { mayDecode.signal(); });
            EXPECT_NEAR (engine.run (makeClick (1)).getSample (0, 0), 3.0f, 1e-5f) << "not in force from the first sample";
            letGo.join();
            continue;
        }

        const auto before = engine.run (makeConstant (2, 1000, 1.0f));
        EXPECT_NEAR (before.getSample (0, 0), 1.0f, 1e-5f) << "the old impulse";
        EXPECT_NEAR (before.getSample (0, 999), 1.0f, 1e-5f);
        EXPECT_EQ (engine.getNumWaitsForLoader(), 0);

        mayDecode.signal();
        ASSERT_TRUE (pumpUntil ([&] { return ! engine.isReloading(); }));
        const auto after = engine.run (makeConstant (2, 1000, 1.0f));
        EXPECT_NEAR (after.getSample (0, 0), 1.0f, 1e-5f);
        EXPECT_NEAR (after.getSample (0, 441), 2.0f, 1e-5f) << "half way through the crossfade";
        EXPECT_NEAR (after.getSample (0, 999), 3.0f, 1e-5f);
    }

    // Where it has played nothing since it was prepared, nothing was heard that could play on: prepared again, as an
    // editor prepares an instance that it has just given a state, it makes the new impulse, in force from the first sample.
    Engine engine (makeUnitImpulse (2.0f));
    engine.loadLater (makeUnitImpulse (6.0f));
    engine.prepareBase (44100.0, 512);
    EXPECT_EQ (engine.decodedOn.load(), std::this_thread::get_id()) << "not made in the prepare";
    EXPECT_NEAR (engine.run (makeClick (1)).getSample (0, 0), 3.0f, 1e-5f) << "not in force from the first sample";
}

TEST (Convolution, AReloadOfTheImpulseThatPlaysChangesNothing)
{
    const auto impulse = makeNoise (2, 20000, 7, 0.1f), input = makeNoise (2, 30000, 8);
    Engine steady (impulse), reloaded (impulse);

    const auto play = [&] (Engine& engine, int start, int numSamples)
    {
        Buffer part (2, numSamples);
        part.copyFrom (0, 0, input, 0, start, numSamples);
        part.copyFrom (1, 0, input, 1, start, numSamples);
        return engine.run (part);
    };

    EXPECT_EQ (getLargestDifference (play (reloaded, 0, 10000), play (steady, 0, 10000)), 0.0f);

    // Nor are new convolvers made: they would ring beside these for longer than the impulse, past the next 10000 samples.
    reloaded.load (impulse);
    EXPECT_EQ (getLargestDifference (play (reloaded, 10000, 10000), play (steady, 10000, 10000)), 0.0f);
    EXPECT_EQ (reloaded.getNumPlayingPairs(), 1u);

    reloaded.requestUpdateInBackground();
    ASSERT_TRUE (pumpUntil ([&] { return ! reloaded.isReloading(); }));
    EXPECT_EQ (getLargestDifference (play (reloaded, 20000, 10000), play (steady, 20000, 10000)), 0.0f);
    EXPECT_EQ (reloaded.getNumPlayingPairs(), 1u);
}

TEST (Convolution, APrepareAtTheRateAndBlockSizeItHasPlaysAsTheFirstWhateverWasUnderWay)
{
    const auto first = makeNoise (2, 20000, 7, 0.1f), second = makeNoise (2, 20000, 9, 0.1f);
    const auto input = makeNoise (2, 30000, 8), next = makeNoise (2, 30000, 10);

    // What a reload still has on its way is handed over once the loader is done: offline the first block waits for it,
    // while in real time it is in force from the first sample only where the loader is done by then, as here.
    struct Case
    {
        const char* name;
        std::function<void (Engine&)> before;
        const Buffer& heard;
        bool isOffline = false;
    };

    const auto reload = [&] (Engine& engine) { engine.run (input), engine.setSamples (second), engine.requestUpdateInBackground(); };

    const Case cases[] {
        { "after playing", [&] (Engine& engine) { engine.run (input); }, first },
        { "with a new impulse waiting", [&] (Engine& engine) { engine.run (input), engine.load (second); }, second },
        { "during a crossfade", [&] (Engine& engine) { engine.run (input), engine.load (second), engine.run (makeNoise (2, 300, 11)); }, second },
        { "with a reload on its way, offline", reload, second, true },
        { "with a reload that the loader has made",
          [&] (Engine& engine) { reload (engine); ASSERT_TRUE (pumpUntil ([&] { return ! engine.isReloading(); })); }, second },
        { "after a prepare at another rate", [&] (Engine& engine) { engine.run (input), engine.prepareBase (48000.0, 512), engine.run (input); }, first },
    };

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.name);

        // The fresh engine shares the spectra of its impulse with the played one, which finds them by its samples.
        Engine played (first), fresh (test.heard);
        played.setUseBackgroundThread (true);
        played.nonRealtimeModeChanged (test.isOffline);
        test.before (played);

        // Convolvers of the impulse that are there already are in force at once: nothing is asked of the loader.
        played.prepareBase (44100.0, 512);

        if (! test.isOffline)
        {
            EXPECT_FALSE (played.isReloading());
        }

        EXPECT_EQ (getLargestDifference (played.run (next), fresh.run (next)), 0.0f);
    }
}

TEST (Convolution, APrepareAtTheRateAndBlockSizeItHasPutsEveryStateBackInPlaceAsTheFirstLeftIt)
{
    // Long enough for a tail stage of each partition size.
    const auto first = makeNoise (2, 100000, 7, 0.02f), second = makeNoise (2, 60000, 9, 0.02f);
    const auto input = makeNoise (2, 30011, 8), next = makeNoise (2, 40000, 10);
    const std::vector<int> uneven { 100, 37, 512, 1 };

    const auto setUp = [] (Engine& engine, float predelay)
    {
        engine.setWetStage ([] (double, int) { return std::make_unique<RingingStage>(); });
        engine.setUseBackgroundThread (true);
        engine.setDryGain (0.5f);
        engine.setWetGain (0.7f);
        engine.setPredelay (predelay);
    };

    // The convolvers' own state is put back by the prepare alone; the ramps, the gate and the predelay's line by the
    // reset that an owner makes after it.
    struct Case
    {
        const char* name;
        std::function<void (Engine&)> before;
        const Buffer& heard;
        bool isReset = false;
        float predelay = 3.0f;
    };

    // Each leaves a partition part-filled and a row of a tail's steps under way, and something more.
    const Case cases[] {
        { "in the tail", [&] (Engine& engine) { engine.run (input, uneven); }, first },
        { "in the middle of the ramps and of a predelay's change",
          [&] (Engine& engine) { engine.run (input, uneven), engine.setWetGain (0.2f), engine.setDryGain (0.9f), engine.setPredelay (7.0f),
                                 engine.run (makeNoise (2, 300, 11)), engine.setWetGain (0.7f), engine.setDryGain (0.5f); },
          first, true, 7.0f },
        { "as the gate fades in again",
          [&] (Engine& engine) { engine.run (input, uneven), engine.enableProcessing (false), engine.run (makeNoise (2, 700, 11)),
                                 engine.enableProcessing (true), engine.run (makeNoise (2, 900, 12), uneven); },
          first, true },
        { "during a crossfade", [&] (Engine& engine) { engine.run (input, uneven), engine.load (second), engine.run (makeNoise (2, 301, 11)); }, second },
        { "with a change scheduled",
          [&] (Engine& engine) { engine.run (input, uneven), engine.setSamples (second), engine.requestUpdateInBackground(),
                                 engine.run (makeNoise (2, 3000, 11), uneven); },
          second },
    };

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.name);

        // Made at another rate, so that the first prepare at this one, after the owner's settings, makes its convolvers.
        Engine played (first, 512, 44100.0, 48000.0), fresh (test.heard, 512, 44100.0, 48000.0);
        setUp (played, 3.0f);
        setUp (fresh, test.predelay);
        played.prepareBase (44100.0, 512);
        played.resetBase();
        fresh.prepareBase (44100.0, 512);
        fresh.resetBase();

        test.before (played);
        played.prepareBase (44100.0, 512);

        if (test.isReset)
            played.resetBase();

        EXPECT_EQ (getLargestDifference (played.run (next, uneven), fresh.run (next, uneven)), 0.0f);
    }
}

TEST (Convolution, APrepareAtTheRateAndBlockSizeItHasNeitherAllocatesNorFrees)
{
    Engine engine (makeNoise (2, 100000, 7, 0.02f), 512, 44100.0, 48000.0);
    engine.setWetStage ([] (double, int) { return std::make_unique<RingingStage>(); });
    const auto input = makeNoise (2, 30011, 8);

    // The first prepare of all makes the wet stages and the room that every later one reuses.
    engine.prepareBase (44100.0, 512);
    engine.run (input);
    engine.prepareBase (44100.0, 512);
    engine.run (input);

    const AllocationGuard guard;
    engine.prepareBase (44100.0, 512);
    engine.resetBase();
}

TEST (Convolution, TheGateFadesIn60MillisecondsAndRestartsFromSilence)
{
    auto lateEcho = makeConstant (1, 10000, 0.0f);
    lateEcho.setSample (0, 0, 2.0f);
    lateEcho.setSample (0, 9999, 2.0f);

    Engine engine (lateEcho);
    engine.enableProcessing (false);
    const auto closing = engine.run (makeConstant (2, 3000, 1.0f));
    EXPECT_NEAR (closing.getSample (0, 1323), 0.75f, 1e-4f);
    EXPECT_GT (closing.getSample (0, 2645), 0.0f);
    EXPECT_EQ (closing.getMagnitude (2646, 300), 0.0f);

    engine.enableProcessing (true);
    const auto opening = engine.run (makeConstant (2, 9000, 1.0f));
    EXPECT_NEAR (opening.getSample (1, 1323), 0.25f, 1e-4f);
    EXPECT_NEAR (opening.getSample (1, 2646), 1.0f, 1e-4f);
    EXPECT_NEAR (opening.getSample (1, 8999), 1.0f, 1e-4f);

    // Off and on again before the next block restarts it all the same; on again while on does nothing.
    engine.enableProcessing (false);
    engine.enableProcessing (true);
    EXPECT_NEAR (engine.run (makeConstant (2, 3000, 1.0f)).getSample (1, 1323), 0.25f, 1e-4f);

    engine.enableProcessing (true);
    EXPECT_NEAR (engine.run (makeConstant (2, 3000, 1.0f)).getSample (1, 1323), 1.0f, 1e-4f);
}

TEST (Convolution, MixesDryAndPredelayedWetAndSurvivesNonsense)
{
    Engine engine (makeUnitImpulse (1.0f), 512, 0.0);
    engine.setDryGain (0.25f);
    engine.setWetGain (2.0f);
    engine.setPredelay (1000.0f);
    engine.resetBase();

    auto input = makeClick (5000);
    input.setSample (0, 7, std::numeric_limits<float>::quiet_NaN());
    input.setSample (1, 7, std::numeric_limits<float>::infinity());
    const auto output = engine.run (input);

    for (int i = 0; i < 10000; ++i)
        ASSERT_NEAR (output.getSample (i / 5000, i % 5000), i % 5000 == 0 ? 0.25f : i % 5000 == 4095 ? 1.0f : 0.0f, 1e-5f) << i;
}

TEST (Convolution, DampingAndHighCutShapeTheImpulseFromTheMessageThread)
{
    Engine engine (makeConstant (1, 4000, 2.0f));
    engine.setDamping (0.0f);
    pumpPending();
    engine.resetBase();
    EXPECT_NEAR (engine.run (makeClick (4000)).getSample (1, 3999), std::exp (-4.0f), 1e-4f);

    auto tone = makeSine (2, 44100, 8000.0, 44100.0);
    applyHighFrequencyDamping (tone, 500.0, 44100.0);
    EXPECT_GT (tone.getMagnitude (0, 500), 0.8f);
    EXPECT_LT (tone.getMagnitude (43000, 1000), 0.01f);

    const auto resampled = copyAndResampleImpulse (makeSine (1, 1000, 1000.0, 44100.0), getResampleFactor (48000.0, 44100.0));
    ASSERT_EQ (resampled.getNumSamples(), 1088);
    EXPECT_NEAR (resampled.getSample (1, 100), resampled.getSample (0, 100 + 48 * 10), 1e-3f);
}

TEST (Convolution, ATonePlaysAsLoudAtEveryRate)
{
    // A decaying noise at 44.1 kHz that grows darker as it decays, as a room's response does.
    auto impulse = makeNoise (2, 13230, 6, 0.2f);
    applyHighFrequencyDamping (impulse, 5000.0, 44100.0);
    applyExponentialFadeout (impulse, 0.001f);

    const auto getLevel = [&] (double rate, double frequency)
    {
        Engine engine (impulse, 512, 44100.0, rate);
        const auto settled = juce::roundToInt (rate * 0.35), measured = juce::roundToInt (rate * 0.2);
        const auto output = engine.run (makeSine (2, settled + measured, frequency, rate), { 512 });
        return juce::Decibels::gainToDecibels (output.getRMSLevel (0, settled, measured));
    };

    for (const auto frequency : { 100.0, 1000.0, 10000.0 })
    {
        const auto atFileRate = getLevel (44100.0, frequency);
        EXPECT_GT (atFileRate, -40.0f);

        for (const auto rate : { 22050.0, 48000.0, 96000.0, 192000.0 })
            EXPECT_NEAR (getLevel (rate, frequency), atFileRate, 0.5f) << frequency << " Hz at " << rate;
    }
}

TEST (Convolution, SwapsWhileAudioRunsDropNoBlockAndLeaveMemoryFlat)
{
    // Two impulses that sound alike, so that a swap between them is a new impulse.
    std::array impulses { makeConstant (2, 70000, 0.0f), makeConstant (2, 70000, 0.0f) };
    impulses[0].setSample (0, 0, 2.0f);
    impulses[1].setSample (0, 0, 2.0f);
    impulses[1].setSample (0, 69999, 1.0e-3f);
    Engine engine (impulses[0], 64);

    const auto getHeapInUse = [] { return mallinfo2().uordblks + mallinfo2().hblkhd; };
    const auto heapAtStart = getHeapInUse();

    for (const auto threaded : { false, true })
    {
        engine.setUseBackgroundThread (threaded);
        std::atomic<bool> isSwapping { true };

        runOnThreads (2,
                      [&] (int thread)
                      {
                          // In turn on this thread and on the loader's, whose work is passed over while it waits.
                          for (int i = 0; thread == 0 && i < (threaded ? 20 : 200); ++i)
                          {
                              engine.setSamples (impulses[(size_t) i % 2]);

                              if (i % 4 < 2)
                                  engine.requestUpdate (juce::sendNotificationSync);
                              else
                                  engine.requestUpdateInBackground();
                          }

                          while (thread == 0 && engine.isReloading())
                              std::this_thread::yield();

                          if (thread == 0)
                              isSwapping = false;

                          // A crossfade's lowest point is 0.5.
                          while (isSwapping)
                              ASSERT_GT (engine.run (makeConstant (2, 900, 1.0f), { 900 }).findMinMax (0, 0, 900).getStart(), 0.49f);
                      });

        // What rings out goes once its input has been silent for as long as it reaches, and is then freed: play three
        // seconds, beyond twice the longest.
        engine.run (makeConstant (2, 3 * 44100, 1.0f));
        EXPECT_TRUE (pumpUntil ([&] { return getHeapInUse() < heapAtStart + 1000000; }, 10000))
            << (threaded ? "threaded: " : "alone: ") << ((long long) getHeapInUse() - (long long) heapAtStart) << " bytes more";
    }
}

TEST (Convolution, AStopWhileTailsWaitForTheThreadLetsGoOfThemAndLeavesTheirWorkToTheAudioThread)
{
    // One tail, of 512 samples, whose work is queued each time a partition of it ends.
    const auto impulse = makeNoise (1, 4000, 3, 0.1f), input = makeNoise (1, 2048, 4);
    const std::span x (input.getReadPointer (0), 2048);
    auto thread = std::make_unique<MultithreadedConvolver::BackgroundThread>();
    thread->startIfNeeded();

    std::array<MultithreadedConvolver::Ptr, 3> threaded, alone;
    std::array<std::vector<float>, 3> outputs, expected;

    for (size_t i = 0; i < 3; ++i)
    {
        threaded[i] = new MultithreadedConvolver ({ impulse.getReadPointer (0), 4000 }, 64);
        alone[i] = new MultithreadedConvolver ({ impulse.getReadPointer (0), 4000 }, 64);
        outputs[i].resize (2048);
        expected[i].resize (2048);
    }

    const auto play = [&] (size_t i, size_t start, size_t end, MultithreadedConvolver::BackgroundThread* worker)
    {
        for (auto s = start; s < end; s += 64)
        {
            threaded[i]->process (x.subspan (s, 64), std::span (outputs[i]).subspan (s, 64), worker);
            alone[i]->process (x.subspan (s, 64), std::span (expected[i]).subspan (s, 64));
        }
    };

    // The thread takes the first, and lets go of it once it is done.
    play (0, 0, 512, thread.get());

    while (threaded[0]->getReferenceCount() > 1)
        std::this_thread::yield();

    // Then, held by an object that it deletes, it waits while two more are queued and it is asked to stop.
    struct Holder final : juce::ReferenceCountedObject
    {
        Holder (std::binary_semaphore& in, std::binary_semaphore& out) : inside (in), go (out) {}

        ~Holder() override
        {
            inside.release();
            go.acquire();
        }

        std::binary_semaphore &inside, &go;
    };

    std::binary_semaphore inside { 0 }, go { 0 };
    juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> holder (new Holder (inside, go));
    ASSERT_TRUE (thread->addToReleasePool (holder));
    inside.acquire();

    play (1, 0, 512, thread.get());
    play (2, 0, 512, thread.get());
    EXPECT_EQ (threaded[1]->getReferenceCount(), 2);
    EXPECT_EQ (threaded[2]->getReferenceCount(), 2);

    thread->signalThreadShouldExit();
    go.release();
    thread->stop();

    // It ended without taking them: what it left undone, and what is queued for it from now on, the audio thread does
    // when the results are due. It lets go of them as it goes.
    for (size_t i = 0; i < 3; ++i)
    {
        play (i, 512, 2048, thread.get());
        EXPECT_EQ (outputs[i], expected[i]) << i;
    }

    thread.reset();

    for (const auto& convolver : threaded)
        EXPECT_EQ (convolver->getReferenceCount(), 1);
}
} // namespace vexa::test
