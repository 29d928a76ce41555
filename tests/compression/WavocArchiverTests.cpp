/*
 * Builds small sample archives in a temporary folder, extracts them and looks at the files, the
 * log and the error that result. The fixture is itself the archiver's listener, so messages land
 * in its own fields, and its options carry over from one extraction to the next within a test.
 * Failure cases first plant an old monolith and then check that it is still there with nothing
 * beside it. Success cases decode the new monolith and compare it with the audio that was encoded.
 */
#include "compression/wavoc/LoadFile.h"
#include "compression/wavoc/WavocArchiver.h"
#include "compression/wavoc/WavocReaders.h"
#include "support/SampleArchives.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace wavoc
{
namespace
{
using vexa::test::ArchiveBuilder;
using Mode = WavocArchiver::OverwriteMode;

// GoogleTest makes a new fixture for each test, so the folder, options and log start afresh there.
// Within a test the log keeps growing over several extractions, while extract() clears the error.
struct Archives : testing::Test, WavocArchiver::Listener
{
    void logStatus (const juce::String& line) override { log.add (line); }
    void logVerbose (const juce::String& line) override { log.add (line); }
    void logError (const juce::String& line) override { error = line; }

    bool extract (std::function<bool()> shouldExit = {})
    {
        error = {};
        return WavocArchiver (this, std::move (shouldExit)).extractSampleData (options);
    }

    void plantOldMonolith()
    {
        // This also makes the target folder, which does not exist before the first extraction.
        monolith.create();
        monolith.replaceWithText ("old");
    }

    bool isUntouched() const
    {
        // The count of one catches leftovers, such as a half-written file next to the old
        // monolith.
        return monolith.loadFileAsString() == "old"
               && options.targetFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 1;
    }

    float getLargestError() const
    {
        // The reader takes over the released stream and deletes it.
        VexaLosslessAudioFormatReader reader (monolith.createInputStream().release());
        auto result = readAllSamples (reader).value();

        for (int channel = 0; channel < 2; ++channel)
            result.addFrom (channel, 0, audio, channel, 0, audio.getNumSamples(), -1.0f);

        // The result is in 16-bit steps: 1.0 means that some sample is off by one integer value.
        return result.getMagnitude (0, result.getNumSamples()) * 32767.0f;
    }

    // Members are initialised in this order: the folder must come before the paths made from it,
    // and the audio before its FLAC form.
    const vexa::test::TemporaryFolder folder;
    const juce::File monolith = folder / "out/Piano.ch1";
    juce::AudioBuffer<float> audio = vexa::test::makeNote (2, 10001);
    juce::MemoryBlock flac = vexa::test::encodeAudio (juce::FlacAudioFormat(), audio, 48000.0, 24);
    WavocArchiver::ExtractionOptions options { .source = {}, .targetFolder = folder / "out", .overwriteMode = Mode::forceOverwrite };
    juce::StringArray log;
    juce::String error;
};

TEST_F (Archives, TwoPartsExtractToAReadableMonolith)
{
    std::atomic<double> progress = 0.0, total = 0.0;
    options.progress = &progress;
    options.totalProgress = &total;
    options.source = ArchiveBuilder (R"({"Name": "Piano"})")
                         .headerFile ({ "head", 4 })
                         .additionalFile ("Docs/Read me.txt", "hello")
                         .monolith ("Piano.ch1", flac, true)
                         .monolith ("Piano.ch2", flac)
                         .writeTo (folder / "in");

    ASSERT_TRUE (extract()) << error;
    EXPECT_LT (getLargestError(), 0.01f);
    EXPECT_EQ ((folder / "out/header.dat").loadFileAsString(), "head");
    EXPECT_EQ ((folder / "out/Docs/Read me.txt").loadFileAsString(), "hello");
    // The search does not go into Docs, so the three are header.dat and the two monoliths.
    EXPECT_EQ (options.targetFolder.getNumberOfChildFiles (juce::File::findFiles), 3);
    EXPECT_EQ (progress, 1.0);
    EXPECT_GT (total, 0.5);

    for (const auto* line : { "New Part Library.vr2", "    R ResumeMonolith", "Decompressing Piano.ch2", "    Samplerate: 48000.0" })
        EXPECT_TRUE (log.contains (line)) << line;

    EXPECT_EQ (WavocArchiver::readMetadata (options.source)["Name"].toString(), "Piano");
    EXPECT_EQ (WavocArchiver::readHeaderFile (options.source).toString(), "head");
    EXPECT_TRUE (WavocArchiver::readMetadata (monolith).isVoid());
    // Half a million open brackets would take a recursive parser just as deep. Such metadata must
    // come back as void instead of exhausting the stack.
    EXPECT_TRUE (
        WavocArchiver::readMetadata (ArchiveBuilder (juce::String::repeatedString ("[", 500000)).writeTo (folder / "deep")).isVoid());
}

TEST_F (Archives, FullDynamicsKeepWhatLiesBelowSixteenBits)
{
    // getLargestError() compares with this member, so a test that encodes other audio must replace
    // it. The ready-made FLAC data does not follow and has to be encoded anew.
    audio = vexa::test::makeNote (2, 2000);
    audio.applyGain (0.1f);
    options.source = ArchiveBuilder()
                         .monolith ("Piano.ch1", vexa::test::encodeAudio (juce::FlacAudioFormat(), audio, 44100.0, 24))
                         .writeTo (folder / "in");
    options.supportFullDynamics = true;

    ASSERT_TRUE (extract());
    // Rounding to 16 bits may be off by as much as half a step, so a limit of 0.1 needs finer
    // values in the monolith.
    EXPECT_LT (getLargestError(), 0.1f);
}

TEST_F (Archives, MonolithsOfEveryRateAreInstalledButNotOfThreeChannels)
{
    audio = vexa::test::makeNote (2, 3000);

    // Each turn replaces the monolith of the one before, which works because the fixture's mode is
    // forceOverwrite.
    for (const auto rate : { 22050.0, 32000.0, 96000.0 })
    {
        options.source = ArchiveBuilder()
                             .monolith ("Piano.ch1", vexa::test::encodeAudio (juce::FlacAudioFormat(), audio, rate, 24))
                             .writeTo (folder / "in");

        ASSERT_TRUE (extract()) << rate << error;
        EXPECT_LT (getLargestError(), 0.01f);
        EXPECT_TRUE (log.contains ("    Samplerate: " + juce::String (rate, 1)));
    }

    plantOldMonolith();
    options.source = ArchiveBuilder()
                         .monolith ("Piano.ch1", vexa::test::encodeAudio (juce::FlacAudioFormat(), vexa::test::makeNote (3, 3000)))
                         .writeTo (folder / "in");
    EXPECT_FALSE (extract());
    EXPECT_EQ (error, "File write error for Piano.ch1");
    EXPECT_TRUE (isUntouched());
}

TEST_F (Archives, TheModeDecidesWhatIsReplaced)
{
    options.source = ArchiveBuilder().monolith ("Piano.ch1", flac, true).writeTo (folder / "in");

    // The expected results place the archive's date between the two years: the file of 2021 is
    // newer and stays, the one of 2019 gives way. The last row shows that a dry run wins over
    // forceOverwrite.
    for (const auto& [mode, year, isDry, isKept] : { std::tuple (Mode::overwriteIfNewer, 2021, false, true),
                                                     { Mode::overwriteIfNewer, 2019, false, false },
                                                     { Mode::dontOverwrite, 2019, false, true },
                                                     { Mode::forceOverwrite, 2021, false, false },
                                                     { Mode::forceOverwrite, 2019, true, true } })
    {
        plantOldMonolith();
        // JUCE counts months from 0, so this is the first of June.
        monolith.setLastModificationTime ({ year, 5, 1, 0, 0 });
        options.overwriteMode = mode;
        options.dryRun = isDry;

        // Keeping the old file counts as success too, so the return value alone does not tell
        // whether anything was written.
        EXPECT_TRUE (extract());
        EXPECT_EQ (isUntouched(), isKept);
    }
}

TEST_F (Archives, ADryRunWritesNoMonolithAndReadsNoSamples)
{
    std::atomic<double> progress = 0.0;
    options.progress = &progress;
    options.dryRun = true;

    auto corrupt = flac;
    // The damage lies among the samples, behind the FLAC header. A dry run still logs the sample
    // rate but must not trip over the broken data.
    corrupt[flac.getSize() / 2] ^= 0x55;
    options.source = ArchiveBuilder()
                         .headerFile ({ "head", 4 })
                         .additionalFile ("Docs/Read me.txt", "hello")
                         .monolith ("Piano.ch1", corrupt, true)
                         .writeTo (folder / "in");

    ASSERT_TRUE (extract()) << error;
    EXPECT_FALSE (monolith.exists());
    EXPECT_EQ ((folder / "out/header.dat").loadFileAsString(), "head");
    EXPECT_EQ ((folder / "out/Docs/Read me.txt").loadFileAsString(), "hello");
    // Small files are written even in a dry run; header.dat is the one file directly in the target
    // folder.
    EXPECT_EQ (options.targetFolder.getNumberOfChildFiles (juce::File::findFiles), 1);
    EXPECT_EQ (progress, 1.0);
    EXPECT_TRUE (log.contains ("    Samplerate: 48000.0"));
}

TEST_F (Archives, DamageAndCancellingLeaveTheOldFile)
{
    plantOldMonolith();

    auto corrupt = flac;
    corrupt[flac.getSize() / 2] ^= 0x55;

    // FLAC data that does not even open ends the extraction without a message.
    for (const auto& [data, message] : { std::pair (corrupt, juce::String ("Read error")),
                                         { juce::MemoryBlock (flac.getData(), flac.getSize() - 20), "Read error" },
                                         { juce::MemoryBlock (300, true), "" } })
    {
        options.source = ArchiveBuilder().monolith ("Piano.ch1", data).writeTo (folder / "in");
        EXPECT_FALSE (extract());
        EXPECT_EQ (error, message);
        EXPECT_TRUE (isUntouched());
    }

    options.source = ArchiveBuilder().monolith ("Piano.ch1", flac, true).writeTo (folder / "in");
    // Cancelling gives false like a failure, but leaves the error empty, so a caller can tell the
    // two apart.
    EXPECT_FALSE (extract ([&] { return log.contains ("Decompressing Piano.ch1"); }));
    EXPECT_EQ (error, "");
    EXPECT_TRUE (isUntouched());

    (folder / "in/Library.vr2").deleteFile();
    // The monolith goes on in the second part, so an archive without that file ends in a read
    // error.
    EXPECT_FALSE (extract());
    EXPECT_EQ (error, "Read error");
    EXPECT_TRUE (isUntouched());
}

TEST_F (Archives, SayWhatWentWrongAndGoOnWhereTheyCan)
{
    // A target that cannot be made is told, and an archive of nothing but metadata is whole all the same.
    options.targetFolder = folder / "taken";
    options.targetFolder.replaceWithText ("a file");
    options.source = ArchiveBuilder().writeTo (folder / "in");
    // With no files to write, the missing folder is logged but does not make the extraction fail.
    EXPECT_TRUE (extract());
    EXPECT_TRUE (log.contains ("Can't create target directory"));
    EXPECT_EQ (error, "");

    log.clear();
    options.targetFolder = folder / "out";
    // The length is given because the data holds zero bytes. The marker is read and logged before
    // the metadata behind it turns out to be missing.
    options.source.replaceWithData ("\x05\x00\x00\x00", 4);
    EXPECT_FALSE (extract());
    EXPECT_EQ (log.joinIntoString ("|"), "    R BeginMetadata");
    EXPECT_EQ (error, "Read error");

    // A folder stands where the monolith should go. Even forceOverwrite must not remove it, and
    // the failure shows up as a flushing error.
    ASSERT_TRUE (monolith.createDirectory());
    options.source = ArchiveBuilder().monolith ("Piano.ch1", flac).writeTo (folder / "in");
    EXPECT_FALSE (extract());
    EXPECT_EQ (error, "File write error: Flushing file Piano.ch1");
    EXPECT_TRUE (monolith.isDirectory());
}

TEST_F (Archives, AnArchiveThatIsCutAnywhereIsAnError)
{
    const auto tiny = vexa::test::encodeAudio (juce::FlacAudioFormat(), vexa::test::makeNote (1, 8));
    options.source =
        ArchiveBuilder().headerFile ({ "h", 1 }).additionalFile ("a", "b").monolith ("Piano.ch1", tiny).writeTo (folder / "in");
    options.dryRun = true;
    // The whole archive must pass first, or the failures below would prove nothing about the cuts.
    ASSERT_TRUE (extract());

    // The file shrinks by one byte a turn, down to and including an empty one. The size is signed,
    // so the loop ends when it reaches -1.
    for (auto size = options.source.getSize(); --size >= 0;)
    {
        std::filesystem::resize_file (options.source.getFullPathName().toStdString(), (size_t) size);
        ASSERT_FALSE (extract()) << size;
        ASSERT_EQ (error, "Read error");
    }
}

TEST_F (Archives, NamesCannotLeaveTheTargetFolder)
{
    const auto victim = folder / "victim";
    victim.replaceWithText ("safe");

    // From out, "../victim" leads to the victim directly, and the second name does so by way of a.
    // Backslashes are ordinary characters in a Linux file name, so the archiver itself has to
    // treat them as separators. The third name is an absolute path.
    for (const auto& name : { juce::String ("../victim"), juce::String ("a\\..\\..\\victim"), victim.getFullPathName() })
    {
        for (auto archive : { ArchiveBuilder().additionalFile (name, "x"), ArchiveBuilder().monolith (name, flac) })
        {
            options.source = archive.writeTo (folder / "in");
            EXPECT_FALSE (extract());
            EXPECT_EQ (error, "Illegal path in archive: " + name);
            EXPECT_EQ (victim.loadFileAsString(), "safe");
        }
    }
}
} // namespace
} // namespace wavoc
