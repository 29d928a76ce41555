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

//==============================================================================
// The steps are: a slice of the bins each, the forward transform, and the inverse transform.
TailStage::TailStage (std::span<const float> impulse, size_t partitionSize, double phase)
    : spectra (impulse, partitionSize),
      numSteps (spectra.getNumGroups() / groupsPerStep + 2),
      stepPhase (phase),
      collected (partitionSize),
      playing (partitionSize),
      older (partitionSize),
      newer (partitionSize),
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

    playing.swap (result);
    older.swap (newer);
    newer.swap (collected);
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
        spectra.startNewWindow();

    if (step < numSteps - 2)
        spectra.sumEarlierWindows (step * groupsPerStep, (step + 1) * groupsPerStep);
    else if (step == numSteps - 2)
        spectra.setNewestWindow (older, newer);
    else
        spectra.render (result);

    stepsDone = step + 1;
    return true;
}

void TailStage::reset() noexcept
{
    const std::scoped_lock guard (stepLock);
    spectra.forgetInput();

    for (auto* buffer : { &playing, &newer, &result })
        std::fill (buffer->begin(), buffer->end(), 0.0f);

    position = 0;
    stepsDone = numSteps;
}
} // namespace vexa
