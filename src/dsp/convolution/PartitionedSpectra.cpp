#include "dsp/convolution/PartitionedSpectra.h"

#include <algorithm>
#include <numbers>

namespace vexa
{
namespace
{
using BinGroup = PartitionedSpectra::BinGroup;

/** As many floats as one register holds. */
template <size_t numLanes>
struct Register
{
#if defined(__GNUC__)
    typedef float Floats __attribute__ ((vector_size (numLanes * sizeof (float)), may_alias));
#else
    using Floats = float;
#endif
};

#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target ("avx512f,fma"), gnu::flatten]] void runWithAvx512 (const auto& loops) noexcept { loops (Register<16>()); }
[[gnu::target ("avx2,fma"), gnu::flatten]] void runWithAvx2 (const auto& loops) noexcept { loops (Register<8>()); }
#endif

/** Has the loops compiled for each width of register, and runs those for the widest that this processor has. */
void runVectorised (const auto& loops) noexcept
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (__builtin_cpu_supports ("avx512f"))
        return runWithAvx512 (loops);

    if (__builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma"))
        return runWithAvx2 (loops);
#endif

    loops (Register<4>());
}

void prefetch ([[maybe_unused]] const BinGroup& group) noexcept
{
#if defined(__GNUC__)
    __builtin_prefetch (group.real);
    __builtin_prefetch (group.imag);
#endif
}

/** Most of a convolution's time is spent here. The four products are summed apart, so that none waits for another. */
template <typename Width>
[[gnu::always_inline]] inline void addProducts (BinGroup& sum, const BinGroup* a, const BinGroup* b, size_t count) noexcept
{
    using Floats = typename Width::Floats;
    constexpr auto numLanes = sizeof (Floats) / sizeof (float);

    for (size_t i = 0; i < BinGroup::size; i += numLanes)
    {
        auto &real = *reinterpret_cast<Floats*> (sum.real + i), &imag = *reinterpret_cast<Floats*> (sum.imag + i);
        Floats realReal = real, imagImag {}, realImag = imag, imagReal {};

        for (size_t n = 0; n < count; ++n)
        {
            const Floats aReal = *reinterpret_cast<const Floats*> (a[n].real + i), aImag = *reinterpret_cast<const Floats*> (a[n].imag + i);
            const Floats bReal = *reinterpret_cast<const Floats*> (b[n].real + i), bImag = *reinterpret_cast<const Floats*> (b[n].imag + i);
            realReal += aReal * bReal;
            imagImag += aImag * bImag;
            realImag += aReal * bImag;
            imagReal += aImag * bReal;
        }

        real = realReal - imagImag;
        imag = realImag + imagReal;
    }
}

void fold (float* __restrict pairs, const float* real, const float* imag, const float* cosines, const float* sines, size_t count) noexcept
{
    for (size_t i = 0; i < count; ++i)
    {
        pairs[2 * i] = real[i] * cosines[i] - imag[i] * sines[i];
        pairs[2 * i + 1] = real[i] * sines[i] + imag[i] * cosines[i];
    }
}

/** Turns back, and keeps the imaginary part: the half of the window that the convolution has not wrapped into. */
void unfold (float* __restrict imag, const float* pairs, const float* cosines, const float* sines, size_t count) noexcept
{
    for (size_t i = 0; i < count; ++i)
        imag[i] = pairs[2 * i + 1] * cosines[i] - pairs[2 * i] * sines[i];
}

void splitIntoGroups (BinGroup* __restrict groups, const float* pairs, size_t numGroups) noexcept
{
    for (size_t g = 0; g < numGroups; ++g, pairs += 2 * BinGroup::size)
    {
#pragma GCC unroll 2
        for (size_t i = 0; i < BinGroup::size; ++i)
        {
            groups[g].real[i] = pairs[2 * i];
            groups[g].imag[i] = pairs[2 * i + 1];
        }
    }
}

void multiplyAddIntoPairs (float* __restrict pairs, const BinGroup* a, const BinGroup* b, const BinGroup* sum, size_t numGroups) noexcept
{
    for (size_t g = 0; g < numGroups; ++g, pairs += 2 * BinGroup::size)
    {
#pragma GCC unroll 2
        for (size_t i = 0; i < BinGroup::size; ++i)
        {
            pairs[2 * i] = sum[g].real[i] + a[g].real[i] * b[g].real[i] - a[g].imag[i] * b[g].imag[i];
            pairs[2 * i + 1] = sum[g].imag[i] + a[g].real[i] * b[g].imag[i] + a[g].imag[i] * b[g].real[i];
        }
    }
}

float* asPairs (std::span<std::complex<float>> values) noexcept { return reinterpret_cast<float*> (values.data()); }
} // namespace

PartitionedSpectra::PartitionedSpectra (std::span<const float> impulse, size_t size)
    : numGroups (size / BinGroup::size),
      historyLength (impulse.empty() ? 0 : (impulse.size() - 1) / size),
      batchLength (historyLength >= 2 * groupsPerTurn ? groupsPerTurn : 1),
      fft (size),
      firstPartition (numGroups),
      newestWindow (numGroups),
      earlierSum (numGroups),
      laterPartitions (numGroups * historyLength),
      history (numGroups * historyLength),
      sumsAhead (numGroups * batchLength)
{
    for (size_t i = 0; i < size; ++i)
    {
        const auto angle = 0.5 * std::numbers::pi * (double) i / (double) size;
        cosines.push_back ((float) std::cos (angle));
        sines.push_back ((float) std::sin (angle));
    }

    const auto scale = [size] (float sample) { return sample / (float) size; }; // which the inverse transform leaves out
    const std::vector<float> silence (size);
    std::vector<float> partition (size);

    for (size_t n = 0; n * size < impulse.size(); ++n)
    {
        const auto samples = impulse.subspan (n * size, std::min (size, impulse.size() - n * size));
        std::fill (std::transform (samples.begin(), samples.end(), partition.begin(), scale), partition.end(), 0.0f);
        setNewestWindow (partition, silence);

        for (size_t g = 0; g < numGroups; ++g)
            (n == 0 ? firstPartition[g] : laterPartitions[g * historyLength + n - 1]) = newestWindow[g];
    }
}

void PartitionedSpectra::startNewWindow() noexcept
{
    youngest = (numWindows == 0 || youngest == 0 ? historyLength : youngest) - 1;
    ++numWindows;
}

void PartitionedSpectra::sumEarlierWindows (size_t firstGroup, size_t endGroup) noexcept
{
    runVectorised (
        [&]<typename Width> (Width)
        {
            for (auto group = firstGroup; group < endGroup && historyLength > 0; ++group)
            {
                // The rows lie too far apart for the processor to foresee which is next.
                if (batchLength > 1 && group + 4 < numGroups)
                    prefetchGroup (group + 4);

                sumGroup<Width> (group);
            }
        });
}

void PartitionedSpectra::prefetchGroup (size_t group) const noexcept
{
    const auto placeInBatch = getPlaceInBatch (group);
    prefetch (sumsAhead[group * batchLength + placeInBatch]);

    for (size_t age = 0; age < (placeInBatch == 0 ? batchLength : placeInBatch); ++age)
    {
        prefetch (laterPartitions[group * historyLength + age]);
        prefetch (history[group * historyLength + std::min (youngest + age, historyLength - 1)]);
    }
}

template <typename Width>
void PartitionedSpectra::sumGroup (size_t group) noexcept
{
    const auto* partitions = &laterPartitions[group * historyLength];
    auto* windows = &history[group * historyLength];
    auto* ahead = &sumsAhead[group * batchLength];

    const auto numEarlier = numWindows - 1;
    const auto placeInBatch = getPlaceInBatch (group);
    windows[youngest] = newestWindow[group];

    // What the youngest windows give to the output of some windows from now.
    const auto addYoungest = [&] (BinGroup& sum, size_t count, size_t windowsAhead)
    {
        count = std::min ({ count, numEarlier, historyLength - windowsAhead });
        const auto beforeWrap = std::min (count, historyLength - youngest);
        addProducts<Width> (sum, partitions + windowsAhead, windows + youngest, beforeWrap);
        addProducts<Width> (sum, partitions + windowsAhead + beforeWrap, windows, count - beforeWrap);
    };

    if (placeInBatch == 0)
        for (size_t n = 0; n < batchLength; ++n)
            addYoungest (ahead[n] = {}, historyLength, n);

    // A batch that began before the input did is left over from forgotten input.
    earlierSum[group] = placeInBatch <= numEarlier ? ahead[placeInBatch] : BinGroup {};
    addYoungest (earlierSum[group], placeInBatch, 0);
}

void PartitionedSpectra::setNewestWindow (std::span<const float> older, std::span<const float> newer) noexcept
{
    runVectorised ([&] (auto)
                   { fold (asPairs (fft.getSamples()), older.data(), newer.data(), cosines.data(), sines.data(), cosines.size()); });
    fft.forward();
    runVectorised ([&] (auto) { splitIntoGroups (newestWindow.data(), asPairs (fft.getBins()), numGroups); });
}

void PartitionedSpectra::render (std::span<float> output, size_t firstSample) noexcept
{
    runVectorised (
        [&] (auto)
        { multiplyAddIntoPairs (asPairs (fft.getBins()), firstPartition.data(), newestWindow.data(), earlierSum.data(), numGroups); });

    fft.inverse();

    const auto* pairs = asPairs (fft.getSamples().subspan (firstSample));
    runVectorised ([&] (auto) { unfold (output.data(), pairs, &cosines[firstSample], &sines[firstSample], output.size()); });
}
} // namespace vexa
