/*
 * Gathers incoming floats into blocks and stores each full one, compressed or raw, in memory or in
 * a temporary file. The header notes where each compressed block starts within that storage.
 * flush() stores the last, shorter block, then writes the header and the storage to the output,
 * and drops the storage, which is what makes later writes fail. The destructor flushes too, but
 * nobody sees its result.
 */
#include "compression/wavoc/VexaLosslessAudioFormatWriter.h"

namespace wavoc
{
bool VexaLosslessAudioFormatWriter::canStore (double rate, unsigned int channels) noexcept
{
    const auto& rates = WavocHeader::sampleRates;
    return canStore (channels) && std::find (rates.begin(), rates.end(), rate) != rates.end();
}

// A channel count other than one or two fails from the start, as pending has room for just two
// channels.
VexaLosslessAudioFormatWriter::VexaLosslessAudioFormatWriter (juce::OutputStream& stream, double rate, unsigned int channels)
    : AudioFormatWriter (&stream, "WAVOC", rate, channels, 16), hasFailed (! canStore (channels))
{
    // JUCE now passes float data through the int pointers of write(), which casts them back.
    usesFloatingPointData = true;
    header.sampleRate = (int) rate;
    header.numChannels = (int) channels;
}

VexaLosslessAudioFormatWriter::VexaLosslessAudioFormatWriter (std::unique_ptr<juce::OutputStream> stream, double rate,
                                                              unsigned int channels)
    : VexaLosslessAudioFormatWriter (*stream, rate, channels)
{
    // The base class holds a plain pointer to the same stream. This member is what deletes it.
    ownedOutput = std::move (stream);
}

VexaLosslessAudioFormatWriter::~VexaLosslessAudioFormatWriter()
{
    flush();
    output = nullptr; // or the base would delete it
}

void VexaLosslessAudioFormatWriter::prepareStorage (juce::int64 numSamples)
{
    constexpr juce::int64 largestInMemory = 4831838210;
    const auto floatBytes = std::max<juce::int64> (0, numSamples) * numChannels * (juce::int64) sizeof (float);

    if (floatBytes > largestInMemory)
        useTemporaryFile();
    else if (auto* memory = dynamic_cast<juce::MemoryOutputStream*> (storage.get()))
        memory->preallocate ((size_t) floatBytes / 3);
}

void VexaLosslessAudioFormatWriter::useTemporaryFile()
{
    auto* target = dynamic_cast<juce::FileOutputStream*> (output);

    if (target == nullptr || temporaryFile != nullptr || storage == nullptr || storage->getPosition() > 0)
        return;

    temporaryFile = std::make_unique<juce::TemporaryFile> (target->getFile(), juce::TemporaryFile::putNumbersInBrackets);
    // Opening the file can fail, which leaves no storage and makes every later write() fail.
    storage = temporaryFile->getFile().createOutputStream (16384);
    hasFailed |= storage == nullptr;
}

bool VexaLosslessAudioFormatWriter::write (const int** channels, int numSamples)
{
    if (hasFailed || storage == nullptr)
        return false;

    const auto* left = reinterpret_cast<const float*> (channels[0]);
    // A missing second channel is filled from the first.
    const auto* right = numChannels == 2 && channels[1] != nullptr ? reinterpret_cast<const float*> (channels[1]) : left;

    // Blocks run on from one call to the next: cut from each call alone, a call of any length but a multiple of the
    // block size would leave a padded block, a stretch of silence, in the middle of the audio.
    for (int done = 0; done < numSamples && ! hasFailed;)
    {
        const auto count = std::min ((size_t) (numSamples - done), blockSize - numPending);
        std::copy_n (left + done, count, pending[0].data() + numPending);
        std::copy_n (right + done, count, pending[1].data() + numPending);
        done += (int) count;

        if ((numPending += count) == blockSize)
            hasFailed = ! writePendingBlock();
    }

    return ! hasFailed;
}

bool VexaLosslessAudioFormatWriter::writePendingBlock()
{
    // Set anew for each block, so a change of options between blocks would leave a header that
    // fits only some of them.
    header.isRaw = ! encoder.options.compress;

    if (header.isRaw)
        return writePendingRaw();

    // A block's start has to fit in 32 bits, and the list has a fixed limit. Beyond either, the
    // whole file fails.
    if (header.blockOffsets.size() == WavocHeader::maxNumBlocks || storage->getPosition() > std::numeric_limits<std::uint32_t>::max())
        return false;

    header.blockOffsets.push_back ((std::uint32_t) storage->getPosition());
    const auto count = std::exchange (numPending, 0);

    // The channels are encoded one after the other and share a single offset.
    for (size_t channel = 0; channel < numChannels; ++channel)
        if (const auto bytes = encoder.encodePart ({ pending[channel].data(), count }); ! storage->write (bytes.data(), bytes.size()))
            return false;

    return true;
}

bool VexaLosslessAudioFormatWriter::writePendingRaw()
{
    std::array<std::int16_t, 2 * blockSize> frames;
    const auto numValues = std::exchange (numPending, 0) * numChannels;

    for (size_t i = 0; i < numValues; ++i)
    {
        const auto sample = pending[i % numChannels][i / numChannels];
        // The sample is scaled to 32 bits and loses the lower 16: 1.0 gives 32767, 0.5 gives 16384
        // and -1.0 gives -32768. Clamping lets NaN through, and rounding that has no defined
        // result, so it becomes 0.
        frames[i] = (std::int16_t) (std::isnan (sample) ? 0 : std::llrint (std::clamp (sample, -1.0f, 1.0f) * 2147483647.0) >> 16);
    }

    return storage->write (frames.data(), numValues * sizeof (std::int16_t));
}

bool VexaLosslessAudioFormatWriter::flush()
{
    // With no samples at all, nothing is written, not even a header, and writing may still begin.
    // A second flush() just repeats the first one's result.
    if (hasFailed || storage == nullptr || (numPending == 0 && storage->getPosition() == 0))
        return ! hasFailed;

    // The order matters: the last block adds its offset to the header, which has to be complete
    // before it goes out ahead of the blocks.
    hasFailed = (numPending > 0 && ! writePendingBlock()) || ! header.write (*output) || ! copyStorageToOutput();
    storage.reset();
    temporaryFile.reset();

    output->flush();

    // The file stream buffers, so some errors show only after its flush.
    if (auto* file = dynamic_cast<juce::FileOutputStream*> (output))
        hasFailed |= file->getStatus().failed();

    return ! hasFailed;
}

bool VexaLosslessAudioFormatWriter::copyStorageToOutput()
{
    if (auto* memory = dynamic_cast<juce::MemoryOutputStream*> (storage.get()))
        return output->write (memory->getData(), memory->getDataSize());

    // The size is taken first, as closing the stream loses it. Closing also brings the buffered
    // bytes into the file before it is read back.
    const auto size = storage->getPosition();
    storage.reset();

    juce::FileInputStream stored (temporaryFile->getFile());
    return stored.openedOk() && output->writeFromInputStream (stored, size) == size;
}
} // namespace wavoc
