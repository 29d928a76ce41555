#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <span>

namespace wavoc
{
/** One or two channels of samples, as floats or as the 16-bit values that a wavoc file decodes to.

    The 16-bit form takes half the memory, and remembers which stretches were normalised until it is converted.
    Copying from, adding, clearing and converting do not allocate, unless the ranges are cut into far more pieces than
    the buffer has chunks. Whatever lies outside a buffer is left out.
*/
class MixedSampleBuffer
{
public:
    /** The values from start to before end stand for value / 32767 / 2^shift. */
    struct NormalisationRange
    {
        int start = 0, end = 0;
        std::array<std::uint8_t, 2> shifts {};

        bool operator== (const NormalisationRange&) const = default;
    };

    MixedSampleBuffer() = default;
    MixedSampleBuffer (bool isFloat, int numChannels, int numSamples);

    MixedSampleBuffer (const MixedSampleBuffer&);
    MixedSampleBuffer& operator= (const MixedSampleBuffer& other) { return *this = MixedSampleBuffer (other); }
    MixedSampleBuffer (MixedSampleBuffer&& other) noexcept { swapWith (other); }
    MixedSampleBuffer& operator= (MixedSampleBuffer&&) noexcept;

    /** Leaves the buffer silent. */
    void setSize (int numChannels, int numSamples);

    bool isFloatingPoint() const noexcept { return isFloat; }
    int getNumChannels() const noexcept { return numChannels; }
    int getNumSamples() const noexcept { return size; }

    /** Empty if the buffer has the other form. Both channels of a mono buffer are the same. */
    std::span<float> getFloats (int channel) noexcept { return getChannel (floats, channel); }
    std::span<const float> getFloats (int channel) const noexcept { return getChannel (floats, channel); }
    std::span<std::int16_t> getInts (int channel) noexcept { return getChannel (ints, channel); }
    std::span<const std::int16_t> getInts (int channel) const noexcept { return getChannel (ints, channel); }

    void clear() noexcept { clear (0, size); }
    void clear (int start, int count);

    /** A mono source feeds both channels. 16-bit values are copied into floats at their true level; floats into a
        16-bit buffer are left out. The sampler joins the end of a 16-bit read buffer and the start of the next in its
        float voice buffer this way: a copy that did nothing there would leave the note silent after its preload.
    */
    void copyFrom (const MixedSampleBuffer& source, int destinationStart, int sourceStart, int count);

    /** Nothing between different forms. 16-bit sums wrap, and take no notice of normalisation: apply that to both
        buffers first.
    */
    void addFrom (const MixedSampleBuffer& source, int count) noexcept;

    void applyGainRamp (int channel, int count, float startGain, float endGain) noexcept;
    void reverse (int start, int count) noexcept;

    /** Writes one or two channels at their true level. */
    void convertToFloat (float* const* destinations, int numDestinations, int start, int count) const noexcept;

    /** In order, not overlapping, and without the stretches that have no shift. */
    std::span<const NormalisationRange> getNormalisationRanges() const noexcept { return ranges; }

    /** Replaces what was known about that stretch. */
    void setNormalisation (NormalisationRange);

    /** Makes plain 16-bit data of the buffer, giving up the resolution that the shifts had gained. */
    void applyNormalisation() noexcept;

private:
    template <typename Vector>
    auto getChannel (Vector& data, int channel) const noexcept -> decltype (std::span (data))
    {
        return data.empty() ? std::span (data) : std::span (data).subspan ((size_t) (channel % numChannels) * (size_t) size, (size_t) size);
    }

    /** Calls function (a channel of this buffer, that of the other) in whichever form the buffers have. */
    template <typename Function>
    void forEachChannel (const MixedSampleBuffer& other, Function&&);

    juce::Range<int> clip (int start, int count) const noexcept;
    void swapWith (MixedSampleBuffer&) noexcept;

    bool isFloat = true;
    int numChannels = 0, size = 0;
    std::vector<float> floats;
    std::vector<std::int16_t> ints;
    std::vector<NormalisationRange> ranges;
};
} // namespace wavoc
