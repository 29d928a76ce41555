/*
 * Runs partitioned convolution in two ways over the same kind of spectra. The head re-renders its
 * unfinished window at every block, so its output comes at once; the tail collects a whole
 * partition, works on it during the next and plays it during the one after. In both, position
 * counts the samples taken into the current partition, and blocks must end at or before its
 * boundary. The tail's steps run strictly in order under stepLock, whichever thread takes them.
 */
#include "dsp/convolution/ConvolverStages.h"

#include <algorithm>
#include <functional>
#include <mutex>

namespace vexa
{
HeadStage::HeadStage (std::span<const float> impulse, size_t partitionSize)
    : spectra (impulse, partitionSize), older (partitionSize), newer (partitionSize)
{
}

HeadStage::HeadStage (std::shared_ptr<const PartitionedSpectra::Impulse> impulse, size_t partitionSize)
    : spectra (std::move (impulse), partitionSize), older (partitionSize), newer (partitionSize)
{
}

void HeadStage::process (std::span<const float> input, std::span<float> output) noexcept
{
    // The earlier windows stay the same while this partition fills, so their sum is taken once, at
    // its first sample; later blocks add only the newest window to it.
    if (position == 0)
    {
        spectra.startNewWindow();
        spectra.sumEarlierWindows (0, spectra.getNumGroups());
    }

    // What is still to come must be silent, or old input would add its rounding errors to the output.
    const auto endOfInput = std::copy (input.begin(), input.end(), newer.begin() + (std::ptrdiff_t) position);

    // Once per partition is enough, since later blocks only overwrite this silence from the front.
    if (position == 0)
        std::fill (endOfInput, newer.end(), 0.0f);

    spectra.setNewestWindow (older, newer);
    spectra.render (output, position);

    // The test is for equality, so a block that ran past the boundary would miss the swap. After
    // it, newer holds stale samples until the next block, at position 0, overwrites or clears
    // them.
    if ((position += input.size()) == newer.size())
    {
        older.swap (newer);
        position = 0;
    }
}

void HeadStage::reset() noexcept
{
    spectra.forgetInput();
    // newer needs no clearing: at position 0 the next process() fills all of it.
    std::fill (older.begin(), older.end(), 0.0f);
    position = 0;
}

//==============================================================================
namespace
{
/** What a step costs, in the units of PartitionedSpectra: about a microsecond. Smaller steps even out the blocks better,
    and each costs a little to begin.
*/
constexpr double costOfAStep = 2048.0;
} // namespace

// The order of the members matters: planSteps() reads spectra and groupsPerSum, and stepsDone
// needs the finished plan. Starting with every step done means that no work is found until the
// first partition has been collected.
TailStage::TailStage (std::span<const float> impulse, size_t partitionSize, double phase)
    : spectra (impulse, partitionSize, costOfAStep),
      groupsPerSum (spectra.getGroupsPerSum (costOfAStep)),
      steps (planSteps()),
      stepPhase (phase),
      collected (partitionSize),
      playing (partitionSize),
      older (partitionSize),
      newer (partitionSize),
      result (partitionSize),
      stepsDone (steps.size())
{
}

TailStage::TailStage (std::shared_ptr<const PartitionedSpectra::Impulse> impulse, size_t partitionSize, double phase)
    : spectra (std::move (impulse), partitionSize, costOfAStep),
      groupsPerSum (spectra.getGroupsPerSum (costOfAStep)),
      steps (planSteps()),
      stepPhase (phase),
      collected (partitionSize),
      playing (partitionSize),
      older (partitionSize),
      newer (partitionSize),
      result (partitionSize),
      stepsDone (steps.size())
{
}

// The sums come first, since they still read the spectrum of the window before.
std::vector<TailStage::Step> TailStage::planSteps() const
{
    std::vector<Step> plan;
    auto cost = 0.0;

    // With 10 groups and 4 per sum, the steps begin at 0, 4 and 8. The last covers only two groups
    // but is costed as a full one. costUntilDone is a running total, so it never needs summing in
    // process().
    for (size_t group = 0; group < spectra.getNumGroups(); group += groupsPerSum)
        plan.push_back ({ Work::sums, group, cost += spectra.getCostOfSums (groupsPerSum) });

    for (size_t slice = 0; slice < spectra.getNumForwardSlices(); ++slice)
        plan.push_back ({ Work::transform, slice, cost += spectra.getCostOfSlice (slice) });

    for (size_t slice = 0; slice < spectra.getNumInverseSlices(); ++slice)
        plan.push_back ({ Work::render, slice, cost += spectra.getCostOfSlice (slice) });

    return plan;
}

bool TailStage::process (std::span<const float> input, std::span<float> output, bool leaveStepsToAnotherThread) noexcept
{
    std::copy (input.begin(), input.end(), collected.data() + position);
    std::transform (output.begin(), output.end(), playing.data() + position, output.begin(), std::plus());
    position += input.size();

    const auto isResultDue = position == collected.size();

    // The result is played from the next sample on, so the remaining steps run here even if
    // another thread was meant to take them.
    if (isResultDue)
        while (runNextStep())
            continue;
    else if (! leaveStepsToAnotherThread)
    {
        // Aimed at the block before the result is due, if the blocks stay this long, so that the last finds little left.
        const auto total = steps.back().costUntilDone, stepsPerRow = (double) steps.size();
        const auto timeToWork = (double) std::max<size_t> (1, collected.size() - std::min (collected.size(), input.size()));
        // With a partition of 1024 and blocks of 256, timeToWork is 768, so a third of the cost is
        // due after the first block, two thirds after the second and all after the third. The
        // phase shifts this by up to half an average step either way.
        const auto costDue = total * ((double) position / timeToWork + (stepPhase - 0.5) / stepsPerRow);

        while (stepsDone < steps.size() && steps[stepsDone].costUntilDone <= costDue)
            runNextStep();
    }

    if (isResultDue)
        beginRow();

    return isResultDue;
}

void TailStage::beginRow() noexcept
{
    // The lock keeps a step on another thread from using the buffers while they are swapped. The
    // input just collected becomes newer, the former newer becomes older, and the oldest buffer is
    // reused for collecting. Setting stepsDone to 0 opens the new row.
    const std::scoped_lock guard (stepLock);

    playing.swap (result);
    older.swap (newer);
    newer.swap (collected);
    position = 0;
    stepsDone = 0;
}

bool TailStage::runNextStep() noexcept
{
    // Held for the whole step, so a caller that meets a step under way waits for it, and false
    // means that the whole row is finished, not merely taken.
    const std::scoped_lock guard (stepLock);
    const size_t index = stepsDone;

    if (index == steps.size())
        return false;

    if (index == 0)
        spectra.startNewWindow();

    switch (const auto& step = steps[index]; step.work)
    {
        case Work::sums: spectra.sumEarlierWindows (step.index, std::min (step.index + groupsPerSum, spectra.getNumGroups())); break;
        case Work::transform: spectra.transformNewestWindow (older, newer, step.index); break;
        case Work::render: spectra.renderSlice (result, step.index); break;
    }

    stepsDone = index + 1;
    return true;
}

void TailStage::reset() noexcept
{
    const std::scoped_lock guard (stepLock);
    spectra.forgetInput();

    // older and collected may keep old samples: no step runs before the next beginRow(), which
    // moves the cleared newer into older, and by then collected has been overwritten completely.
    for (auto* buffer : { &playing, &newer, &result })
        std::fill (buffer->begin(), buffer->end(), 0.0f);

    position = 0;
    stepsDone = steps.size();
}

} // namespace vexa
