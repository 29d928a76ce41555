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

/** Both channels' mean power over 10 ms from the given sample on, as a level. */
float getLevel (const juce::AudioBuffer<float>& buffer, int start)
{
    return std::sqrt (0.5f * (juce::square (buffer.getRMSLevel (0, start, 441)) + juce::square (buffer.getRMSLevel (1, start, 441))));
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

TEST (Spaces, AChangeInAPauseNeverRaisesTheReverbOfWhatWasPlayedBeforeIt)
{
    // Pink noise to 2 s and a pause to 7 s, in exact zeros or over a noise floor at -96 dB RMS, as a recording has; a
    // pluck at 5.5 s. From Forest Flow to Ohm Haven, whose tail of the music would rise far out of Forest Flow's, 0.5 s
    // or 1.5 s into the pause: from the time on, every 10 ms stay within 1 dB of the old space's level at the time and
    // fall from there, and the pluck sounds in the new space as if nothing had played before it. Up to the time, the old space alone.
    const vexa::test::TemporaryHome home;
    constexpr int stopsAt = 2 * 44100, plucksAt = 5 * 44100 + 22050, length = 7 * 44100;

    struct Case
    {
        bool hasFloor;
        int blockSize;
    };

    for (const auto [hasFloor, blockSize] : { Case { false, 64 }, Case { false, 4096 }, Case { true, 64 }, Case { true, 4096 } })
    {
        auto input = makePinkNoise (length, 1, 0.1f);
        input.clear (stopsAt, length - stopsAt);
        auto pluck = vexa::test::makeConstant (2, length, 0.0f);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 2646; ++i)
                pluck.setSample (channel, plucksAt + i, 0.3f * input.getSample (channel, i) * std::exp (-(float) i / 441.0f));

        for (int channel = 0; channel < 2; ++channel)
            input.addFrom (channel, plucksAt, pluck, channel, plucksAt, length - plucksAt);

        if (hasFloor)
            for (auto* buffer : { &input, &pluck })
                for (int channel = 0; channel < 2; ++channel)
                    buffer->addFrom (channel, 0, vexa::test::makeNoise (2, length, 2, 2.74e-5f), channel, 0, length);

        Options options;
        options.impulseIndex = forestFlow;
        options.blockSize = blockSize;
        options.tailSeconds = 0.0;
        const auto old = renderThroughTheTool (input, options);

        options.impulseIndex = ohmHaven;
        const auto next = renderThroughTheTool (pluck, options);

        for (const auto seconds : { 2.5, 3.5 })
        {
            SCOPED_TRACE ((hasFloor ? "over a noise floor, blocks of " : "in exact zeros, blocks of ") + juce::String (blockSize) + ", at "
                          + juce::String (seconds));
            options.impulseIndex = forestFlow;
            options.impulseChanges = { { seconds, ohmHaven } };
            const auto changed = renderThroughTheTool (input, options);
            ASSERT_EQ (changed.getNumSamples(), length);

            const auto at = (int) std::llround (seconds * 44100.0);
            const auto oldLevel = getLevel (old, at - 441);
            ASSERT_GT (oldLevel, 0.0f);
            EXPECT_EQ (vexa::test::getLargestDifference (juce::AudioBuffer<float> (const_cast<float* const*> (changed.getArrayOfReadPointers()), 2, at),
                                                         juce::AudioBuffer<float> (const_cast<float* const*> (old.getArrayOfReadPointers()), 2, at)),
                       0.0f);

            auto loudest = 0.0f;
            auto loudestAt = 0.0;

            for (int start = at; start + 441 <= plucksAt; start += 441)
                if (const auto level = getLevel (changed, start); level > loudest)
                    std::tie (loudest, loudestAt) = std::pair { level, start / 44100.0 };

            EXPECT_LE (juce::Decibels::gainToDecibels (loudest / oldLevel), 1.0f)
                << "the old space is at " << juce::Decibels::gainToDecibels (oldLevel) << " dB at the change, and the output rises to "
                << juce::Decibels::gainToDecibels (loudest) << " dB at " << loudestAt << " s";

            // And it falls from there: once the 20 ms fade is over it is under the old level, and no later window is
            // louder than the first after the change.
            const auto first = getLevel (changed, at);
            EXPECT_LT (getLevel (changed, at + 882), oldLevel);
            EXPECT_LE (juce::Decibels::gainToDecibels (loudest / first), 1.0f)
                << "the first 10 ms after the change are at " << juce::Decibels::gainToDecibels (first) << " dB, and the output rises to "
                << juce::Decibels::gainToDecibels (loudest) << " dB at " << loudestAt << " s";

            // From the pluck on, the new space's own render of what was played after the change, to the noise floor's
            // tail from before it.
            auto difference = 0.0, energy = 0.0;

            for (int channel = 0; channel < 2; ++channel)
                for (int i = plucksAt; i < length; ++i)
                {
                    difference += juce::square ((double) changed.getSample (channel, i) - next.getSample (channel, i));
                    energy += juce::square ((double) next.getSample (channel, i));
                }

            EXPECT_LT (10.0 * std::log10 (difference / energy), hasFloor ? -40.0 : -100.0) << "the pluck after the change";
        }
    }
}

