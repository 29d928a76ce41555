/*
 * Writes generated audio with the wavoc writer, reads it back through the stream reader, the
 * mapped reader and sections of either, and compares the samples. encode() makes the bytes, open()
 * turns bytes into a reader, and delivers() compares, including the silence expected around the
 * sound. By default a file is stored in blocks of 4096 samples, which come back exactly but round
 * the length up to whole blocks; with compress off it holds 16-bit samples, keeps its length and
 * loses up to one 16-bit step. Other tests cover damaged input, refused writes and 16-bit buffers.
 */
#include "compression/wavoc/LoadFile.h"
#include "compression/wavoc/MixedSampleBuffer.h"
#include "compression/wavoc/VexaLosslessAudioFormat.h"
#include "compression/wavoc/VexaLosslessAudioFormatWriter.h"
#include "compression/wavoc/WavocReaders.h"
#include "support/SampleArchives.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

namespace wavoc
{
namespace
{
using vexa::test::encodeAudio;
using vexa::test::makeNote;
using Audio = juce::AudioBuffer<float>;
using Reader = std::unique_ptr<juce::AudioFormatReader>;

// The stream takes its own copy of the bytes, so a temporary block may be passed in. It is handed
// over for deletion even if the header is refused; the result is then null.
Reader open (const juce::MemoryBlock& file)
{
    return Reader (VexaLosslessAudioFormat().createReaderFor (new juce::MemoryInputStream (file, true), true));
}

/** Writes in pieces that have nothing to do with the block size. */
juce::MemoryBlock encode (const Audio& audio, const CompressorOptions& options = {})
{
    juce::MemoryOutputStream file;
    // The writer works on the stream by reference, so the stream is declared first and outlives
    // it. 48000 Hz differs from the 44100 Hz that readers report for raw files, which lets a test
    // tell a stored rate from an assumed one.
    VexaLosslessAudioFormatWriter writer (file, 48000.0, (unsigned int) audio.getNumChannels());
    writer.setOptions (options);

    // 5001 samples go in as 1777, 1777 and 1447, so a block of 4096 has to be gathered from
    // several calls.
    for (int start = 0; start < audio.getNumSamples(); start += 1777)
        EXPECT_TRUE (writer.writeFromAudioSampleBuffer (audio, start, std::min (1777, audio.getNumSamples() - start)));

    // The flush stores the last, partly filled block and ends the file. A write after it has to be
    // refused, and the bytes are taken out once nothing more can follow.
    EXPECT_TRUE (writer.flush());
    EXPECT_FALSE (writer.writeFromAudioSampleBuffer (audio, 0, 1));
    return file.getMemoryBlock();
}

/** Whether the reader delivers the audio from the offset on, with silence around a stretch of that length. */
testing::AssertionResult delivers (juce::AudioFormatReader& reader, int start, int count, const Audio& audio, int offset = 0,
                                   float tolerance = 0.0f)
{
    Audio result (audio.getNumChannels(), count);

    // A value that the sound does not contain: samples the reader fails to touch then show up as
    // errors instead of passing for silence.
    for (int channel = 0; channel < result.getNumChannels(); ++channel)
        juce::FloatVectorOperations::fill (result.getWritePointer (channel), 9.0f, count);

    if (! reader.read (&result, 0, count, start, true, true))
        return testing::AssertionFailure() << "the read failed";

    for (int channel = 0; channel < result.getNumChannels(); ++channel)
    {
        for (int i = start; i < start + count; ++i)
        {
            // The index i counts in the reader, offset + i in the audio. Both ends matter: a
            // compressed sound of 5001 samples has a reader length of 8192, and 5001 to 8191 must
            // be silent padding.
            const auto isInside = i >= 0 && i < reader.lengthInSamples && offset + i < audio.getNumSamples();

            if (std::abs (result.getSample (channel, i - start) - (isInside ? audio.getSample (channel, offset + i) : 0.0f)) > tolerance)
                return testing::AssertionFailure() << "sample " << i << " differs";
        }
    }

    return testing::AssertionSuccess();
}

// Pins the stored bytes of one silent mono block of 4096 samples, so a change of the layout is
// noticed even if writer and reader still agree with each other.
TEST (WavocFormat, ASilentBlockIsThirtyFiveBytes)
{
    Audio silence (1, 4096);
    silence.clear();

    auto file = encodeAudio (VexaLosslessAudioFormat(), silence);
    ASSERT_EQ (file.getSize(), 35u);

    for (const auto position : { 1, 19 }) // the two random check words
    {
        // The first two bytes multiplied give the other two as a little-endian number: 2 and 3 are
        // followed by 6 and 0. The bytes have to be read as unsigned, since a char above 127 could
        // count as negative.
        const auto* word = reinterpret_cast<std::uint8_t*> (&file[position]);
        EXPECT_EQ (word[0] * word[1], word[2] + 256 * word[3]);
        // The words differ from run to run, so after their check they are overwritten with a fixed
        // pattern; otherwise the comparison of the whole file below could not hold.
        file.copyFrom ("\xaa\xaa\xaa\xaa", position, 4);
    }

    EXPECT_EQ (juce::String::toHexString (file.getData(), 35, 0), "03aaaaaaaa00050100000000000000"
                                                                  "00000000aaaaaaaa200004200004200004200004");
}

// Lengths are chosen around the block size: a single sample, one short of a block, a little over
// one block and several blocks. The fixed seed makes a failing seek repeatable.
TEST (WavocFormat, EveryReaderGivesBackTheSamplesAfterAnySeek)
{
    const vexa::test::TemporaryFolder folder;
    juce::Random random (3);

    for (const auto& [numChannels, length, compress] :
         { std::tuple (1, 1, true), { 1, 5001, true }, { 2, 4095, true }, { 2, 30011, true }, { 1, 5001, false }, { 2, 30011, false } })
    {
        const auto audio = makeNote (numChannels, length, 0.99);
        const auto file = encode (audio, { .compress = compress });
        // Without compression the samples are rounded to 16 bits, so one step of 1/32768 is
        // allowed. Compressed ones have to match exactly.
        const auto tolerance = compress ? 0.0f : 1.0f / 32768.0f;
        (folder / "a.ch1").replaceWithData (file.getData(), file.getSize());

        const auto stream = open (file);
        // The mapping belongs to this round and is gone before the next round overwrites the file.
        const std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (
            VexaLosslessAudioFormat().createMemoryMappedReader (folder / "a.ch1"));
        ASSERT_TRUE (stream != nullptr && mapped != nullptr && mapped->mapEntireFile());
        EXPECT_EQ (stream->sampleRate, compress ? 48000.0 : 44100.0);
        // 5001 samples become (5001 + 4095) / 4096 = 2 blocks, thus 8192. The raw file keeps its
        // exact length but not the 48000 Hz it was written with.
        EXPECT_EQ (stream->lengthInSamples, compress ? (length + 4095) / 4096 * 4096 : length);

        for (auto* reader : std::initializer_list<juce::AudioFormatReader*> { stream.get(), mapped.get() })
        {
            // For a length of 1 this is a section of no samples, from which silence is expected
            // throughout.
            WavocSubSectionReader section (dynamic_cast<WavocSource&> (*reader), length / 3, length / 2);
            EXPECT_TRUE (delivers (*reader, -5, length + 5000, audio, 0, tolerance));

            for (int i = 0; i < 20; ++i)
            {
                // Starts run from -10 to length + 9, so reads can begin before the sound or past
                // its end. Up to 6000 samples span more than one block boundary.
                const auto start = random.nextInt (length + 20) - 10, count = 1 + random.nextInt (6000);
                EXPECT_TRUE (delivers (*reader, start, count, audio, 0, tolerance));
                EXPECT_TRUE (delivers (section, start, count, audio, length / 3, tolerance));
            }
        }
    }
}

// The wanted range is widened to block boundaries: 9000 lies in the block that starts at 8192, and
// 16384 is a boundary already, so two blocks are mapped. Reads outside the mapped section fail
// instead of giving silence.
TEST (WavocFormat, AMappedSectionCoversWholeBlocksAndNoMore)
{
    const vexa::test::TemporaryFolder folder;
    const auto audio = makeNote (2, 40000);

    {
        // The scope ends the writer, which completes the file without an explicit flush. While it
        // lives there are two files, the target and the temporary one; afterwards the target alone
        // is left.
        VexaLosslessAudioFormatWriter writer ((folder / "a.ch1").createOutputStream(), 44100.0, 2);
        writer.useTemporaryFile();
        writer.writeFromAudioSampleBuffer (audio, 0, 40000);
        EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFiles), 2);
    }

    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFiles), 1);

    const std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (
        VexaLosslessAudioFormat().createMemoryMappedReader (folder / "a.ch1"));
    EXPECT_FALSE (delivers (*mapped, 9000, 10, audio));
    ASSERT_TRUE (mapped->mapSectionOfFile ({ 9000, 16384 }));
    EXPECT_TRUE (mapped->getMappedSection() == juce::Range<juce::int64> (8192, 16384));
    EXPECT_TRUE (delivers (*mapped, 8192, 8192, audio));
    EXPECT_FALSE (delivers (*mapped, 16384, 10, audio));
    EXPECT_EQ (VexaLosslessAudioFormat().createMemoryMappedReader (folder / "missing.ch1"), nullptr);

    // Once blocks are stored, they stay where they are.
    {
        // The first 5000 samples already fill a block, so the later request for a temporary file
        // changes nothing. The two files counted are a.ch1 from above and b.ch1 itself.
        VexaLosslessAudioFormatWriter writer ((folder / "b.ch1").createOutputStream(), 44100.0, 2);
        writer.writeFromAudioSampleBuffer (audio, 0, 5000);
        writer.useTemporaryFile();
        writer.writeFromAudioSampleBuffer (audio, 5000, 5000);
        EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFiles), 2);
    }

    const auto late = Reader (VexaLosslessAudioFormat().createReaderFor ((folder / "b.ch1").createInputStream().release(), true));
    ASSERT_NE (late, nullptr);
    EXPECT_TRUE (delivers (*late, 0, 10000, audio));
}

