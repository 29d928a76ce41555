// halvane-stretch as a user runs it: a file in, a stretched file out.

#include "support/TemporaryFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
constexpr double rate = 44100.0;

/** A second of a mono sine at 440 Hz, as 16-bit WAV. */
void writeTone (const juce::File& file)
{
    juce::AudioBuffer<float> tone (1, (int) rate);

    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / rate));

    auto stream = file.createOutputStream();
    ASSERT_NE (stream, nullptr);
    const std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), rate, 1, 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples()));
}

struct Outcome
{
    juce::uint32 exitCode;
    juce::String output;
};

Outcome run (const juce::StringArray& command, int streams = juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr)
{
    juce::ChildProcess process;
    EXPECT_TRUE (process.start (command, streams)) << command.joinIntoString (" ");
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (-1);
    return { process.getExitCode(), output };
}

juce::String getStretcher()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("halvane-stretch").getFullPathName();
}

bool isLink (const juce::File& file)
{
    return std::filesystem::is_symlink (std::filesystem::symlink_status (file.getFullPathName().toStdString()));
}
} // namespace

TEST (Stretch, AStretchedFileIsAFloatWavThatAReaderOpensWithoutAWarning)
{
    const vexa::test::TemporaryFolder folder;
    writeTone (folder / "in.wav");

    const auto stretcher = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("halvane-stretch");
    const auto outcome = run ({ stretcher.getFullPathName(), (folder / "in.wav").getFullPathName(), (folder / "out.wav").getFullPathName(),
                                "--ratio", "1.5", "--semitones", "-2" });
    ASSERT_EQ (outcome.exitCode, 0u) << outcome.output;
    EXPECT_EQ (outcome.output, "");

    // The output is stereo, and lasts the input's length times the ratio.
    const auto length = juce::roundToInt (rate * 1.5);
    juce::MemoryBlock bytes;
    ASSERT_TRUE ((folder / "out.wav").loadFileAsData (bytes));
    ASSERT_EQ (bytes.getSize(), 58u + (size_t) length * 8);
    const auto* data = static_cast<const char*> (bytes.getData());

    // The format chunk of 18 bytes that floating point asks for, with no extension, and the length in the fact chunk.
    EXPECT_EQ (juce::String (data, 4), "RIFF");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (data + 4), (juce::uint32) bytes.getSize() - 8);
    EXPECT_EQ (juce::String (data + 8, 4), "WAVE");
    EXPECT_EQ (juce::String (data + 12, 4), "fmt ");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (data + 16), 18u);
    EXPECT_EQ (juce::ByteOrder::littleEndianShort (data + 20), 3u);
    EXPECT_EQ (juce::ByteOrder::littleEndianShort (data + 22), 2u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (data + 24), (juce::uint32) rate);
    EXPECT_EQ (juce::ByteOrder::littleEndianShort (data + 34), 32u);
    EXPECT_EQ (juce::ByteOrder::littleEndianShort (data + 36), 0u);
    EXPECT_EQ (juce::String (data + 38, 4), "fact");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (data + 46), (juce::uint32) length);
    EXPECT_EQ (juce::String (data + 50, 4), "data");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (data + 54), (juce::uint32) length * 8);

    // The tone comes through, in both channels.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (folder / "out.wav"));
    ASSERT_NE (reader, nullptr);
    EXPECT_TRUE (reader->usesFloatingPointData);
    juce::AudioBuffer<float> stretched (2, length);
    ASSERT_TRUE (reader->read (&stretched, 0, length, 0, true, true));

    for (int channel = 0; channel < 2; ++channel)
        EXPECT_GT (stretched.getRMSLevel (channel, length / 4, length / 2), 0.1f) << channel;

    const auto sox = run ({ "sox", "--i", "-s", (folder / "out.wav").getFullPathName() }, juce::ChildProcess::wantStdErr);
    EXPECT_EQ (sox.output, "");
    EXPECT_EQ (sox.exitCode, 0u);
    EXPECT_EQ (run ({ "sox", "--i", "-s", (folder / "out.wav").getFullPathName() }, juce::ChildProcess::wantStdOut).output.trim(),
               juce::String (length));
}

