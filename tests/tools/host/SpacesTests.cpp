#include "assets/Acoustics.h"
#include "assets/ImpulseRecipes.h"
#include "assets/ImpulseSynthesis.h"
#include "base/threads/RestRule.h"
#include "dsp/convolution/ImpulseShaping.h"
#include "dsp/convolution/MultithreadedConvolver.h"
#include "host/Options.h"
#include "host/Render.h"
#include "support/Signals.h"
#include "support/TemporaryFolder.h"
#include "support/Threads.h"

#include <gmock/gmock.h>

namespace host
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** The dry path off, the rest as stored. */
const std::vector<Options::Setting> wetAlone { { "DryOut", 0.0f } };

/** The dry path off and the wet path's filters wide open. */
const std::vector<Options::Setting> wetAtItsWidest { { "DryOut", 0.0f }, { "LPWet", 1.0f }, { "HPWet", 0.0f } };

/** What the binary makes of a unit impulse in a space, for as long as the tail that it reports. */
juce::AudioBuffer<float> renderSpace (int index, const std::vector<Options::Setting>& settings)
{
    const auto plugin = HostedPlugin::load (Format::vst3);
    Options options;
    options.impulseIndex = index;
    options.settings = settings;
    options.applyTo (*plugin);
    prepareSettled (*plugin, sampleRate, blockSize);

    const auto length = (int) (plugin->getTailSeconds() * sampleRate);
    juce::AudioBuffer<float> output (2, length);
    output.clear();
    output.setSample (0, 0, 1.0f);
    output.setSample (1, 0, 1.0f);

    for (int start = 0; start + blockSize <= length; start += blockSize)
    {
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, blockSize);
        plugin->process (block);
    }

    return output;
}

/** At 44.1 kHz, with the options' settings, space and changes; the output as the host tool writes it. */
juce::AudioBuffer<float> renderThroughTheTool (const juce::AudioBuffer<float>& input, const Options& options)
{
    const vexa::test::TemporaryFolder folder;
    const auto plugin = HostedPlugin::load (options.format);
    render (*plugin, { input, 44100.0 }, folder / "out.wav", options);
    return Clip::read (folder / "out.wav").samples;
}

/** Pink noise at the given level in RMS, from white noise through a filter of three poles and zeros. */
juce::AudioBuffer<float> makePinkNoise (int numSamples, int seed, float level)
{
    auto noise = vexa::test::makeNoise (2, numSamples, seed);

    for (int channel = 0; channel < 2; ++channel)
    {
        std::array<double, 3> poles {};

        for (int i = 0; i < numSamples; ++i)
        {
            const auto white = (double) noise.getSample (channel, i);
            poles[0] = 0.99765 * poles[0] + white * 0.0990460;
            poles[1] = 0.96300 * poles[1] + white * 0.2965164;
            poles[2] = 0.57000 * poles[2] + white * 1.0526913;
            noise.setSample (channel, i, (float) (poles[0] + poles[1] + poles[2] + white * 0.1848));
        }

        noise.applyGain (channel, 0, numSamples, level / noise.getRMSLevel (channel, 0, numSamples));
    }

    return noise;
}

constexpr int forestFlow = 4, ohmHaven = 6;
} // namespace

/** The same limits as the asset tests hold on the files that are packed, here on what a musician hears: the binary at
    another rate than the files', so that resampling and the wet path can't bring a fault back. */