// Lowers the process's limit on file sizes to make a real write fail. The failure has to stick:
// later writes and the flush report it too, even where they would have little to store.
TEST (WavocFormat, AWriteThatTheStorageRefusesFailsAndSoDoesEverythingAfterIt)
{
    const vexa::test::TemporaryFolder folder;
    const auto audio = makeNote (1, 100000);
    VexaLosslessAudioFormatWriter writer ((folder / "a.ch1").createOutputStream(), 44100.0, 1);
    writer.useTemporaryFile();

    rlimit usual {};
    getrlimit (RLIMIT_FSIZE, &usual);
    // Only the soft limit is lowered. A process without privileges could not raise the hard limit
    // again.
    const rlimit tiny { 1000, usual.rlim_max };

    // Crossing the limit raises SIGXFSZ, which ends the process by default. It has to be ignored
    // before the limit drops, so that the write returns an error instead.
    const auto usualHandler = std::signal (SIGXFSZ, SIG_IGN);
    setrlimit (RLIMIT_FSIZE, &tiny);
    // The result is kept and checked once limit and handler are restored, because both apply to
    // the whole process, test output included.
    const auto hasWritten = writer.writeFromAudioSampleBuffer (audio, 0, 100000);
    setrlimit (RLIMIT_FSIZE, &usual);
    std::signal (SIGXFSZ, usualHandler);

    EXPECT_FALSE (hasWritten);
    EXPECT_FALSE (writer.writeFromAudioSampleBuffer (audio, 0, 10));
    EXPECT_FALSE (writer.flush());
}

