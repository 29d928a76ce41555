/*
 * Checks pitch detection and spectrum helpers against inputs whose answers can be worked out by
 * hand. The pitch tests feed generated waves to the estimators, and a list of raw pitches to a
 * tracker. The spectrum tests window runs of ones, so that each sample read back is the window's
 * own weight, and take a small spectrum to polar form and back.
 */
#include "dsp/analysis/PitchDetection.h"
#include "dsp/analysis/SpectrumMath.h"

#include <gtest/gtest.h>

namespace vexa
{
namespace
{
std::vector<float> sine (double frequency, double sampleRate, size_t length)
{
    std::vector<float> samples (length);

    for (size_t i = 0; i < length; ++i)
        samples[i] = (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (double) i / sampleRate);

    return samples;
}

TEST (PitchDetection, FindsASineWithinOnePercent)
{
    EXPECT_NEAR (PitchDetection::computeWaveletPitch (sine (440.0, 44100.0, 4096)), 440.0, 4.4);

    for (const auto rate : { 44100.0, 96000.0 })
        for (const auto frequency : { 82.4, 440.0, 1200.0 })
            EXPECT_NEAR (PitchDetection::detectPitch (sine (frequency, rate, 30000), rate), frequency, frequency / 100.0) << rate;
}

TEST (PitchDetection, LooksAtCoarserLevelsWhenTheFinestShowsNoPeak)
{
    // Every turn of this wave is followed by a sample below the peak threshold, so the full rate shows no extremum at
    // all. The halved rates show a period of 100 samples, which is the pitch.
    std::vector<float> samples;

    // Each pass adds 2 * 10 * 5 = 100 samples, so the wave ends at 4100, and 44100 / 100 gives
    // 441.
    while (samples.size() < 4096)
        for (const auto sign : { 1.0f, -1.0f })
            for (int k = 0; k < 10; ++k)
                for (const auto level : { 0.74f, 0.745f, 0.8f, 0.9f, 1.0f })
                    samples.push_back (sign * level);

    EXPECT_NEAR (PitchDetection::computeWaveletPitch (samples), 441.0, 0.5);
}

TEST (PitchDetection, FindsNothingInSilenceOrInTooLittle)
{
    EXPECT_EQ (PitchDetection::computeWaveletPitch (std::vector<float> (4096)), 0.0);
    EXPECT_EQ (PitchDetection::computeWaveletPitch ({}), 0.0);
    // The wavelet estimate finds a pitch in these same 4096 samples; detectPitch needs more and
    // answers 0.
    EXPECT_EQ (PitchDetection::detectPitch (sine (440.0, 44100.0, 4096), 44100.0), 0.0);
    EXPECT_EQ (PitchDetection::detectPitch (sine (440.0, 44100.0, 9000), 0.0), 0.0);
    EXPECT_EQ (PitchDetection::neededSampleCount (50), 4096);
    EXPECT_EQ (PitchDetection::neededSampleCount (3000), 64);
}

TEST (PitchDetection, MixesAStereoBufferDown)
{
    juce::AudioBuffer<float> buffer (2, 8192);
    // The first channel stays silent, so reading it alone would find no pitch.
    buffer.clear();
    buffer.copyFrom (1, 0, sine (440.0, 48000.0, 8192).data(), 8192);

    // The range runs past the end: from 100 on, only 8092 samples are there.
    EXPECT_NEAR (PitchDetection::detectPitch (buffer, 100, 100000, 48000.0), 440.0, 4.4);
}

TEST (PitchDetection, TrackerUndoesOctaveJumpsAndBridgesGaps)
{
    // Raw pitch, then the pitch expected back. The rows share one tracker, so their order matters:
    // once 220 has settled, its octaves 110 and 440, a single 0 and a stray 700 all give 220. The
    // next 0 gives 0, after which 700 is taken at once.
    const std::pair<double, double> steps[] { { 220, 220 }, { 220, 220 }, { 220, 220 }, { 110, 220 }, { 440, 220 },
                                              { 0, 220 },   { 700, 220 }, { 0, 0 },     { 700, 700 } };
    PitchDetection::PitchTracker tracker;

    for (const auto& step : steps)
        EXPECT_EQ (tracker.dynamicProcess (step.first), step.second) << "at step " << &step - steps;
}

TEST (SpectrumMath, WindowsTaperAndAnUnknownOneClears)
{
    using SpectrumMath::WindowType;

    for (const auto& [type, atQuarter] :
         { std::pair (WindowType::Rectangle, 1.0f), { WindowType::Hann, 0.5f }, { WindowType::Hamming, 0.54f }, { (WindowType) 9, 0.0f } })
    {
        // Of 65 samples, index 16 lies 16 / 64 of the way, where the window's cosine is 0: Hann
        // leaves 0.5 and Hamming 0.54.
        std::vector<float> samples (65, 1.0f);
        SpectrumMath::applyWindow (type, samples, false);
        EXPECT_NEAR (samples[16], atQuarter, 1.0e-5f) << SpectrumMath::getWindowName (type);
    }
}

TEST (SpectrumMath, ABufferIsWindowedInTheFirstHalfOfItsFirstChannel)
{
    // Half of 130 is 65 again, so index 16 is still the quarter point and index 65 the first
    // sample left alone.
    juce::AudioBuffer<float> buffer (2, 130);

    for (const auto& [type, atQuarter] : { std::pair (SpectrumMath::WindowType::Hann, 0.5f), { (SpectrumMath::WindowType) 9, 0.0f } })
    {
        std::fill_n (buffer.getWritePointer (0), 130, 1.0f);
        std::fill_n (buffer.getWritePointer (1), 130, 1.0f);
        SpectrumMath::applyWindow (type, buffer, false);

        EXPECT_NEAR (buffer.getSample (0, 16), atQuarter, 1.0e-5f);
        EXPECT_EQ (buffer.getSample (0, 65), 1.0f);
        EXPECT_EQ (buffer.getSample (1, 16), 1.0f);
    }

    juce::AudioBuffer<float> none;
    SpectrumMath::applyWindow (SpectrumMath::WindowType::Hann, none, true);
}

TEST (SpectrumMath, PolarFormRoundTripsAndScales)
{
    // Real and imaginary parts in turn: 3 - 4i has magnitude 5. The second bin's negative real
    // part needs a phase of pi, or it would come back as +1.
    const std::array spectrum { 3.0f, -4.0f, -1.0f, 0.0f };
    std::array<float, 2> magnitudes, phases;
    std::array<float, 4> rebuilt;

    SpectrumMath::toMagnitudes (spectrum, magnitudes);
    SpectrumMath::toPhases (spectrum, phases);
    SpectrumMath::fromPolar (magnitudes, phases, rebuilt);

    for (size_t i = 0; i < spectrum.size(); ++i)
        EXPECT_NEAR (rebuilt[i], spectrum[i], 1.0e-5f);

    SpectrumMath::scaleMagnitudes (magnitudes, true, false);
    EXPECT_NEAR (magnitudes[0], 13.979f, 1.0e-3f);
    // Works in place on the decibels from the call before, 20 * log10 (5) = 13.979. The result is
    // half of 5, so this does not simply undo that call.
    SpectrumMath::scaleMagnitudes (magnitudes, true, true);
    EXPECT_NEAR (magnitudes[0], 2.5f, 1.0e-4f);
}
} // namespace
} // namespace vexa
