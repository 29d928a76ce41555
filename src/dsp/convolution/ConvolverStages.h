#pragma once

#include "base/threads/SpinLock.h"
#include "dsp/convolution/PartitionedSpectra.h"

namespace vexa
{
/** Convolves with the start of an impulse, without latency: it transforms its window again whenever input arrives. */
class HeadStage
{
public:
    HeadStage (std::span<const float> impulse, size_t partitionSize);

    /** With the transformed impulse of another head of this partition size. */
    HeadStage (std::shared_ptr<const PartitionedSpectra::Impulse>, size_t partitionSize);

    const std::shared_ptr<const PartitionedSpectra::Impulse>& getImpulse() const noexcept { return spectra.getImpulse(); }

    size_t getSamplesToNextPartition() const noexcept { return newer.size() - position; }

    /** Takes at most getSamplesToNextPartition() samples, and replaces the output. */
    void process (std::span<const float> input, std::span<float> output) noexcept;
    void reset() noexcept;

private:
    PartitionedSpectra spectra;
    std::vector<float> older, newer;
    size_t position = 0;
};

/** Convolves with a later stretch of an impulse, which begins two of its partitions in.

    That leaves one partition's time to collect input and one to work on it. The work is a row of short steps of about
    equal cost (slices of the sums and of both transforms), which process() spreads evenly over that time, so that no block
    costs much more than another. Another thread may take steps too; whatever is left when the result is due is done on the
    spot, so the output never depends on who did the work.
*/
class TailStage
{
public:
    /** The phase, from 0 to 1, moves the steps within their slots, to keep two channels' steps out of the same block. */
    TailStage (std::span<const float> impulse, size_t partitionSize, double phase);

    /** With the transformed impulse of another tail of this partition size. */
    TailStage (std::shared_ptr<const PartitionedSpectra::Impulse>, size_t partitionSize, double phase);

    const std::shared_ptr<const PartitionedSpectra::Impulse>& getImpulse() const noexcept { return spectra.getImpulse(); }

    /** Adds to the output. The samples must not cross the end of a partition. True if a new row of steps has begun. */
    bool process (std::span<const float> input, std::span<float> output, bool leaveStepsToAnotherThread) noexcept;
    void reset() noexcept;

    /** Any thread. False if there was no step left. */
    bool runNextStep() noexcept;

private:
    enum class Work
    {
        sums,
        transform,
        render
    };

    struct Step
    {
        Work work;
        size_t index;
        double costUntilDone;
    };

    void beginRow() noexcept;
    std::vector<Step> planSteps() const;

    PartitionedSpectra spectra;
    const size_t groupsPerSum;
    const std::vector<Step> steps;
    const double stepPhase;

    std::vector<float> collected, playing;
    size_t position = 0;

    SpinLock stepLock; // guards the spectra and everything below
    std::vector<float> older, newer, result;
    std::atomic<size_t> stepsDone;
};
} // namespace vexa
