/*
 * Runs the file writing, path checking, program starting and decoding code on real files,
 * processes and damaged data. The file tests work in a TemporaryFolder and check what the target
 * holds afterwards; many also count the folder's entries, so that a leftover from a failed or
 * finished write shows up. The decoding tests pair data that must survive a round trip with data
 * that must be refused. Two helpers near the end build small MIDI files and print their events as
 * text for a table of cases.
 */
#include "base/files/Decoding.h"
#include "base/files/MidiFileDecoding.h"
#include "base/files/SafeFiles.h"
#include "base/platform/Platform.h"
#include "base/values/Json.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"
#include "support/Threads.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <numeric>

namespace vexa::test
{
TEST (ReplaceFile, AFailedWriteKeepsTheOldFile)
{
    const TemporaryFolder folder;
    const auto file = folder / "new/settings.xml";
    ASSERT_TRUE (replaceFileWithText (file, "first").wasOk());
    ASSERT_TRUE (replaceFileWithText (file, "old").wasOk());

    // The comma makes the lambda return false after the stream took the text, so the writer's own
    // verdict fails here, not the stream.
    EXPECT_TRUE (replaceFile (file, [] (juce::OutputStream& out) { return out << "half", false; }).failed());
    EXPECT_TRUE (replaceFileWithText (file.getChildFile ("below a file"), "new").failed());
    EXPECT_TRUE (replaceFileWithText (file.getParentDirectory(), "over a folder").failed());

    EXPECT_EQ (file.loadFileAsString(), "old");
    EXPECT_EQ (folder.get().findChildFiles (juce::File::findFiles, true).size(), 1);
}

TEST (CompressedTreeFile, ReadsBackAsTheTreeFromOneZlibStream)
{
    const TemporaryFolder folder;
    const auto file = folder / "Presets/archive.dat";
    // Were the new data appended, this text would still come first and its "a" would stand where
    // 0x78 is expected below.
    ASSERT_TRUE (replaceFileWithText (file, "an older archive that is longer than what replaces it").wasOk());

    const juce::ValueTree tree ("Archive", { { "Name", "Hall" }, { "Gain", 0.5 } }, { juce::ValueTree ("Preset", { { "Index", 3 } }) });
    juce::MemoryOutputStream streamed;
    tree.writeToStream (streamed);

    // An invalid tree is an empty name and two counts of 0, as JUCE writes one.
    for (const auto& [source, expected] : { std::pair (tree, streamed.getMemoryBlock()), std::pair (juce::ValueTree(), juce::MemoryBlock ("\0\0\0", 3)) })
    {
        ASSERT_TRUE (writeCompressedValueTreeFile (source, file).wasOk());

        juce::MemoryBlock written;
        ASSERT_TRUE (file.loadFileAsData (written));
        ASSERT_GE (written.getSize(), 2u);
        // A char may be signed, so the mask turns 0xda from -38 back into 218. In 0x78 the low
        // four bits are the method, 8, and the high four are 7, the window's exponent less 8.
        EXPECT_EQ ((int) written[0] & 0xff, 0x78) << "deflate with a window of 2^15 bytes";
        EXPECT_EQ ((int) written[1] & 0xff, 0xda) << "at the highest level";

        juce::MemoryInputStream compressed (written, false);
        juce::GZIPDecompressorInputStream inflater (compressed);
        juce::MemoryOutputStream inflated;
        inflated.writeFromInputStream (inflater, -1);
        EXPECT_EQ (inflated.getMemoryBlock(), expected);

        juce::MemoryInputStream again (written, false);
        juce::GZIPDecompressorInputStream reader (again);
        EXPECT_TRUE (juce::ValueTree::readFromStream (reader).isEquivalentTo (source));
    }

    EXPECT_TRUE (writeCompressedValueTreeFile (tree, file.getChildFile ("below a file")).failed());
}

TEST (ReplaceFile, MovesOverATargetThatGivesWayOnALaterAttempt)
{
    // A folder in the target's place makes each move fail until it is gone; the pause between two attempts is the test's.
    for (const auto& [attemptsInTheWay, isReplaced] : { std::pair (2, true), std::pair (4, true), std::pair (5, false) })
    {
        const TemporaryFolder folder;
        const auto file = folder / "settings.json";
        ASSERT_TRUE (file.getChildFile ("in the way").create().wasOk());

        std::vector<int> pauses;
        const auto result = replaceFile (
            file, [] (juce::OutputStream& out) { return out.writeText ("new", false, false, nullptr); },
            [&] (int failedAttempts)
            {
                pauses.push_back (failedAttempts);

                // With 2 in the way, attempts 1 and 2 fail, the second pause clears the folder and
                // attempt 3 succeeds. With 4, the fifth attempt does. With 5, no fifth pause
                // comes, so the folder stays.
                if (failedAttempts == attemptsInTheWay)
                    file.deleteRecursively();
            });

        // Five attempts at most, with a pause after each failed one but the last.
        EXPECT_EQ (result.wasOk(), isReplaced) << attemptsInTheWay;
        std::vector<int> expectedPauses (std::min (attemptsInTheWay, 4));
        std::iota (expectedPauses.begin(), expectedPauses.end(), 1);
        EXPECT_EQ (pauses, expectedPauses) << attemptsInTheWay;

        if (isReplaced)
            EXPECT_EQ (file.loadFileAsString(), "new");
        else
            EXPECT_TRUE (file.getChildFile ("in the way").existsAsFile()); // what was there is kept

        // No new file is left behind beside it.
        EXPECT_EQ (folder.get().findChildFiles (juce::File::findFiles, true).size(), 1) << attemptsInTheWay;
    }
}

// In each round the four threads want the same three new folders but a file of their own inside. A
// thread that loses the race to make a folder must carry on with the one it finds instead of
// reporting failure.
TEST (ReplaceFile, SeveralWritersMayNeedTheSameNewFolder)
{
    const TemporaryFolder folder;

    runOnThreads (4,
                  [&] (int writer)
                  {
                      for (int round = 0; round < 30; ++round)
                          EXPECT_TRUE (
                              replaceFileWithText (folder / (juce::String (round) + "/a/b/" + juce::String (writer)), "x").wasOk());
                  });
}

TEST (ReplaceFile, AFullDiskIsReportedAndKeepsTheOldFile)
{
    const TemporaryFolder folder;
    const auto file = folder / "preset";
    ASSERT_TRUE (replaceFileWithText (file, "old").wasOk());

    rlimit usual {};
    getrlimit (RLIMIT_FSIZE, &usual);
    // The soft limit alone is lowered; a process without privileges could not raise the hard one
    // again.
    const rlimit tiny { 100, usual.rlim_max };

    // One size fits the stream's buffer, and so fails only when that is flushed.
    for (const size_t size : { 1000u, 100000u })
    {
        // By default SIGXFSZ ends the process at a write past the limit; ignored, it lets the
        // write fail with an error. So it is ignored before the limit drops and restored once the
        // limit is back.
        const auto usualHandler = std::signal (SIGXFSZ, SIG_IGN);
        setrlimit (RLIMIT_FSIZE, &tiny);
        const auto result = replaceFile (file, juce::MemoryBlock (size, true));
        setrlimit (RLIMIT_FSIZE, &usual);
        std::signal (SIGXFSZ, usualHandler);

        EXPECT_TRUE (result.failed()) << size;
        EXPECT_EQ (file.loadFileAsString(), "old");
    }
}

// A new file moved over the link itself would leave licence at "old" and turn the link into a
// plain file. A new file also starts with default permissions, so the replacement has to take over
// the old one's.
TEST (ReplaceFile, APrivateFileStaysPrivateAndALinkStaysALink)
{
    namespace fs = std::filesystem;
    const TemporaryFolder folder;
    const auto file = folder / "licence", link = folder / "link";
    const fs::path path (file.getFullPathName().toStdString());
    constexpr auto ownerOnly = fs::perms::owner_read | fs::perms::owner_write;

    ASSERT_TRUE (replaceFileWithText (file, "old").wasOk() && file.createSymbolicLink (link, false));
    fs::permissions (path, ownerOnly);
    ASSERT_TRUE (replaceFileWithText (link, "new").wasOk());

    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (file.loadFileAsString(), "new");
    EXPECT_EQ (fs::status (path).permissions(), ownerOnly);
}

TEST (ReplaceFile, AChainOfLinksIsFollowedToTheFileItNamesAndKept)
{
    namespace fs = std::filesystem;
    const TemporaryFolder folder;
    const auto path = [&] (const char* name) { return fs::path ((folder / name).getFullPathName().toStdString()); };

    // Relative links, one to the next: outer -> inner -> file, and dangling -> further -> missing.
    ASSERT_TRUE (replaceFileWithText (folder / "file", "old").wasOk());
    fs::create_symlink ("file", path ("inner"));
    fs::create_symlink ("inner", path ("outer"));
    fs::create_symlink ("missing", path ("further"));
    fs::create_symlink ("further", path ("dangling"));
    // These two name each other, so following them reaches no file and the write has to give up.
    fs::create_symlink ("round", path ("about"));
    fs::create_symlink ("about", path ("round"));

    EXPECT_TRUE (replaceFileWithText (folder / "outer", "new").wasOk());
    EXPECT_TRUE (replaceFileWithText (folder / "dangling", "made").wasOk());
    EXPECT_TRUE (replaceFileWithText (folder / "round", "lost").failed());

    EXPECT_EQ ((folder / "file").loadFileAsString(), "new");
    EXPECT_EQ ((folder / "missing").loadFileAsString(), "made");

    for (const auto* link : { "inner", "outer", "further", "dangling", "about", "round" })
        EXPECT_TRUE (fs::is_symlink (fs::symlink_status (path (link)))) << link;

    // The two files and the six links, and nothing left beside them.
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 8);
}

