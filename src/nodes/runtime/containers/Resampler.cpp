/*
 * Sizes the work buffer, guards the settings, and converts one channel between two lengths. The
 * setters wait for the write lock; reset() only tries the read lock and does nothing while a
 * writer holds it.
 */
#include "nodes/runtime/containers/Resampler.h"

namespace nodalis::wrap
{
using WriteLock = vexa::SpinReadWriteLock::ScopedWriteLock;

void repitch_resampler::prepare (const PrepareSpecs& specs)
{
    const WriteLock guard (lock);

    // The factor can drop to 0.5 without a new prepare(), so there is room for twice the block:
    // 512 samples in 2 channels take (1024 + 3) * 2 = 2054.
    if (specs.blockSize <= 1)
        workBuffer = {};
    else
        workBuffer.assign ((size_t) ((2 * specs.blockSize + 3) * std::max (1, specs.numChannels)), 0.0f);

    for (auto& i : inputs)
        i.reset();

    for (auto& o : outputs)
        o.reset();
}

void repitch_resampler::setFactor (double newFactor)
{
    const WriteLock guard (lock);
    factor = std::clamp (newFactor, minFactor, maxFactor);
}

void repitch_resampler::setInterpolation (Interpolation newInterpolation)
{
    const WriteLock guard (lock);
    interpolation = newInterpolation;
}

void repitch_resampler::reset() noexcept
{
    const vexa::SpinReadWriteLock::ScopedTryReadLock guard (&lock);

    if (! guard)
        return;

    for (auto& i : inputs)
        i.reset();

    for (auto& o : outputs)
        o.reset();
}

void repitch_resampler::resample (Interpolators& state, const float* in, int numIn, float* out, int numOut) noexcept
{
    // Taken from the rounded lengths, not the factor: 101 samples at a factor of 2 become 51, so
    // the ratio is 101 / 51 going in and 51 / 101 coming back.
    const auto ratio = (double) numIn / (double) numOut;

    switch (interpolation)
    {
        case Interpolation::cubic: state.cubic.process (ratio, in, out, numOut, numIn, 0); break;
        case Interpolation::linear: state.linear.process (ratio, in, out, numOut, numIn, 0); break;
        case Interpolation::none: state.none.process (ratio, in, out, numOut, numIn, 0); break;
    }
}
} // namespace nodalis::wrap
