/*
 * Checks the filters behind MultiChannelFilter by the audio that they give back. The expected
 * curves are functions of z and s, which expectResponses compares with a measured impulse
 * response, while the typed tests put each listed sub type through extreme settings and hold its
 * block path against its frame path. The other tests mostly follow one filter over several calls,
 * where order counts: memory, coefficients and ramps carry over from call to call until something
 * resets them.
 */
#include "dsp/filters/MultiChannelFilter.h"
#include "support/AllocationGuard.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <complex>

namespace vexa::test
{
namespace
{
using Complex = std::complex<double>;
using std::numbers::pi, std::numbers::sqrt2;

constexpr double rate = 44100.0, cutoff = 1000.0, q = 2.0, gain = 4.0;

/** Compares the spectrum of each mode's impulse response with its transfer function, given in z and in the prewarped s. */
template <typename SubType>
void expectResponses (const std::vector<std::function<Complex (Complex z, Complex s)>>& expectedByMode)
{
    ASSERT_EQ (expectedByMode.size(), std::size (SubType::modes));

    for (size_t mode = 0; mode < expectedByMode.size(); ++mode)
    {
        MultiChannelFilter<SubType> filter;
        filter.setSampleRate (rate);
        filter.setType ((int) mode);
        filter.setFrequency (cutoff);
        filter.setQ (q);
        filter.setGain (gain);

        // The impulse sits at sample 3000, behind silence, so whatever the filter does at its
        // start stays out of the response, which is read from there to the end.
        constexpr int settle = 3000, length = 4000;
        auto audio = makeConstant (1, settle + length, 0.0f);
        audio.setSample (0, settle, 1.0f);
        filter.render ({ channelsOf (audio), 0, audio.getNumSamples() });

        for (const auto frequency : { 100.0, 1000.0, 5000.0 })
        {
            const auto z = std::polar (1.0, 2.0 * pi * frequency / rate);
            Complex measured;

            // Horner's scheme, from the last sample to the first, gives the sum of h[i] * z^-i
            // without calculating any power of z.
            for (int i = length; --i >= 0;)
                measured = measured / z + (double) audio.getSample (0, settle + i);

            // The bilinear transform, scaled so that s is j at the cutoff, where (z - 1) / (z + 1)
            // is j * tan (pi * cutoff / rate). The expected curves can then be written for a
            // cutoff of 1.
            const auto s = (z - 1.0) / (z + 1.0) / std::tan (pi * cutoff / rate);
            EXPECT_LT (std::abs (measured - expectedByMode[mode](z, s)), 2e-3)
                << SubType::id << " " << SubType::modes[mode].name << " at " << frequency;
        }
    }
}

Complex poles (Complex s, double damping) { return s * s + damping * s + 1.0; }

const auto A = std::sqrt (gain);
// With a gain of 4, A is 2. At s = 0 the shelf gives A * A, the full 4, and for large s it tends
// to A / A, which is 1.
Complex lowShelf (Complex, Complex s) { return A * (s * s + std::sqrt (A) / q * s + A) / (A * s * s + std::sqrt (A) / q * s + 1.0); }
Complex highShelf (Complex z, Complex s) { return lowShelf (z, 1.0 / s); }
Complex peak (Complex, Complex s) { return poles (s, A / q) / poles (s, 1.0 / (A * q)); }
Complex resonantLow (Complex, Complex s) { return 1.0 / poles (s, 1.0 / q); }
} // namespace

TEST (FilterSubTypes, EachMeetsItsTransferFunction)
{
    const auto w = 2.0 * pi * cutoff / rate;
    const auto onePole = [] (Complex z, double pole) { return (1.0 - pole) / (1.0 - pole / z); };
    expectResponses<SimpleOnePoleSubType> (
        { [&] (auto z, auto) { return onePole (z, std::exp (-w)); }, [&] (auto z, auto) { return 1.0 - onePole (z, std::exp (-w)); } });

    // Four modes take their damping from k, 0.802 for a q of 2. The fifth uses 1 / q, and is an
    // allpass: only the sign of the damping differs between numerator and denominator.
    const auto k = 1.0 - 0.099 * q;
    expectResponses<StateVariableFilterSubType> (
        { [&] (auto, auto s) { return 1.0 / poles (s, k); }, [&] (auto, auto s) { return s * s / poles (s, k); },
          [&] (auto, auto s) { return s / poles (s, k); }, [&] (auto, auto s) { return poles (s, 0.0) / poles (s, k); },
          [&] (auto, auto s) { return poles (s, -1.0 / q) / poles (s, 1.0 / q); } });

    expectResponses<StateVariableEqSubType> (
        { resonantLow, [] (auto, auto s) { return s * s / poles (s, 1.0 / q); }, lowShelf, highShelf, peak });

    const auto low = [] (auto, auto s) { return 1.0 / poles (s, sqrt2); };
    const auto high = [] (auto, auto s) { return s * s / poles (s, sqrt2); };
    expectResponses<StaticBiquadSubType> ({ low, high, lowShelf, highShelf, peak, resonantLow });

    // The third mode equals the sum of the other two, (1 + s^4) / poles (s, sqrt2)^2: as 1 + s^4
    // is poles (s, sqrt2) * poles (s, -sqrt2), one factor cancels and an allpass remains.
    expectResponses<LinkwitzRiley> ({ [&] (auto z, auto s) { return std::pow (low (z, s), 2); },
                                      [&] (auto z, auto s) { return std::pow (high (z, s), 2); },
                                      [] (auto, auto s) { return poles (s, -sqrt2) / poles (s, sqrt2); } });

    // The loop feeds back the output of the previous sample, hence the division by z. With a q of
    // 2 the ladder's feedback is 1, so a constant signal comes out at 2 * 1 / (1 + 1) = 1.
    const auto withFeedback = [] (Complex z, Complex forward, double feedback) { return forward / (1.0 + feedback * forward / z); };
    expectResponses<LadderSubType> ({ [&] (auto z, auto) { return 2.0 * withFeedback (z, std::pow (onePole (z, 1.0 - w), 4), q / 2.0); } });

    const auto moog = [&] (auto z, auto)
    {
        const auto fc = 1.16 * w / pi;
        // At z = 1 the factor 0.35013 makes up for the zeros, as (1 + 0.3)^4 is 2.8561.
        return 2.0 * withFeedback (z, 0.35013 * std::pow (onePole (z, 1.0 - fc) * (1.0 + 0.3 / z), 4), (1.0 - 0.15 * fc * fc) * q / 2.0);
    };
    expectResponses<MoogFilterSubType> ({ moog, moog, moog });

    const auto a = (1.0 - w / pi) / (1.0 + w / pi);
    // Six first-order allpasses stand in the loop, and the leading 1 adds the dry signal. The
    // feedback is negative, about -0.175 for this q, so the loop adds to its input.
    expectResponses<PhaseAllpassSubType> (
        { [&] (auto z, auto) { return 1.0 + withFeedback (z, std::pow ((1.0 / z - a) / (1.0 - a / z), 6), -(q - 0.3) * 0.99 / 9.6); } });
}

TEST (FilterSubTypes, TheRingModulatorMultipliesAllChannelsByOneCarrier)
{
    MultiChannelFilter<RingmodFilterSubType> filter;
    filter.setQ (5.1);
    auto audio = makeConstant (2, 500, 1.0f);
    filter.render ({ channelsOf (audio), 0, 500 });

    // Dividing i by 2 drops the remainder, so both channels of a frame expect the same carrier
    // value. A carrier that moved on per channel would fail at i = 1, with about 0.57 instead of
    // 0.5.
    for (int i = 0; i < 1000; ++i)
        ASSERT_NEAR (audio.getSample (i % 2, i / 2), 0.5 + 0.5 * std::sin (2.0 * pi * cutoff * (i / 2) / rate), 1e-5);
}

template <typename SubType>
struct EveryFilter : testing::Test
{
};

using SubTypes = testing::Types<SimpleOnePoleSubType, StateVariableFilterSubType, StateVariableEqSubType, StaticBiquadSubType,
                                MoogFilterSubType, LadderSubType, LinkwitzRiley, PhaseAllpassSubType, RingmodFilterSubType>;
TYPED_TEST_SUITE (EveryFilter, SubTypes);

TYPED_TEST (EveryFilter, StaysStableAtTheExtremesAndResetsToSilence)
{
    const auto noise = makeNoise (17, 3000, 1);

    // The modes run from one below the list to one past its end. The settings include a cutoff
    // above half the sample rate, a frequency that is no number, and gains of zero and below.
    for (int mode = -1; mode <= (int) std::size (TypeParam::modes); ++mode)
        for (const auto& [sampleRate, frequency, resonance, factor] :
             { std::tuple (22050.0, 30000.0, 5.0, 25.0), { 192000.0, 5.0, 12.0, 0.0 }, { rate, std::nan (""), 0.0, -1.0 } })
        {
            MultiChannelFilter<TypeParam> filter;
            filter.setSampleRate (sampleRate);
            filter.setType (mode);
            filter.setFrequency (frequency);
            filter.setQ (resonance);
            filter.setGain (factor);
            auto audio = noise;

            // Made after the copy of the noise, which allocates, and in scope until the end of the
            // pass, so render, reset and processFrame all run under it.
            const AllocationGuard guard;
            filter.render ({ channelsOf (audio), 0, 3000 });
            EXPECT_LT (audio.getRMSLevel (15, 2000, 1000), 50.0f) << "mode " << mode << " at " << sampleRate;
            // The level above is that of the sixteenth channel; the seventeenth has to come
            // through render unchanged.
            EXPECT_EQ (audio.getSample (16, 100), noise.getSample (16, 100));
            EXPECT_TRUE (std::isfinite (filter.getApproximateCoefficients().coefficients.coefficients[0]));

            filter.reset();
            std::array<float, 17> frame {};
            filter.processFrame (frame);

            if constexpr (! requires { TypeParam::keepsMemoryOnReset; })
            {
                EXPECT_EQ (frame, decltype (frame) {});
            }
        }
}

TYPED_TEST (EveryFilter, FramesAndBlocksGiveTheSameAudio)
{
    MultiChannelFilter<TypeParam> byBlock, byFrame;
    const auto input = makeNoise (3, 2048, 1);
    auto audio = input;

    for (int i = 0; i < 2048; ++i)
    {
        // The change falls on a multiple of 64, before the block that starts there and before the
        // frame of the same index, so both filters take it up at the same sample.
        if (i == 128)
            for (auto* filter : { &byBlock, &byFrame })
                filter->setFrequency (5000.0);

        if (i % 64 == 0)
            byBlock.render ({ channelsOf (audio), i, 64 });

        std::array frame { input.getSample (0, i), input.getSample (1, i), input.getSample (2, i) };
        byFrame.processFrame (frame);
        ASSERT_NEAR (frame[(size_t) i % 3], audio.getSample (i % 3, i), 1e-6f) << i;
    }
}

TEST (MultiChannelFilter, AModeThatTheSubTypeLacksReachesIt)
{
    // A filter whose mode was never set runs its first; one set to a mode it lacks passes the audio, or mutes it.
    const auto noise = makeNoise (5, 256, 1);

    // The first argument only names the sub type. One filter runs through all the modes, each on a
    // new copy of the noise, and the audio of the last is returned.
    const auto renderAfter = [&]<typename SubType> (SubType, std::initializer_list<int> modes)
    {
        MultiChannelFilter<SubType> filter;
        filter.setSampleRate (rate);
        auto audio = noise;

        for (const auto mode : modes)
        {
            filter.setType (mode);
            audio = noise;
            filter.render ({ channelsOf (audio), 0, 256 });
        }

        return audio;
    };

    EXPECT_GT (getLargestDifference (renderAfter (SimpleOnePoleSubType(), { -1 }), noise), 0.1f);
    // After a mode that exists, the same -1 counts as a lacking one, and the audio passes exactly.
    EXPECT_EQ (getLargestDifference (renderAfter (SimpleOnePoleSubType(), { 1, -1 }), noise), 0.0f);
    EXPECT_EQ (getLargestDifference (renderAfter (SimpleOnePoleSubType(), { 2 }), noise), 0.0f);
    EXPECT_EQ (getLargestDifference (renderAfter (StateVariableFilterSubType(), { 0, -1 }), noise), 0.0f);
    EXPECT_EQ (renderAfter (LinkwitzRiley(), { 0, -1 }).getMagnitude (0, 256), 0.0f);

    // A biquad that never had coefficients passes blocks, and mutes frames; it keeps the last ones that it had.
    EXPECT_EQ (getLargestDifference (renderAfter (StaticBiquadSubType(), { 6 }), noise), 0.0f);
    EXPECT_GT (getLargestDifference (renderAfter (StaticBiquadSubType(), { 0, 6 }), noise), 0.1f);

    MultiChannelFilter<StaticBiquadSubType> biquad;
    biquad.setType (6);
    std::array frame { 0.5f, -0.25f };
    biquad.processFrame (frame);
    EXPECT_EQ (frame, (std::array { 0.0f, 0.0f }));
}

TEST (MultiChannelFilter, AFramePathHearsAModeChangeAtTheNextFrameAndItsCoefficientsAtTheNextUpdate)
{
    // Changed at frame 100, between the updates at 64 and 128.
    const auto input = makeNoise (7, 128, 1);
    // The run ends just before the update at 128, so the frames from 100 on still use the
    // coefficients calculated at 64.
    const auto run = [&]<typename SubType> (SubType, int first, int then)
    {
        MultiChannelFilter<SubType> filter;
        filter.setSampleRate (rate);
        filter.setType (first);
        std::vector<float> out;

        for (int i = 0; i < 128; ++i)
        {
            if (i == 100)
                filter.setType (then);

            std::array frame { input.getSample (0, i) };
            filter.processFrame (frame);
            out.push_back (frame[0]);
        }

        return out;
    };

    // The one pole and the crossover share their memory and coefficients between modes, so the outputs add up at once.
    const auto low = run (SimpleOnePoleSubType(), 0, 0), high = run (SimpleOnePoleSubType(), 0, 1);
    const auto lowBand = run (LinkwitzRiley(), 0, 0), highBand = run (LinkwitzRiley(), 0, 1), both = run (LinkwitzRiley(), 0, 2);

    for (size_t i = 100; i < 128; ++i)
    {
        EXPECT_NEAR (low[i] + high[i], input.getSample (0, (int) i), 1e-6f) << i;
        EXPECT_NEAR (lowBand[i] + highBand[i], both[i], 1e-6f) << i;
    }

    // The biquad forgets at once, and goes on with the low pass's coefficients until the next update.
    const auto biquad = run (StaticBiquadSubType(), 0, 1);
    // Starts at frame 100 with empty memory and in the first mode, the low pass. An exact match
    // with the switched filter shows that its memory is gone and its old coefficients remain.
    MultiChannelFilter<StaticBiquadSubType> fresh;
    fresh.setSampleRate (rate);

    for (int i = 100; i < 128; ++i)
    {
        std::array frame { input.getSample (0, i) };
        fresh.processFrame (frame);
        EXPECT_EQ (biquad[(size_t) i], frame[0]) << i;
    }
}

TEST (MultiChannelFilter, APhaserRingsOnThroughAReset)
{
    // Whether by a reset, a new rate or a new channel count.
    const auto noise = makeNoise (9, 512, 2);

    for (const auto& resetting : std::initializer_list<std::function<void (MultiChannelFilter<PhaseAllpassSubType>&)>> {
             [] (auto& f) { f.reset(); }, [] (auto& f) { f.setSampleRate (rate); }, [] (auto& f) { f.setNumChannels (1); } })
    {
        std::array<MultiChannelFilter<PhaseAllpassSubType>, 2> phasers;
        auto outputs = std::array { noise, noise };

        for (size_t i = 0; i < 2; ++i)
        {
            phasers[i].setSampleRate (rate);
            // By the formula in the transfer function test, this q gives a feedback of 8.7 * 0.99
            // / 9.6 in size, about 0.9, so a lost memory would change the second half.
            phasers[i].setQ (9.0);
            phasers[i].render ({ channelsOf (outputs[i]), 0, 256 });
        }

        resetting (phasers[0]);

        for (size_t i = 0; i < 2; ++i)
            phasers[i].render ({ channelsOf (outputs[i]), 256, 256 });

        EXPECT_EQ (getLargestDifference (outputs[0], outputs[1]), 0.0f);
    }
}

TEST (MultiChannelFilter, AChangeJumpsAtFirstAndThenRampsAStepABlock)
{
    MultiChannelFilter<SimpleOnePoleSubType> filter;
    filter.setSampleRate (rate);
    filter.setSmoothing (0.01);

    // The first sample of the impulse response tells the cutoff, and the silence after it lets the memory die away.
    const auto measureCutoff = [&] (double modulation = 1.0)
    {
        auto audio = makeConstant (1, 8000, 0.0f);
        audio.setSample (0, 0, 1.0f);
        filter.render ({ channelsOf (audio), 0, 8000, modulation });
        // The low pass answers the impulse with 1 - exp (-w) at once, and this solves that for the
        // cutoff: a first sample of 0.248 means 2000 Hz.
        return -std::log (1.0 - audio.getSample (0, 0)) * rate / (2.0 * pi);
    };

    filter.setFrequency (2000.0);
    EXPECT_NEAR (measureCutoff(), 2000.0, 0.1);

    // 0.01 s is 441 samples, or 6 whole steps of 64, so the 600 Hz are covered 100 at a time. A
    // render takes one step however long it is, and setting the same target again does not restart
    // the ramp.
    for (const auto expected : { 2100.0, 2200.0, 2300.0, 2400.0, 2500.0, 2600.0, 2600.0 })
    {
        filter.setFrequency (2600.0);
        EXPECT_NEAR (measureCutoff(), expected, 0.1);
    }

    // Modulation is not a plain factor on the cutoff: half of 2600 is 1300, which the tolerance of
    // 0.1 would refuse.
    EXPECT_NEAR (measureCutoff (0.5), 1310.0, 0.1);

    // A time of more steps than an int counts still ramps, and one that is no number jumps.
    for (const auto& [seconds, expected] : { std::pair (1.0e9, 2600.0), { std::nan (""), 4000.0 } })
    {
        filter.setSmoothing (seconds);
        measureCutoff();
        filter.setFrequency (4000.0);
        EXPECT_NEAR (measureCutoff(), expected, 0.1) << seconds;
        filter.setFrequency (2600.0);
    }
}

TEST (MultiChannelFilter, SkippedSmoothingJumpsToTheTargetsAndKeepsTheMemory)
{
    // After a block of noise at one cutoff, the next at another: with the smoothing skipped it is what a filter that never
    // smooths gives, from the same memory; a reset forgets the memory, and without either the cutoff glides.
    const auto render = [] (double smoothing, void (*between) (MultiChannelFilter<SimpleOnePoleSubType>&))
    {
        MultiChannelFilter<SimpleOnePoleSubType> filter;
        filter.setType (1);
        filter.setSampleRate (rate);
        filter.setSmoothing (smoothing);
        filter.setFrequency (1000.0);
        auto first = makeNoise (2, 512, 1, 0.5f), second = makeNoise (2, 512, 2, 0.5f);
        filter.render ({ channelsOf (first), 0, 512 });
        filter.setFrequency (5000.0);
        between (filter);
        filter.render ({ channelsOf (second), 0, 512 });
        return second;
    };

    // Without smoothing, the second block runs at 5000 Hz from its first sample. The two
    // differences above 0.01 show that this noise can tell a lost memory or a glide from a jump.
    const auto jumps = render (0.0, [] (auto&) {});
    EXPECT_EQ (getLargestDifference (render (0.01, [] (auto& filter) { filter.skipSmoothing(); }), jumps), 0.0f);
    EXPECT_GT (getLargestDifference (render (0.01, [] (auto& filter) { filter.reset(); }), jumps), 0.01f);
    EXPECT_GT (getLargestDifference (render (0.01, [] (auto&) {}), jumps), 0.01f);
}

TEST (MultiChannelFilter, ABlockOfAnotherChannelCountIsFilteredAsTheUpdateBeforeTheResetLeftIt)
{
    MultiChannelFilter<SimpleOnePoleSubType> filter;
    filter.setSampleRate (rate);
    filter.setSmoothing (0.01);
    filter.setFrequency (2000.0);

    // As in the test above: 6 steps of 100 Hz, told by the first sample of each impulse response.
    const auto measureCutoff = [&] (int numChannels)
    {
        auto audio = makeConstant (numChannels, 8000, 0.0f);
        audio.setSample (numChannels - 1, 0, 1.0f);
        filter.render ({ channelsOf (audio), 0, 8000 });
        return -std::log (1.0 - audio.getSample (numChannels - 1, 0)) * rate / (2.0 * pi);
    };

    EXPECT_NEAR (measureCutoff (2), 2000.0, 0.1);
    filter.setFrequency (2600.0);

    // The block that brings one channel runs the first step of the ramp, from silence, and the reset ends the ramp.
    EXPECT_NEAR (measureCutoff (1), 2100.0, 0.1);
    // Had the ramp gone on, this block would give 2200.
    EXPECT_NEAR (measureCutoff (1), 2600.0, 0.1);
}
} // namespace vexa::test
