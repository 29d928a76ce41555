/*
 * Keeps the channels one after another in a single vector, of floats or of 16-bit values, and
 * beside the latter a sorted list of stretches with their shifts. Each edit first clips its
 * stretch to the buffer. Clearing and copying then hand the stretch to setNormalisation(), which
 * keeps the list in step with the samples. The shifts take effect in convertToFloat(), which
 * scales its output, or in applyNormalisation(), which changes the stored values and empties the
 * list.
 */
#include "compression/wavoc/MixedSampleBuffer.h"

#include "compression/wavoc/BlockFormat.h"

namespace wavoc
{
// The form has to be known before setSize(), which allocates only the vector that belongs to it.
MixedSampleBuffer::MixedSampleBuffer (bool shouldBeFloat, int channels, int samples) : isFloat (shouldBeFloat)
{
    setSize (channels, samples);
}

MixedSampleBuffer::MixedSampleBuffer (const MixedSampleBuffer& other) : MixedSampleBuffer (other.isFloat, other.numChannels, other.size)
{
    copyFrom (other, 0, 0, size);
}

// The temporary takes the contents of the other buffer, and frees the old ones of this buffer
// after the swap. The other is left as an empty float buffer, whatever its form was.
MixedSampleBuffer& MixedSampleBuffer::operator= (MixedSampleBuffer&& other) noexcept
{
    MixedSampleBuffer (std::move (other)).swapWith (*this);
    return *this;
}

void MixedSampleBuffer::swapWith (MixedSampleBuffer& other) noexcept
{
    std::swap (isFloat, other.isFloat);
    std::swap (numChannels, other.numChannels);
    std::swap (size, other.size);
    floats.swap (other.floats);
    ints.swap (other.ints);
    ranges.swap (other.ranges);
}

void MixedSampleBuffer::setSize (int channels, int samples)
{
    // Without channels the size is 0 too, so clip() gives nothing but empty stretches and no
    // channel is looked up.
    numChannels = std::clamp (channels, 0, 2);
    size = numChannels > 0 ? std::max (0, samples) : 0;

    const auto total = (size_t) numChannels * (size_t) size;
    floats = std::vector<float> (isFloat ? total : 0);
    ints = std::vector<std::int16_t> (isFloat ? 0 : total);

    ranges.clear();
    ranges.reserve (isFloat ? 0 : (size_t) (16 + 2 * (size / chunkSize)));
}

juce::Range<int> MixedSampleBuffer::clip (int start, int count) const noexcept
{
    // The sum is made in 64 bits, as start + count may exceed an int. With 100 samples, a start of
    // -5 and a count of 10 give 0 to 5. A negative count gives an empty range.
    return { std::clamp (start, 0, size), (int) std::clamp<juce::int64> ((juce::int64) start + count, 0, size) };
}

template <typename Function>
void MixedSampleBuffer::forEachChannel (const MixedSampleBuffer& other, Function&& function)
{
    // Channel numbers wrap in getChannel(), so a mono buffer on the other side serves both
    // channels. Buffers of different forms must not get here: the other's span would be empty.
    for (int channel = 0; channel < numChannels; ++channel)
    {
        if (isFloat)
            function (getFloats (channel).data(), other.getFloats (channel).data());
        else
            function (getInts (channel).data(), other.getInts (channel).data());
    }
}

void MixedSampleBuffer::clear (int start, int count)
{
    const auto stretch = clip (start, count);
    forEachChannel (*this, [&] (auto* samples, auto*) { std::fill_n (samples + stretch.getStart(), stretch.getLength(), 0); });
    // A stretch without shifts cuts its part out of the ranges, so later sounds written there are
    // not scaled down.
    setNormalisation ({ stretch.getStart(), stretch.getEnd(), {} });
}

void MixedSampleBuffer::copyFrom (const MixedSampleBuffer& source, int destinationStart, int sourceStart, int count)
{
    // The stretch is in destination positions, and subtracting the distance gives those of the
    // source. Copying 50 samples from 2 to 10, out of 20 into 40, has a distance of 8: 10 to 40
    // meets 2 to 20 moved by 8, which leaves 10 to 28.
    const auto distance = destinationStart - sourceStart;
    const auto stretch = clip (destinationStart, count).getIntersectionWith (source.clip (sourceStart, count) + distance);

    if (stretch.isEmpty() || (! isFloat && source.isFloat))
        return;

    if (isFloat && ! source.isFloat)
    {
        float* destinations[2] { floats.data() + stretch.getStart(), getFloats (1).data() + stretch.getStart() };
        source.convertToFloat (destinations, numChannels, stretch.getStart() - distance, stretch.getLength());
        return;
    }

    // The loop over the source's ranges would otherwise run through the list that
    // setNormalisation() is changing. Without ranges no copy is needed, since memmove copes with
    // samples that overlap.
    if (&source == this && ! ranges.empty())
        return copyFrom (MixedSampleBuffer (source), destinationStart, sourceStart, count);

    forEachChannel (
        source, [&] (auto* to, auto* from)
        { std::memmove (to + stretch.getStart(), from + (stretch.getStart() - distance), (size_t) stretch.getLength() * sizeof (*to)); });

    // The old shifts of the stretch go first, then those of the source move in. Source ranges
    // outside the stretch end up with their start at or after their end, which setNormalisation()
    // ignores.
    setNormalisation ({ stretch.getStart(), stretch.getEnd(), {} });

    for (const auto& range : source.ranges)
        setNormalisation (
            { std::max (range.start + distance, stretch.getStart()), std::min (range.end + distance, stretch.getEnd()), range.shifts });
}

void MixedSampleBuffer::addFrom (const MixedSampleBuffer& source, int count) noexcept
{
    const auto length = std::clamp (count, 0, std::min (size, source.size));

    if (isFloat == source.isFloat)
        forEachChannel (source, [&]<typename Sample> (Sample* to, const Sample* from)
                        { std::transform (to, to + length, from, to, std::plus<Sample>()); });
}

void MixedSampleBuffer::applyGainRamp (int channel, int count, float startGain, float endGain) noexcept
{
    if (count <= 0 || (! isFloat && channel >= numChannels))
        return;

    // A float ramp is JUCE's, which stops one step short of its end. A 16-bit one saturates rather than wrapping
    // when a gain above 1 leaves the range, and a ramp of one sample takes no step rather than dividing by zero.
    const auto step = (endGain - startGain) / (float) (isFloat ? count : std::max (1, count - 1));
    // The step follows from the full count even if the buffer is shorter, so the ramp is cut off,
    // not squeezed. From 0 to 1 over 4 samples, floats get 0, 0.25, 0.5 and 0.75, 16-bit values 0,
    // 1/3, 2/3 and 1.
    const auto length = (size_t) std::min (count, size);
    const auto floatSamples = getFloats (channel);
    const auto intSamples = getInts (channel);

    for (size_t i = 0; i < length; ++i)
    {
        const auto gain = startGain + step * (float) i;

        if (isFloat)
            floatSamples[i] *= gain;
        else
            intSamples[i] = (std::int16_t) std::clamp (intSamples[i] * gain, -32768.0f, 32767.0f);
    }
}

void MixedSampleBuffer::reverse (int start, int count) noexcept
{
    // The ranges would stay where they are while the samples under them change places, so the
    // shifts are worked in first, for the whole buffer.
    applyNormalisation();

    const auto stretch = clip (start, count);
    forEachChannel (*this, [&] (auto* samples, auto*) { std::reverse (samples + stretch.getStart(), samples + stretch.getEnd()); });
}

void MixedSampleBuffer::convertToFloat (float* const* destinations, int numDestinations, int start, int count) const noexcept
{
    const auto stretch = clip (start, count);

    for (int channel = 0; channel < std::min (2, numDestinations); ++channel)
    {
        auto* destination = destinations[channel];

        // Whatever the stretch does not cover has to be silent. A start of -3 and a count of 8
        // clear 8 values, then put the first 5 samples at index 3.
        if (stretch.getLength() < count)
            std::fill_n (destination, count, 0.0f);

        if (stretch.isEmpty())
            continue;

        const auto first = (size_t) stretch.getStart(), length = (size_t) stretch.getLength();

        if (isFloat)
            std::copy_n (getFloats (channel).data() + first, length, destination + (stretch.getStart() - start));
        else
            wavoc::convertToFloat (getInts (channel).subspan (first, length), 0, destination + (stretch.getStart() - start));

        // A shift of 3 multiplies by 1/8, so a stored 16000 comes out as 16000 / 32767 / 8, about
        // 0.061. Float buffers have no ranges.
        for (const auto& range : ranges)
            if (const auto part = stretch.getIntersectionWith ({ range.start, range.end }); ! part.isEmpty())
                juce::FloatVectorOperations::multiply (destination + (part.getStart() - start),
                                                       1.0f / (float) (1 << range.shifts[(size_t) channel]), part.getLength());
    }
}

void MixedSampleBuffer::setNormalisation (NormalisationRange added)
{
    added.start = std::max (0, added.start);
    added.end = std::min (size, added.end);

    if (isFloat || added.start >= added.end)
        return;

    // With equal shifts, mono entries can merge, and a copy into a stereo buffer finds the right
    // shift for its second channel.
    if (numChannels == 1)
        added.shifts[1] = added.shifts[0];

    // The entries that overlap or touch the stretch give way to what is left of the outer two, and the new one between.
    const auto first = std::partition_point (ranges.begin(), ranges.end(), [&] (auto& range) { return range.end < added.start; });
    const auto last = std::partition_point (first, ranges.end(), [&] (auto& range) { return range.start <= added.end; });

    std::array<NormalisationRange, 3> pieces;
    size_t numPieces = 0;

    const auto append = [&] (const NormalisationRange& piece)
    {
        if (piece.start >= piece.end || (piece.shifts[0] | piece.shifts[1]) == 0)
            return;

        if (numPieces > 0 && pieces[numPieces - 1].end == piece.start && pieces[numPieces - 1].shifts == piece.shifts)
            pieces[numPieces - 1].end = piece.end;
        else
            pieces[numPieces++] = piece;
    };

    // With 0 to 100 at shift 2, adding 40 to 60 without a shift leaves 0 to 40 and 60 to 100.
    // Adding it at shift 2 merges all three pieces into 0 to 100 again.
    if (first != last)
        append ({ first->start, added.start, first->shifts });

    append (added);

    if (first != last)
        append ({ added.end, std::prev (last)->end, std::prev (last)->shifts });

    // The pieces are copies, so erasing the entries they came from does no harm. One call adds at
    // most two entries to the list.
    ranges.insert (ranges.erase (first, last), pieces.data(), pieces.data() + numPieces);
}

void MixedSampleBuffer::applyNormalisation() noexcept
{
    for (const auto& range : ranges)
        for (int channel = 0; channel < numChannels; ++channel)
            for (auto& value : getInts (channel).subspan ((size_t) range.start, (size_t) (range.end - range.start)))
                value = (std::int16_t) (value / (1 << range.shifts[(size_t) channel]));

    ranges.clear();
}
} // namespace wavoc