TEST (Spaces, HoldTheirLimitsThroughTheBinaryAt48kHz)
{
    const vexa::test::TemporaryHome home;
    std::vector<assets::Acoustics> measured;
    std::vector<double> loudness;

    for (int index = 0; index < (int) assets::impulseRecipes.size(); ++index)
    {
        const auto* name = assets::impulseRecipes[(size_t) index].name;
        SCOPED_TRACE (name);
        const auto response = renderSpace (index, wetAtItsWidest);
        const auto& a = measured.emplace_back (assets::measureAcoustics (response, sampleRate));
        EXPECT_THAT (assets::describeFaults (a, std::string_view (name) == "Covered In Light"), testing::IsEmpty());

        constexpr int window = 2400;
        auto loudest = 0.0f;

        for (int start = 0; start + window <= response.getNumSamples(); start += window)
            loudest = std::max (loudest, response.getRMSLevel (0, start, window));

        EXPECT_LT (juce::Decibels::gainToDecibels (response.getRMSLevel (0, response.getNumSamples() - window, window) / loudest), -70.0f)
            << "goes on past the reported tail";

        loudness.push_back (assets::measureAcoustics (renderSpace (index, wetAlone), sampleRate).pinkLoudness);
    }

    for (size_t first = 0; first < measured.size(); ++first)
        for (auto second = first + 1; second < measured.size(); ++second)
            EXPECT_GE (assets::countDifferences (measured[first], measured[second]), 4)
                << assets::impulseRecipes[first].name << " against " << assets::impulseRecipes[second].name;

    EXPECT_LT (std::ranges::max (loudness) - std::ranges::min (loudness), 1.5) << "loudness on pink noise at the stored values";
}
TEST (Spaces, AllReachBackLessFarThanTheSilenceAfterWhichTheToolTakesThePlugInToRestAtItsLowestRate)
{
    // The host tool knows when the plug-in rests, whatever the space, by the fixed reach of the rest rule. Each space
    // reaches back as far as its impulse, resampled as the plug-in does it, and two of the convolver's largest
    // partitions, whose size is a number of samples at every rate and so reaches furthest at the tool's lowest rate (the
    // plug-in sets no predelay, which would add 4096 samples).
    constexpr double lowestRate = 8000.0;
    const auto limit = vexa::RestRule::spaceReachSeconds * lowestRate;

    for (const auto& recipe : assets::impulseRecipes)
    {
        SCOPED_TRACE (recipe.name);
        const auto impulse = vexa::copyAndResampleImpulse (assets::synthesiseImpulse (recipe),
                                                           vexa::getResampleFactor (lowestRate, assets::impulseSampleRate));
        const auto length = (size_t) impulse.getNumSamples();
        ASSERT_GT (length, 0u);
        size_t largest = 0;

        for (const auto block : { 32, 64, 128, 512, 8192 })
            largest = std::max (largest, vexa::MultithreadedConvolver ({ impulse.getReadPointer (0), length }, block)
                                             .getSpectra()
                                             .partitionSizes.back());

        const auto reach = (double) (length + 2 * largest);
        EXPECT_LT (reach, limit) << reach / lowestRate << " s";
    }
}

