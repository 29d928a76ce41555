// A state restored while the binaries play, as a workstation's preset change, undo or A/B comparison restores one.

#include "host/Render.h"
#include "support/Signals.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace host
{
namespace
{
using Buffer = juce::AudioBuffer<float>;

constexpr double sampleRate = 44100.0, changeSeconds = 1.5;
constexpr int changeAt = (int) (changeSeconds * sampleRate), length = 3 * 44100;

// Items of the selector, counted from 0: a space with a short gap before its first sound, and the one with the longest.
constexpr int cinematicLove = 2, stadiumVox = 10;

/** A held 200 Hz tone with harmonics up to 10 kHz, as a bowed or blown note has. */
Clip makeHeldTone()
{
    Clip clip { Buffer (2, length), sampleRate };

    for (int i = 0; i < length; ++i)
    {
        auto sum = 0.0;

        for (int harmonic = 1; harmonic <= 50; ++harmonic)
            sum += std::sin (2.0 * std::numbers::pi * 200.0 * harmonic * i / sampleRate) / harmonic;

        for (int channel = 0; channel < 2; ++channel)
            clip.samples.setSample (channel, i, 0.2f * (float) sum);
    }

    return clip;
}

/** A hit eight times a second: a burst of noise that dies away in 10 ms, as a rim shot or a hi-hat does. */
Clip makeClickTrain()
{
    Clip clip { Buffer (2, length), sampleRate };
    clip.samples.clear();
    const auto noise = vexa::test::makeNoise (2, length, 5, 0.5f);

    for (int hit = 0; hit * 5512 < length; ++hit)
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 2000 && hit * 5512 + i < length; ++i)
                clip.samples.setSample (channel, hit * 5512 + i,
                                        noise.getSample (channel, hit * 5512 + i) * std::exp ((float) -i / 441.0f));

    return clip;
}

/** What one binary makes of the clip with its dry path off, starting in one space and restoring the state with the
    others at their times. */
Buffer renderWet (Format format, const Clip& clip, int space, std::vector<Options::ImpulseChange> changes = {})
{
    const vexa::test::TemporaryFolder folder;
    Options options;
    options.format = format;
    options.impulseIndex = space;
    options.impulseChanges = std::move (changes);
    options.settings = { { "DryOut", 0.0f } };
    options.tailSeconds = 0.0;

    const auto plugin = HostedPlugin::load (format);
    options.applyTo (*plugin);
    render (*plugin, clip, folder / "out.wav", options);
    return Clip::read (folder / "out.wav").samples;
}

double getEnergy (const Buffer& buffer, int start, int numSamples)
{
    auto sum = 0.0;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = start; i < start + numSamples; ++i)
            sum += juce::square ((double) buffer.getSample (channel, i));

    return sum;
}

/** What lies above 4 kHz, through a fourth-order high pass. */
Buffer getHighs (Buffer buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int stage = 0; stage < 2; ++stage)
        {
            juce::IIRFilter filter;
            filter.setCoefficients (juce::IIRCoefficients::makeHighPass (sampleRate, 4000.0));
            filter.processSamples (buffer.getWritePointer (channel), buffer.getNumSamples());
        }

    return buffer;
}

double toDecibels (double energyRatio) { return 10.0 * std::log10 (std::max (energyRatio, 1.0e-30)); }

/** Holds a render with a change from one space to another to the renders that stay in either. */
void expectAHandOverWithoutACut (const Buffer& changed, const Buffer& old, const Buffer& next)
{
    constexpr int ms = 44;
    const auto peak = old.getMagnitude (0, old.getNumSamples());
    ASSERT_GT (peak, 0.01f);

    // The old space plays on untouched until the new one takes over, at once or, with no input to give the new
    // convolvers, once the new space's first sound has had some.
    int takeOver = 0;

    while (takeOver < length && std::abs (changed.getSample (0, takeOver) - old.getSample (0, takeOver)) <= 1.0e-6f * peak)
        ++takeOver;

    EXPECT_GE (takeOver, changeAt) << "changed before the restore";
    EXPECT_LT (takeOver, changeAt + 270 * ms) << "no change was heard";

    // It fades: in the first millisecond of the crossfade, the old space is still nearly all that is heard.
    Buffer difference;
    difference.makeCopyOf (changed);

    for (int channel = 0; channel < 2; ++channel)
        difference.addFrom (channel, 0, old, channel, 0, length, -1.0f);

    EXPECT_LT (toDecibels (getEnergy (difference, takeOver, ms) / getEnergy (old, takeOver, ms)), -15.0) << "the old space was cut";

    // No hole and no click: the wet signal, and what lies above 4 kHz in it, stays near what either space alone gives.
    const auto highs = getHighs (changed), oldHighs = getHighs (old), nextHighs = getHighs (next);

    for (int start = changeAt - 20 * ms; start < changeAt + 400 * ms; start += 5 * ms)
    {
        SCOPED_TRACE ("window at " + juce::String ((double) start / sampleRate, 3) + " s");
        const auto quieter = std::min (getEnergy (old, start, 5 * ms), getEnergy (next, start, 5 * ms));
        EXPECT_GT (toDecibels (getEnergy (changed, start, 5 * ms) / quieter), -20.0) << "the wet signal falls away";

        const auto heard = getEnergy (highs, start, 20 * ms);
        const auto oldLevel = getEnergy (oldHighs, start, 20 * ms), nextLevel = getEnergy (nextHighs, start, 20 * ms);
        EXPECT_GT (toDecibels (heard / std::min (oldLevel, nextLevel)), -6.0) << "above 4 kHz";
        EXPECT_LT (toDecibels (heard / std::max (oldLevel, nextLevel)), 6.0) << "above 4 kHz";
    }
}

class Restore : public testing::TestWithParam<Format>
{
protected:
    const vexa::test::TemporaryHome home;
};
} // namespace

TEST_P (Restore, OfAnotherSpaceHandsTheReverbOverWithoutACut)
{
    for (const auto& [name, clip] : { std::pair { "held tone", makeHeldTone() }, std::pair { "click train", makeClickTrain() } })
        for (const auto& [from, to] : { std::pair { cinematicLove, stadiumVox }, std::pair { stadiumVox, cinematicLove } })
        {
            SCOPED_TRACE (juce::String (name) + " from " + juce::String (from) + " to " + juce::String (to));
            const auto changed = renderWet (GetParam(), clip, from, { { changeSeconds, to } });
            expectAHandOverWithoutACut (changed, renderWet (GetParam(), clip, from), renderWet (GetParam(), clip, to));
        }
}

TEST_P (Restore, OfTheSpaceThatPlaysChangesNothingThatIsHeard)
{
    const auto clip = makeClickTrain();
    const auto steady = renderWet (GetParam(), clip, stadiumVox);
    const auto restored = renderWet (GetParam(), clip, stadiumVox, { { 0.5, stadiumVox }, { changeSeconds, stadiumVox } });
    EXPECT_EQ (vexa::test::getLargestDifference (restored, steady), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (BothFormats, Restore, testing::Values (Format::vst3, Format::vst2),
                          [] (const auto& info) { return info.param == Format::vst3 ? "vst3" : "vst2"; });
} // namespace host
