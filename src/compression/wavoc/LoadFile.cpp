/*
 * Loads a whole file into memory, has JUCE decode it and times the decoding alone, so that disk
 * access does not count towards the speed.
 */
#include "compression/wavoc/LoadFile.h"

#include "base/files/Decoding.h"

namespace wavoc
{
std::optional<juce::AudioBuffer<float>> readAllSamples (juce::AudioFormatReader& reader)
{
    // Dividing the limit, rather than multiplying the claimed length, cannot overflow. The test
    // for no channels has to come before that division.
    if (reader.numChannels == 0 || reader.numChannels > 1024 || reader.lengthInSamples < 0
        || (size_t) reader.lengthInSamples > vexa::maxDecodedSize / sizeof (float) / reader.numChannels)
        return {};

    juce::AudioBuffer<float> buffer ((int) reader.numChannels, (int) reader.lengthInSamples);

    if (! reader.read (&buffer, 0, buffer.getNumSamples(), 0, true, true))
        return {};

    return buffer;
}

juce::AudioBuffer<float> loadFile (const juce::File& file, double& speed)
{
    if (! file.existsAsFile())
        throw "File " + file.getFullPathName() + " does not exist";

    juce::MemoryBlock content;
    file.loadFileAsData (content);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    // The stream reads from content without copying it, so content has to outlive the reader.
    const std::unique_ptr<juce::AudioFormatReader> reader (
        formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (content, false)));
    const auto startTime = juce::Time::getMillisecondCounterHiRes();
    auto buffer = reader != nullptr ? readAllSamples (*reader) : std::nullopt;

    if (! buffer)
        throw "File " + file.getFullPathName() + " can not be opened";

    // The lower bound avoids a division by zero. Ten seconds of audio decoded in 0.05 s give a
    // speed of 200.
    const auto seconds = std::max (1.0e-6, (juce::Time::getMillisecondCounterHiRes() - startTime) / 1000.0);
    speed = buffer->getNumSamples() / reader->sampleRate / seconds;
    return std::move (*buffer);
}
} // namespace wavoc