TEST (Spaces, AChangeGivesTheOldSpacesRenderOfWhatItHeardPlusTheNewOnesOfWhatFollows)
{
    // A change from space A to space B at T: the output is A's render of the input times 1 - w plus B's of the input
    // times w, w rising linearly from 0 at T to 1 at T + 20 ms, within 60 dB over every 10 ms where either is over
    // -140 dB, through the tool in both formats, at blocks of 64 and 4096. In music, 0.3 and 1.5 s into a pause, in a soft
    // phrase 45 dB under a loud one, in a quiet pluck's tail, after a silence longer than any space reaches with the
    // sound 50 ms before the time, and at two changes a second apart, three spaces at once. From Forest Flow to Ohm
    // Haven, whose tail of the music would rise far out of Forest Flow's, or to Astral Nebula, whose tail swells.
    const vexa::test::TemporaryHome home;
    constexpr int rate = 44100, length = 6 * rate, crossfade = 882;
    constexpr int astralNebula = 1, stadiumVox = 10;
    const auto music = makePinkNoise (length, 1, 0.1f);

    const auto until = [&] (double seconds)
    {
        auto input = music;
        input.clear ((int) (seconds * rate), length - (int) (seconds * rate));
        return input;
    };

    struct Case
    {
        const char* name;
        juce::AudioBuffer<float> input;
        int to;
        double at, secondAt = 0.0; // the second change is to Stadium Vox
        int length = 6 * 44100;
    };

    auto soft = music, pluck = vexa::test::makeConstant (2, length, 0.0f);
    soft.applyGain (2 * rate, length - 2 * rate, juce::Decibels::decibelsToGain (-45.0f));

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 2646; ++i)
            pluck.setSample (channel, 2 * rate + i, 1.0e-3f * music.getSample (channel, i) * std::exp (-(float) i / 441.0f));

    // Music, then more than 12 s of silence, in which the plug-in rests, and a sound 50 ms before the time.
    auto afterRest = vexa::test::makeConstant (2, 16 * rate, 0.0f);

    for (int channel = 0; channel < 2; ++channel)
    {
        afterRest.copyFrom (channel, 0, music, channel, 0, rate);
        afterRest.copyFrom (channel, 14 * rate - rate / 20, music, channel, 2 * rate, rate);
    }

    const Case cases[] { { "in music", music, ohmHaven, 2.5 },
                         { "0.3 s into a pause", until (2.0), ohmHaven, 2.3 },
                         { "1.5 s into a pause", until (2.0), astralNebula, 3.5 },
                         { "0.5 s into a phrase 45 dB under a loud one", soft, astralNebula, 2.5 },
                         { "0.2 s into a pluck at -60 dB", pluck, ohmHaven, 2.2 },
                         { "in a sound 50 ms after a rest", afterRest, ohmHaven, 14.0, 0.0, 16 * rate },
                         { "two changes a second apart", music, ohmHaven, 2.0, 3.0 } };

    // The input times the weight that a change at the sample gives the space that it takes up, or the one that it leaves.
    const auto weigh = [] (const juce::AudioBuffer<float>& input, int at, bool isTaken)
    {
        auto weighed = input;

        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            const auto w = i <= at ? 0.0f : i >= at + crossfade ? 1.0f : (float) (i - at) / (float) crossfade;

            for (int channel = 0; channel < 2; ++channel)
                weighed.setSample (channel, i, input.getSample (channel, i) * (isTaken ? w : 1.0f - w));
        }

        return weighed;
    };

    for (const auto& test : cases)
        for (const auto format : { Format::vst3, Format::vst2 })
            for (const auto blockSize : { 64, 4096 })
            {
                SCOPED_TRACE (juce::String (test.name) + ", blocks of " + juce::String (blockSize)
                              + (format == Format::vst3 ? ", vst3" : ", vst2"));
                Options options;
                options.format = format;
                options.blockSize = blockSize;
                options.tailSeconds = 0.0;
                options.settings = wetAlone;
                options.impulseIndex = forestFlow;
                const auto render = [&] (const juce::AudioBuffer<float>& input, int space, std::vector<Options::ImpulseChange> changes)
                {
                    options.impulseIndex = space;
                    options.impulseChanges = std::move (changes);
                    return renderThroughTheTool (input, options);
                };

                const auto at = (int) std::llround (test.at * rate), secondAt = (int) std::llround (test.secondAt * rate);
                std::vector<Options::ImpulseChange> changes { { test.at, test.to } };

                if (test.secondAt > 0.0)
                    changes.push_back ({ test.secondAt, stadiumVox });

                const auto changed = render (test.input, forestFlow, changes);
                ASSERT_EQ (changed.getNumSamples(), test.input.getNumSamples());

                auto expected = render (weigh (test.input, at, false), forestFlow, {});
                auto taken = weigh (test.input, at, true);

                if (test.secondAt > 0.0)
                {
                    const auto last = render (weigh (test.input, secondAt, true), stadiumVox, {});
                    taken = weigh (taken, secondAt, false);

                    for (int channel = 0; channel < 2; ++channel)
                        expected.addFrom (channel, 0, last, channel, 0, expected.getNumSamples());
                }

                const auto next = render (taken, test.to, {});

                for (int channel = 0; channel < 2; ++channel)
                    expected.addFrom (channel, 0, next, channel, 0, expected.getNumSamples());

                auto worst = -400.0, worstAt = 0.0;

                for (int start = 0; start + 441 <= changed.getNumSamples(); start += 441)
                {
                    auto error = 0.0, energy = 0.0, heard = 0.0;

                    for (int channel = 0; channel < 2; ++channel)
                        for (int i = start; i < start + 441; ++i)
                        {
                            error += juce::square ((double) changed.getSample (channel, i) - expected.getSample (channel, i));
                            energy += juce::square ((double) expected.getSample (channel, i));
                            heard += juce::square ((double) changed.getSample (channel, i));
                        }

                    if (const auto loudest = std::max (energy, heard); loudest > 882.0 * 1.0e-14)
                        if (const auto ratio = 10.0 * std::log10 (std::max (error, 1.0e-300) / loudest); ratio > worst)
                            std::tie (worst, worstAt) = std::pair { ratio, start / (double) rate };
                }

                EXPECT_LT (worst, -60.0) << "at " << worstAt << " s";

                // Up to the time, the old space alone, to the last bit; after a rest, to a rounding, as the block that the
                // tool ends at the restore moves where the resting convolvers start again with the sound.
                const auto old = render (test.input, forestFlow, {});
                EXPECT_LE (vexa::test::getLargestDifference (
                               juce::AudioBuffer<float> (const_cast<float* const*> (changed.getArrayOfReadPointers()), 2, at),
                               juce::AudioBuffer<float> (const_cast<float* const*> (old.getArrayOfReadPointers()), 2, at)),
                           test.length > length ? 1.0e-6f * old.getMagnitude (0, at) : 0.0f);
            }
}

