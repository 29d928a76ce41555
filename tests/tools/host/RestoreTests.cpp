// A state restored while the binaries play, as a workstation's preset change, undo or A/B comparison restores one.

#include "host/Render.h"
#include "support/HandOver.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace host
{
namespace
{
using Buffer = juce::AudioBuffer<float>;

constexpr double sampleRate = 44100.0, changeSeconds = 1.5;
constexpr int length = 3 * 44100;

// Items of the selector, counted from 0: a space with a short gap before its first sound, and the one with the longest.
constexpr int cinematicLove = 2, stadiumVox = 10;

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

    render (*HostedPlugin::load (format), clip, folder / "out.wav", options);
    return Clip::read (folder / "out.wav").samples;
}

class Restore : public testing::TestWithParam<Format>
{
protected:
    const vexa::test::TemporaryHome home;
};
} // namespace

TEST_P (Restore, OfAnotherSpaceHandsTheReverbOverWithoutACut)
{
    for (const auto& [name, input] :
         { std::pair { "held tone", vexa::test::makeHeldTone (length) }, std::pair { "click train", vexa::test::makeClickTrain (length) } })
        for (const auto& [from, to] : { std::pair { cinematicLove, stadiumVox }, std::pair { stadiumVox, cinematicLove } })
        {
            SCOPED_TRACE (juce::String (name) + " from " + juce::String (from) + " to " + juce::String (to));
            const Clip clip { input, sampleRate };
            const auto changed = renderWet (GetParam(), clip, from, { { changeSeconds, to } });

            // What is played goes to the new space from the time asked for, offline as live, and is heard once the gaps
            // before the first sounds of the two spaces have passed.
            const auto changeAt = (int) (changeSeconds * sampleRate);
            vexa::test::expectAHandOverWithoutACut (changed, renderWet (GetParam(), clip, from), renderWet (GetParam(), clip, to), changeAt,
                                                    changeAt + 4410);
        }
}

TEST_P (Restore, OfTheSpaceThatPlaysChangesNothingThatIsHeard)
{
    const Clip clip { vexa::test::makeClickTrain (length), sampleRate };
    const auto steady = renderWet (GetParam(), clip, stadiumVox);
    const auto restored = renderWet (GetParam(), clip, stadiumVox, { { 0.5, stadiumVox }, { changeSeconds, stadiumVox } });
    EXPECT_EQ (vexa::test::getLargestDifference (restored, steady), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (BothFormats, Restore, testing::Values (Format::vst3, Format::vst2),
                          [] (const auto& info) { return info.param == Format::vst3 ? "vst3" : "vst2"; });
} // namespace host
