#include "dsp/convolution/InputCrossfade.h"

#include <gtest/gtest.h>

namespace vexa::test
{
namespace
{
using Pair = InputCrossfade::Pair;
constexpr int length = 100;

struct Convolvers final : juce::ReferenceCountedObject
{
};

Pair makePair() { return new Convolvers(); }

/** Plays a block of a held input, and lets go of what is done. */
void play (InputCrossfade& crossfade, int numSamples, float level = 1.0f, std::vector<Pair>* released = nullptr)
{
    std::vector<float> input ((size_t) numSamples, level);
    const std::array channels { (const float*) input.data() };
    crossfade.advance (channels, numSamples);
    crossfade.releaseFinished (
        [&] (Pair& pair)
        {
            if (released != nullptr)
                released->push_back (pair);

            pair = nullptr;
            return true;
        });
}
} // namespace

TEST (InputCrossfade, GivesTheNewPairTheInputTimesALinearRampAndTheOldOneTheRestThenSilence)
{
    InputCrossfade crossfade;
    crossfade.prepare (length);
    const auto first = makePair(), second = makePair();
    crossfade.replace (first, { 1000, 1000 });
    EXPECT_FALSE (crossfade.isChanging());
    EXPECT_EQ (crossfade.getInput (0, 64), InputCrossfade::Input::whole);

    ASSERT_TRUE (crossfade.change (second, { 1000, 1000 }));
    ASSERT_EQ (crossfade.getNumPairs(), 2u);
    EXPECT_EQ (crossfade.getInForce(), second);
    EXPECT_FALSE (crossfade.change (makePair(), { 1000, 1000 })) << "a change waits for the one under way";

    // In two blocks that split the crossfade unevenly, and one after it.
    for (const auto block : { 30, 90, 10 })
    {
        for (int i = 0; i < block; ++i)
        {
            const auto in = crossfade.getInputGain (0, i), out = crossfade.getInputGain (1, i);
            EXPECT_FLOAT_EQ (in + out, 1.0f);
            EXPECT_EQ (crossfade.getOutputGain (1, i), 1.0f) << "the old pair rings out at full level";
        }

        play (crossfade, block);
    }

    EXPECT_FALSE (crossfade.isChanging());
    EXPECT_EQ (crossfade.getInput (0, 64), InputCrossfade::Input::whole);
    EXPECT_EQ (crossfade.getInput (1, 64), InputCrossfade::Input::none);

    // The ramp itself, from 0 at the change to 1 at its end.
    InputCrossfade ramp;
    ramp.prepare (length);
    ramp.replace (makePair(), { 0, 0 });
    ASSERT_TRUE (ramp.change (makePair(), { 0, 0 }));

    for (int i = 0; i <= length; ++i)
        EXPECT_FLOAT_EQ (ramp.getInputGain (0, i), (float) i / (float) length) << i;

    // One made late, as if at an earlier sample, takes up the ramp there.
    InputCrossfade late;
    late.prepare (length);
    late.replace (makePair(), { 0, 0 });
    ASSERT_TRUE (late.change (makePair(), { 0, 0 }, 40));
    EXPECT_FLOAT_EQ (late.getInputGain (0, 0), 0.4f);
}

TEST (InputCrossfade, AnOldPairGoesOnceItsInputHasBeenSilentForAsLongAsItReaches)
{
    constexpr std::int64_t reach = 500;
    InputCrossfade crossfade;
    crossfade.prepare (length);
    const auto old = makePair();
    crossfade.replace (old, { reach, reach });
    play (crossfade, 64);
    ASSERT_TRUE (crossfade.change (makePair(), { 50, 50 }));

    // Its input sounds until the crossfade's last sample that gives it any weight, the 99th; it goes once so many
    // samples after that one are silent.
    std::vector<Pair> released;
    play (crossfade, length, 1.0f, &released);
    play (crossfade, (int) reach - 1, 0.0f, &released);
    EXPECT_EQ (crossfade.getNumPairs(), 2u) << "went before its reach";
    play (crossfade, 1, 0.0f, &released);
    ASSERT_EQ (crossfade.getNumPairs(), 1u);
    ASSERT_EQ (released.size(), 1u);
    EXPECT_EQ (released.front(), old);
    EXPECT_EQ (crossfade.getReach(), 50);

    // A release that is refused leaves it for later.
    const auto next = crossfade.getInForce();
    ASSERT_TRUE (crossfade.change (makePair(), { 50, 50 }));
    const std::vector<float> silence (length + 100, 0.0f);
    const std::array channels { silence.data() };
    crossfade.advance (channels, length + 100);
    crossfade.releaseFinished ([] (Pair&) { return false; });
    EXPECT_EQ (crossfade.getNumPairs(), 2u);
    EXPECT_EQ (crossfade.getPair (1), next);
}

TEST (InputCrossfade, AChangeWhileTwoRingOutFadesTheOldestOnItsOutputAndLetsItGo)
{
    InputCrossfade crossfade;
    crossfade.prepare (length);
    std::array pairs { makePair(), makePair(), makePair(), makePair() };
    crossfade.replace (pairs[0], { 100000, 100000 });

    for (size_t n = 1; n < 3; ++n)
    {
        ASSERT_TRUE (crossfade.change (pairs[n], { 100000, 100000 }));
        play (crossfade, length);
    }

    ASSERT_EQ (crossfade.getNumPairs(), 3u);
    ASSERT_TRUE (crossfade.change (pairs[3], { 100000, 100000 }));
    ASSERT_EQ (crossfade.getNumPairs(), 4u);
    EXPECT_EQ (crossfade.getPair (3), pairs[0]);
    EXPECT_TRUE (crossfade.isOutputFaded (3));
    EXPECT_EQ (crossfade.getInput (3, 64), InputCrossfade::Input::none);
    EXPECT_FLOAT_EQ (crossfade.getOutputGain (3, 0), 1.0f);
    EXPECT_FLOAT_EQ (crossfade.getOutputGain (3, length / 2), 0.25f);
    EXPECT_FALSE (crossfade.isOutputFaded (2)) << "only the oldest";

    std::vector<Pair> released;
    play (crossfade, length - 1, 1.0f, &released);
    EXPECT_TRUE (released.empty());
    play (crossfade, 1, 1.0f, &released);
    ASSERT_EQ (released.size(), 1u);
    EXPECT_EQ (released.front(), pairs[0]);
    EXPECT_EQ (crossfade.getNumPairs(), 3u);
}

TEST (InputCrossfade, APairWhoseInputHasBeenSilentForItsImpulsesLengthIsNotCountedAtAChange)
{
    // A long space, then a short one, then the one in force, and a change as the short one's ring-out ends: past its
    // impulse's length it sounds no more, though its partitions have yet to find their exact zeros (later at some block
    // sizes than at others). Counted, it is the long one, the oldest, that fades; not counted, it fades itself at no cost,
    // and the long one rings on. It is counted at the change's sample, where that lies before the block.
    struct Case
    {
        int silence, samplesSinceChange;
        bool isCounted;
    };

    for (const auto& test : { Case { 299, 0, true }, Case { 300, 0, false }, Case { 305, 10, true }, Case { 310, 10, false } })
    {
        SCOPED_TRACE (juce::String (test.silence) + " samples silent, " + juce::String (test.samplesSinceChange) + " since the change");
        InputCrossfade crossfade;
        crossfade.prepare (length);
        const auto longOne = makePair(), shortOne = makePair(), inForce = makePair();
        crossfade.replace (longOne, { 10000, 30000 });
        play (crossfade, 64);
        ASSERT_TRUE (crossfade.change (shortOne, { 300, 5000 }));
        play (crossfade, length + 64);
        ASSERT_TRUE (crossfade.change (inForce, { 10000, 30000 }));

        // The short one's input last sounds at the crossfade's last sample that gives it any weight.
        play (crossfade, length);
        play (crossfade, test.silence, 0.0f);
        ASSERT_EQ (crossfade.getNumPairs(), 3u);
        ASSERT_TRUE (crossfade.change (makePair(), { 10000, 30000 }, test.samplesSinceChange));
        ASSERT_EQ (crossfade.getNumPairs(), 4u);
        EXPECT_EQ (crossfade.getPair (2), shortOne);
        EXPECT_EQ (crossfade.isOutputFaded (2), ! test.isCounted);
        EXPECT_EQ (crossfade.isOutputFaded (3), test.isCounted);
        EXPECT_FALSE (crossfade.isOutputFaded (1));

        std::vector<Pair> released;
        play (crossfade, length, 0.0f, &released);
        EXPECT_EQ (released, std::vector { test.isCounted ? longOne : shortOne });
    }
}

TEST (InputCrossfade, WhatHasForgottenItsInputRingsOutNoLonger)
{
    InputCrossfade crossfade;
    crossfade.prepare (length);
    const auto first = makePair(), second = makePair(), third = makePair();
    crossfade.replace (first, { 100000, 100000 });
    ASSERT_TRUE (crossfade.change (second, { 100000, 100000 }));
    play (crossfade, 10);

    // As at rest or at a reset: the change ends, and what rang goes.
    crossfade.forgetInput();
    EXPECT_FALSE (crossfade.isChanging());
    std::vector<Pair> released;
    play (crossfade, 1, 0.0f, &released);
    EXPECT_EQ (released, std::vector { first });

    // Put in force from the first sample: what played goes back to the owner, and nothing rings.
    EXPECT_EQ (crossfade.replace (third, { 10, 10 }), second);
    EXPECT_EQ (crossfade.getNumPairs(), 1u);
    EXPECT_EQ (crossfade.getInput (0, 64), InputCrossfade::Input::whole);
}
} // namespace vexa::test
