#include "nodes/editor/ranges/RangePresets.h"

#include <gtest/gtest.h>

namespace vexa::test
{
using nodalis::RangePresets;

namespace
{
/** Starts each test without a presets file, and removes what it leaves. */
struct RangePresetFiles : ::testing::Test
{
    RangePresetFiles()
    {
        // The test program runs with a scratch home, which holds the file.
        EXPECT_TRUE (file.isAChildOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory)));
        file.deleteFile();
    }

    ~RangePresetFiles() override { file.deleteFile(); }

    juce::File file = RangePresets::getRangePresetFile();
};
} // namespace

TEST_F (RangePresetFiles, AFreshFolderGetsTheTenBuiltInRangesInOrderAndInTheFile)
{
    RangePresets presets;
    const juce::StringArray names { "0-1",         "Inverted 0-1", "Decibel Gain",         "1-16 steps",
                                    "Osc LFO",     "Osc Freq",     "Linear 0-20k Hz",      "Freq Ratio Harmonics",
                                    "Freq Ratio Detune Coarse", "Freq Ratio Detune Fine" };
    ASSERT_EQ (presets.size(), 10);

    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ (presets[i].name, names[i]);
        EXPECT_EQ (presets[i].index, i + 1);
    }

    const std::pair<int, double> skews[] = { { 0, 1.0 },  { 1, 1.0 },
                                              { 2, 5.422270979580217 }, { 3, 1.0 },
                                              { 5, 0.22990455846863825 }, { 8, 0.6309297535714574 },
                                              { 9, 0.9342395088803239 } };

    for (const auto& [i, skew] : skews)
        EXPECT_NEAR (presets[i].range.skew, skew, 1e-9) << names[i];

    const auto gain = presets[2].range;
    EXPECT_EQ (gain.start, -100.0);
    EXPECT_EQ (gain.end, 0.0);
    EXPECT_DOUBLE_EQ (gain.interval, 0.1);
    EXPECT_NEAR (gain.fromNormalised (0.5), -12.0, 1e-9);

    // The file holds the same list; the inverted range is stored with its ends swapped and comes back inverted.
    auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_FALSE (file.loadFileAsString().startsWith ("<?xml"));
    EXPECT_FALSE (file.loadFileAsString().contains ("\r"));
    const auto tree = juce::ValueTree::fromXml (*xml);
    EXPECT_EQ (tree.getType().toString(), "Ranges");
    ASSERT_EQ (tree.getNumChildren(), 10);
    EXPECT_EQ ((double) tree.getChild (1)["MinValue"], 1.0);
    EXPECT_EQ ((double) tree.getChild (1)["MaxValue"], 0.0);

    RangePresets reloaded;
    EXPECT_TRUE (reloaded[1].range.inverted);
    EXPECT_EQ (reloaded[1].range.start, 0.0);
    EXPECT_NEAR (reloaded[2].range.skew, 5.422270979580217, 1e-9);

    EXPECT_EQ (presets[10].name, "");
    EXPECT_EQ (presets[10].index, 0);
    EXPECT_EQ (presets[-1].range.end, 1.0);
}

TEST_F (RangePresetFiles, ASavedPresetIsWrittenAtOnceAndIsThereForTheNextList)
{
    {
        RangePresets presets;
        ParameterRange r;
        r.start = 20.0;
        r.end = 200.0;
        ASSERT_TRUE (presets.savePreset ("X", r, 110.0).wasOk());
        EXPECT_EQ (presets[10].index, 11);
        EXPECT_NEAR (presets[10].range.fromNormalised (0.5), 110.0, 1e-9);

        // A middle at the start gives no skew that could be used, and the range stays linear.
        ASSERT_TRUE (presets.savePreset ("At the start", r, 20.0).wasOk());
        EXPECT_EQ (presets[11].range.skew, 1.0);
    }

    RangePresets later;
    ASSERT_EQ (later.size(), 12);
    EXPECT_EQ (later[10].name, "X");
    EXPECT_EQ (later[10].range.start, 20.0);
    EXPECT_TRUE (file.loadFileAsString().contains ("ID=\"X\""));
}

TEST_F (RangePresetFiles, AFileThatDoesNotParseStaysAsItIsAndAnEmptyRootGivesNoPresets)
{
    ASSERT_TRUE (file.replaceWithText ("not <xml"));
    RangePresets presets;
    EXPECT_EQ (presets.size(), 10);
    EXPECT_EQ (file.loadFileAsString(), "not <xml");

    // An empty file holds nothing to keep: it gets the defaults, and a saved preset is written after them.
    for (const auto* empty : { "", " \n" })
    {
        ASSERT_TRUE (file.replaceWithText (empty));
        RangePresets defaults;
        EXPECT_EQ (defaults.size(), 10);
        EXPECT_TRUE (file.loadFileAsString().startsWith ("<Ranges>"));
        EXPECT_TRUE (defaults.savePreset ("Mine", {}, RangePresets::noMidValue).wasOk());
        EXPECT_EQ (RangePresets()[10].name, "Mine");
    }

    ASSERT_TRUE (file.replaceWithText ("<Ranges/>"));
    RangePresets empty;
    EXPECT_EQ (empty.size(), 0);
    EXPECT_EQ (file.loadFileAsString(), "<Ranges/>");
}
} // namespace vexa::test