TEST (WavocFormat, TheWriterKeepsToItsOwnChannelCount)
{
    const auto note = makeNote (2, 5000);
    const float* both[] { note.getReadPointer (0), note.getReadPointer (1) };
    const float* leftOnly[] { note.getReadPointer (0), nullptr };

    // A stereo writer given one channel stores it twice; a mono writer leaves a second one out.
    for (const auto compress : { true, false })
    {
        // The stereo writer gets a null second channel, the mono writer one channel too many. In
        // both cases the left channel is what each stored channel must hold.
        for (const auto& [numChannels, channels] : { std::pair (2, leftOnly), { 1, both } })
        {
            juce::MemoryOutputStream file;
            VexaLosslessAudioFormatWriter writer (file, 44100.0, (unsigned int) numChannels);
            writer.setOptions ({ .compress = compress });
            // The signature takes int pointers, but a floating-point writer expects float data
            // behind them, hence the cast.
            ASSERT_TRUE (writer.write (reinterpret_cast<const int**> (channels), 5000));
            ASSERT_TRUE (writer.flush());

            Audio expected (numChannels, 5000);

            for (int channel = 0; channel < numChannels; ++channel)
                expected.copyFrom (channel, 0, note, 0, 0, 5000);

            const auto reader = open (file.getMemoryBlock());
            ASSERT_NE (reader, nullptr);
            EXPECT_EQ (reader->numChannels, (unsigned int) numChannels);
            EXPECT_TRUE (delivers (*reader, 0, 5000, expected, 0, compress ? 0.0f : 1.0f / 32768.0f)) << numChannels << compress;
        }
    }
}

