/*
 * Turns sample positions in a wavoc file into 16-bit values or floats, whichever class supplies
 * the bytes. The constructor parses the header and enters its details into the JUCE reader. After
 * that, readChannels(), readIntoBuffer() and readLevels() go through forEachRun(), which takes the
 * lock, cuts the request into runs inside one chunk and fills parts by way of decodeBlock() or
 * readRawFrames(). Both call the subclass's fetch(), so no read may start before the subclass is
 * constructed. The last decoded block stays in parts, so further reads within it need no decoding.
 */
#include "compression/wavoc/WavocSource.h"

#include "compression/wavoc/MixedSampleBuffer.h"

namespace wavoc
{
namespace
{
/** More than two channels take even if every sample has a cycle to itself. */
constexpr juce::int64 largestBlock = 65536;

constexpr std::array<std::int16_t, chunkSize> silence {};
} // namespace

WavocSource::WavocSource (juce::AudioFormatReader& owner, juce::InputStream* file) : reader (owner)
{
    if (auto found = file != nullptr ? WavocHeader::read (*file) : std::nullopt)
    {
        header = std::move (*found);
        fileSize = std::max (header.getSize(), file->getTotalLength());
        // Raw data is the file less one byte: 9 bytes of stereo give (9 - 1) / 2 / 2 = 2 samples
        // per channel. Otherwise the last block counts in full.
        length = header.isRaw ? (fileSize - 1) / header.numChannels / 2 : (juce::int64) header.blockOffsets.size() * blockSize;
    }

    // These fields belong to the owner's reader base, which therefore has to precede WavocSource
    // in the owner's list of bases.
    reader.sampleRate = header.sampleRate;
    reader.bitsPerSample = (unsigned int) header.bitsPerSample;
    reader.numChannels = (unsigned int) header.numChannels;
    reader.lengthInSamples = length;
    reader.usesFloatingPointData = true;
}

juce::int64 WavocSource::getBlockPosition (juce::int64 block) const noexcept
{
    return block < std::ssize (header.blockOffsets) ? std::min (fileSize, header.getSize() + header.blockOffsets[(size_t) block])
                                                    : fileSize;
}

bool WavocSource::decodeBlock (juce::int64 block)
{
    if (block == decodedBlock)
        return true;

    const auto position = getBlockPosition (block);
    auto bytes = fetch (position, (size_t) std::min (largestBlock, getBlockPosition (block + 1) - position));
    // Decoding overwrites parts, so the old block is forgotten first: after a failure half way, no
    // later read can take the mixture for a sound block.
    decodedBlock = -1;

    for (auto& part : std::span (parts).first ((size_t) header.numChannels))
        if (! decoder.decodePart (bytes, header.hasShifts, part))
            return false;

    decodedBlock = block;
    return true;
}

bool WavocSource::readRawFrames (juce::int64 startSample, size_t count)
{
    const auto numChannels = (size_t) header.numChannels;
    const auto bytes = fetch (header.getSize() + startSample * header.numChannels * 2, count * numChannels * 2);

    if (bytes.size() < count * numChannels * 2)
        return false;

    // Separates the interleaved channels, each to the front of its part: sample 3 of the second
    // channel in a stereo file lies at byte (3 * 2 + 1) * 2 = 14. The bytes need not be aligned
    // for 16-bit access, hence memcpy.
    for (size_t channel = 0; channel < numChannels; ++channel)
        for (size_t i = 0; i < count; ++i)
            std::memcpy (parts[channel].values.data() + i, bytes.data() + (i * numChannels + channel) * 2, 2);

    return true;
}

template <typename Function>
bool WavocSource::forEachRun (juce::int64 startSample, juce::int64 count, Function&& function)
{
    // Held while function runs too, as its run points into parts. If function read from this
    // source again, the thread would lock itself out.
    const std::scoped_lock lock (readLock);
    auto isSound = true;

    for (juce::int64 done = 0; done < count;)
    {
        const auto sample = startSample + done;
        const auto isInside = sample >= 0 && sample < length;
        // The run ends with its chunk, since a shift holds for one chunk, and with the file. From
        // sample -10 the mask gives blockSize - 10, so at most 10 samples are left in that chunk
        // and the run stops at 0, never straddling the start of the file.
        const auto inBlock = (size_t) (sample & (blockSize - 1));
        const auto size =
            (size_t) std::min ({ count - done, (juce::int64) (chunkSize - inBlock % chunkSize), isInside ? length - sample : count });

        Run run { { std::span (silence).first (size), std::span (silence).first (size) }, {} };

        if (isInside && (header.isRaw ? readRawFrames (sample, size) : decodeBlock (sample / blockSize)))
        {
            for (size_t channel = 0; channel < 2; ++channel)
            {
                // The modulo gives part 0 of a mono file to both channels. A decoded block lies in
                // parts whole, whereas readRawFrames() fills them from index 0.
                const auto& part = parts[channel % (size_t) header.numChannels];
                run.values[channel] = std::span (part.values).subspan (header.isRaw ? 0 : inBlock, size);
                run.shifts[channel] = part.shifts[inBlock / chunkSize];
            }
        }
        else if (isInside)
        {
            isSound = false;
        }

        function (run, done);
        done += (juce::int64) size;
    }

    return isSound;
}

void WavocSource::convertRun (const Run& run, size_t channel, float* destination) const noexcept
{
    const auto values = run.values[channel];

    if (header.isRaw)
        std::transform (values.begin(), values.end(), destination, [] (std::int16_t value) { return value / 32768.0f; });
    else
        convertToFloat (values, run.shifts[channel], destination);
}

bool WavocSource::readChannels (int* const* channels, int numChannels, int offset, juce::int64 startSample, int count)
{
    return forEachRun (startSample, count,
                       [&] (Run run, juce::int64 done)
                       {
                           for (int channel = 0; channel < numChannels; ++channel)
                           {
                               const auto index = (size_t) std::min (channel, 1);

                               if (channels[channel] == nullptr)
                                   continue;

                               // A channel that the file lacks is silent, even the second of a
                               // mono file. The run is a copy and channels go upwards, so
                               // silencing index 1 for a third channel comes after the second has
                               // been delivered.
                               if (channel >= header.numChannels)
                                   run.values[index] = std::span (silence).first (run.values[index].size());

                               if (reader.usesFloatingPointData)
                                   convertRun (run, index, reinterpret_cast<float*> (channels[channel]) + offset + done);
                               else
                                   std::memcpy (reinterpret_cast<std::int16_t*> (channels[channel]) + offset + done,
                                                run.values[index].data(), run.values[index].size_bytes());
                           }
                       });
}

bool WavocSource::readIntoBuffer (MixedSampleBuffer& buffer, int offset, juce::int64 startSample, int count)
{
    if (offset < 0 || count > buffer.getNumSamples() - offset)
        return false;

    return forEachRun (startSample, count,
                       [&] (const Run& run, juce::int64 done)
                       {
                           const auto start = offset + (int) done;

                           for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                           {
                               const auto values = run.values[(size_t) channel];

                               if (buffer.isFloatingPoint())
                                   convertRun (run, (size_t) channel, buffer.getFloats (channel).data() + start);
                               else
                                   std::copy (values.begin(), values.end(), buffer.getInts (channel).data() + start);
                           }

                           buffer.setNormalisation ({ start, start + (int) run.values[0].size(), run.shifts });
                       });
}

void WavocSource::readLevels (juce::int64 startSample, juce::int64 count, juce::Range<float>* results, int numChannels)
{
    std::fill_n (results, numChannels, juce::Range<float>());

    forEachRun (startSample, count,
                [&] (const Run& run, juce::int64 done)
                {
                    std::array<float, chunkSize> samples;

                    for (int channel = 0; channel < std::min (numChannels, header.numChannels); ++channel)
                    {
                        convertRun (run, (size_t) channel, samples.data());
                        const auto levels = juce::FloatVectorOperations::findMinAndMax (samples.data(), run.values[0].size());
                        // The first run replaces the initial range instead of joining it: a union
                        // with 0 to 0 would turn levels of 0.2 to 0.5 into 0 to 0.5.
                        results[channel] = done == 0 ? levels : results[channel].getUnionWith (levels);
                    }
                });
}
} // namespace wavoc
