/*
 * Runs an attack, hold, decay, sustain and release envelope one sample at a time at 44100 Hz and
 * checks its values, stage changes and timing. The envelope holds the settings and a voice holds
 * the running value and stage. A test sets the envelope first and then calls start(), which copies
 * level and times into the voice. From there tick() moves the voice on.
 */
#include "dsp/envelopes/AhdsrBase.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nodalis::envelope::pimpl
{
namespace
{
using Stage = ahdsr_base::Stage;

struct Ahdsr : ::testing::Test
{
    Ahdsr()
    {
        envelope.setSampleRate (44100.0);
        // Without a hold time, tests that are not about holding pass quickly from attack to decay.
        envelope.setHoldTime (0.0f);
    }

    /** Starts the voice as the envelope module does, with its factors already set. */
    void start()
    {
        voice.attackLevel = envelope.getAttackLevel();
        // The times go through the voice's setters rather than straight into its fields, so
        // setFactors has to come before start().
        voice.setAttackTime (envelope.getAttackTime());
        voice.setDecayTime (envelope.getDecayTime());
        voice.setReleaseTime (envelope.getReleaseTime());
        voice.stage = Stage::Attack;
        voice.value = 0.0f;
    }

    // Returns the number of ticks taken, 0 if the voice is already there. The limit ends the loop
    // when the stage is never reached.
    int ticksUntil (Stage stage, int limit = 1000000)
    {
        int n = 0;

        while (voice.stage != stage && n < limit)
        {
            voice.tick();
            ++n;
        }

        return n;
    }

    ahdsr_base envelope;
    // Refers to the envelope, so it must be declared after it.
    ahdsr_base::AhdsrState voice { envelope };
};

TEST_F (Ahdsr, DerivesTheCurveBaseWithoutDividingByZero)
{
    // The attack formula divides by base - 1, so a base of 1 must not occur; the middle setting
    // gives 1.2 instead. Above the middle the base grows with the distance from it: 0.75 gives 50
    // and 1 gives 100.
    for (const auto& [curve, base] : { std::pair (0.0f, 0.01f), std::pair (0.5f, 1.2f), std::pair (1.0f, 100.0f), std::pair (0.75f, 50.0f) })
    {
        envelope.setAttackCurve (curve);
        EXPECT_FLOAT_EQ (envelope.getAttackCurveBase(), base) << curve;
    }
}

TEST_F (Ahdsr, AttackOfZeroOutputsTheLevelAtOnceAndHolds)
{
    envelope.setAttackTime (0.0f);
    envelope.setAttackLevel (0.7f);
    envelope.setSustain (0.5f);
    envelope.setHoldTime (20.0f);
    EXPECT_FLOAT_EQ (envelope.getHoldSamples(), 882.0f);
    start();

    // Counts as tick 1 of the hold. The loop below runs ticks 2 to 881, and the one after it is
    // tick 882.
    EXPECT_FLOAT_EQ (voice.tick(), 0.7f);
    EXPECT_EQ (voice.stage, Stage::Hold);

    // The tick whose count reaches 882 already decays.
    for (int i = 2; i < 882; ++i)
        EXPECT_FLOAT_EQ (voice.tick(), 0.7f);

    EXPECT_LT (voice.tick(), 0.7f);
    EXPECT_EQ (voice.stage, Stage::Decay);
}

TEST_F (Ahdsr, AttackFollowsTheCurveToItsLevelInTheSetTime)
{
    envelope.setAttackCurve (1.0f);
    envelope.setAttackTime (10.0f);
    envelope.setSustain (0.5f);
    start();

    const auto numSamples = 441.0f, c = envelope.getAttackCurveBase();

    for (int n = 1; n < 441; ++n)
    {
        voice.tick();

        if (n % 50 == 0)
        {
            // With a base of 100 the rise starts slowly: after 200 of 441 samples the value is
            // (100^0.4535 - 1) / 99, about 0.071.
            EXPECT_NEAR (voice.value, (std::pow (c, (float) n / numSamples) - 1.0f) / (c - 1.0f), 1.0e-3f) << n;
        }
    }

    // The 441st step reaches the level.
    EXPECT_EQ (voice.stage, Stage::Attack);
    EXPECT_EQ (ticksUntil (Stage::Hold), 1);
    EXPECT_EQ (voice.value, 1.0f);
}

TEST_F (Ahdsr, ShowsItsLevelsInDecibelsWhenAskedTo)
{
    struct Case
    {
        int slot;
        float value;
        bool convert;
        float expected;
    };

    // Slots 1 and 4 turn a gain into decibels: 0.5 gives 20 * log10 (0.5) = -6.02. The result
    // stays between -100 and 0, so 1.0e-6, which is -120 dB, shows as -100, and so do zero and
    // negative gains. Slot 2 is no level and keeps its value even when conversion is asked for.
    for (const auto& c : std::initializer_list<Case> { { 4, 0.5f, true, -6.0206f },
                                                      { 4, 0.0f, true, -100.0f },
                                                      { 1, -1.0f, true, -100.0f },
                                                      { 4, 2.0f, true, 0.0f },
                                                      { 1, 1.0e-6f, true, -100.0f },
                                                      { 2, 0.5f, true, 0.5f },
                                                      { 4, 0.5f, false, 0.5f } })
    {
        envelope.setDisplayValue (c.slot, c.value, c.convert);
        EXPECT_NEAR (envelope.getDisplayValue (c.slot), c.expected, 1.0e-3f) << c.slot << " " << c.value;
    }
}

TEST_F (Ahdsr, ASustainOfZeroEndsTheDecayIdle)
{
    envelope.setSustain (0.0f);
    envelope.setDecayTime (5.0f);
    start();

    // A decay down to silence skips the sustain stage, so the voice can be freed without a
    // release.
    ticksUntil (Stage::Idle);
    EXPECT_FALSE (voice.isActive());
    EXPECT_LT (voice.value, 0.001f);
}

TEST_F (Ahdsr, ADecayFactorOfZeroJumpsToTheModulatedSustain)
{
    envelope.setSustain (0.8f);
    // The second factor scales the decay time and the third the sustain: 0.8 * 0.5 = 0.4. With no
    // decay time left, a single tick must arrive there.
    voice.setFactors (1.0f, 0.0f, 0.5f, 1.0f);
    start();

    ticksUntil (Stage::Decay);
    voice.tick();
    EXPECT_FLOAT_EQ (voice.value, 0.4f);
    EXPECT_EQ (voice.stage, Stage::Sustain);
    EXPECT_FLOAT_EQ (voice.tick(), 0.4f);
}

TEST_F (Ahdsr, ReleaseFromOneFadesToZeroAndStops)
{
    envelope.setReleaseTime (20.0f);
    start();
    // Puts the voice straight into a release from full level. This comes after start(), which
    // resets both value and stage.
    voice.value = 1.0f;
    voice.stage = Stage::Release;

    const auto n = ticksUntil (Stage::Idle);

    // The curve aims at 1e-7 below zero over the release time, so it passes 0.001 after ln 1000 / ln 1e7 of it.
    EXPECT_NEAR (n, 882.0 * std::log (1000.0) / std::log (1.0e7), 2.0);
    // The value is set to exactly 0 when the voice stops, not left just below 0.001. With these
    // numbers that takes about 378 of the 882 samples.
    EXPECT_EQ (voice.value, 0.0f);
}

TEST_F (Ahdsr, TimesAreClampedAndNoNumberIsZero)
{
    envelope.setAttackTime (std::nanf (""));
    EXPECT_EQ (envelope.getAttackTime(), 0.0f);
    envelope.setDecayTime (0.0f);
    // Decay has a minimum of 1, whereas attack may be 0.
    EXPECT_EQ (envelope.getDecayTime(), 1.0f);
    envelope.setReleaseTime (1.0e9f);
    EXPECT_EQ (envelope.getReleaseTime(), 30000.0f);
    envelope.setSustain (2.0f);
    EXPECT_EQ (envelope.getSustain(), 1.0f);
    envelope.setDecayCurve (1.0f);
    EXPECT_FLOAT_EQ (envelope.getTargetRatio(), 0.0001f);
    envelope.setDecayCurve (0.0f);
    // Even the lowest setting keeps the ratio above 0. An exponential aimed at the end level
    // itself would approach it without arriving.
    EXPECT_FLOAT_EQ (envelope.getTargetRatio(), 1.0e-7f);
}

TEST_F (Ahdsr, ShowsWhereInItsStageAVoiceIs)
{
    start();
    voice.attackTime = 20.0f;
    // Attack is the first stage, so its positions run from 0 to 1, and 10 of 20 is half way.
    // Sustain has no length and gives a fixed 3; an idle voice gives -1.
    EXPECT_FLOAT_EQ (voice.getUIPosition (10.0), 0.5f);
    voice.stage = Stage::Sustain;
    EXPECT_EQ (voice.getUIPosition (10.0), 3.0f);
    voice.stage = Stage::Idle;
    EXPECT_EQ (voice.getUIPosition (10.0), -1.0f);
}
} // namespace
} // namespace nodalis::envelope::pimpl
