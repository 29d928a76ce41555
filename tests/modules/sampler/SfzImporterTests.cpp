/*
 * Feeds SFZ text to SfzImporter and checks the value tree it returns, or the message and line
 * number of the error it throws. The SFZ text is passed as a string, so the tests write no files;
 * the path given to the importer matters for the FileName values, since sample paths resolve
 * against its folder. The expected trees have one child per region, numbered from 1 in text order,
 * with the values a region inherits already merged into it.
 */
#include "modules/sampler/sfz/SfzImporter.h"

#include <gtest/gtest.h>

namespace vexa
{
namespace
{
// The tests never create this file. It gives the importer a folder, so a sample named a.wav is
// expected at kit/a.wav beside it.
const juce::File sfzFile = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("kit/piano.sfz");

// Each call builds a new importer, so nothing parsed by one test can reach the next.
juce::ValueTree import (const juce::String& text) { return SfzImporter (sfzFile).importSfzText (text); }

SfzImporter::SfzParsingError importFailure (const juce::String& text)
{
    try
    {
        import (text);
    }
    catch (const SfzImporter::SfzParsingError& error)
    {
        return error;
    }

    // Reached only when the import did not throw. The line number -1 is in no row of the error
    // table, so the caller's comparisons fail as well.
    ADD_FAILURE() << "no error for " << text;
    return { -1, {} };
}
} // namespace

TEST (SfzImporter, NotesReadNamesWithMiddleCInOctaveThree)
{
    // Octaves start at -2, so a name gives (octave + 2) * 12 plus its semitone: c4 is 6 * 12 = 72,
    // d#3 is 5 * 12 + 3 = 63 and a#-1 is 12 + 10 = 22. A plain number is taken as it is, and a
    // name that is no note, such as h2, gives 0, the same as C-2.
    const std::pair<const char*, int> cases[] = { { "c4", 72 }, { "d#3", 63 }, { "60", 60 }, { "g8", 127 }, { "h2", 0 }, { "C-2", 0 }, { "a#-1", 22 } };

    for (const auto& [text, note] : cases)
        EXPECT_EQ (SfzImporter::parseNote (text), note) << text;
}

TEST (SfzImporter, RegionsInheritFromTheirGroupAndGlobal)
{
    // The text packs several rules together: a sample name may contain a space and runs up to the
    // next opcode, a comment after an opcode is dropped, and backslashes separate folders even at
    // the start of a path.
    const auto map = import ("<global> volume=-6 lokey=10\n"
                             "<group> group_volume=-3 lokey=20 // the group's range\n"
                             "<region> sample=Piano C4.wav lokey=c4 hikey=72\n"
                             "<region> sample=\\sub\\b.wav key=60 loop_mode=loop_continuous tune=-6.5\n");

    ASSERT_EQ (map.getNumChildren(), 2);
    EXPECT_EQ (map["SaveMode"], juce::var (1));
    EXPECT_EQ (map["RelativePath"], juce::var (0));
    EXPECT_EQ (map["FileName"].toString(), sfzFile.getFullPathName());

    const auto first = map.getChild (0), second = map.getChild (1);
    EXPECT_EQ (first["FileName"].toString(), sfzFile.getSiblingFile ("Piano C4.wav").getFullPathName());
    // The nearest level wins for a key: the region's c4 replaces the group's 20, which replaces
    // the global 10.
    EXPECT_EQ (first["LoKey"], juce::var (72));
    // Volumes add up instead of replacing each other: -6 from the global and -3 from the group
    // give -9.
    EXPECT_EQ (first["Volume"], juce::var (-9));
    EXPECT_EQ (first["ID"], juce::var (1));
    // No velocity opcode is given, so the region gets the full range from 0 to 127.
    EXPECT_EQ (first["LoVel"], juce::var (0));
    EXPECT_EQ (first["HiVel"], juce::var (127));
    EXPECT_EQ (first["RRGroup"], juce::var (1));

    EXPECT_EQ (second["FileName"].toString(), sfzFile.getSiblingFile ("sub/b.wav").getFullPathName());
    EXPECT_EQ (second["ID"], juce::var (2));
    // The tune of -6.5 loses its fraction and is not carried down to -7.
    EXPECT_EQ (second["Pitch"], juce::var (-6));
    EXPECT_EQ (second["LoopEnabled"], juce::var (1));

    // The single opcode key=60 sets all three values, and its low key also beats the inherited
    // lokey=20.
    for (auto* id : { "Root", "LoKey", "HiKey" })
        EXPECT_EQ (second[id], juce::var (60)) << id;

    EXPECT_EQ (map["RRGroupAmount"], juce::var (1));
}

TEST (SfzImporter, DefaultPathJoinsTheSampleWithBackslashesAsSlashes)
{
    // One path ends in a slash and the other does not; both must join to samples/a/b.wav without a
    // doubled or missing separator.
    const auto forward = import ("<control> default_path=samples/\n<global>\n<group>\n<region> sample=a/b.wav\n");
    const auto backward = import ("<control> default_path=samples\n<global>\n<group>\n<region> sample=a\\b.wav\n");

    EXPECT_EQ (forward.getChild (0)["FileName"].toString(), sfzFile.getSiblingFile ("samples/a/b.wav").getFullPathName());
    EXPECT_EQ (backward.getChild (0)["FileName"], forward.getChild (0)["FileName"]);
}

TEST (SfzImporter, RoundRobinGroupsComeFromRandomRangesSequencesOrGroups)
{
    // Four ranges, each 0.25 wide, make four groups. The region from 0.5 has 0.5 / 0.25 = 2 ranges
    // before it and so lands in group 3.
    const auto random = import ("<group>\n"
                                "<region> sample=a.wav lorand=0 hirand=0.25\n<region> sample=a.wav lorand=0.25 hirand=0.5\n"
                                "<region> sample=a.wav lorand=0.5 hirand=0.75\n<region> sample=a.wav lorand=0.75 hirand=1\n");

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (random.getChild (i)["RRGroup"], juce::var (i + 1));

    EXPECT_EQ (random["RRGroupAmount"], juce::var (4));

    // The amount comes from seq_length, not from the regions present: one region at position 3
    // still gives three groups.
    const auto sequence = import ("<group> seq_length=3\n<region> seq_position=3 sample=a.wav\n");
    EXPECT_EQ (sequence.getChild (0)["RRGroup"], juce::var (3));
    EXPECT_EQ (sequence["RRGroupAmount"], juce::var (3));

    // With neither random ranges nor sequences, each group header counts as one round robin step,
    // whether or not it has a label.
    const auto groups = import ("<group>\n<region> sample=a.wav\n<group> group_label=Second\n<region> sample=b.wav\n<group>\n<region> sample=c.wav\n");
    EXPECT_EQ (groups.getChild (2)["RRGroup"], juce::var (3));
    EXPECT_EQ (groups["RRGroupAmount"], juce::var (3));
}

TEST (SfzImporter, RegionsWithoutHeadersGetOneGroupAndTheLastGlobalWins)
{
    // Two regions without a header share one group, so they sound together instead of taking
    // turns.
    const auto bare = import ("<region> sample=a.wav\n<region> sample=b.wav\n");
    EXPECT_EQ (bare.getNumChildren(), 2);
    EXPECT_EQ (bare.getChild (1)["RRGroup"], juce::var (1));

    // The second global discards the first one along with its group and a.wav, which leaves b.wav
    // and c.wav, both with the new volume of 2.
    const auto twoGlobals = import ("<global>\n<group>\n<region> sample=a.wav\n<global> volume=2\n<group>\n<region> sample=b.wav\n"
                                    "<region> sample=c.wav\n");
    ASSERT_EQ (twoGlobals.getNumChildren(), 2);
    EXPECT_EQ (twoGlobals.getChild (0)["FileName"].toString(), sfzFile.getSiblingFile ("b.wav").getFullPathName());
    EXPECT_EQ (twoGlobals.getChild (1)["Volume"], juce::var (2));
}

TEST (SfzImporter, BrokenFilesGiveTheirErrorAndLine)
{
    const std::tuple<const char*, int, const char*> cases[] = {
        { "<region> sample=a.wav\nlokey 60\n", 2, "Invalid token!" },
        { "<region> sample=a=b.wav\n", 1, "No opcode found" },
        { "<region> sample=a.wav\n<group>", 1, "Empty Group" },
        { "<global>\n<region> sample=a.wav\n", 2, "No Group for region" },
        { "<control>\n<group>\n<region>\n", 2, "no valid parent for group" },
        { "sample=a.wav\n", 1, "No Region for opcode" },
        { "<region> group_label=x\n", 0, "type mismatch" },
        { "<global>\n<group>\n<control>\n<region> sample=a.wav\n", 0, "type mismatch" },
        { "", 0, "No global section found" },
        { "// only a comment\n\n   ", 3, "No global section found" },
        { "<control> default_path=x", 1, "No global section found" },
    };

    for (const auto& [text, line, message] : cases)
    {
        const auto error = importFailure (text);
        EXPECT_EQ (error.message, message) << text;
        EXPECT_EQ (error.lineNumber, line) << text;
    }
}

TEST (SfzImporter, UnknownHeadersAndOpcodesAreIgnored)
{
    // Skipping an unknown header leaves the current region open, so the lokey=12 after the master
    // header still goes to the region before it.
    const auto map = import ("<region> sample=a.wav amp_veltrack=0 <curve>\n<master> lokey=12\n");
    EXPECT_EQ (map.getNumChildren(), 1);
    EXPECT_EQ (map.getChild (0)["LoKey"], juce::var (12));
}
} // namespace vexa
