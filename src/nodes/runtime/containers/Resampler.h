#pragma once

#include "base/threads/SpinReadWriteLock.h"
#include "nodes/runtime/PrepareSpecs.h"
#include "nodes/runtime/ProcessDataDyn.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace nodalis::wrap
{
/** Runs a block of one or two channels at another rate: each channel is resampled by the factor into a work block,
    the work block is processed, and it is resampled back. A factor of 2 gives the work block half the samples.

    The factor and the mode belong to any thread but the audio thread, which skips a block while they are written.
*/
class repitch_resampler
{
public:
    enum class Interpolation
    {
        cubic = 0,
        linear = 1,
        none = 2
    };

    static constexpr double minFactor = 0.5, maxFactor = 2.0;

    /** The work buffer holds 2 times the block size plus 3 samples of each channel; frames need none. */
    void prepare (const PrepareSpecs&);

    /** The most samples that a work block of the prepared block size can have. */
    int getLongestWorkBlock (int blockSize) const noexcept { return blockSize > 1 ? (int) std::lround (blockSize / minFactor) : blockSize; }

    void setFactor (double newFactor);
    void setInterpolation (Interpolation);

    double getFactor() const noexcept { return factor; }

    template <typename Function>
    void process (const ProcessDataDyn& block, Function&& processWorkBlock) noexcept
    {
        const vexa::SpinReadWriteLock::ScopedTryReadLock guard (&lock);
        const auto numChannels = block.getNumChannels();

        if (! guard || numChannels < 1 || numChannels > 2 || block.numSamples <= 0)
            return;

        const auto workLength = (int) std::lround (block.numSamples / factor);

        if (workLength <= 0 || (size_t) (workLength * numChannels) > workBuffer.size())
            return;

        std::array<float*, 2> work {};

        for (int c = 0; c < numChannels; ++c)
        {
            work[(size_t) c] = workBuffer.data() + c * workLength;
            resample (inputs[(size_t) c], block.channels[(size_t) c], block.numSamples, work[(size_t) c], workLength);
        }

        processWorkBlock (ProcessDataDyn { { work.data(), (size_t) numChannels }, workLength, {} });

        for (int c = 0; c < numChannels; ++c)
            resample (outputs[(size_t) c], work[(size_t) c], workLength, block.channels[(size_t) c], block.numSamples);
    }

    void reset() noexcept;

private:
    struct Interpolators
    {
        juce::Interpolators::CatmullRom cubic;
        juce::Interpolators::Linear linear;
        juce::Interpolators::ZeroOrderHold none;

        void reset() noexcept
        {
            cubic.reset();
            linear.reset();
            none.reset();
        }
    };

    void resample (Interpolators&, const float* in, int numIn, float* out, int numOut) noexcept;

    vexa::SpinReadWriteLock lock;
    double factor = 1.0;
    Interpolation interpolation = Interpolation::cubic;
    std::array<Interpolators, 2> inputs, outputs;
    std::vector<float> workBuffer;
};
} // namespace nodalis::wrap
