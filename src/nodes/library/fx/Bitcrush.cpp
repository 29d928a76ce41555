/*
 * Quantises audio in place, with a bit depth per voice and one rounding mode for all voices. The
 * setters store atomics, which processing reads. The depth is loaded once per block or frame, so
 * it is the same for every channel and sample in it.
 */
#include "nodes/library/fx/Bitcrush.h"

#include "nodes/library/fx/Quantiser.h"

namespace nodalis::fx
{
template <int NumVoices>
void bitcrush<NumVoices>::createParameters (NodeParameterDataList& list)
{
    list.add<&bitcrush::setBitDepth> (this, { .name = "BitDepth", .min = 4, .max = 16, .step = 0.1, .defaultValue = 16 });
    list.add<&bitcrush::setMode> (this, { .name = "Mode", .step = 1, .valueNames = { "DC", "Bipolar" } });
}

template <int NumVoices>
void bitcrush<NumVoices>::setBitDepth (double bits) noexcept
{
    // A NaN would pass through jlimit, so it is first turned into 16 bits, the finest depth.
    const auto limited = (float) juce::jlimit (1.0, 16.0, std::isnan (bits) ? 16.0 : bits);

    for (auto& depth : depths)
        depth.bits = limited;
}

template <int NumVoices>
void bitcrush<NumVoices>::process (const ProcessDataDyn& block) noexcept
{
    const float bits = depths.get().bits;

    for (int c = 0; c < block.getNumChannels(); ++c)
        quantiseBlock (block[c], bits, bipolar);
}

template <int NumVoices>
void bitcrush<NumVoices>::processFrame (Frame frame) noexcept
{
    const float bits = depths.get().bits;

    if (frame.size() == 2)
        quantiseFrame (std::span<float, 2> (frame.data(), 2), bits, bipolar);
    else
        for (auto& sample : frame)
            quantiseSample (sample, bits, bipolar);
}

template class bitcrush<1>;
template class bitcrush<numPolyphonicVoices>;
} // namespace nodalis::fx
