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
    if (position == 0)
    {
        spectra.startNewWindow();
        spectra.sumEarlierWindows (0, spectra.getNumGroups());
    }

    // What is still to come must be silent, or old input would add its rounding errors to the output.
    const auto endOfInput = std::copy (input.begin(), input.end(), newer.begin() + (std::ptrdiff_t) position);

    if (position == 0)
        std::fill (endOfInput, newer.end(), 0.0f);

    spectra.setNewestWindow (older, newer);
    spectra.render (output, position);

    if ((position += input.size()) == newer.size())
    {
        older.swap (newer);
        position = 0;
    }
}

void HeadStage::reset() noexcept
{
    spectra.forgetInput();
    std::fill (older.begin(), older.end(), 0.0f);
    position = 0;
}

namespace
{
/** Gives the spectra every window of the input up to the given one that they keep, as setNewestWindow() and the sums
    would have given them, that one last. A window's older half before the input is the silence given.
*/
void resumeWindows (PartitionedSpectra& spectra, std::span<const float> input, size_t newest, std::span<const float> silence,
                    std::span<const float> partialNewer) noexcept
{
    const auto size = silence.size();
    const auto partition = [&] (size_t n) { return n * size < input.size() ? input.subspan (n * size, size) : partialNewer; };
    const auto older = [&] (size_t window) { return window == 0 ? silence : partition (window - 1); };

    spectra.resume (newest + 1);

    for (auto age = std::min (newest, spectra.getNumEarlierWindows()); age > 0; --age)
        spectra.keepEarlierWindow (age, older (newest - age), partition (newest - age));

    spectra.sumKeptWindows();
    spectra.setNewestWindow (older (newest), (newest + 1) * size <= input.size() ? partition (newest) : partialNewer);
}
} // namespace

void HeadStage::resume (std::span<const float> input) noexcept
{
    reset();

    const auto size = newer.size(), numWhole = input.size() / size, rest = input.size() % size;

    if (input.empty())
        return;

    // The newest partition, as process() leaves it: what is still to come is silent.
    std::fill (std::copy (input.end() - (std::ptrdiff_t) rest, input.end(), newer.begin()), newer.end(), 0.0f);
    resumeWindows (spectra, input.first (numWhole * size), (input.size() + size - 1) / size - 1, older, newer);

    if (numWhole > 0)
        std::copy_n (input.begin() + (std::ptrdiff_t) ((numWhole - 1) * size), size, older.begin());

    position = rest;
}

//==============================================================================
namespace
{
/** What a step costs, in the units of PartitionedSpectra: about a microsecond. Smaller steps even out the blocks better,
    and each costs a little to begin.
*/
constexpr double costOfAStep = 2048.0;
} // namespace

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

    if (isResultDue)
        while (runNextStep())
            continue;
    else if (! leaveStepsToAnotherThread)
    {
        // Aimed at the block before the result is due, if the blocks stay this long, so that the last finds little left.
        const auto total = steps.back().costUntilDone, stepsPerRow = (double) steps.size();
        const auto timeToWork = (double) std::max<size_t> (1, collected.size() - std::min (collected.size(), input.size()));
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
    const std::scoped_lock guard (stepLock);

    playing.swap (result);
    older.swap (newer);
    newer.swap (collected);
    position = 0;
    stepsDone = 0;
}

bool TailStage::runNextStep() noexcept
{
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

    for (auto* buffer : { &playing, &newer, &result })
        std::fill (buffer->begin(), buffer->end(), 0.0f);

    position = 0;
    stepsDone = steps.size();
}

void TailStage::resume (std::span<const float> input) noexcept
{
    reset();

    const auto size = collected.size(), numWhole = input.size() / size, rest = input.size() % size;
    const auto partition = [&] (size_t n) { return input.subspan (n * size, size); };

    {
        const std::scoped_lock guard (stepLock);
        std::fill (older.begin(), older.end(), 0.0f);

        // The row before the one under way has played its result; that one goes on playing until the next row begins.
        if (numWhole >= 2)
        {
            resumeWindows (spectra, input.first (numWhole * size), numWhole - 2, older, {});
            spectra.render (playing);
            std::ranges::copy (partition (numWhole - 2), older.begin());
        }

        if (numWhole >= 1)
        {
            std::ranges::copy (partition (numWhole - 1), newer.begin());
            stepsDone = 0;
        }

        std::copy (input.end() - (std::ptrdiff_t) rest, input.end(), collected.begin());
        position = rest;
    }

    while (runNextStep())
        continue;
}
} // namespace vexa
