/*
 * Decodes one generated note from two encoded files in memory, one for each format, and compares
 * speed and size. Each iteration times both decoders in turn and keeps the shortest time of each,
 * so that a disturbed run does not count. The counters come from those two minima and the file
 * sizes.
 */
#include "compression/wavoc/VexaLosslessAudioFormat.h"
#include "support/SampleArchives.h"

#include <benchmark/benchmark.h>

namespace
{
double timeDecoding (juce::AudioFormat&& format, const juce::MemoryBlock& file, juce::AudioBuffer<float>& buffer)
{
    const auto start = juce::Time::getHighResolutionTicks();
    // Opening is part of the measured time. The stream reads the block's memory without a copy, so
    // the file must outlive the reader, which owns the stream.
    const std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::MemoryInputStream (file, false), true));

    // The last read may pass the end: 441000 samples in pieces of 8192 take 54 reads, the last
    // with 6824 left.
    for (juce::int64 position = 0; position < reader->lengthInSamples; position += buffer.getNumSamples())
        reader->read (&buffer, 0, buffer.getNumSamples(), position, true, true);

    return (double) (juce::Time::getHighResolutionTicks() - start);
}

/** Ten seconds of 16-bit stereo, read in the pieces that a streaming voice asks for. The aim is five times FLAC's speed. */
void wavocAgainstFlac (benchmark::State& state)
{
    const auto audio = vexa::test::makeNote (2, 441000, 0.9);
    const auto wavocFile = vexa::test::encodeAudio (wavoc::VexaLosslessAudioFormat(), audio);
    const auto flacFile = vexa::test::encodeAudio (juce::FlacAudioFormat(), audio);

    juce::AudioBuffer<float> buffer (2, 8192);
    auto wavocTime = std::numeric_limits<double>::max(), flacTime = wavocTime;

    for ([[maybe_unused]] auto _ : state)
    {
        wavocTime = std::min (wavocTime, timeDecoding (wavoc::VexaLosslessAudioFormat(), wavocFile, buffer));
        flacTime = std::min (flacTime, timeDecoding (juce::FlacAudioFormat(), flacFile, buffer));
    }

    // Two channels of two bytes make 4 bytes a sample frame, so 441000 frames are 1764000 bytes.
    const auto plainSize = 4.0 * audio.getNumSamples();
    state.counters["timesAsFast"] = flacTime / wavocTime;
    state.counters["wavocSize"] = (double) wavocFile.getSize() / plainSize;
    state.counters["flacSize"] = (double) flacFile.getSize() / plainSize;
}

BENCHMARK (wavocAgainstFlac)->Unit (benchmark::kMillisecond);
} // namespace
