#include "dsp/convolution/PartitionedSpectra.h"

#include "dsp/SharedTables.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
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

/** Each value is used twice. Left alone, GCC reads it from memory both times, and reading limits the products. Clang
    checks the constraint against the file's own instruction set rather than the caller's, and refuses wide registers.
*/
template <typename Floats>
[[gnu::always_inline]] inline void keepInRegisters ([[maybe_unused]] Floats& a, [[maybe_unused]] Floats& b,
                                                   [[maybe_unused]] Floats& c, [[maybe_unused]] Floats& d) noexcept
{
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__)
    asm ("" : "+x"(a), "+x"(b), "+x"(c), "+x"(d));
#endif
}

/** Most of a convolution's time is spent here. Every product of every register of the group is summed apart, so that none
    waits for another: a sum depends on the one before it, and the processor can start several while one finishes.
*/
template <typename Width>
[[gnu::always_inline]] inline void addProducts (BinGroup& sum, const BinGroup* a, const BinGroup* b, size_t count) noexcept
{
    using Floats = typename Width::Floats;
    constexpr auto numLanes = sizeof (Floats) / sizeof (float), numParts = BinGroup::size / numLanes;
    Floats realReal[numParts], imagImag[numParts], realImag[numParts], imagReal[numParts];

#pragma GCC unroll 4
    for (size_t part = 0; part < numParts; ++part)
    {
        realReal[part] = *reinterpret_cast<const Floats*> (sum.real + part * numLanes);
        realImag[part] = *reinterpret_cast<const Floats*> (sum.imag + part * numLanes);
        imagImag[part] = imagReal[part] = Floats {};
    }

    for (size_t n = 0; n < count; ++n)
    {
#pragma GCC unroll 4
        for (size_t part = 0; part < numParts; ++part)
        {
            const auto i = part * numLanes;
            Floats aReal = *reinterpret_cast<const Floats*> (a[n].real + i), aImag = *reinterpret_cast<const Floats*> (a[n].imag + i);
            Floats bReal = *reinterpret_cast<const Floats*> (b[n].real + i), bImag = *reinterpret_cast<const Floats*> (b[n].imag + i);
            keepInRegisters (aReal, aImag, bReal, bImag);
            realReal[part] += aReal * bReal;
            imagImag[part] += aImag * bImag;
            realImag[part] += aReal * bImag;
            imagReal[part] += aImag * bReal;
        }
    }

#pragma GCC unroll 4
    for (size_t part = 0; part < numParts; ++part)
    {
        *reinterpret_cast<Floats*> (sum.real + part * numLanes) = realReal[part] - imagImag[part];
        *reinterpret_cast<Floats*> (sum.imag + part * numLanes) = realImag[part] + imagReal[part];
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

// What a slice of a transform costs, in complex products of the sums that take turns over the windows: by point and
// halving, and by point of a pass over it. Products that do not take turns fetch their spectra more often.
constexpr double costOfAButterfly = 0.9, costOfAPass = 2.5, costOfAProductAlone = 1.8;

double getCostOfTransforms (size_t length, size_t count) noexcept
{
    return (double) (count * length) * (costOfAButterfly * std::max (1.0, std::log2 ((double) length)) + 2.0 * costOfAPass);
}

/** Room for spectra that are written before they are read. Each of its pages is touched, so that the audio thread never
    touches one for the first time, but it is not cleared: that would cost as long again as the system's own clearing of a
    new page. With assertions on it is filled with NaN instead, so that a test hears any read of a spectrum never written.
*/
std::unique_ptr<BinGroup[]> makeUnclearedRoom (size_t count)
{
    std::unique_ptr<BinGroup[]> room (new BinGroup[count]);

#ifndef NDEBUG
    BinGroup unwritten;
    std::fill (std::begin (unwritten.real), std::end (unwritten.real), std::numeric_limits<float>::quiet_NaN());
    std::fill (std::begin (unwritten.imag), std::end (unwritten.imag), std::numeric_limits<float>::quiet_NaN());
    std::fill_n (room.get(), count, unwritten);
#else
    constexpr size_t groupsPerPage = 4096 / sizeof (BinGroup);

    for (size_t i = 0; i < count; i += groupsPerPage)
        room[i] = {};

    if (count > 0)
        room[count - 1] = {};
#endif

    return room;
}

/** Rows and columns of the transform, and how many of each a slice takes. */
SlicedFft makeTransform (size_t size, double costOfASlice)
{
    if (costOfASlice <= 0.0 || size <= 1024)
        return { 1, size, size, 1 };

    const auto rows = size_t (1) << (std::bit_width (size) - 1) / 2, columns = size / rows;
    const auto fitting = [costOfASlice] (size_t length, size_t atLeast, size_t atMost)
    { return std::clamp (std::bit_floor ((size_t) std::max (1.0, costOfASlice / getCostOfTransforms (length, 1))), atLeast, atMost); };

    return { rows, columns, fitting (rows, std::min<size_t> (8, columns), columns), fitting (columns, 1, rows) };
}
} // namespace

PartitionedSpectra::Rotation PartitionedSpectra::makeRotation (size_t size)
{
    Rotation made;
    made.cosines.reserve (size);
    made.sines.reserve (size);

    for (size_t i = 0; i < size; ++i)
    {
        const auto angle = 0.5 * std::numbers::pi * (double) i / (double) size;
        made.cosines.push_back ((float) std::cos (angle));
        made.sines.push_back ((float) std::sin (angle));
    }

    return made;
}

PartitionedSpectra::PartitionedSpectra (size_t size, size_t numEarlierWindows, double costOfASlice)
    : numGroups (size / BinGroup::size),
      historyLength (numEarlierWindows),
      batchLength (historyLength >= groupsPerTurn ? groupsPerTurn : 1),
      fft (makeTransform (size, costOfASlice)),
      rotation (SharedTables<size_t, Rotation>::get (size, [size] { return makeRotation (size); })),
      newestWindow (numGroups),
      earlierSum (numGroups),
      history (makeUnclearedRoom (numGroups * historyLength)),
      sumsAhead (numGroups * batchLength)
{
}

PartitionedSpectra::PartitionedSpectra (std::span<const float> samples, size_t size, double costOfASlice)
    : PartitionedSpectra (size, samples.empty() ? 0 : (samples.size() - 1) / size, costOfASlice)
{
    auto transformed = std::make_shared<Impulse>();
    transformed->firstPartition.resize (numGroups);
    transformed->laterPartitions = makeUnclearedRoom (numGroups * historyLength);
    transformed->numLaterPartitions = historyLength;

    const auto scale = [size] (float sample) { return sample / (float) size; }; // which the inverse transform leaves out
    const std::vector<float> silence (size);
    std::vector<float> partition (size);

    for (size_t n = 0; n * size < samples.size(); ++n)
    {
        const auto part = samples.subspan (n * size, std::min (size, samples.size() - n * size));
        std::fill (std::transform (part.begin(), part.end(), partition.begin(), scale), partition.end(), 0.0f);
        setNewestWindow (partition, silence);

        for (size_t g = 0; g < numGroups; ++g)
            (n == 0 ? transformed->firstPartition[g] : transformed->laterPartitions[g * historyLength + n - 1]) = newestWindow[g];
    }

    impulse = std::move (transformed);
    firstPartition = impulse->firstPartition.data();
    laterPartitions = impulse->laterPartitions.get();
}

PartitionedSpectra::PartitionedSpectra (std::shared_ptr<const Impulse> transformed, size_t size, double costOfASlice)
    : PartitionedSpectra (size, transformed->numLaterPartitions, costOfASlice)
{
    impulse = std::move (transformed);
    firstPartition = impulse->firstPartition.data();
    laterPartitions = impulse->laterPartitions.get();
}

size_t PartitionedSpectra::getGroupsPerSum (double cost) const noexcept
{
    const auto fitting = std::bit_floor ((size_t) std::max (1.0, cost / getCostOfSums (1)));
    return std::clamp<size_t> (fitting, batchLength, numGroups);
}

double PartitionedSpectra::getCostOfSums (size_t numGroupsSummed) const noexcept
{
    const auto costOfAProduct = batchLength > 1 ? 1.0 : costOfAProductAlone;
    return (double) (numGroupsSummed * BinGroup::size) * ((double) historyLength * costOfAProduct + costOfAPass);
}

double PartitionedSpectra::getCostOfSlice (size_t slice) const noexcept
{
    const auto numColumnSlices = fft.getNumColumnSlices();

    if (slice < numColumnSlices)
        return getCostOfTransforms (fft.getNumRows(), fft.getColumnsPerSlice());

    return getCostOfTransforms (fft.getNumColumns(), fft.getRowsPerSlice());
}

void PartitionedSpectra::startNewWindow() noexcept
{
    // The newest window becomes the youngest of the earlier ones.
    silentWindows = numWindows > 0 && newestIsSilent ? std::min (silentWindows + 1, historyLength) : 0;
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

                history[group * historyLength + youngest] = newestWindow[group];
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
void PartitionedSpectra::addYoungest (BinGroup& sum, size_t group, size_t count, size_t windowsAhead, size_t numEarlier,
                                      size_t youngestThen, size_t silent) const noexcept
{
    const auto* partitions = &laterPartitions[group * historyLength];
    const auto* windows = &history[group * historyLength];

    count = std::min ({ count, numEarlier, historyLength - windowsAhead });
    silent = std::min (silent, count);
    const auto first = (youngestThen + silent) % std::max<size_t> (1, historyLength);
    const auto beforeWrap = std::min (count - silent, historyLength - first);
    addProducts<Width> (sum, partitions + windowsAhead + silent, windows + first, beforeWrap);
    addProducts<Width> (sum, partitions + windowsAhead + silent + beforeWrap, windows, count - silent - beforeWrap);
}

template <typename Width>
void PartitionedSpectra::sumGroup (size_t group) noexcept
{
    auto* ahead = &sumsAhead[group * batchLength];
    const auto numEarlier = numWindows - 1;
    const auto placeInBatch = getPlaceInBatch (group);

    // A batch that began before the input did is left over from forgotten input.
    const auto isOfThisInput = placeInBatch <= numEarlier;

    // Where the batch begins, the sums of its windows from the youngest earlier ones, which are all still kept for the
    // windows from here on.
    if (placeInBatch == 0)
        for (size_t n = 0; n < batchLength; ++n)
            addYoungest<Width> (ahead[n] = {}, group, historyLength, n, numEarlier, youngest, silentWindows);

    earlierSum[group] = isOfThisInput ? ahead[placeInBatch] : BinGroup {};
    addYoungest<Width> (earlierSum[group], group, placeInBatch, 0, numEarlier, youngest, silentWindows);
}

void PartitionedSpectra::setNewestWindow (std::span<const float> older, std::span<const float> newer) noexcept
{
    for (size_t slice = 0; slice < getNumForwardSlices(); ++slice)
        transformNewestWindow (older, newer, slice);
}

void PartitionedSpectra::transformNewestWindow (std::span<const float> older, std::span<const float> newer, size_t slice) noexcept
{
    const auto numColumns = fft.getNumColumns(), numColumnSlices = fft.getNumColumnSlices();
    const auto &cosines = rotation->cosines, &sines = rotation->sines;
    const auto isZero = [] (std::span<const float> part) { return std::ranges::all_of (part, [] (float x) { return x == 0.0f; }); };

    if (slice == 0)
        newestIsSilent = isZero (older) && isZero (newer);

    // A silent window's spectrum is zero.
    if (newestIsSilent)
    {
        if (slice >= numColumnSlices)
        {
            const auto binsPerSlice = fft.getRowsPerSlice() * numColumns, firstGroup = (slice - numColumnSlices) * binsPerSlice / BinGroup::size;
            std::fill_n (newestWindow.begin() + (std::ptrdiff_t) firstGroup, binsPerSlice / BinGroup::size, BinGroup {});
        }

        return;
    }

    if (slice < numColumnSlices)
    {
        const auto width = fft.getColumnsPerSlice();
        auto* pairs = asPairs (fft.getSamples());

        runVectorised (
            [&] (auto)
            {
                for (auto i = slice * width; i < cosines.size(); i += numColumns)
                    fold (pairs + 2 * i, &older[i], &newer[i], &cosines[i], &sines[i], width);
            });

        return fft.forwardColumns (slice);
    }

    slice -= numColumnSlices;
    fft.forwardRows (slice);

    const auto binsPerSlice = fft.getRowsPerSlice() * numColumns, firstGroup = slice * binsPerSlice / BinGroup::size;
    const auto* pairs = asPairs (fft.getBins()) + 2 * slice * binsPerSlice;
    runVectorised ([&] (auto) { splitIntoGroups (&newestWindow[firstGroup], pairs, binsPerSlice / BinGroup::size); });
}

void PartitionedSpectra::render (std::span<float> output, size_t firstSample) noexcept
{
    for (size_t slice = 0; slice < getNumInverseSlices(); ++slice)
        renderSlice (output, slice, firstSample);
}

void PartitionedSpectra::renderSlice (std::span<float> output, size_t slice, size_t firstSample) noexcept
{
    const auto numColumns = fft.getNumColumns(), numRowSlices = fft.getNumRowSlices();

    // Where every window that it takes is silent, the result is: each slice of its inverse writes its own samples.
    if (isAllSilent())
    {
        if (slice >= numRowSlices)
        {
            const auto width = fft.getColumnsPerSlice(), endSample = firstSample + output.size();

            for (auto start = (slice - numRowSlices) * width; start < rotation->cosines.size(); start += numColumns)
                if (const auto from = std::max (start, firstSample), to = std::min (start + width, endSample); from < to)
                    std::fill (output.begin() + (std::ptrdiff_t) (from - firstSample), output.begin() + (std::ptrdiff_t) (to - firstSample), 0.0f);
        }

        return;
    }

    if (slice < numRowSlices)
    {
        const auto binsPerSlice = fft.getRowsPerSlice() * numColumns, firstGroup = slice * binsPerSlice / BinGroup::size;
        auto* pairs = asPairs (fft.getBins()) + 2 * slice * binsPerSlice;

        runVectorised (
            [&] (auto)
            {
                multiplyAddIntoPairs (pairs, &firstPartition[firstGroup], &newestWindow[firstGroup],
                                      &earlierSum[firstGroup], binsPerSlice / BinGroup::size);
            });

        return fft.inverseRows (slice);
    }

    slice -= numRowSlices;
    fft.inverseColumns (slice);

    const auto &cosines = rotation->cosines, &sines = rotation->sines;
    const auto* pairs = asPairs (fft.getSamples());
    const auto width = fft.getColumnsPerSlice(), endSample = firstSample + output.size();

    runVectorised (
        [&] (auto)
        {
            for (auto start = slice * width; start < cosines.size(); start += numColumns)
                if (const auto from = std::max (start, firstSample), to = std::min (start + width, endSample); from < to)
                    unfold (&output[from - firstSample], pairs + 2 * from, &cosines[from], &sines[from], to - from);
        });
}
} // namespace vexa
