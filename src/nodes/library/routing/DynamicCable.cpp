#include "nodes/library/routing/DynamicCable.h"

namespace nodalis::cable
{
dynamic::~dynamic()
{
    for (auto* reader : std::exchange (readers, {}))
        reader->cableHasGone (*this);
}

void dynamic::prepare (const PrepareSpecs& newSpecs)
{
    specs = newSpecs;
    numChannels = std::clamp (specs.numChannels < 0 ? maxNumChannels : specs.numChannels, 0, maxNumChannels);
    ringLength = isFrameMode() ? 0 : std::max (0, specs.blockSize);
    ring.assign ((size_t) (numChannels * ringLength), 0.0f);
    writePosition = 0;
    frame.fill (0.0f);
}

void dynamic::clear() noexcept
{
    std::fill (ring.begin(), ring.end(), 0.0f);
    frame.fill (0.0f);
}

void dynamic::write (const ProcessDataDyn& block) noexcept
{
    if (ringLength == 0)
        return;

    const auto channels = std::min (numChannels, block.getNumChannels());

    for (int done = 0; done < block.numSamples;)
    {
        const auto count = std::min (ringLength - writePosition, block.numSamples - done);

        for (int c = 0; c < channels; ++c)
            std::copy_n (block.channels[(size_t) c] + done, count, ring.data() + c * ringLength + writePosition);

        done += count;
        writePosition = (writePosition + count) % ringLength;
    }
}

void dynamic::writeFrame (Frame input) noexcept
{
    std::copy_n (input.begin(), std::min ((size_t) numChannels, input.size()), frame.begin());
}

void dynamic::addTo (const ProcessDataDyn& block, float gain) const noexcept
{
    if (ringLength == 0)
        return;

    // The samples written last, as many as the block has, so that every reader hears the same.
    const auto channels = std::min (numChannels, block.getNumChannels());
    const auto length = std::min (block.numSamples, ringLength);
    auto readPosition = (writePosition - length + ringLength) % ringLength;

    for (int done = 0; done < length;)
    {
        const auto count = std::min (ringLength - readPosition, length - done);

        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::addWithMultiply (block.channels[(size_t) c] + done, ring.data() + c * ringLength + readPosition,
                                                          gain, count);

        done += count;
        readPosition = (readPosition + count) % ringLength;
    }
}

void dynamic::addFrameTo (Frame output, float gain) const noexcept
{
    for (size_t c = 0; c < std::min ((size_t) numChannels, output.size()); ++c)
        output[c] += frame[c] * gain;
}

void dynamic::addReader (Reader& reader)
{
    if (std::find (readers.begin(), readers.end(), &reader) == readers.end())
        readers.push_back (&reader);
}

void dynamic::removeReader (Reader& reader) { std::erase (readers, &reader); }
} // namespace nodalis::cable
