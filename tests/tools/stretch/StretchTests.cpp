// halvane-stretch as a user runs it: a file in, a stretched file out.

#include "support/TemporaryFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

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
