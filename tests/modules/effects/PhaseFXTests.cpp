/*
 * Compares a phaser's impulse response, sample by sample, with a six-stage all-pass model computed
 * here in double precision. The phaser is first set so that its sweep stands still, then fed
 * silence until its ramps have ended, and only then given the impulse.
 */
#include "modules/effects/EffectFixture.h"
#include "modules/effects/PhaseFX.h"

namespace vexa::test
{
namespace
{
using PhaseFXTests = EffectFixture;

TEST_F (PhaseFXTests, ReportsWhatAFreshPhaserHasAsItsDefaults)
{
    const auto fresh = create ("PhaseFX");
    ASSERT_NE (fresh, nullptr);

    for (const auto& [index, expected] : { std::pair (PhaseFX::Frequency1, 400.0f), std::pair (PhaseFX::Frequency2, 1600.0f),
                                           std::pair (PhaseFX::Feedback, 0.7f), std::pair (PhaseFX::Mix, 1.0f) })
    {
        EXPECT_EQ (fresh->getDefaultValue (index), expected) << fresh->getIdentifierForParameterIndex (index).toString();
        EXPECT_EQ (fresh->getAttribute (index), expected);
    }
}
/** Holds the response of the phaser, with no feedback and fully wet, to an impulse to six stages at one frequency. */
void expectImpulseResponseAt (MasterEffectProcessor& phaser, double rate, float frequency)
{
    auto buffer = makeImpulse (2, 64);
    EffectFixture::renderInBlocks (phaser, buffer);

    // Six stages of one coefficient each, the input added to their output.
    const auto x = frequency / (rate / 2.0), a = (1.0 - x) / (1.0 + x);
    // At 1000 Hz and 44100 Hz, a is about 0.913, so the first expected sample is a^6 + 1, about
    // 1.58.
    std::array<double, 6> states {};

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto input = i == 0 ? 1.0 : 0.0;
        auto signal = input;

        for (auto& state : states)
        {
            // One first-order all-pass, y[n] = -a * x[n] + x[n-1] + a * y[n-1], with its memory
            // held in a single state. For a positive frequency a stays between -1 and 1, so the
            // model is stable above half the rate too.
            const auto output = state - a * signal;
            state = a * output + signal;
            signal = output;
        }

        EXPECT_NEAR (buffer.getSample (0, i), signal + input, 1.0e-5) << frequency << " Hz, sample " << i;
        EXPECT_EQ (buffer.getSample (1, i), buffer.getSample (0, i));
    }
}

void setSweep (MasterEffectProcessor& phaser, float frequency)
{
    // With both ends of the sweep equal, its position has no effect on the frequency.
    for (const auto& [index, value] : { std::pair (PhaseFX::Frequency1, frequency), std::pair (PhaseFX::Frequency2, frequency),
                                        std::pair (PhaseFX::Feedback, 0.0f), std::pair (PhaseFX::Mix, 1.0f) })
        phaser.setAttribute (index, value, juce::dontSendNotification);
}

TEST_F (PhaseFXTests, SweepsAtTheFrequencyThatItIsGivenAboveHalfTheRateToo)
{
    // 30000 Hz lies above half the rate and gives a negative coefficient, about -0.153, where a
    // frequency held to 22050 Hz would give 0.
    for (const auto frequency : { 1000.0f, 21000.0f, 30000.0f })
    {
        auto phaser = create<MasterEffectProcessor> ("PhaseFX");
        setSweep (*phaser, frequency);

        // Past the frequencies' ramp.
        auto silence = makeConstant (2, 8 * blockSize, 0.0f);
        // Silence without feedback leaves the stages empty, so the impulse starts from rest.
        renderInBlocks (*phaser, silence);

        expectImpulseResponseAt (*phaser, sampleRate, frequency);
    }
}

TEST_F (PhaseFXTests, AFrequencyRampUnderWayEndsOnItsTargetThroughANewRate)
{
    for (const auto newRate : { 48000.0, 96000.0 })
    {
        auto phaser = create<MasterEffectProcessor> ("PhaseFX");
        setSweep (*phaser, 1000.0f);

        auto block = makeConstant (2, blockSize, 0.0f);
        renderInBlocks (*phaser, block);
        // The new rate arrives after a single block, with the ramp still under way. The same 1000
        // Hz now needs another coefficient: 0.92 at 48000 Hz and about 0.959 at 96000 Hz.
        phaser->prepareToPlay (newRate, blockSize);

        // A ramp of a given time spans about 2.2 times as many samples at 96000 Hz as at 44100 Hz,
        // so this silence is longer than in the test above.
        auto silence = makeConstant (2, 16 * blockSize, 0.0f);
        renderInBlocks (*phaser, silence);

        expectImpulseResponseAt (*phaser, newRate, 1000.0f);
    }
}
} // namespace
} // namespace vexa::test