TEST (Stretch, ALinkIsWrittenThroughAndAPipeGetsTheWholeFile)
{
    namespace fs = std::filesystem;
    const vexa::test::TemporaryFolder folder;
    writeTone (folder / "in.wav");
    const auto stretchInto = [&] (const juce::String& output) {
        return run ({ getStretcher(), (folder / "in.wav").getFullPathName(), output, "--ratio", "1.25" });
    };

    ASSERT_EQ (stretchInto ((folder / "plain.wav").getFullPathName()).exitCode, 0u);
    juce::MemoryBlock plain;
    ASSERT_TRUE ((folder / "plain.wav").loadFileAsData (plain));
    ASSERT_GT (plain.getSize(), 100000u);

    // Through relative links, one to the next, to a file that is there.
    ASSERT_TRUE ((folder / "out.wav").replaceWithText ("old"));
    fs::create_symlink ("out.wav", (folder / "inner.wav").getFullPathName().toStdString());
    fs::create_symlink ("inner.wav", (folder / "link.wav").getFullPathName().toStdString());

    const auto throughLinks = stretchInto ((folder / "link.wav").getFullPathName());
    EXPECT_EQ (throughLinks.exitCode, 0u) << throughLinks.output;
    EXPECT_TRUE (isLink (folder / "link.wav") && isLink (folder / "inner.wav"));
    EXPECT_TRUE ((folder / "out.wav").hasIdenticalContentTo (folder / "plain.wav"));

    // Standard output as a pipe that the test reads: first through a link of the test's own to it, as /dev/stdout is one,
    // so that a stretcher that took the link away would take nothing from the system.
    const auto ownLink = folder / "stdout";
    fs::create_symlink ("/proc/self/fd/1", ownLink.getFullPathName().toStdString());

    for (const auto& standardOutput : { ownLink, juce::File ("/dev/stdout") })
    {
        SCOPED_TRACE (standardOutput.getFullPathName());
        juce::ChildProcess stretcher;
        ASSERT_TRUE (
            stretcher.start ({ getStretcher(), (folder / "in.wav").getFullPathName(), standardOutput.getFullPathName(), "--ratio", "1.25" },
                             juce::ChildProcess::wantStdOut));

        juce::MemoryOutputStream piped;
        char buffer[65536];

        for (int numRead = 0; (numRead = stretcher.readProcessOutput (buffer, (int) sizeof (buffer))) > 0;)
            piped.write (buffer, (size_t) numRead);

        stretcher.waitForProcessToFinish (-1);
        EXPECT_EQ (stretcher.getExitCode(), 0u);
        ASSERT_TRUE (piped.getMemoryBlock() == plain) << piped.getDataSize() << " bytes for " << plain.getSize();
        ASSERT_TRUE (isLink (standardOutput));
    }

    // A pipe that a reader drains as the stretcher writes, as the file is larger than the pipe holds. The test holds a
    // writer of its own until the stretcher is done, so that the reader ends however the stretcher went.
    const auto pipe = folder / "pipe";
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto readEnd = open (pipe.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK);
    const auto heldEnd = open (pipe.getFullPathName().toRawUTF8(), O_WRONLY);
    ASSERT_TRUE (readEnd >= 0 && heldEnd >= 0 && fcntl (readEnd, F_SETFL, 0) == 0);
    juce::MemoryOutputStream drained;

    std::thread reader (
        [&]
        {
            char buffer[65536];

            for (ssize_t numRead = 0; (numRead = read (readEnd, buffer, sizeof (buffer))) > 0;)
                drained.write (buffer, (size_t) numRead);
        });

    const auto intoPipe = stretchInto (pipe.getFullPathName());
    close (heldEnd);
    reader.join();
    close (readEnd);

    EXPECT_EQ (intoPipe.exitCode, 0u) << intoPipe.output;
    EXPECT_TRUE (drained.getMemoryBlock() == plain) << drained.getDataSize() << " bytes for " << plain.getSize();
    EXPECT_TRUE (fs::is_fifo (fs::symlink_status (pipe.getFullPathName().toStdString())));

    // Nothing is left beside any of them.
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 7);
}

TEST (Stretch, AStretchThatFailsLeavesTheOutputAsItWas)
{
    const vexa::test::TemporaryFolder folder;
    writeTone (folder / "in.wav");
    ASSERT_TRUE ((folder / "notes.txt").replaceWithText ("no audio here"));
    const auto in = (folder / "in.wav").getFullPathName(), out = (folder / "out.wav").getFullPathName();

    // The last is refused by the system once the file has grown past a few blocks, when the old one would be gone
    // already if it had been taken away to make room.
    juce::StringArray partWay {
        "sh", "-c", "ulimit -f 16 && trap '' XFSZ && exec \"$0\" \"$@\"", getStretcher(), in, out, "--ratio", "1.5"
    };

    const struct
    {
        juce::StringArray command;
        juce::String message;
    } cases[] {
        { { getStretcher(), (folder / "missing.wav").getFullPathName(), out, "--ratio", "1.5" },
          "can't read " + (folder / "missing.wav").getFullPathName() + " as mono or stereo audio" },
        { { getStretcher(), (folder / "notes.txt").getFullPathName(), out, "--ratio", "1.5" },
          "can't read " + (folder / "notes.txt").getFullPathName() + " as mono or stereo audio" },
        { { getStretcher(), in, out, "--ratio", "0" }, "--ratio takes a number above 0, not \"0\"" },
        { partWay, "can't write " + out },
    };

    for (const auto& [command, message] : cases)
    {
        SCOPED_TRACE (command.joinIntoString (" "));
        ASSERT_TRUE ((folder / "out.wav").replaceWithText ("precious"));

        const auto outcome = run (command);
        EXPECT_EQ (outcome.exitCode, 1u);
        EXPECT_EQ (outcome.output, "halvane-stretch: " + message + "\n");
        EXPECT_EQ ((folder / "out.wav").loadFileAsString(), "precious");
        EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 3);
    }
}
