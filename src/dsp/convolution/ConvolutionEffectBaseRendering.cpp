#include "dsp/convolution/ConvolutionEffectBase.h"

#include "base/values/FloatSanitizers.h"
#include "dsp/convolution/ConvolutionEffectBaseInternals.h"

// What the audio thread does: following the requests, making the changes, and the gate, the convolvers and the mix.

namespace vexa
{
namespace
{
constexpr auto wetLevel = 0.5f;

float getProgress (int position, int length) noexcept
{
    return position <= 0 ? 0.0f : position < length ? (float) position / (float) length : 1.0f;
}
} // namespace

void ConvolutionEffectBase::resetBase() noexcept
{
    ConvolverPair::reset (crossfade.getInForce());
    crossfade.forgetInput();

    if (wetStage != nullptr)
        wetStage->reset();

    // As nothing has played since, a change that waits is made at the next block, from its first sample.
    hasPlayed = false;

    for (auto* ramp : { &dryRamp, &wetRamp })
        ramp->current = ramp->target;

    comesToRest = false;
    rest.reset();
    gateIsOpen = processInput;
    reopened = false;
    gatePosition = gateLength;
    restartPending = false;

    for (auto& line : predelays)
        line.clear();
}

void ConvolutionEffectBase::processBase (Channels channels, int numSamples) noexcept
{
    const Channels input { channels.data(), std::min<size_t> (channels.size(), 2) };
    const auto chunkSize = (int) scratch.size();

    activity.beginBlock();
    hasProcessed = true;
    const auto* host = HostActivity::getPlaying();
    hostActivity.store (host);

    if (host != nullptr)
        activity.follow (*host);

    if (! restFollowsOwner)
        beginRest (input, numSamples);

    followGate();
    forgetWhereNothingIsHeard();
    releaseFinished(); // before a change is made, which may need the place of what has rung out or faded
    followRequests (input, numSamples);

    for (int start = 0; chunkSize > 0 && start < numSamples; start += chunkSize)
    {
        std::array<float*, 2> chunk {};

        for (size_t channel = 0; channel < input.size(); ++channel)
            chunk[channel] = input[channel] + start;

        processChunk ({ chunk.data(), input.size() }, std::min (chunkSize, numSamples - start));
    }

    if (! restFollowsOwner)
        endRest (input, numSamples);

    activity.endBlock();
}

void ConvolutionEffectBase::followOwnersInput (std::span<const float* const> input, int numSamples) noexcept
{
    if (restFollowsOwner)
        beginRest (input, numSamples);
}

void ConvolutionEffectBase::followOwnersOutput (std::span<const float* const> output, int numSamples) noexcept
{
    if (restFollowsOwner)
        endRest (output, numSamples);
}

void ConvolutionEffectBase::beginRest (std::span<const float* const> input, int numSamples) noexcept
{
    // The predelay holds the wet signal back by as much as its line holds. No rest comes while the input crossfades.
    const auto reach = std::max (minimumReach, crossfade.getReach()) + (predelayMs != 0.0f ? 4096 : 0);
    const auto wasResting = rest.isResting();
    comesToRest = rest.beginBlock (input, numSamples, ! crossfade.isChanging() && queued == nullptr, reach) && ! wasResting;
}

void ConvolutionEffectBase::endRest (std::span<const float* const> output, int numSamples) noexcept { rest.endBlock (output, numSamples); }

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

void ConvolutionEffectBase::forgetWhereNothingIsHeard() noexcept
{
    // Once the input has been silent for as long as the impulses reach and the output has been silent too, nothing of
    // the convolvers is left, at any level: they start again from silence at the next sound, and silence passes them by.
    // The signals decide it, not the threads' pace.
    if (std::exchange (comesToRest, false))
    {
        ConvolverPair::reset (crossfade.getInForce());
        crossfade.forgetInput();

        if (wetStage != nullptr)
            wetStage->reset();

        for (auto& line : predelays)
            line.clear();
    }

    // A restart, or a closed gate, leaves nothing of the convolvers to be heard: as after a reset, a change that waits
    // is made at once, from the first sample, with nothing to ring out.
    if (restartPending)
    {
        ConvolverPair::reset (crossfade.getInForce());

        if (wetStage != nullptr)
            wetStage->reset();
    }

    if (restartPending || isNothingHeard())
    {
        crossfade.forgetInput();
        hasPlayed = false;
    }
}

void ConvolutionEffectBase::followRequests (Channels input, int numSamples) noexcept
{
    auto latest = latestRequest.load();
    const auto getTicket = [this]
    { return ChangeStamp::Ticket { requestStamp.load (std::memory_order_relaxed), stampedChange.load (std::memory_order_relaxed) }; };

    // A request of a change that the audio thread has yet to stamp waits for that block.
    if (latest != seenRequest && stampedRequest.load (std::memory_order_relaxed) == latest && ! getTicket().isStamped())
        latest = seenRequest;

    // The first block that starts after a request fixes its change. What was on its way for an earlier request is not
    // to be heard.
    if (latest != seenRequest)
    {
        const auto isStamped = stampedRequest.load (std::memory_order_relaxed) == latest;

        // Where the host has played nothing for a while since the request, nothing has been heard since it either, and
        // the change is made at this block. A request of a change's scope goes by the block that stamped the change, as
        // the change's other parts do, and is counted from there.
        const auto atOnce = isStamped ? getTicket().isHeardAtOnce() : wasHostPausedBeforeBlock();
        auto from = position;

        if (isStamped && ! atOnce)
            from -= std::min (position, getTicket().getSamplesSinceStamp());

        seenRequest = latest;
        changeAt = atOnce ? position : from + handOverDelay;
        isAwaitingChange = true;
        isChangeFixed = false;
        waitsForLoader = true;
    }

    if (queued != nullptr && ConvolverPair::of (queued).request != seenRequest)
        backgroundThread.addToReleasePool (queued);

    if (isAwaitingChange)
        takeDueConvolvers (input, numSamples);

    if (queued != nullptr && ConvolverPair::of (queued).request == seenRequest)
        startChange (numSamples);
}

void ConvolutionEffectBase::takeDueConvolvers (Channels input, int numSamples) noexcept
{
    // Where nothing has played, there is nothing to ring out, and the change is made at once. Else it is made at the
    // first block that starts at its time or after, which from then on is its time, even where it is made later.
    const auto isDue = position >= changeAt || ! hasPlayed;

    if (isDue && ! std::exchange (isChangeFixed, true))
        changeAt = position;
    const auto isReady = [this] { return pendingRequest.load (std::memory_order_acquire) == seenRequest; };
    const auto isSettled = [this]
    { return finishedRequest.load (std::memory_order_acquire) >= seenRequest || latestRequest.load (std::memory_order_acquire) != seenRequest; };

    // Out of the ordinary: the loader has yet to finish what is due now. What another thread makes itself is taken when
    // it is there. Where nothing is given to the convolvers (the gate is closed, or silence passes them by at rest), the
    // new ones would hear nothing meanwhile, and the change is made as they come, as if it had been made at its time.
    const auto givesInput = ! isNothingHeard() && ! (rest.isResting() && ! RestRule::isHeard (input, numSamples));

    if (isDue && givesInput && (waitsForLoader || nonRealtime) && loaderRequest.load() == seenRequest && ! isReady() && ! isSettled())
    {
        numWaitsForLoader.fetch_add (1, std::memory_order_relaxed);

        for (SpinWait wait; ! isReady() && ! isSettled();)
            wait.pause();
    }

    if (! isReady())
    {
        // A request that came to nothing: the convolvers in force stay. The loader hands its convolvers over before it
        // finishes, so they are looked for again once it is seen to be done: it may have done both since the first look.
        if (isDue && finishedRequest.load (std::memory_order_acquire) >= seenRequest && ! isReady())
            isAwaitingChange = false;

        return;
    }

    const std::scoped_lock guard (pendingLock);

    if (pending == nullptr || pendingRequest != seenRequest || ! (isDue || ! ConvolverPair::of (pending).isScheduled))
        return;

    // What is made on the thread that asked for it is made at the block that finds it, and so is what the audio thread
    // did not wait for.
    if (! ConvolverPair::of (pending).isScheduled || ! (waitsForLoader || nonRealtime))
        changeAt = position;

    std::swap (queued, pending);
    pendingRequest = 0;
    isAwaitingChange = false;
}

void ConvolutionEffectBase::startChange (int numSamples) noexcept
{
    const auto request = ConvolverPair::of (queued).request;
    const auto extent = ConvolverPair::getExtent (queued);

    // Nothing of the convolvers in force is left to be heard: the new ones are in force from the first sample, as if the
    // engine had been prepared with them.
    if (! hasPlayed)
    {
        if (retiring != nullptr)
            return;

        retiring = crossfade.replace (std::move (queued), extent);
        ConvolverPair::reset (crossfade.getInForce());
    }
    // A change waits for the crossfade under way, and is counted from its end.
    else if (! crossfade.change (queued, extent, position - changeAt))
    {
        changeAt = std::max (changeAt, position + numSamples);
        return;
    }

    queued = nullptr;
    heardRequest.store (request, std::memory_order_release);
    releaseFinished();
}

void ConvolutionEffectBase::releaseFinished() noexcept
{
    if (retiring != nullptr)
        backgroundThread.addToReleasePool (retiring);

    crossfade.releaseFinished ([this] (PairPtr& pair) { return backgroundThread.addToReleasePool (pair); });
}

void ConvolutionEffectBase::processChunk (Channels channels, int numSamples) noexcept
{
    const auto gateIsMoving = gatePosition < gateLength;
    const auto isHeard = gateIsOpen || gateIsMoving;

    for (auto* channel : channels)
        FloatSanitizers::sanitizeFloatArray (channel, numSamples);

    // Silence passes convolvers at rest by, and they give silence.
    if (isHeard && rest.isResting())
        for (auto& channel : wet)
            std::fill_n (channel.begin(), numSamples, 0.0f);
    else if (isHeard)
        renderWet (channels, numSamples);

    crossfade.advance ({ channels.data(), channels.size() }, numSamples);
    position += numSamples;
    hasPlayed = hasPlayed || isHeard;
    restartPending = false;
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

void ConvolutionEffectBase::renderWet (Channels input, int numSamples) noexcept
{
    using enum InputCrossfade::Input;
    const auto count = (size_t) numSamples;
    const auto work = std::span (scratch).first (count);
    const std::array outputs { wet[0].data(), wet[1].data() }, pairOutputs { pairWet[0].data(), pairWet[1].data() };

    // The pair in force first, straight into the wet signal; the others that ring out are added to it.
    for (size_t index = 0; index < crossfade.getNumPairs(); ++index)
    {
        const auto& pair = crossfade.getPair (index);
        const auto given = crossfade.getInput (index, numSamples);
        const auto& output = index == 0 ? outputs : pairOutputs;

        for (size_t channel = 0; channel < input.size(); ++channel)
        {
            const std::span<const float> in { input[channel], count };

            // Convolvers that the gate starts again from silence have their input faded in, since a step in it would be
            // heard as a click.
            if (given == whole && ! restartPending)
                convolve (pair, channel, in, { output[channel], count });
            else
            {
                for (size_t i = 0; i < count; ++i)
                    work[i] = given == none ? 0.0f
                                            : in[i] * crossfade.getInputGain (index, (int) i)
                                                  * (restartPending ? getProgress ((int) i, numSamples) : 1.0f);

                convolve (pair, channel, work, { output[channel], count });
            }

            if (index == 0)
                continue;

            if (crossfade.isOutputFaded (index))
                for (size_t i = 0; i < count; ++i)
                    outputs[channel][i] += crossfade.getOutputGain (index, (int) i) * pairOutputs[channel][i];
            else
                juce::FloatVectorOperations::add (outputs[channel], pairOutputs[channel], numSamples);
        }
    }

    if (wetStage != nullptr)
        wetStage->process ({ outputs.data(), input.size() }, numSamples);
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

bool ConvolutionEffectBase::wasHostPausedBeforeBlock() const noexcept
{
    const auto* host = hostActivity.load (std::memory_order_relaxed);
    return ! activity.isOffline() && (host != nullptr ? host->wasPausedBeforeBlock() : activity.wasPausedBeforeBlock());
}
} // namespace vexa
