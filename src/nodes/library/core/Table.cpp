/*
 * Bends the signal by looking up each sample's magnitude in the slot's table and giving the result
 * the sample's sign. Blocks and single frames share one loop, a frame counting as a block of one
 * sample.
 */
#include "nodes/library/core/Table.h"

#include "nodes/library/math/ComplexDataLut.h"

namespace nodalis::core
{
template <typename Channels>
void table::shape (const Channels& channels, int numChannels, int numSamples) noexcept
{
    const vexa::SpinReadWriteLock::ScopedTryReadLock guard (externalData.getDataLock());

    // Checked before the first write, so a missing table or one of fewer than 512 values leaves
    // the signal as it is.
    if (! guard || externalData.isEmpty() || externalData.numSamples < 512 || numChannels == 0 || numSamples == 0)
        return;

    const std::span<const float> curve (static_cast<const float*> (externalData.data), (size_t) externalData.numSamples);
    auto shown = 0.0f;

    for (int c = 0; c < numChannels; ++c)
    {
        for (auto* sample = channels (c); sample != channels (c) + numSamples; ++sample)
        {
            const auto magnitude = std::abs (*sample);
            const auto shaped = math::CurveLookup::table (curve, magnitude);
            // Overwritten each time, so the last channel's last sample remains: -0.5 with a table
            // value of 0.8 comes out as -0.8 and shows 0.4.
            shown = magnitude * shaped;
            *sample = *sample < 0.0f ? -shaped : shaped;
        }
    }

    externalData.setDisplayedValue (shown);
}

void table::process (const ProcessDataDyn& block) noexcept
{
    shape ([&] (int c) { return block.channels[(size_t) c]; }, block.getNumChannels(), block.numSamples);
}

void table::processFrame (Frame frame) noexcept
{
    shape ([&] (int c) { return &frame[(size_t) c]; }, (int) frame.size(), 1);
}

bool table::handleModulation (double& value) noexcept
{
    if (! std::exchange (modulationPending, false))
        return false;

    value = 0.0;
    return true;
}
} // namespace nodalis::core
