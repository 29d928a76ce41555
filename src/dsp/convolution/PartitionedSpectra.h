#pragma once

#include "dsp/Fft.h"

#include <vector>

namespace vexa
{
/** One stretch of an impulse, cut into equal partitions, and as many past windows of input, all as spectra.

    This is uniformly partitioned overlap-save convolution, taken apart so that its owner decides when each piece of work
    is done. A window is two partitions long. Nothing allocates after construction.
*/
class PartitionedSpectra
{
public:
    /** Sixteen bins, with real and imaginary parts apart so that multiplying them needs no shuffles. */
    struct alignas (64) BinGroup
    {
        static constexpr size_t size = 16;
        float real[size], imag[size];
    };

    using Spectrum = std::vector<BinGroup>;

    PartitionedSpectra (std::span<const float> impulse, size_t partitionSize);

    size_t getNumGroups() const noexcept { return numGroups; }

    /** Treats all past input as silence, without the cost of clearing it. */
    void forgetInput() noexcept { numWindows = 0; }

    /** Ages every window by one partition, making room for a new one. */
    void startNewWindow() noexcept;

    /** Transforms the newest window. May be called again as more of it arrives. */
    void setNewestWindow (std::span<const float> window) noexcept;

    /** For some groups of the sum, adds partition n times the window of age n, over a range of ages. */
    void accumulate (Spectrum& sum, size_t firstGroup, size_t endGroup, size_t firstAge, size_t endAge = SIZE_MAX) const noexcept;

    /** One partition of output, which stays valid until the next transform. */
    std::span<const float> toSamples (const Spectrum& sum) noexcept;

private:
    void transformInto (BinGroup* destination) noexcept;

    const size_t partitionSize, numPartitions, numGroups;
    Fft fft;
    Spectrum partitions, windows;
    size_t newest = 0, numWindows = 0;
};
} // namespace vexa
