/*
 * Builds small archives in a temporary folder, has a script extract them, and compares the
 * collected reports with the files on disk. Extraction runs as a job whose reports reach the
 * script while the message loop is pumped; Status is 0 at the start, 1 for an entry and 2 at the
 * end. A test therefore starts the job, waits for the closing report and then reads the `reports`
 * list. The last test runs the periodic updater on its own, without a script.
 */
#include "scripting/objects/PartUpdater.h"
#include "scripting/processors/ScriptFixture.h"
#include "support/MessageLoop.h"
#include "support/Recompiling.h"
#include "support/TemporaryFolder.h"

namespace vexa::test
{
namespace
{
/** A compiled script that holds the temporary folder as `dir`, and collects the reports of an extraction. */
class ZipExtraction : public ScriptFixture
{
protected:
    // `dir` is added after compile(), since a compilation ends the engine it would otherwise have
    // been added to. The script lock is held while the engine is changed.
    void SetUp() override
    {
        compile ("const reports = [];");
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        script->getScriptEngine()->addNativeObject ("dir", new ScriptingObjects::ScriptFile (script, folder.get()));
    }

    // Entry paths go into the archive unchanged, so a test can pass one such as "../x". Use each
    // archive name once per test: a FileOutputStream continues at the end of a file that already
    // exists.
    void makeArchive (const juce::String& name, const std::vector<std::pair<juce::String, juce::String>>& entries)
    {
        juce::ZipFile::Builder builder;

        for (const auto& [path, text] : entries)
            builder.addEntry (new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 0, path, juce::Time());

        juce::FileOutputStream out (folder / name);
        ASSERT_TRUE (builder.writeToStream (out, nullptr));
    }

    /** Extracts the archive into "out", and waits for the final report. */
    void extract (const juce::String& archive, bool overwrite = false)
    {
        // Clearing the list matters when a test extracts twice: the closing report of the first
        // run would otherwise end the wait for the second at once. A failed assertion here leaves
        // only this helper, and the calling test goes on.
        ASSERT_EQ (run ("reports.clear(); dir.getChildFile('" + archive + "').extractZipFile(dir.getChildFile('out'), "
                        + (overwrite ? "true" : "false") + ", function(s) { reports.push(s); });"),
                   "");
        ASSERT_TRUE (pumpUntil ([this] { return evaluate ("reports.length > 0 && reports[reports.length - 1].Status == 2") == "true"; }));
    }

