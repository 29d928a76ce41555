/*
 * Decodes the input as compressed audio, straight to floats and through a section into a mixed
 * buffer.
 */
#include "compression/wavoc/MixedSampleBuffer.h"
#include "compression/wavoc/WavocReaders.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    wavoc::VexaLosslessAudioFormatReader reader (new juce::MemoryInputStream (data, size, false));
    wavoc::WavocSubSectionReader section (reader, 100, reader.lengthInSamples);
    wavoc::MixedSampleBuffer buffer (false, 2, 9000);
    juce::AudioBuffer<float> floats (2, 9000);

    // The first pass asks for 4000 samples past the end, and a length of 3000 makes it start at
    // -2000.
    for (const auto start : { reader.lengthInSamples - 5000, juce::int64 (0) })
    {
        reader.read (&floats, 0, 9000, start, true, true);
        section.readIntoBuffer (buffer, 0, start, 9000);
        buffer.convertToFloat (floats.getArrayOfWritePointers(), 2, 0, 9000);
    }

    return 0;
}
