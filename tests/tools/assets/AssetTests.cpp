#include "assets/Acoustics.h"
#include "assets/Artwork.h"
#include "assets/ImpulseSynthesis.h"
#include "assets/Spectrograms.h"
#include "dsp/Fft.h"
#include "dsp/filters/MultiChannelFilter.h"
#include "support/Painting.h"
#include "support/Signals.h"

#include <gmock/gmock.h>

#include <future>

namespace assets
{
namespace
{
using namespace vexa;
using namespace vexa::test;
using Buffer = juce::AudioBuffer<float>;

template <typename SubType>
Buffer filtered (Buffer audio, int mode, double frequency)
{
    MultiChannelFilter<SubType> filter;
    filter.setType (mode);
    filter.setFrequency (frequency);
    filter.render ({ channelsOf (audio), 0, audio.getNumSamples() });
    return audio;
}

double getEnergy (std::span<const float> samples) { return std::inner_product (samples.begin(), samples.end(), samples.begin(), 0.0); }

/** From the fall of the energy still to come, between -10 and -40 dB, in the octave round 1 kHz. */
double measureDecayTime (const Buffer& impulse)
{
    const auto band = filtered<LinkwitzRiley> (filtered<LinkwitzRiley> (impulse, 0, 1414.0), 1, 707.0);
    const auto total = getEnergy (samplesOf (band, 0)) + getEnergy (samplesOf (band, 1));
    auto remaining = total;
    auto numSamples = 0;

    for (int i = 0; remaining > total * 1e-4; ++i)
    {
        remaining -= juce::square ((double) band.getSample (0, i)) + juce::square ((double) band.getSample (1, i));
        numSamples += remaining < total * 0.1 ? 1 : 0;
    }

    return 2.0 * numSamples / impulseSampleRate;
}

/** Wet against dry, in decibels, at the stored settings, for a programme of a tone in every sixth of an octave. */
double measureWetLevel (const Buffer& impulse)
{
    const auto wet = filtered<SimpleOnePoleSubType> (impulse, 0, 5102.8);
    Fft fft (1 << 19);
    std::copy_n (wet.getReadPointer (0), wet.getNumSamples(), fft.getSamples().begin());
    fft.forward();

    auto power = 0.0;

    for (int band = 0; band < 34; ++band)
    {
        const auto first = (size_t) (100.0 * std::exp2 (band / 6.0) / impulseSampleRate * (1 << 19)), count = first / 8;

        for (const auto bin : fft.getBins().subspan (first, count))
            power += std::norm (bin) / (double) count / 34.0;
    }

    return 10.0 * std::log10 (power) - 19.43 - 9.27 - 6.02;
}

/** Clean apart from what the test gives it: a diffuse hall without walls, made to show one fault at a time. */
constexpr ImpulseRecipe diffuseHall {
    .name = "Fixture", .decay = { 2.4, 2.0, 1.4 }, .tone = { 0, -6 }, .predelay = 0.02, .swell = 0.05, .diffusion = 0.1
};

/** The law that made the top of a slow swell hiss: the decay runs from the swell's end back through the rise, so that a
    band that dies quickly is loudest early and above its level. */
double decayThroughTheSwell (double time, double swell, double decayTime)
{
    return time <= 0.0 ? 0.0
                       : juce::square (std::sin (0.5 * std::numbers::pi * std::min (1.0, time / swell)))
                             * std::pow (10.0, -3.0 * (time - swell) / decayTime);
}

/** What the tail does wrong as it rises, from its shape alone, band by band in each channel: a band that is loudest
    before one below it, or louder than as its swell ends. The noise of a response would hide a decibel. */
std::vector<juce::String> describeRiseFaults (const ImpulseRecipe& recipe, TailLaw law)
{
    constexpr double step = 0.0005;
    std::vector<juce::String> faults;

    for (int channel = 0; channel < 2; ++channel)
    {
        const TailShape shape (recipe, channel, law);
        auto latestPeakBelow = 0.0;

        for (int band = 0; band < TailShape::numBands; ++band)
        {
            auto peak = 0.0, peakTime = 0.0;

            for (auto time = 0.0; time < shape.getSwellEnd (band) + 3.0; time += step)
                if (const auto gain = shape.getGain (band, time); gain > peak)
                    peak = gain, peakTime = time;

            const auto name = juce::String (TailShape::getFrequency (band), 0) + " Hz ";
            const auto overshoot = juce::Decibels::gainToDecibels (peak / shape.getGain (band, shape.getSwellEnd (band)));

            if (peakTime < latestPeakBelow - step)
                faults.push_back (name + "peaks before a band below it, by seconds: " + juce::String (latestPeakBelow - peakTime, 3));

            if (overshoot > 1.0)
                faults.push_back (name + "overshoots its level at the swell's end, by decibels: " + juce::String (overshoot, 1));

            latestPeakBelow = std::max (latestPeakBelow, peakTime);
        }
    }

    return faults;
}

/** The figures that the maker's own files have: each response is made once for all the tests. */
const std::vector<Acoustics>& measureAll()
{
    static const auto all = []
    {
        std::vector<std::future<Acoustics>> pending;

        for (const auto& recipe : impulseRecipes)
            pending.push_back (
                std::async (std::launch::async, [&] { return measureAcoustics (synthesiseImpulse (recipe), impulseSampleRate); }));

        std::vector<Acoustics> measured;

        for (auto& each : pending)
            measured.push_back (each.get());

        return measured;
    }();

    return all;
}

juce::Image throughJpeg (const juce::Image& image)
{
    const auto jpeg = encodeJpeg (image);
    return juce::ImageFileFormat::loadFrom (jpeg.getData(), jpeg.getSize());
}
} // namespace

TEST (ImpulseResponses, MeetTheirRecipesAtOneLoudness)
{
    const juce::Image sheet (juce::Image::RGB, 3 * 460, 4 * 180, true, juce::SoftwareImageType());
    juce::Graphics g (sheet);
    std::vector<double> wetLevels;

    for (const auto& recipe : impulseRecipes)
    {
        SCOPED_TRACE (recipe.name);
        const auto impulse = synthesiseImpulse (recipe);
        const auto length = impulse.getNumSamples();
        const auto left = samplesOf (impulse, 0), right = samplesOf (impulse, 1);

        EXPECT_NEAR (measureDecayTime (impulse), recipe.decay.mid, 0.1 * recipe.decay.mid);
        EXPECT_LT (impulse.getMagnitude (0, length), 1.0f);
        EXPECT_LE (length, 10 * (int) impulseSampleRate) << "longer than the reported tail";
        EXPECT_EQ (impulse.getMagnitude (0, 400), 0.0f) << "direct sound";
        EXPECT_LT (std::abs (std::accumulate (left.begin(), left.end(), 0.0)), 0.01 * std::sqrt (getEnergy (left))) << "DC";

        const auto correlation = std::inner_product (left.begin() + 10000, left.end(), right.begin() + 10000, 0.0);
        EXPECT_LT (std::abs (correlation) / std::sqrt (getEnergy (left.subspan (10000)) * getEnergy (right.subspan (10000))), 0.3);

        auto loudest = 0.0f;

        for (int start = 0; start + 2205 < length; start += 2205)
            loudest = std::max (loudest, impulse.getRMSLevel (0, start, 2205));

        EXPECT_LT (juce::Decibels::gainToDecibels (impulse.getRMSLevel (0, length - 2205, 2205) / loudest), -70.0f);

        const auto place = (int) wetLevels.size();
        EXPECT_NEAR (wetLevels.emplace_back (measureWetLevel (impulse)), -12.0, 2.0);
        drawSpectrogram (g, { place % 3 * 460, place / 3 * 180, 455, 175 }, impulse, recipe.name);
    }

    EXPECT_LT (std::ranges::max (wetLevels) - std::ranges::min (wetLevels), 1.5);
    EXPECT_EQ (getLargestDifference (synthesiseImpulse (impulseRecipes[4]), synthesiseImpulse (impulseRecipes[4])), 0.0f);
    savePicture (sheet, "impulse-responses");
}

TEST (ImpulseResponses, DecayAsRealSpacesDo)
{
    for (size_t index = 0; index < impulseRecipes.size(); ++index)
    {
        const auto& recipe = impulseRecipes[index];
        const auto& a = measureAll()[index];
        SCOPED_TRACE (recipe.name);
        EXPECT_THAT (describeFaults (a, std::string_view (recipe.name) == "Covered In Light"), testing::IsEmpty());
    }
}

TEST (ImpulseResponses, RiseWithTheBandsBelowThemAndNoHigher)
{
    for (const auto& recipe : impulseRecipes)
        EXPECT_THAT (describeRiseFaults (recipe, riseThenDecay), testing::IsEmpty()) << recipe.name;

    // A slow swell as the largest space has, under the law that made it hiss.
    auto slowSwell = diffuseHall;
    slowSwell.swell = 0.9;
    const auto rise = describeRiseFaults (slowSwell, decayThroughTheSwell);
    const auto has = [] (const std::vector<juce::String>& faults, const char* fault)
    { return std::ranges::any_of (faults, [&] (const juce::String& each) { return each.contains (fault); }); };
    EXPECT_TRUE (has (rise, "peaks before a band below it"));
    EXPECT_TRUE (has (rise, "overshoots its level"));
    EXPECT_TRUE (
        has (describeFaults (measureAcoustics (synthesiseImpulse (slowSwell, decayThroughTheSwell), impulseSampleRate), false), "hisses"));
    EXPECT_THAT (describeFaults (measureAcoustics (synthesiseImpulse (slowSwell), impulseSampleRate), false), testing::IsEmpty());
}

TEST (ImpulseResponses, AreDistinctSpaces)
{
    for (size_t first = 0; first < impulseRecipes.size(); ++first)
        for (auto second = first + 1; second < impulseRecipes.size(); ++second)
            EXPECT_GE (countDifferences (measureAll()[first], measureAll()[second]), 4)
                << impulseRecipes[first].name << " against " << impulseRecipes[second].name;
}

TEST (ImpulseResponses, MeasuresFindEachFaultThatWasHeard)
{
    auto airless = diffuseHall, tilted = diffuseHall, sweep = diffuseHall;
    airless.decay.high = 3.2;
    tilted.tone.high = 6.0;
    sweep.sweep = 1.2;

    for (const auto& [recipe, fault] : { std::pair (airless, "8 kHz outlasts the air"),
                                         { airless, "8 kHz outlasts 1 kHz" },
                                         { tilted, "tilted up at 8 kHz" },
                                         { sweep, "8000 Hz late to arrive" } })
    {
        const auto faults = describeFaults (measureAcoustics (synthesiseImpulse (recipe), impulseSampleRate), false);
        EXPECT_TRUE (std::ranges::any_of (faults, [&] (const juce::String& each) { return each.startsWith (fault); })) << fault;
    }
}

TEST (ImpulseResponses, MeasuresFindARepeatTrainAndASway)
{
    auto shortHall = diffuseHall;
    shortHall.decay = { 1.4, 1.2, 0.9 };

    for (const auto& hall : { diffuseHall, shortHall })
    {
        SCOPED_TRACE (hall.decay.mid);
        const auto clean = measureAcoustics (synthesiseImpulse (hall), impulseSampleRate);
        EXPECT_LT (clean.repeat, 0.25);
        EXPECT_LT (clean.sway, 0.3);

        // The two trains that were heard, and one between them, each repeat louder by about 6 dB on its side.
        for (const auto& [interval, level] : { std::pair (0.19, 1.0), { 0.23, 2.0 }, { 0.31, 1.0 } })
        {
            auto train = hall;
            train.echo = { interval, level };
            const auto measured = measureAcoustics (synthesiseImpulse (train), impulseSampleRate).repeat;
            EXPECT_GT (measured, 0.25) << interval << " s at " << level;
        }

        for (const auto depth : { 0.2, 0.5 })
        {
            auto sway = hall;
            sway.ripple = { 4.5, depth };
            EXPECT_GT (measureAcoustics (synthesiseImpulse (sway), impulseSampleRate).sway, 0.3) << depth;
        }
    }
}

TEST (Artwork, KnobsMeetTheBackgroundWithoutASeam)
{
    const auto original = drawBackground(), background = throughJpeg (original);
    ASSERT_EQ (background.getBounds(), juce::Rectangle (1100, 500));
    EXPECT_EQ (encodeJpeg (drawBackground()), encodeJpeg (original));

    const auto face = background.createCopy();
    juce::Graphics g (face);
    auto frameIndex = 0;

    for (const auto& knob : layout::knobs)
    {
        const auto strip = throughJpeg (drawFilmstrip (knob, original));
        ASSERT_EQ (strip.getBounds(), juce::Rectangle (110, 130 * 110));

        const auto frame = strip.getClippedImage ({ 0, frameIndex * 110, 110, 110 });
        const auto x = knob.getBox().x * 10 / 7, y = knob.getBox().y * 10 / 7;
        const auto surroundings = background.getPixelAt (x - 2, y - 2);

        for (const auto edge : { juce::Rectangle (110, 1), { 0, 109, 110, 1 }, { 1, 110 }, { 109, 0, 1, 110 } })
            EXPECT_EQ (countPixels (frame, edge, surroundings, 8), 110) << knob.parameter << " " << edge.toString();

        g.drawImageAt (frame, x, y);
        frameIndex += 21;
    }

    savePicture (face, "artwork");
}
} // namespace assets