TEST (Spaces, AChangeWhileMusicPlaysMakesNoClick)
{
    // A low tone that comes in smoothly, so that no space gives anything above 4 kHz of it: around a change from each
    // space to the next, what lies above 4 kHz in the output, a click's, stays 60 dB under the wet level.
    const vexa::test::TemporaryHome home;
    constexpr int rate = 44100, length = 3 * rate, at = 2 * rate, ms = 44;
    auto input = vexa::test::makeSine (2, length, 200.0, rate);

    for (int i = 0; i < 4410; ++i)
        for (int channel = 0; channel < 2; ++channel)
            input.setSample (channel, i,
                             input.getSample (channel, i) * 0.5f * (1.0f - std::cos (std::numbers::pi_v<float> * (float) i / 4410.0f)));

    // Through a fourth-order Butterworth high pass at 4 kHz, in double precision.
    const auto getHighs = [] (const juce::AudioBuffer<float>& buffer, int channel)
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

    Options options;
    options.tailSeconds = 0.0;
    options.settings = wetAlone;

    for (int from = 0; from < (int) assets::impulseRecipes.size(); ++from)
    {
        const auto to = (from + 1) % (int) assets::impulseRecipes.size();
        SCOPED_TRACE (juce::String (assets::impulseRecipes[(size_t) from].name) + " to " + assets::impulseRecipes[(size_t) to].name);
        options.impulseIndex = from;
        options.impulseChanges = { { 2.0, to } };
        options.format = from % 2 == 0 ? Format::vst3 : Format::vst2;
        const auto changed = renderThroughTheTool (input, options);
        auto highs = 0.0, wet = 0.0;

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto filtered = getHighs (changed, channel);

            for (int i = at - 20 * ms; i < at + 100 * ms; ++i)
            {
                highs += juce::square (filtered[(size_t) i]);
                wet += juce::square ((double) changed.getSample (channel, i));
            }
        }

        EXPECT_LT (10.0 * std::log10 (highs / wet), -60.0);
    }
}

