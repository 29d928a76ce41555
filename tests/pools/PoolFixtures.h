/*
 * Writes small files of each kind that pools read, and packs them into a pool file in memory. The
 * writers build their content in memory, pass it through writeFile and return the file, so calls
 * can be nested straight into packPool or a reference. A failed write is reported as a test
 * failure, but the file is returned all the same.
 */
#pragma once

#include "core/services/log/DebugLogger.h"
#include "core/support/TestController.h"
#include "pools/PoolCollection.h"
#include "pools/PoolWriter.h"
#include "support/SampleArchives.h"

#include <gtest/gtest.h>

namespace vexa::test
{
inline juce::File writeFile (const juce::File& file, const juce::MemoryBlock& content)
{
    // Creating the file also makes the missing folders above it, so callers can name nested paths.
    EXPECT_TRUE (file.create() && file.replaceWithData (content.getData(), content.getSize()));
    return file;
}

inline juce::File writeText (const juce::File& file, const juce::String& text)
{
    return writeFile (file, { text.toRawUTF8(), text.getNumBytesAsUTF8() });
}

/** Mono or stereo at 48 kHz, looping from 10 to 89. */
inline juce::File writeAudio (const juce::File& file, int numChannels, int length)
{
    juce::StringPairArray loop;
    loop.set ("NumSampleLoops", "1");
    loop.set ("Loop0Start", "10");
    // The end is the last sample played, so a reader that gives a half-open range has 10 to 90.
    loop.set ("Loop0End", "89");
    return writeFile (file, encodeAudio (juce::WavAudioFormat(), makeNote (numChannels, length, 0.99), 48000.0, 16, loop));
}

/** 100 by 50 pixels, in the format that the extension names. */
inline juce::File writeImage (const juce::File& file, juce::Colour colour)
{
    juce::Image image (juce::Image::RGB, 100, 50, false);
    image.clear (image.getBounds(), colour);

    juce::MemoryOutputStream stream;
    // The extension has to be one that JUCE has an image format for.
    juce::ImageFileFormat::findImageFormatForFileExtension (file)->writeImageToStream (image, stream);
    return writeFile (file, stream.getMemoryBlock());
}

/** One note of two beats. */
inline juce::File writeMidi (const juce::File& file)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f));
    // 1920 ticks at 960 to the quarter note are two beats.
    track.addEvent (juce::MidiMessage::noteOff (1, 60), 1920.0);

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (960);
    midi.addTrack (track);

    juce::MemoryOutputStream stream;
    midi.writeTo (stream);
    return writeFile (file, stream.getMemoryBlock());
}

inline juce::File writeSampleMap (const juce::File& file)
{
    return writeText (file, R"(<samplemap ID="Piano"><sample Root="60"/><sample Root="62"/></samplemap>)");
}

/** A pool file that has each of the files under the project's wildcard. */
inline juce::MemoryBlock packPool (FileHandlerBase::SubDirectories kind, std::initializer_list<juce::File> files)
{
    PoolWriter writer;
    juce::MemoryOutputStream pool;

    // Entries go by file name alone, so two files of one name from different folders would get the
    // same reference.
    for (const auto& file : files)
        EXPECT_TRUE (writer.addFile (kind, "{PROJECT_FOLDER}" + file.getFileName(), file));

    EXPECT_TRUE (writer.writeTo (pool));
    return pool.getMemoryBlock();
}

inline juce::String readDebugLog (MainController& controller)
{
    auto& logger = controller.getDebugLogger();
    // Messages from before the start are in the log too, so a test can call this after the fact.
    logger.startLogging();
    logger.flush();
    logger.stopLogging();
    return logger.getLogFile().loadFileAsString();
}
} // namespace vexa::test