TEST (Spaces, AChangeWhileASoftPhraseFollowsALoudOneIsTheCrossfadeOfMusicThatPlays)
{
    // Pink noise at -20 dB RMS to 2 s, then a phrase 25 or 30 dB softer to 7 s; a change from Forest Flow to a space whose
    // tail of the loud phrase is still strong, or still swelling, well into the soft one: the music plays on, so the
    // change is the crossfade of two reverbs at full level, and once it is over the output is the new space's own render
    // of everything that was played, the loud phrase's tail too.
    const vexa::test::TemporaryHome home;
    constexpr int softFrom = 2 * 44100, length = 7 * 44100, crossfade = 882, ms = 44;
    constexpr int astralNebula = 1;

    struct Case
    {
        int space, blockSize;
        float drop;
        double seconds;
    };

    for (const auto [space, blockSize, drop, seconds] :
         { Case { ohmHaven, 64, 30.0f, 2.5 }, Case { ohmHaven, 4096, 25.0f, 3.0 }, Case { astralNebula, 64, 25.0f, 2.5 },
           Case { astralNebula, 4096, 30.0f, 3.5 } })
    {
        SCOPED_TRACE (juce::String (assets::impulseRecipes[(size_t) space].name) + ", " + juce::String (drop) + " dB softer, blocks of "
                      + juce::String (blockSize) + ", at " + juce::String (seconds));
        auto input = makePinkNoise (length, 1, 0.1f);
        input.applyGain (softFrom, length - softFrom, juce::Decibels::decibelsToGain (-drop));

        Options options;
        options.impulseIndex = forestFlow;
        options.blockSize = blockSize;
        options.tailSeconds = 0.0;
        const auto old = renderThroughTheTool (input, options);

        options.impulseIndex = space;
        const auto next = renderThroughTheTool (input, options);

        options.impulseIndex = forestFlow;
        options.impulseChanges = { { seconds, space } };
        const auto changed = renderThroughTheTool (input, options);
        ASSERT_EQ (changed.getNumSamples(), length);

        const auto at = (int) std::llround (seconds * 44100.0);
        const auto getEnergy = [] (const juce::AudioBuffer<float>& buffer, int start, int numSamples, const juce::AudioBuffer<float>* less)
        {
            auto sum = 0.0;

            for (int channel = 0; channel < 2; ++channel)
                for (int i = start; i < start + numSamples; ++i)
                    sum += juce::square ((double) buffer.getSample (channel, i) - (less != nullptr ? less->getSample (channel, i) : 0.0f));

            return sum;
        };

        // Over the crossfade and the 5 ms at its middle, the wet level holds; from its end on, the new space alone.
        for (const auto& [start, numSamples] : { std::pair { at, crossfade }, std::pair { at + crossfade / 2 - 5 * ms / 2, 5 * ms } })
        {
            const auto mean = 0.5 * (getEnergy (old, start, numSamples, nullptr) + getEnergy (next, start, numSamples, nullptr));
            EXPECT_NEAR (10.0 * std::log10 (getEnergy (changed, start, numSamples, nullptr) / mean), 0.0, 1.5) << numSamples << " samples";
        }

        const auto fadeEnd = at + crossfade;
        EXPECT_LT (10.0 * std::log10 (getEnergy (changed, fadeEnd, length - fadeEnd, &next) / getEnergy (next, fadeEnd, length - fadeEnd, nullptr)),
                   -100.0)
            << "after the crossfade";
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