// At a gain of 0.05 plain 16-bit storage would leave few steps for the signal. Normalising each
// chunk keeps the error within 0.05 / 32767, a twentieth of the usual step, and the buffer's
// normalisation ranges have to undo the scaling.
TEST (WavocFormat, QuietAudioKeepsItsResolutionThroughASixteenBitBuffer)
{
    auto audio = makeNote (1, 9000);
    audio.applyGain (0.05f);

    const auto reader = open (encode (audio, { .normalisation = CompressorOptions::Normalisation::perChunk }));
    EXPECT_TRUE (delivers (*reader, 0, 5000, audio, 0, 0.05f / 32767.0f));

    auto& source = dynamic_cast<WavocSource&> (*reader);
    source.setInt16Output();
    WavocSubSectionReader section (source, 700, 4000);

    MixedSampleBuffer buffer (false, 2, 5000);
    // The section covers source samples 700 to 4699. Its start lands at buffer position 100 + 50 =
    // 150 and its end at 4150, so buffer position i holds source sample i - 150 + 700 = i + 550,
    // with silence on both sides.
    ASSERT_TRUE (section.readIntoBuffer (buffer, 100, -50, 4900));

    Audio result (2, 5000);
    buffer.convertToFloat (result.getArrayOfWritePointers(), 2, 0, 5000);

    // The second channel is checked although the source is mono: the one channel has to reach
    // both.
    for (int i = 0; i < 5000; ++i)
        ASSERT_NEAR (result.getSample (1, i), i >= 150 && i < 4150 ? audio.getSample (0, i + 550) : 0.0f, 0.05f / 32767.0f) << i;

    std::array<std::int16_t, 12> values {};
    // After setInt16Output() the int pointers stand for 16-bit data, and the offset of 2 counts
    // 16-bit samples. Ten values therefore fill positions 2 to 11 of the array.
    auto* destination = reinterpret_cast<int*> (values.data());
    ASSERT_TRUE (section.readSamples (&destination, 1, 2, 0, 10));
    EXPECT_TRUE (std::equal (values.begin() + 2, values.end(), buffer.getInts (0).begin() + 150));

    juce::Range<float> levels;
    // The range asked for reaches beyond the section on both sides, yet the loudest sample has to
    // come from the section's own 4000.
    section.readMaxLevels (-10, 100000, &levels, 1);
    EXPECT_NEAR (levels.getEnd(), audio.findMinMax (0, 700, 4000).getEnd(), 1.0e-5f);
}