    TemporaryFolder folder;
};
} // namespace

// The reports of a job whose engine a compilation ends on the scripting thread meanwhile go nowhere; the files come all the same.
TEST_F (ZipExtraction, GoesOnWhileTheScriptRecompiles)
{
    // Many entries make it likely that the job is still running when the compilation starts.
    std::vector<std::pair<juce::String, juce::String>> entries;

    for (int i = 0; i < 300; ++i)
        entries.emplace_back ("file" + juce::String (i) + ".txt", juce::String (i));

    makeArchive ("many.zip", entries);
    ASSERT_EQ (run ("dir.getChildFile('many.zip').extractZipFile(dir.getChildFile('out'), true, function(s) { reports.push(s); });"), "");
    script->getSnippet (JavascriptMidiProcessor::onInit)->replaceContent ("const reports = [];");
    tellWhileRecompiling (*script, [] {});

    // Waits for the file of the last entry instead of a report, since the new script's list gets
    // none from this job. By then the earlier file150.txt is complete.
    ASSERT_TRUE (pumpUntil ([this] { return (folder / "out/file299.txt").existsAsFile(); }));
    EXPECT_EQ ((folder / "out/file150.txt").loadFileAsString(), "150");
    EXPECT_EQ (script->getLastErrorMessage(), "");
}

#if ! JUCE_WINDOWS
// A link comes back as a link, and one that would point out of the target folder is refused with its reason.
TEST_F (ZipExtraction, MakesTheLinksThatStayInsideTheTarget)
{
    const auto source = folder / "src";
    // The file "x" really exists where "escape" leads, both from "src" and from "out", so the link
    // is refused for leaving the target and not for being broken.
    ASSERT_TRUE (source.createDirectory() && source.getChildFile ("one.txt").replaceWithText ("1") && (folder / "x").replaceWithText ("outside"));
    ASSERT_TRUE (juce::File::createSymbolicLink (source.getChildFile ("inner"), "one.txt", false));
    ASSERT_TRUE (juce::File::createSymbolicLink (source.getChildFile ("escape"), "../x", false));

    {
        // The inner block closes the stream, so the archive is completely on disk before it is
        // extracted.
        juce::ZipFile::Builder builder;

        for (const auto* name : { "one.txt", "inner", "escape" })
            builder.addFile (source.getChildFile (name), 0, name);

        juce::FileOutputStream out (folder / "links.zip");
        ASSERT_TRUE (builder.writeToStream (out, nullptr));
    }

    extract ("links.zip");
    EXPECT_TRUE ((folder / "out/inner").isSymbolicLink());
    // Read through the link, so this also shows that "inner" leads to the extracted one.txt.
    EXPECT_EQ ((folder / "out/inner").loadFileAsString(), "1");
    // existsAsFile follows a link and would miss one that leads nowhere, so the link itself is
    // checked as well.
    EXPECT_FALSE ((folder / "out/escape").existsAsFile() || (folder / "out/escape").isSymbolicLink());
    // The report before the last is the failing entry's own object, which its start report handed out too.
    EXPECT_EQ (evaluate ("[reports[reports.length - 2].CurrentFile, reports[reports.length - 2].Error.indexOf('would leave the target folder') > 0]"),
               "[escape, true]");
}
#endif

TEST_F (ZipExtraction, ReportsEachEntryThenTheEnd)
{
    makeArchive ("a.zip", { { "one.txt", "1" }, { "sub/two.txt", "22" }, { "three.txt", "333" } });
    extract ("a.zip");

    // The preload progress follows the entries as they begin: the last of three began at two thirds.
    EXPECT_DOUBLE_EQ (controller.getSampleManager().getPreloadProgress(), 2.0 / 3.0);

    // Three entries give five reports. Progress is the number of entries already done over the
    // total: 0/3, 1/3, 2/3, then 1.0 at the end. The bytes add up to 1 + 2 + 3 = 6. A file that is
    // no archive counts 0 items.
    expectAfterRunning ({ { "reports.map(function(r) { return r.Status })", "[0, 1, 1, 1, 2]" },
                          { "reports.map(function(r) { return r.Progress })", "[0.0, 0.0, 0.3333333333333333, 0.6666666666666666, 1.0]" },
                          { "reports.map(function(r) { return r.CurrentFile })", "[, one.txt, sub/two.txt, three.txt, ]" },
                          { "[reports[4].TotalBytesWritten, reports[4].Error]", "[6, ]" },
                          { "dir.getChildFile('out/sub/two.txt').loadAsString()", "22" },
                          { "dir.getChildFile('a.zip').getNumZippedItems()", "3" },
                          { "dir.getChildFile('out/one.txt').getNumZippedItems()", "0" } });

    // Again without overwriting: the files stay as they are, and no entry fails.
    (folder / "out/one.txt").replaceWithText ("mine");
    extract ("a.zip");
    EXPECT_EQ ((folder / "out/one.txt").loadFileAsString(), "mine");
    EXPECT_EQ (evaluate ("reports.filter(function(r) { return r.Error != '' }).length"), "0");

    extract ("a.zip", true);
    EXPECT_EQ ((folder / "out/one.txt").loadFileAsString(), "1");
}

TEST_F (ZipExtraction, RefusesAnEntryThatLeavesTheTarget)
{
    makeArchive ("evil.zip", { { "fine.txt", "ok" }, { "../x", "escaped" }, { "after.txt", "never" } });
    extract ("evil.zip");

    // The five reports are the start, fine.txt, the beginning of "../x", its failure, and the end.
    // The failure stops the job, so after.txt gets no report. The closing report has an empty
    // Error, so a script has to look for the failure in the entry's report.
    expectAfterRunning ({ { "reports.map(function(r) { return r.Status })", "[0, 1, 1, 1, 2]" },
                          { "reports[3].Error.length > 0", "true" },
                          { "reports[4].Error", "" } });

    // From "out", the path "../x" leads to this file beside it.
    EXPECT_FALSE ((folder / "x").exists());
    EXPECT_TRUE ((folder / "out/fine.txt").existsAsFile());
    EXPECT_FALSE ((folder / "out/after.txt").exists());
}

TEST_F (ZipExtraction, WritesNothingWithoutATargetFolder)
{
    makeArchive ("a.zip", { { "one.txt", "1" } });
    ASSERT_EQ (run ("dir.getChildFile('a.zip').extractZipFile('relative/path', false, function(s) { reports.push(s); });"), "");
    // Four reports are the start, the entry, its failure and the end. The relative path yields no
    // usable folder, so the message ends without a path.
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("reports.length") == "4"; }));

    EXPECT_EQ (evaluate ("reports[2].Error"), "Failed to create target folder: ");
    EXPECT_EQ (evaluate ("reports[3].Status"), "2");
    EXPECT_FALSE ((folder / "relative").exists());
}

