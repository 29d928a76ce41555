#include "assets/Acoustics.h"
#include "assets/ImpulseRecipes.h"
#include "host/Options.h"
#include "host/Render.h"
#include "support/TemporaryFolder.h"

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
} // namespace host
