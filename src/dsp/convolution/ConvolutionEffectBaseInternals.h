#pragma once

// The engine's pair of convolvers, which its loading (ConvolutionEffectBase.cpp) makes and its audio thread
// (ConvolutionEffectBaseRendering.cpp) hands over and plays.

#include "dsp/convolution/ConvolutionEffectBase.h"

namespace vexa
{
/** Without an impulse both are null. */
struct ConvolutionEffectBase::ConvolverPair final : juce::ReferenceCountedObject
{
    static ConvolverPair& of (const PairPtr& pair) noexcept { return static_cast<ConvolverPair&> (*pair); }

    static MultithreadedConvolver* get (const PairPtr& pair, size_t channel) noexcept
    {
        return pair != nullptr ? of (pair).channels[channel].get() : nullptr;
    }

    static InputCrossfade::Extent getExtent (const PairPtr& pair) noexcept
    {
        return pair != nullptr ? InputCrossfade::Extent { of (pair).length, of (pair).reach } : InputCrossfade::Extent {};
    }

    /** Forgets all input, and keeps the impulse: it then plays as a new pair of it would, to the last bit. */
    static void reset (const PairPtr& pair) noexcept
    {
        for (size_t channel = 0; channel < 2; ++channel)
            if (auto* convolver = get (pair, channel))
                convolver->reset();
    }

    std::shared_ptr<const ShapedImpulse> impulse; // whose spectra the convolvers share
    std::array<MultithreadedConvolver::Ptr, 2> channels;
    int length = 0; // of the impulse, in samples
    std::uint64_t request = 0;
    bool isScheduled = false; // made at the change that the audio thread fixes, rather than at the next block

    // How long the input must have been silent before the convolvers give nothing but zeros.
    std::int64_t reach = 0;
};
} // namespace vexa
