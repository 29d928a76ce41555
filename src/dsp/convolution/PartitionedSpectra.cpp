#include "dsp/convolution/PartitionedSpectra.h"

#include <algorithm>

namespace vexa
{
namespace
{
using BinGroup = PartitionedSpectra::BinGroup;

/** Most of a convolution's time is spent here. It is written so that the compiler vectorises it. */
[[gnu::always_inline]] inline void multiplyAdd (BinGroup* __restrict sum, const BinGroup* __restrict a, const BinGroup* __restrict b,
                                                size_t numGroups) noexcept
{
    for (size_t g = 0; g < numGroups; ++g)
    {
#pragma GCC unroll 1
        for (size_t i = 0; i < BinGroup::size; ++i)
        {
            sum[g].real[i] += a[g].real[i] * b[g].real[i] - a[g].imag[i] * b[g].imag[i];
            sum[g].imag[i] += a[g].real[i] * b[g].imag[i] + a[g].imag[i] * b[g].real[i];
        }
    }
}

using Kernel = void (*) (BinGroup*, const BinGroup*, const BinGroup*, size_t) noexcept;

#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target ("avx2,fma")]] void multiplyAddWithAvx2 (BinGroup* sum, const BinGroup* a, const BinGroup* b, size_t numGroups) noexcept
{
    multiplyAdd (sum, a, b, numGroups);
}

Kernel chooseKernel() noexcept
{
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma") ? multiplyAddWithAvx2 : multiplyAdd;
}
#else
Kernel chooseKernel() noexcept { return multiplyAdd; }
#endif
} // namespace

// The bins at 0 Hz and at half the rate have no imaginary part. Keeping the second in a group of its own costs little.
PartitionedSpectra::PartitionedSpectra (std::span<const float> impulse, size_t size)
    : partitionSize (size),
      numPartitions (std::max<size_t> (1, (impulse.size() + size - 1) / size)),
      numGroups (size / BinGroup::size + 1),
      fft (2 * size),
      partitions (numPartitions * numGroups),
      windows (partitions.size())
{
    const auto samples = fft.getSamples();
    const auto scale = 1.0f / (float) samples.size(); // which the inverse transform leaves out

    for (size_t n = 0; n * size < impulse.size(); ++n)
    {
        const auto part = impulse.subspan (n * size, std::min (size, impulse.size() - n * size));
        std::fill (std::transform (part.begin(), part.end(), samples.begin(), [scale] (float x) { return x * scale; }), samples.end(),
                   0.0f);
        transformInto (&partitions[n * numGroups]);
    }
}

void PartitionedSpectra::transformInto (BinGroup* destination) noexcept
{
    fft.forward();
    const auto* bins = reinterpret_cast<const float*> (fft.getBins().data());

    for (size_t g = 0; g + 1 < numGroups; ++g, bins += 2 * BinGroup::size)
        for (size_t i = 0; i < BinGroup::size; ++i)
        {
            destination[g].real[i] = bins[2 * i];
            destination[g].imag[i] = bins[2 * i + 1];
        }

    destination[numGroups - 1].real[0] = bins[0];
}

void PartitionedSpectra::startNewWindow() noexcept
{
    newest = (newest + numPartitions - 1) % numPartitions;
    numWindows = std::min (numWindows + 1, numPartitions);
}

void PartitionedSpectra::setNewestWindow (std::span<const float> window) noexcept
{
    std::copy (window.begin(), window.end(), fft.getSamples().begin());
    transformInto (&windows[newest * numGroups]);
}

void PartitionedSpectra::accumulate (Spectrum& sum, size_t firstGroup, size_t endGroup, size_t firstAge, size_t endAge) const noexcept
{
    const auto kernel = chooseKernel();

    for (auto age = firstAge; age < std::min (endAge, numWindows); ++age)
    {
        const auto slot = newest + age < numPartitions ? newest + age : newest + age - numPartitions;
        kernel (sum.data() + firstGroup, partitions.data() + age * numGroups + firstGroup, windows.data() + slot * numGroups + firstGroup,
                endGroup - firstGroup);
    }
}

std::span<const float> PartitionedSpectra::toSamples (const Spectrum& sum) noexcept
{
    auto* bins = reinterpret_cast<float*> (fft.getBins().data());
    const auto* groups = sum.data();

    for (size_t g = 0; g + 1 < numGroups; ++g, bins += 2 * BinGroup::size)
        for (size_t i = 0; i < BinGroup::size; ++i)
        {
            bins[2 * i] = groups[g].real[i];
            bins[2 * i + 1] = groups[g].imag[i];
        }

    fft.getBins().back() = sum.back().real[0];
    fft.inverse();
    return fft.getSamples().last (partitionSize);
}
} // namespace vexa