TEST (WavocFormat, RefusesBadHeadersAndReportsMissingBlocks)
{
    const auto audio = makeNote (2, 12000);
    const auto sound = encode (audio);

    // One byte is changed at a time, in a fresh copy. Flipping a bit at position 3 breaks the
    // check word, whose first two bytes no longer multiply to the rest.
    for (const auto& [position, byte] :
         { std::pair (0, 4), { 3, sound[3] ^ 1 }, { 6, 0x01 }, { 6, 0x0d }, { 10, 0x7f }, { 9, 0x01 }, { 14, 0x7f } })
    {
        auto damaged = sound;
        damaged[position] = (char) byte;
        EXPECT_EQ (open (damaged), nullptr) << position;
    }

    EXPECT_EQ (open ({}), nullptr);

    // A first byte of 0 marks a raw stereo file: one byte, then four bytes per pair of 16-bit
    // samples. 4001 bytes give 1000 pairs, 4000 give 3999 / 4 = 999, and a file too short for one
    // pair is empty but valid.
    for (const auto& [size, length] : { std::pair (4001, 1000), { 4000, 999 }, { 4, 0 }, { 1, 0 } })
    {
        const auto raw = open (juce::MemoryBlock ((size_t) size, true));
        ASSERT_NE (raw, nullptr) << size;
        EXPECT_EQ (raw->lengthInSamples, length);
        EXPECT_EQ (raw->numChannels, 2u);
    }

    // 12000 samples take three blocks. Without its last ten bytes the third, from 8192 on, cannot
    // be read; the first two still can.
    const auto cut = open ({ sound.getData(), sound.getSize() - 10 });
    // Starting from the audio itself shows that the reader clears what it could not deliver,
    // instead of leaving old samples in place.
    auto result = audio;
    EXPECT_TRUE (delivers (*cut, 0, 8192, audio));
    EXPECT_FALSE (cut->read (&result, 0, 12000, 0, true, true));
    EXPECT_EQ (result.getMagnitude (8192, 12000 - 8192), 0.0f);
}

TEST (WavocFormat, RawFilesFillSixteenBitBuffersAsTheyLie)
{
    const vexa::test::TemporaryFolder folder;

    for (const auto numChannels : { 1, 2 })
    {
        const auto file = encode (makeNote (numChannels, 5000), { .compress = false });
        (folder / "a.ch1").replaceWithData (file.getData(), file.getSize());

        const auto stream = open (file);
        const std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (
            VexaLosslessAudioFormat().createMemoryMappedReader (folder / "a.ch1"));
        ASSERT_TRUE (stream != nullptr && mapped != nullptr && mapped->mapEntireFile());

        Audio expected (2, 3000);
        ASSERT_TRUE (stream->read (&expected, 0, 3000, 1000, true, true));

        // A mono file has to fill both channels of the buffer, so the expected right channel is a
        // copy of the left.
        if (numChannels == 1)
            expected.copyFrom (1, 0, expected, 0, 0, 3000);

        for (auto* reader : std::initializer_list<juce::AudioFormatReader*> { stream.get(), mapped.get() })
        {
            WavocSubSectionReader section (dynamic_cast<WavocSource&> (*reader), 1000, 3000);
            MixedSampleBuffer buffer (false, 2, 3000);
            ASSERT_TRUE (section.readIntoBuffer (buffer, 0, 0, 3000));

            // Compared as integers, without tolerance: a stored 16384 reads as 0.5, and 0.5 *
            // 32768 is 16384 again. Any scaling on the way would show, and raw data must not add a
            // normalisation range either.
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 3000; ++i)
                    ASSERT_EQ (buffer.getInts (channel)[(size_t) i], (int) std::lround (expected.getSample (channel, i) * 32768.0f))
                        << numChannels << " " << channel << " " << i;

            EXPECT_TRUE (buffer.getNormalisationRanges().empty());
        }
    }
}

TEST (WavocFormat, LengthsComeFromTheBlockTableAndSectionsEndWithTheirSource)
{
    // The size is given because the text contains zeros, at which a C string would end. Its check
    // word holds, as 2 * 3 = 6, so the file is accepted although it has no blocks.
    const auto empty = open (juce::MemoryBlock ("\x03\x02\x03\x06\x00\x00\x05\x00\x00\x00\x00", 11));
    ASSERT_NE (empty, nullptr);
    EXPECT_EQ (empty->numChannels, 1u);
    EXPECT_EQ (empty->lengthInSamples, 0);
    EXPECT_EQ (empty->sampleRate, 44100.0);

    const auto source = open (encode (makeNote (1, 120000), { .compress = false }));
    ASSERT_EQ (source->lengthInSamples, 120000);

    // A section is cut where its source ends: from 100000 on, 120000 - 100000 = 20000 samples are
    // left of 50000. A start past the end gives 0, not a negative length.
    for (const auto& [start, length, expected] : { std::tuple (100000, 50000, 20000), { 0, 50000, 50000 }, { 130000, 10, 0 } })
        EXPECT_EQ (WavocSubSectionReader (dynamic_cast<WavocSource&> (*source), start, length).lengthInSamples, expected) << start;
}

