#include "dsp/convolution/ConvolutionEffectBase.h"

#include "base/values/FloatSanitizers.h"
#include "dsp/convolution/ImpulseShaping.h"

namespace vexa
{
namespace
{
constexpr auto wetLevel = 0.5f;

float getProgress (int position, int length) noexcept { return position < length ? (float) position / (float) length : 1.0f; }
} // namespace

/** Without an impulse both are null. */
struct ConvolutionEffectBase::ConvolverPair final : juce::ReferenceCountedObject
{
    static MultithreadedConvolver* get (const PairPtr& pair, size_t channel) noexcept
    {
        return pair != nullptr ? static_cast<ConvolverPair&> (*pair).channels[channel].get() : nullptr;
    }

    static void reset (const PairPtr& pair) noexcept
    {
        for (size_t channel = 0; channel < 2; ++channel)
            if (auto* convolver = get (pair, channel))
                convolver->reset();
    }

    std::array<MultithreadedConvolver::Ptr, 2> channels;
};

void ConvolutionEffectBase::GainRamp::apply (Channels channels, int numSamples) noexcept
{
    const float goal = target;

    // In single precision the steps stall just short of the target, or creep into denormals.
    if (std::abs (current - goal) <= 1.0e-5f * std::max (1.0f, goal))
    {
        current = goal;

        for (auto* channel : channels)
            juce::FloatVectorOperations::multiply (channel, goal, numSamples);

        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        current = 0.99f * current + 0.00999999f * goal;

        for (auto* channel : channels)
            channel[i] *= current;
    }
}

//==============================================================================
ConvolutionEffectBase::ConvolutionEffectBase() = default;

ConvolutionEffectBase::~ConvolutionEffectBase() { cancelPendingUpdate(); }

void ConvolutionEffectBase::prepareBase (double newSampleRate, int newBlockSize)
{
    cancelPendingUpdate();
    const std::scoped_lock guard (reloadLock);

    sampleRate = newSampleRate;
    blockSize = std::max (1, newBlockSize);
    crossfadePosition = crossfadeLength = juce::roundToInt (0.02 * newSampleRate);
    gatePosition = gateLength = (int) newSampleRate * 60 / 1000;

    for (auto* buffer : { &wet[0], &wet[1], &scratch })
        buffer->resize ((size_t) blockSize);

    for (auto& line : predelays)
        line.prepare (newSampleRate);

    setPredelay (predelayMs);

    // The old convolvers were made for other conditions, so there is nothing to fade from.
    pending = fading = current = nullptr;

    if (newSampleRate > 0.0)
        current = makeConvolvers();
}

void ConvolutionEffectBase::requestUpdate (juce::NotificationType notification)
{
    if (notification == juce::dontSendNotification || sampleRate <= 0.0)
        return;

    if (notification != juce::sendNotificationSync && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        return triggerAsyncUpdate();

    cancelPendingUpdate();
    reloadInternal();
}

void ConvolutionEffectBase::reloadInternal()
{
    const std::scoped_lock guard (reloadLock);
    backgroundThread.startIfNeeded();

    // What comes back from the swap was never picked up, and is deleted here, outside the spin lock.
    auto convolvers = makeConvolvers();
    const std::scoped_lock swapGuard (pendingLock);
    std::swap (pending, convolvers);
}

ConvolutionEffectBase::PairPtr ConvolutionEffectBase::makeConvolvers()
{
    const auto source = getImpulse();
    auto impulse = copyAndResampleImpulse (source.samples, getResampleFactor (sampleRate, source.sampleRate));
    applyExponentialFadeout (impulse, damping);
    applyHighFrequencyDamping (impulse, hiCut, sampleRate);
    sanitizeImpulse (impulse);

    const auto length = impulse.getNumSamples();
    const juce::ReferenceCountedObjectPtr<ConvolverPair> pair (new ConvolverPair());

    for (int channel = 0; channel < 2 && length > 0; ++channel)
        pair->channels[(size_t) channel] =
            new MultithreadedConvolver ({ impulse.getReadPointer (channel), (size_t) length }, blockSize, 0.25 + 0.5 * channel);

    impulseLength = length;
    return pair.get();
}

void ConvolutionEffectBase::setDamping (float gain)
{
    damping = gain;
    requestUpdate (juce::sendNotificationAsync);
}

void ConvolutionEffectBase::setHiCut (double hertz)
{
    hiCut = hertz;
    requestUpdate (juce::sendNotificationAsync);
}

void ConvolutionEffectBase::setPredelay (float milliseconds) noexcept
{
    predelayMs = milliseconds;

    for (auto& line : predelays)
        line.setDelayTimeSeconds (milliseconds / 1000.0);
}

void ConvolutionEffectBase::setFFTType (int type)
{
    fftType = type;
    requestUpdate (juce::sendNotificationSync);
}

void ConvolutionEffectBase::setUseBackgroundThread (bool shouldUse)
{
    if (shouldUse)
        backgroundThread.startIfNeeded();

    useBackgroundThread = shouldUse;
}

int ConvolutionEffectBase::getTailLengthSamples() const noexcept { return impulseLength + (predelayMs > 0.0f ? 4095 : 0); }

//==============================================================================
void ConvolutionEffectBase::resetBase() noexcept
{
    adoptPendingConvolvers();
    ConvolverPair::reset (current);
    crossfadePosition = crossfadeLength;

    for (auto* ramp : { &dryRamp, &wetRamp })
        ramp->current = ramp->target;

    gateIsOpen = processInput;
    reopened = false;
    gatePosition = gateLength;
    restartPending = false;

    for (auto& line : predelays)
        line.clear();
}

void ConvolutionEffectBase::processBase (Channels channels, int numSamples) noexcept
{
    const auto numChannels = std::min<size_t> (channels.size(), 2);
    const auto chunkSize = (int) scratch.size();

    adoptPendingConvolvers();
    followGate();

    for (int start = 0; chunkSize > 0 && start < numSamples; start += chunkSize)
    {
        std::array<float*, 2> chunk {};

        for (size_t channel = 0; channel < numChannels; ++channel)
            chunk[channel] = channels[channel] + start;

        processChunk ({ chunk.data(), numChannels }, std::min (chunkSize, numSamples - start));
    }

    if (fading != nullptr && crossfadePosition >= crossfadeLength)
        backgroundThread.addToReleasePool (fading);
}

void ConvolutionEffectBase::adoptPendingConvolvers() noexcept
{
    // If this fails, in either way, the old impulse simply plays for one more block.
    const std::unique_lock guard (pendingLock, std::try_to_lock);

    if (! guard || pending == nullptr || (fading != nullptr && ! backgroundThread.addToReleasePool (fading)))
        return;

    std::swap (fading, current);
    std::swap (current, pending);
    crossfadePosition = 0;
}

void ConvolutionEffectBase::followGate() noexcept
{
    const bool shouldBeOpen = processInput;
    const bool wasReopened = reopened.exchange (false) && shouldBeOpen;

    if (std::exchange (gateIsOpen, shouldBeOpen) != shouldBeOpen || wasReopened)
    {
        gatePosition = 0;
        restartPending = shouldBeOpen;
    }
}

void ConvolutionEffectBase::processChunk (Channels channels, int numSamples) noexcept
{
    const auto gateIsMoving = gatePosition < gateLength;
    const auto isHeard = gateIsOpen || gateIsMoving;

    if (restartPending)
        ConvolverPair::reset (current);

    if (restartPending || ! isHeard)
        crossfadePosition = crossfadeLength;

    for (size_t channel = 0; channel < channels.size(); ++channel)
    {
        FloatSanitizers::sanitizeFloatArray (channels[channel], numSamples);

        if (isHeard)
            renderWet (channel, { channels[channel], (size_t) numSamples });
    }

    restartPending = false;
    crossfadePosition = std::min (crossfadePosition + numSamples, crossfadeLength);
    dryRamp.apply (channels, numSamples);

    if (gateIsMoving)
        mixThroughGate (channels, numSamples);
    else if (gateIsOpen)
        mixThroughPredelay (channels, numSamples);
}

void ConvolutionEffectBase::convolve (const PairPtr& pair, size_t channel, std::span<const float> input, std::span<float> output) noexcept
{
    if (auto* convolver = ConvolverPair::get (pair, channel))
        convolver->process (input, output, useBackgroundThread && ! nonRealtime ? &backgroundThread : nullptr);
    else
        std::fill (output.begin(), output.end(), 0.0f);
}

void ConvolutionEffectBase::renderWet (size_t channel, std::span<const float> input) noexcept
{
    const auto numSamples = (int) input.size();
    const auto output = std::span (wet[channel]).first (input.size());
    const auto work = std::span (scratch).first (input.size());
    const auto isCrossfading = crossfadePosition < crossfadeLength;

    if (! restartPending && ! isCrossfading)
        return convolve (current, channel, input, output);

    // Convolvers that start from silence have their input faded in, since a step in it would be heard as a click.
    for (int i = 0; i < numSamples; ++i)
        work[(size_t) i] =
            input[(size_t) i]
            * (isCrossfading ? juce::square (getProgress (crossfadePosition + i, crossfadeLength)) : getProgress (i, numSamples));

    convolve (current, channel, work, output);

    if (! isCrossfading)
        return;

    convolve (fading, channel, input, work);

    for (int i = 0; i < numSamples; ++i)
        output[(size_t) i] += work[(size_t) i] * juce::square (1.0f - getProgress (crossfadePosition + i, crossfadeLength));
}

void ConvolutionEffectBase::mixThroughGate (Channels channels, int numSamples) noexcept
{
    const auto level = wetLevel * wetRamp.target;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto curve = juce::square (getProgress (gatePosition + i, gateLength));

        for (size_t channel = 0; channel < channels.size(); ++channel)
            channels[channel][i] += level * (gateIsOpen ? curve : 1.0f - curve) * wet[channel][(size_t) i];
    }

    gatePosition += numSamples;
}

void ConvolutionEffectBase::mixThroughPredelay (Channels channels, int numSamples) noexcept
{
    const std::array wetChannels { wet[0].data(), wet[1].data() };

    if (predelayMs != 0.0f)
        for (size_t channel = 0; channel < channels.size(); ++channel)
            predelays[channel].processBlock ({ wetChannels[channel], (size_t) numSamples });

    wetRamp.apply ({ wetChannels.data(), channels.size() }, numSamples);

    for (size_t channel = 0; channel < channels.size(); ++channel)
        juce::FloatVectorOperations::addWithMultiply (channels[channel], wetChannels[channel], wetLevel, numSamples);
}
} // namespace vexa
