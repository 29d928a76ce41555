/*
 * Converts pairs of samples in place between left/right and mid/side, for blocks through
 * forEachPair() and for frames directly.
 */
#include "nodes/library/routing/MidSide.h"

namespace nodalis::routing
{
namespace
{
template <typename Function>
void forEachPair (const ProcessDataDyn& block, Function&& function) noexcept
{
    if (block.getNumChannels() == 2)
        for (int i = 0; i < block.numSamples; ++i)
            function (block.channels[0][i], block.channels[1][i]);
}

void encode (float& l, float& r) noexcept
{
    // Both results are worked out before either input is overwritten. 0.8 and 0.2 give mid 0.5 and
    // side 0.3, from which decode() gets 0.5 + 0.3 and 0.5 - 0.3.
    const auto mid = (l + r) * 0.5f, side = (l - r) * 0.5f;
    l = mid;
    r = side;
}

void decode (float& m, float& s) noexcept
{
    const auto left = m + s, right = m - s;
    m = left;
    s = right;
}
} // namespace

void ms_encode::process (const ProcessDataDyn& block) noexcept { forEachPair (block, encode); }
void ms_decode::process (const ProcessDataDyn& block) noexcept { forEachPair (block, decode); }

void ms_encode::processFrame (Frame frame) noexcept
{
    if (frame.size() == 2)
        encode (frame[0], frame[1]);
}

void ms_decode::processFrame (Frame frame) noexcept
{
    if (frame.size() == 2)
        decode (frame[0], frame[1]);
}
} // namespace nodalis::routing