TEST (Spaces, AQuietPluckKeepsAllTheReverbThatALouderOneHas)
{
    // The reverb is linear: a 60 ms pluck at -60 or -80 dB gives, in every space, the output of one 40 dB louder, scaled
    // down, sample by sample to the end of its tail, however faint, down to -130 dB. The wet path at its stored values.
    const vexa::test::TemporaryHome home;
    constexpr auto floor = 3.1622777e-7f; // -130 dB

    // Each space's four plucks are played at once, each on a thread of its own, as a host's audio thread plays a
    // plug-in: the plug-ins are loaded and turned on here first.
    const auto renderPlucks = [] (int index, const std::array<float, 4>& peaks)
    {
        std::array<std::unique_ptr<HostedPlugin>, 4> plugins;
        std::array<juce::AudioBuffer<float>, 4> outputs;

        for (size_t n = 0; n < peaks.size(); ++n)
        {
            plugins[n] = HostedPlugin::load (Format::vst3);
            Options options;
            options.impulseIndex = index;
            options.settings = wetAlone;
            options.applyTo (*plugins[n]);
            prepareSettled (*plugins[n], 44100.0, blockSize);

            const auto length = ((int) (plugins[n]->getTailSeconds() * 44100.0) + 8820) / blockSize * blockSize;
            auto& output = outputs[n] = vexa::test::makeConstant (2, length, 0.0f);
            const auto noise = vexa::test::makeNoise (2, 2646, 3);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 2646; ++i)
                    output.setSample (channel, i, noise.getSample (channel, i) * std::exp (-(float) i / 600.0f));

            output.applyGain (peaks[n] / output.getMagnitude (0, 2646));
        }

        vexa::test::runOnThreads ((int) peaks.size(),
                                  [&] (int n)
                                  {
                                      auto& output = outputs[(size_t) n];

                                      for (int start = 0; start < output.getNumSamples(); start += blockSize)
                                      {
                                          juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, blockSize);
                                          plugins[(size_t) n]->process (block);
                                      }
                                  });

        return outputs;
    };

    for (int index = 0; index < (int) assets::impulseRecipes.size(); ++index)
    {
        const auto quiet = juce::Decibels::decibelsToGain (-60.0f), quieter = juce::Decibels::decibelsToGain (-80.0f);
        const auto renders = renderPlucks (index, { quiet, 100.0f * quiet, quieter, 100.0f * quieter });

        for (const auto decibels : { -60.0f, -80.0f })
        {
            SCOPED_TRACE (juce::String (assets::impulseRecipes[(size_t) index].name) + ", " + juce::String (decibels) + " dB");
            const auto& heard = renders[decibels > -70.0f ? 0 : 2];
            const auto& louder = renders[decibels > -70.0f ? 1 : 3];
            auto compared = 0, wrong = 0, firstWrong = -1, lastCompared = 0;

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < heard.getNumSamples(); ++i)
                    if (const auto expected = 0.01f * louder.getSample (channel, i); std::abs (expected) > floor)
                    {
                        ++compared;
                        lastCompared = std::max (lastCompared, i);

                        if (std::abs (heard.getSample (channel, i) - expected) > 1.0e-3f * std::abs (expected))
                            if (++wrong == 1)
                                firstWrong = i;
                    }

            EXPECT_GT (lastCompared, 44100 / 2)
                << "the tail falls under -130 dB too soon to tell: the louder pluck's output peaks at "
                << juce::Decibels::gainToDecibels (louder.getMagnitude (0, louder.getNumSamples()), -400.0f) << " dB, the quieter one's at "
                << juce::Decibels::gainToDecibels (heard.getMagnitude (0, heard.getNumSamples()), -400.0f) << " dB";
            EXPECT_EQ (wrong, 0) << "of " << compared << ", the first at " << firstWrong / 44100.0 << " s";
        }
    }
}
} // namespace host