// Replacing the pipe would cut off a reader that holds it open, so the bytes go into it. They
// cannot be taken back, hence a writer that fails must have sent nothing.
TEST (ReplaceFile, APipeIsWrittenInPlaceOnlyWithWhatIsComplete)
{
    namespace fs = std::filesystem;
    const TemporaryFolder folder;
    const auto pipe = folder / "pipe";
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    // A reader that is already there, so that opening the pipe to write does not wait.
    const auto reader = open (pipe.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE (reader, 0);

    // The descriptor does not block: read returns 0 when no writer has the pipe open and -1 when
    // one has but nothing is waiting. Either ends the loop.
    const auto readAll = [&]
    {
        std::string text;
        char buffer[256];

        for (ssize_t numRead = 0; (numRead = read (reader, buffer, sizeof (buffer))) > 0;)
            text.append (buffer, (size_t) numRead);

        return text;
    };

    EXPECT_TRUE (replaceFile (pipe, [] (juce::OutputStream& out) { return out << "half", false; }).failed());
    EXPECT_EQ (readAll(), "");

    // The writer may go back over what it wrote, as a WAV writer does to its header.
    EXPECT_TRUE (
        replaceFile (pipe, [] (juce::OutputStream& out) { return out << "xx whole", out.setPosition (0) && out.write ("a ", 2); }).wasOk());
    // "a " took the place of "xx" and the space after it stayed, hence two spaces. Nothing reads
    // while replaceFile runs, so the text has to be short enough for the pipe to hold.
    EXPECT_EQ (readAll(), "a  whole");
    close (reader);

    EXPECT_TRUE (fs::is_fifo (fs::symlink_status (pipe.getFullPathName().toStdString())));
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST (ReplaceFile, ASocketIsRefused)
{
    const TemporaryFolder folder;
    const auto file = folder / "socket";
    const auto handle = socket (AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const auto path = file.getFullPathName().toStdString();
    // The path must leave room for a closing zero, which the zeroed address supplies, as memcpy
    // copies the characters alone.
    ASSERT_LT (path.size(), sizeof (address.sun_path));
    std::memcpy (address.sun_path, path.data(), path.size());
    ASSERT_EQ (bind (handle, reinterpret_cast<const sockaddr*> (&address), sizeof (address)), 0);

    const auto result = replaceFileWithText (file, "new");
    close (handle);

    EXPECT_TRUE (result.getErrorMessage().contains ("neither a file")) << result.getErrorMessage();
    EXPECT_TRUE (std::filesystem::is_socket (std::filesystem::symlink_status (path)));
}

TEST (PathBelow, RefusesWhatLeavesTheRoot)
{
    const juce::File root ("/data/root");

    // A backslash counts as a separator and a drive letter as a root on this platform too.
    // ../root/x is refused although it would lead back inside, and a/.. because it names the root
    // itself and nothing below it.
    for (const auto* name : { "../x", "a/../../x", "a\\..\\..\\x", "../root/x", "/etc/passwd", "\\x", "C:\\x", "", ".", "a/.." })
        EXPECT_FALSE (getPathBelow (root, name)) << name;

    // Going up is allowed while it stays inside. A tilde is an ordinary character here and does
    // not lead to the home folder.
    for (const auto& [name, path] :
         { std::pair ("a/./b", "a/b"), { "a\\b", "a/b" }, { "a/../b", "b" }, { "~/x", "~/x" }, { "..x", "..x" } })
        EXPECT_EQ (getPathBelow (root, name).value().getFullPathName(), juce::String ("/data/root/") + path);

    EXPECT_TRUE (isAbsolutePathReference ("D:\\a.wav") && ! isAbsolutePathReference ("{PROJECT_FOLDER}/a.wav"));
}

TEST (OpenLink, NoShellSeesTheAddress)
{
    const TemporaryFolder folder;
    // Found through PATH in place of the desktop's xdg-open, this script writes its arguments to a
    // file named after itself. PATH will hold this one folder, so the script gets by with what the
    // shell has built in.
    ASSERT_TRUE (replaceFileWithText (folder / "xdg-open", "#!/bin/sh\nprintf %s \"$*\" > \"$0.log\"\n").wasOk());
    (folder / "xdg-open").setExecutePermission (true);

    const auto searchPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    setenv ("PATH", folder.get().getFullPathName().toRawUTF8(), 1);
    const auto link = "http://localhost/$(: > " + (folder / "hacked").getFullPathName() + ")";

    // The || moves on only after a false, so all three calls are made when the test passes.
    EXPECT_FALSE (platform::openLink ("--help") || platform::openLink ("file:///bin/sh") || platform::startProgram ({ "no-such-program" }));
    EXPECT_TRUE (platform::openLink (link));
    setenv ("PATH", searchPath.toRawUTF8(), 1);

    // The script is a process of its own and may still be running when openLink returns, so hacked
    // is looked for only after the log is complete.
    EXPECT_TRUE (pumpUntil ([&] { return (folder / "xdg-open.log").loadFileAsString() == link; }));
    EXPECT_FALSE ((folder / "hacked").exists());
}

TEST (StartProgram, TheProgramHoldsNoneOfTheHostsFilesOpen)
{
    const TemporaryFolder folder;
    const auto listing = folder / "listing";
    const juce::FileOutputStream device (folder / "audio-device");

    // With sh -c, the argument after the command text becomes $0, so the path needs no quoting
    // inside it. $$ is the shell's process, whose open files ls lists with their paths; the word
    // end marks a listing that is complete.
    ASSERT_TRUE (platform::startProgram ({ "sh", "-c", "{ ls -l /proc/$$/fd; echo end; } > \"$0\"", listing.getFullPathName() }));
    ASSERT_TRUE (pumpUntil ([&] { return listing.loadFileAsString().endsWith ("end\n"); }));
    EXPECT_FALSE (listing.loadFileAsString().contains ("audio-device"));
}

TEST (Decoding, Base64HoldsWhatItClaims)
{
    for (size_t size = 0; size < 8; ++size)
    {
        const juce::MemoryBlock block ("abcdefgh", size);
        EXPECT_EQ (decodeBase64 (block.toBase64Encoding()), block);
    }

    // The form is a byte count, a dot and six bits a character. 3 bytes need 4 characters, so
    // 3.abc falls short with 18 of 24 bits; 2000000000 fits an int but has far too few characters
    // behind it.
    for (const auto* text : { "", "abc", "12", "-1.abc", "2000000000.abc", "3.abc", "3.a?!*", "3.a   ", "99999999999999999999.a" })
        EXPECT_FALSE (decodeBase64 (text)) << text;
}

TEST (Decoding, JsonFromOutsideIsBounded)
{
    EXPECT_EQ (parseJson (R"({"a": [1, -2.5, "]"]})")["a"][2].toString(), "]");

    for (const auto& text :
         { juce::String::repeatedString ("[", 100000), juce::String ("{\"\": 1}"), juce::String ("[-x]"), juce::String ("{\"a\": \"open") })
    {
        EXPECT_TRUE (parseJson (text).isVoid()) << text;

        // Starts with a value, so that the check for void proves that a failed parse clears it.
        juce::var result = 1;
        const auto parse = parseJson (text, result);
        EXPECT_TRUE (parse.failed() && parse.getErrorMessage().isNotEmpty()) << text;
        EXPECT_TRUE (result.isVoid()) << text;
    }

    juce::var read;
    EXPECT_TRUE (parseJson ("[1, 2]", read).wasOk());
    EXPECT_EQ (read.size(), 2);

    struct Writer final : juce::ReferenceCountedObject, ObjectWithJSONConverter
    {
        void writeAsJSON (juce::OutputStream& out, int, bool, int) override { out << "\"own\""; }
    };

    struct Foreign final : juce::ReferenceCountedObject
    {
    };

    juce::var nested;

    // Each pass adds one level, which ends two beyond maxNestingDepth; toJson then throws instead
    // of returning partial text.
    for (int i = 0; i < maxNestingDepth + 2; ++i)
        nested = juce::Array<juce::var> { nested };

    juce::Array<juce::var> objects;
    objects.add (juce::var (new Writer()), juce::var (new juce::DynamicObject()), juce::var (new Foreign()));
    EXPECT_EQ (toJson (objects, true), R"(["own", {}, null])");
    EXPECT_THROW (toJson (nested), juce::String);
}

TEST (Decoding, TextIsWellFormedUtf8)
{
    // The edges of the accepted range, up to U+10FFFF in the last one. The fifth, U+D83D, is half
    // of a surrogate pair: strict UTF-8 forbids it, but decodeUtf8 lets it through unchanged.
    for (const std::string_view text : { "", "plain", "\xc2\x80", "\xe0\xa0\x80", "\xed\xa0\xbd", "\xf4\x8f\xbf\xbf" })
        EXPECT_EQ (decodeUtf8 (text.data(), text.size()).value().toStdString(), text);

    for (const std::string_view text : { "\x80", "\xc3", "\xc3(", "\xc0\x80", "\xc0\xaf", "\xe0\x9f\xbf", "\xf4\x90\x80\x80", "\xff" })
        EXPECT_FALSE (decodeUtf8 (text.data(), text.size())) << testing::PrintToString (text);
}

TEST (Decoding, ADamagedTreeIsInvalidAndNeverFatal)
{
    const juce::ValueTree tree ("Root",
                                { { "int", 1 },
                                  { "wide", (juce::int64) 1 << 40 },
                                  { "real", 0.5 },
                                  { "flag", true },
                                  { "void", juce::var() },
                                  { "text", juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f") },
                                  { "bytes", juce::MemoryBlock ("ab", 2) },
                                  { "list", juce::Array<juce::var> { 1, "two" } } },
                                { juce::ValueTree ("Child") });

    const auto bytes = writeValueTree (tree);
    EXPECT_EQ (writeValueTree (readValueTree (bytes)), bytes);
    EXPECT_EQ (writeValueTree (inflateValueTree (deflateValueTree (tree))), bytes);

    for (size_t position = 0; position < bytes.getSize(); ++position)
    {
        EXPECT_FALSE (readValueTree (bytes.getData(), position).isValid());

        for (const auto value : { 0x00, 0x04, 0x07, 0x7f, 0xff })
        {
            auto damaged = bytes;
            damaged[position] = (char) value;
            // The result is ignored, since a changed byte may still leave a readable tree; what
            // counts is that the call returns.
            readValueTree (damaged);
        }
    }

    juce::MemoryOutputStream deep;

    // Each pass writes a node A with no properties and one child; the count of 1 takes two bytes,
    // its length and its value. The childless node after the loop completes the data, so the depth
    // is the reason to refuse it: a reader that recurses 100000 levels could run out of stack.
    for (int i = 0; i < 100000; ++i)
        deep.write ("A\0\0\1\1", 5);

    deep.write ("A\0\0\0", 4);
    EXPECT_FALSE (readValueTree (deep.getMemoryBlock()).isValid());
}
namespace
{
// The header's 14 bytes are a name of four, a length of four and the six bytes that length
// announces. The track's length covers its own bytes alone, so trailing becomes data after the
// last chunk.
juce::MemoryBlock makeMidiFile (std::initializer_list<int> track, std::initializer_list<int> trailing = {})
{
    juce::MemoryOutputStream file;
    file.write ("MThd\0\0\0\6\0\1\0\1\0\x60", 14);
    file.write ("MTrk", 4);
    file.writeIntBigEndian ((int) track.size());

    for (const auto byte : track)
        file.writeByte ((char) byte);

    for (const auto byte : trailing)
        file.writeByte ((char) byte);

    return file.getMemoryBlock();
}

/** Each event of the first track as its time and bytes, or "refused". */
juce::String readEvents (const juce::MemoryBlock& data)
{
    juce::MemoryInputStream stream (data, false);
    juce::MidiFile file;

    // A refused file must also be left without tracks. The longer text matches no expected value,
    // so tracks left behind fail the case.
    if (! readMidiFile (stream, file))
        return file.getNumTracks() == 0 ? "refused" : "refused, but with tracks";

    juce::StringArray events;

    for (const auto* holder : *file.getTrack (0))
        events.add (juce::String (holder->message.getTimeStamp()) + ":"
                    + juce::String::toHexString (holder->message.getRawData(), holder->message.getRawDataSize(), 0));

    return events.joinIntoString (" ");
}
} // namespace

TEST (Decoding, AMidiFileIsCleanedIntoWhatJuceCanUse)
{
    // In the first case 10, 62, 90 has no status byte and takes over 0x90 from the note before:
    // 10:903e5a. Delays add up, so the event 5 later stands at 15. The sysex loses its length
    // byte, 2.
    const struct
    {
        juce::MemoryBlock file;
        const char* events;
    } cases[] = {
        { makeMidiFile (
              { 0, 0x90, 60, 100, 10, 62, 90, 5, 0xc0, 3, 0, 0xff, 0x51, 3, 7, 0xa1, 0x20, 0, 0xf0, 2, 0x41, 0xf7, 0, 0xff, 0x2f, 0 }),
          "0:903c64 10:903e5a 15:c003 15:ff510307a120 15:f041f7 15:ff2f00" },
        // An escaped event goes, and its delay with the next one.
        { makeMidiFile ({ 0, 0x90, 60, 100, 10, 0xf7, 3, 1, 2, 3, 5, 0x80, 60, 0 }), "0:903c64 15:803c00" },
        // Data bytes keep their low seven bits, inside a sysex too.
        { makeMidiFile ({ 0, 0x90, 0xbc, 0xff, 0, 0xf0, 3, 0x41, 0x99, 0xf7 }), "0:903c7f 0:f041f7" },
        // A system message, an unknown running status or an event cut short ends the track.
        { makeMidiFile ({ 0, 0x90, 60, 100, 0, 0xf1, 1, 0, 0x90, 61, 1 }), "0:903c64" },
        { makeMidiFile ({ 0, 60, 100, 0, 0x90, 61, 1 }), "" },
        { makeMidiFile ({ 0, 0x90, 60, 100, 0, 0xff, 1, 9, 0x41 }), "0:903c64" },
        { makeMidiFile ({ 0x80, 0x80, 0x80, 0x80, 0, 0x90, 60, 100 }), "" },
        { makeMidiFile ({ 0, 0x90, 60, 100 }, { 0 }), "refused" },
        { juce::MemoryBlock (makeMidiFile ({ 0, 0x90, 60, 100 }).getData(), 20), "refused" },
        { {}, "refused" },
    };

    // Bad events end the track and keep what came before, but a file whose chunks do not add up is
    // refused whole. The one cut to 20 bytes stops after 14 of header, 4 of name and 2 of the
    // track's length.
    for (const auto& [file, events] : cases)
        EXPECT_EQ (readEvents (file), events) << juce::String::toHexString (file.getData(), (int) file.getSize());
}
} // namespace vexa::test
