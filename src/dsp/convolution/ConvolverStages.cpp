#include "dsp/convolution/ConvolverStages.h"

#include <algorithm>
#include <functional>
#include <mutex>

namespace vexa
{
HeadStage::HeadStage (std::span<const float> impulse, size_t partitionSize)
    : spectra (impulse, partitionSize), earlierWindowsSum (spectra.getNumGroups()), sum (spectra.getNumGroups()), window (2 * partitionSize)
{
}

void HeadStage::process (std::span<const float> input, std::span<float> output) noexcept
{
    const auto newHalf = std::span (window).last (window.size() / 2);

    if (position == 0)
    {
        spectra.startNewWindow();
        std::fill (earlierWindowsSum.begin(), earlierWindowsSum.end(), PartitionedSpectra::BinGroup {});
        spectra.accumulate (earlierWindowsSum, 0, sum.size(), 1);
    }

    std::copy (input.begin(), input.end(), newHalf.subspan (position).begin());
    spectra.setNewestWindow (window);

    std::copy (earlierWindowsSum.begin(), earlierWindowsSum.end(), sum.begin());
    spectra.accumulate (sum, 0, sum.size(), 0, 1);
    std::copy_n (spectra.toSamples (sum).subspan (position).begin(), input.size(), output.begin());

    if ((position += input.size()) == newHalf.size())
    {
        std::copy (newHalf.begin(), newHalf.end(), window.begin());
        std::fill (newHalf.begin(), newHalf.end(), 0.0f);
        position = 0;
    }
}

void HeadStage::reset() noexcept
{
    spectra.forgetInput();
    std::fill (window.begin(), window.end(), 0.0f);
    position = 0;
}

//==============================================================================
// The steps are: the forward transform, a slice of the bins each, and the inverse transform.
TailStage::TailStage (std::span<const float> impulse, size_t partitionSize, double phase)
    : spectra (impulse, partitionSize),
      numSteps (spectra.getNumGroups() / groupsPerStep + 2),
      stepPhase (phase),
      collected (partitionSize),
      playing (partitionSize),
      sum (spectra.getNumGroups()),
      window (2 * partitionSize),
      result (partitionSize),
      stepsDone (numSteps)
{
}

bool TailStage::process (std::span<const float> input, std::span<float> output, bool leaveStepsToAnotherThread) noexcept
{
    std::copy (input.begin(), input.end(), collected.data() + position);
    std::transform (output.begin(), output.end(), playing.data() + position, output.begin(), std::plus());
    position += input.size();

    const auto isResultDue = position == collected.size();
    const auto stepsDue = isResultDue                 ? numSteps
                          : leaveStepsToAnotherThread ? 0
                                                      : (size_t) ((double) (numSteps * position) / (double) collected.size() + stepPhase);

    while (stepsDone < std::min (stepsDue, numSteps))
        runNextStep();

    if (isResultDue)
        beginRow();

    return isResultDue;
}

void TailStage::beginRow() noexcept
{
    const std::scoped_lock guard (stepLock);
    const auto newHalf = std::span (window).last (collected.size());

    playing.swap (result);
    std::copy (newHalf.begin(), newHalf.end(), window.begin());
    std::copy (collected.begin(), collected.end(), newHalf.begin());
    position = 0;
    stepsDone = 0;
}

bool TailStage::runNextStep() noexcept
{
    const std::scoped_lock guard (stepLock);
    const size_t step = stepsDone;

    if (step == numSteps)
        return false;

    if (step == 0)
    {
        spectra.startNewWindow();
        spectra.setNewestWindow (window);
    }
    else if (step < numSteps - 1)
    {
        const auto first = (step - 1) * groupsPerStep;
        const auto end = step == numSteps - 2 ? sum.size() : first + groupsPerStep;
        std::fill (sum.data() + first, sum.data() + end, PartitionedSpectra::BinGroup {});
        spectra.accumulate (sum, first, end, 0);
    }
    else
    {
        std::copy_n (spectra.toSamples (sum).begin(), result.size(), result.begin());
    }

    stepsDone = step + 1;
    return true;
}

void TailStage::reset() noexcept
{
    const std::scoped_lock guard (stepLock);
    spectra.forgetInput();

    for (auto* buffer : { &playing, &window, &result })
        std::fill (buffer->begin(), buffer->end(), 0.0f);

    position = 0;
    stepsDone = numSteps;
}
} // namespace vexa