TEST_F (ZipExtraction, ACancelInAnEntrysReportStopsAfterThatEntry)
{
    makeArchive ("a.zip", { { "one.txt", "1" }, { "two.txt", "22" } });
    // Cancel is set in the report that begins one.txt. That entry is still written, and the job
    // stops before two.txt. Both reports of the entry read "User abort" because the list holds the
    // same object twice.
    ASSERT_EQ (run ("dir.getChildFile('a.zip').extractZipFile(dir.getChildFile('out'), false, function(s) {"
                    "  if (s.CurrentFile == 'one.txt' && s.Error == '') s.Cancel = true; reports.push(s); });"),
               "");
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("reports.length > 0 && reports[reports.length - 1].Status == 2") == "true"; }));

    EXPECT_EQ (evaluate ("reports.map(function(r) { return [r.Status, r.CurrentFile, r.Error] })"),
               "[[0, , ], [1, one.txt, User abort], [1, one.txt, User abort], [2, , ]]");
    EXPECT_TRUE ((folder / "out/one.txt").existsAsFile());
    EXPECT_FALSE ((folder / "out/two.txt").exists());
}

TEST_F (ZipExtraction, AnArchiveOfManyEntriesReportsOnlyTheStartAndTheEnd)
{
    std::vector<std::pair<juce::String, juce::String>> entries;

    for (int i = 0; i < 600; ++i)
        entries.emplace_back ("f" + juce::String (i) + ".txt", "x");

    makeArchive ("many.zip", entries);
    extract ("many.zip");
    // With three entries each one is reported, with 600 none is; the byte count in the closing
    // report still covers them all.
    EXPECT_EQ (evaluate ("reports.map(function(r) { return r.Status })"), "[0, 2]");
    EXPECT_EQ (evaluate ("reports[1].TotalBytesWritten"), "600");
    EXPECT_TRUE ((folder / "out/f599.txt").existsAsFile());
}

TEST_F (ZipExtraction, AnArchiveThatIsNoneReportsOnlyTheStartAndTheEnd)
{
    (folder / "plain.zip").replaceWithText ("not an archive");
    // The closing report comes even if nothing can be read from the file, so a script that waits
    // for Status 2 does not hang.
    extract ("plain.zip");
    EXPECT_EQ (evaluate ("reports.map(function(r) { return r.Status })"), "[0, 2]");
}

TEST (PartUpdaters, CallOnTheMessageThreadUntilTheyGo)
{
    // Declared before the updater, whose function refers to it, so the counter is destroyed after
    // the updater. Waiting for two calls shows that it repeats.
    std::atomic<int> calls { 0 };
    auto updater = std::make_unique<ScriptingObjects::ScriptFile::PartUpdater> ([&calls] { ++calls; });
    ASSERT_TRUE (pumpUntil ([&calls] { return calls >= 2; }));

    updater.reset();
    // Read after the updater is gone; a call still waiting in the message queue would raise the
    // count during the pumping.
    const auto afterwards = calls.load();
    pumpPending();
    EXPECT_EQ (calls.load(), afterwards);
}
} // namespace vexa::test
