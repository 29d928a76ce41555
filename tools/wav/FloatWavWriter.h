#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace wav
{
/** Writes 32-bit floating-point WAV as that format asks: a format chunk of 18 bytes (tag 3, no extension) and a fact
    chunk with the number of frames. The length is known before the first sample, so the header is written once, ahead
    of the samples, and the stream is never sought in. A file whose data passes 4 GiB is written as RF64, with its sizes
    in a ds64 chunk. Any one thread. */
class FloatWavWriter
{
public:
    /** Writes the header at once. */
    FloatWavWriter (juce::OutputStream&, double sampleRate, int numChannels, juce::int64 numFrames);

    /** The header of such a file, as the constructor writes it. */
    static juce::MemoryBlock makeHeader (double sampleRate, int numChannels, juce::int64 numFrames);

    /** The first numFrames of each of the buffer's channels, interleaved. False once a write has failed, or where this
        would pass the length given. */
    bool write (const juce::AudioBuffer<float>&, int numFrames);

    /** False where a write failed, or fewer frames were written than the header gives. */
    bool finish();

private:
    juce::OutputStream& stream;
    const int numChannels;
    const juce::int64 numFrames;
    juce::int64 numWritten = 0;
    bool failed = false;
    std::vector<float> interleaved;
};
} // namespace wav