TEST (WavocFormat, WritesOnlyWhatItCanStoreAndReportsAFullDisk)
{
    VexaLosslessAudioFormat format;
    juce::MemoryOutputStream unused;
    // A refused stream stays with the caller, which is why one on the stack may be passed here.
    EXPECT_EQ (format.createWriterFor (&unused, 22050.0, 1, 16, {}, 0), nullptr);
    EXPECT_EQ (format.createWriterFor (&unused, 44100.0, 3, 16, {}, 0), nullptr);

    for (const auto rate : format.getPossibleSampleRates())
        EXPECT_EQ (open (encodeAudio (VexaLosslessAudioFormat(), makeNote (1, 10), rate))->sampleRate, rate);

    // Made directly, as for a monolith, a writer stores any rate, as 44100 Hz when the header has no code for it.
    for (const auto& [rate, numChannels, storedRate] : { std::tuple (22050.0, 1, 44100.0), { 32000.0, 2, 44100.0 }, { 88200.0, 1, 88200.0 } })
    {
        juce::MemoryOutputStream file;
        VexaLosslessAudioFormatWriter writer (file, rate, (unsigned int) numChannels);
        ASSERT_TRUE (writer.writeFromAudioSampleBuffer (makeNote (numChannels, 10), 0, 10) && writer.flush());
        EXPECT_EQ (open (file.getMemoryBlock())->sampleRate, storedRate);
    }

    // The constructor cannot refuse three channels, so the write does. Flushing a writer that got
    // no samples succeeds and leaves the stream without even a header.
    EXPECT_FALSE (VexaLosslessAudioFormatWriter (unused, 44100.0, 3).writeFromAudioSampleBuffer (makeNote (3, 10), 0, 10));
    EXPECT_TRUE (VexaLosslessAudioFormatWriter (unused, 44100.0, 1).flush());
    EXPECT_EQ (unused.getDataSize(), 0u);

    char room[100];
    // A memory stream over a fixed array cannot grow and refuses bytes beyond its 100, like a full
    // disk. The result of the write is left unchecked; the flush must report the failure.
    juce::MemoryOutputStream small (room, sizeof (room));
    VexaLosslessAudioFormatWriter writer (small, 44100.0, 1);
    writer.writeFromAudioSampleBuffer (makeNote (1, 5000), 0, 5000);
    EXPECT_FALSE (writer.flush());

    // The comparison respects case and looks at the extension, not at how the file name begins.
    for (const auto& [name, isHandled] :
         { std::pair ("/a.wavoc", true), { "/a.ch3", true }, { "/a.WAVOC", false }, { "/chime.wav", false }, { "/x.cache", true } })
        EXPECT_EQ (format.canHandleFile (juce::File (name)), isHandled);
}

TEST (LoadFile, DecodesOrSaysWhyNot)
{
    const vexa::test::TemporaryFolder folder;
    const auto wave = encodeAudio (juce::WavAudioFormat(), makeNote (2, 1000));
    (folder / "a.wav").replaceWithData (wave.getData(), wave.getSize());
    (folder / "b.wav").replaceWithText ("no audio");

    // Set to 0 so that the check below proves that loadFile() has filled it in.
    double speed = 0.0;
    EXPECT_NEAR (loadFile (folder / "a.wav", speed).getSample (1, 20), makeNote (2, 1000).getSample (1, 20), 1.0e-4f);
    EXPECT_GT (speed, 0.0);

    for (const auto& [name, ending] : { std::pair ("b.wav", " can not be opened"), { "c.wav", " does not exist" } })
    {
        try
        {
            loadFile (folder / name, speed);
            // Reached when loadFile() returns normally, which would otherwise pass as a success.
            ADD_FAILURE();
        }
        catch (const juce::String& error)
        {
            EXPECT_EQ (error, "File " + (folder / name).getFullPathName() + ending);
        }
    }
}
} // namespace
} // namespace wavoc
