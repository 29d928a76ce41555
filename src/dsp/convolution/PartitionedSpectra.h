#pragma once

#include "dsp/Fft.h"

#include <algorithm>

#include <memory>
#include <vector>

namespace vexa
{
/** One stretch of an impulse, cut into equal partitions, and as many past windows of input, all as spectra.

    This is uniformly partitioned overlap-save convolution, taken apart so that its owner decides when each piece of work
    is done. For each partition of input, call startNewWindow(), then sumEarlierWindows() once for every group, then
    setNewestWindow() and render(), which two may be repeated as more of it arrives; or else every slice of each in turn.
    Nothing allocates after construction.

    Two things make it fast:
    - A window's two halves become the real and imaginary parts of one signal, which is turned through a right angle along
      its length. Multiplying such spectra convolves, and a complex transform costs less than half of the real one.
    - A long impulse does not fit the cache. So while a group of bins is there, the sums of the next few windows are taken
      too, as far as they are known, and it is fetched that much less often. The groups take turns, so the load is even.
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

    /** So many neighbouring groups always cost the same together. */
    static constexpr size_t groupsPerTurn = 8;

    /** The impulse's partitions as spectra. Nothing writes them once made, so that spectra of the same impulse, partition
        size and cost of a slice may share them, from any thread. */
    struct Impulse
    {
        std::vector<BinGroup> firstPartition;
        std::unique_ptr<BinGroup[]> laterPartitions; // a row for each group
        size_t numLaterPartitions = 0;               // in each row
    };

    /** The partition size is a power of two, and at least that of a group. A cost of 0 keeps each transform whole; any other
        cuts them into slices of about that cost, in the units of getCostOfSums().
    */
    PartitionedSpectra (std::span<const float> impulse, size_t partitionSize, double costOfASlice = 0.0);

    /** With the transformed impulse of other spectra, made with the same partition size and cost of a slice: the same
        output, to the last bit, at the cost of the input's state alone. */
    PartitionedSpectra (std::shared_ptr<const Impulse>, size_t partitionSize, double costOfASlice = 0.0);

    const std::shared_ptr<const Impulse>& getImpulse() const noexcept { return impulse; }

    size_t getNumGroups() const noexcept { return numGroups; }

    /** The groups that a call of sumEarlierWindows() should take together, for a call to cost about so much. */
    size_t getGroupsPerSum (double cost) const noexcept;
    double getCostOfSums (size_t numGroupsSummed) const noexcept;

    size_t getNumForwardSlices() const noexcept { return fft.getNumColumnSlices() + fft.getNumRowSlices(); }
    size_t getNumInverseSlices() const noexcept { return getNumForwardSlices(); }
    double getCostOfSlice (size_t slice) const noexcept;

    /** Treats all past input as silence, without the cost of clearing it. */
    void forgetInput() noexcept
    {
        numWindows = 0;
        silentWindows = 0;
        newestIsSilent = false;
    }


    void startNewWindow() noexcept;
    void sumEarlierWindows (size_t firstGroup, size_t endGroup) noexcept;

    /** A window is the last two partitions of input. Its transform is every slice of it in turn, after the sums. */
    void setNewestWindow (std::span<const float> older, std::span<const float> newer) noexcept;
    void transformNewestWindow (std::span<const float> older, std::span<const float> newer, size_t slice) noexcept;

    /** Replaces the output with the result for the newer partition, from the given sample of it on. Every slice of it in
        turn does the same, after the whole transform; each writes only its own samples.
    */
    void render (std::span<float> output, size_t firstSample = 0) noexcept;
    void renderSlice (std::span<float> output, size_t slice, size_t firstSample = 0) noexcept;

private:
    size_t getPlaceInBatch (size_t group) const noexcept { return (numWindows - 1 + group) & (batchLength - 1); }

    void prefetchGroup (size_t group) const noexcept;

    /** The sums of the group's batch where it begins, and those of the newest window. */
    template <typename Width>
    void sumGroup (size_t group) noexcept;

    /** What the youngest of the earlier windows, when there were so many, give to the output of some windows from then;
        the first so many of them, which are silent, are passed over. */
    template <typename Width>
    void addYoungest (BinGroup& sum, size_t group, size_t count, size_t windowsAhead, size_t numEarlier, size_t youngestThen,
                      size_t silent = 0) const noexcept;

    /** Whether every window that the output of the newest takes is silent, so that it is silence. */
    bool isAllSilent() const noexcept { return newestIsSilent && silentWindows >= std::min (historyLength, numWindows - 1); }

    PartitionedSpectra (size_t partitionSize, size_t historyLength, double costOfASlice);

    /** The right angle that a window is turned through along its length, and back, for the partition size. */
    struct Rotation
    {
        std::vector<float> cosines, sines;
    };

    static Rotation makeRotation (size_t partitionSize);

    const size_t numGroups, historyLength, batchLength;
    SlicedFft fft;
    const std::shared_ptr<const Rotation> rotation; // shared by all spectra of the partition size

    std::shared_ptr<const Impulse> impulse;
    const BinGroup* firstPartition = nullptr;
    const BinGroup* laterPartitions = nullptr;

    // One spectrum each.
    std::vector<BinGroup> newestWindow, earlierSum;

    // A row for each group. The history's rows are rings that run from the youngest window to the oldest. Nothing reads
    // a window of the history that the input has not written, so it is not cleared.
    std::unique_ptr<BinGroup[]> history;
    std::vector<BinGroup> sumsAhead;
    size_t youngest = 0, numWindows = 0;

    // A silent window's spectrum is zero, and so are its products, which are passed over: how many of the youngest
    // earlier windows are silent, and whether the newest is. Input that ends costs less and less as it rings out.
    size_t silentWindows = 0;
    bool newestIsSilent = false;
};
} // namespace vexa
