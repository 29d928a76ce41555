#pragma once

// The engine's pair of convolvers, which its loading (ConvolutionEffectBase.cpp) makes and its audio thread
// (ConvolutionEffectBaseRendering.cpp) hands over and plays.

#include "dsp/convolution/ConvolutionEffectBase.h"

namespace vexa
{
/** Without an impulse both are null. */
struct ConvolutionEffectBase::ConvolverPair final : juce::ReferenceCountedObject
{
    static int getOnset (const PairPtr& pair) noexcept { return pair != nullptr ? static_cast<ConvolverPair&> (*pair).onset : 0; }

    static MultithreadedConvolver* get (const PairPtr& pair, size_t channel) noexcept
    {
        return pair != nullptr ? static_cast<ConvolverPair&> (*pair).channels[channel].get() : nullptr;
    }

    static int getLength (const PairPtr& pair) noexcept { return pair != nullptr ? static_cast<ConvolverPair&> (*pair).length : 0; }

    static WetStage* getStage (const PairPtr& pair) noexcept
    {
        return pair != nullptr ? static_cast<ConvolverPair&> (*pair).stage.get() : nullptr;
    }

    static void reset (const PairPtr& pair) noexcept
    {
        for (size_t channel = 0; channel < 2; ++channel)
            if (auto* convolver = get (pair, channel))
                convolver->reset();

        if (auto* stage = getStage (pair))
            stage->reset();
    }

    /** Puts the pair back as makeConvolvers() leaves it, in place: what that sets is kept, and all else is as in a new
        pair, so that it has heard nothing, has no twin and waits for no hand-over. A wet stage's reset leaves it as a
        new one, as the stage's class asks. */
    void restart() noexcept
    {
        ConvolverPair restarted;
        restarted.impulse = std::move (impulse);
        restarted.channels = std::move (channels);
        restarted.stage = std::move (stage);
        restarted.onset = onset;
        restarted.length = length;
        restarted.reach = reach;

        // The count of references is not assigned.
        *this = std::move (restarted);
        reset (this);

        // As a new one, the stage follows the owner's settings of now.
        if (stage != nullptr)
            stage->takeSettings (nullptr);
    }

    /** What the pair's convolvers gave goes through its wet stage, if it has one. */
    static void processStage (const PairPtr& pair, Channels output, int numSamples) noexcept
    {
        if (auto* stage = getStage (pair))
            stage->process (output, numSamples);
    }

    std::shared_ptr<const ShapedImpulse> impulse; // whose spectra the convolvers share
    std::array<MultithreadedConvolver::Ptr, 2> channels;
    std::unique_ptr<WetStage> stage;
    int onset = 0;  // where the first sound of the impulse is, in samples
    int length = 0; // of the impulse, in samples
    std::uint64_t request = 0;
    bool isScheduled = false; // handed over when the audio thread's schedule says, rather than at the next block

    // Up to where they have been given the input history, and in which of its epochs; -1 if they start from silence.
    std::int64_t fedUpTo = -1;
    std::uint32_t epoch = 0;

    // How long the input must have been silent before the convolvers give nothing but zeros.
    std::int64_t reach = 0;

    // A scheduled pair's twin, given only the input of the last moments before the hand-over, which takes over instead
    // in a pause; the power that each gave over the stretch just before the hand-over; and the energy of the input that
    // each heard over a stretch of its own: the twin's over all that it heard, the pair's over what came before that.
    PairPtr recent;
    std::int64_t measuredFrom = 0, measuredTo = 0, inputFrom = 0, inputTo = 0;
    double power = 0.0, inputEnergy = 0.0;

    /** Where the twin's input, as far as it has heard it, leaves the change one in a pause: in a pause the input of the
        last moments has less than this part of the power that it had before. A soft phrase after a loud one is music,
        and may give as little of the reverb. */
    static bool mayBeInAPause (const ConvolverPair& pair, const ConvolverPair& twin) noexcept
    {
        constexpr auto pauseInputRatio = 1.0e-4;
        return twin.getInputPower() <= pauseInputRatio * pair.getInputPower();
    }

    /** The input's mean power over the pair's stretch of it. */
    double getInputPower() const noexcept { return inputTo > inputFrom ? inputEnergy / (double) (inputTo - inputFrom) : 0.0; }

    /** Adds what one channel of the input gives, from the given sample on, where that lies in the pair's stretch of it. */
    void measureInput (std::int64_t at, std::span<const float> input) noexcept
    {
        const auto begin = std::max (at, inputFrom), end = std::min (at + (std::int64_t) input.size(), inputTo);

        for (auto i = begin; i < end; ++i)
            inputEnergy += juce::square ((double) input[(size_t) (i - at)]);
    }

    /** Adds what the pair gave, from the given sample of the input on, to its power where that lies in the stretch. */
    void measure (std::int64_t at, std::span<const float* const> output, std::int64_t numSamples) noexcept
    {
        const auto begin = std::max (at, measuredFrom), end = std::min (at + numSamples, measuredTo);

        for (const auto* channel : output)
            for (auto i = begin; i < end; ++i)
                power += juce::square ((double) channel[i - at]);
    }
};
} // namespace vexa
