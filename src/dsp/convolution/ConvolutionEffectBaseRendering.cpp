#include "dsp/convolution/ConvolutionEffectBase.h"

#include "base/values/FloatSanitizers.h"
#include "dsp/Signal.h"
#include "dsp/convolution/ConvolutionEffectBaseInternals.h"

// What the audio thread does: following the requests, handing the convolvers over, and the gate, crossfades and mix.

namespace vexa
{
namespace
{
constexpr auto wetLevel = 0.5f;

// In a pause the input of the last moments gives less than this part of the power that the whole history gives.
constexpr auto pausePowerRatio = 0.01;

float getProgress (int position, int length) noexcept
{
    return position <= 0 ? 0.0f : position < length ? (float) position / (float) length : 1.0f;
}
} // namespace

void ConvolutionEffectBase::resetBase() noexcept
{
    ConvolverPair::reset (current);
    history.forget();
    endHandOver();
    handOverAtOnce = false;

    // As nothing has played since, a hand-over that waits is made at the next block, from its first sample.
    handOverAt = std::min (handOverAt, history.written.load (std::memory_order_relaxed));

    for (auto* ramp : { &dryRamp, &wetRamp })
        ramp->current = ramp->target;

    blockIsSilent = restsAtBlockStart = true;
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
    const auto numChannels = std::min<size_t> (channels.size(), 2);
    const auto chunkSize = (int) scratch.size();

    // Before the request is read, for a loader that asks whether the next block is the first to play.
    activity.beginBlock();

    const auto* host = HostActivity::getPlaying();
    hostActivity.store (host);

    if (host != nullptr)
        activity.follow (*host);

    if (! restFollowsOwner)
        beginRest ({ channels.data(), numChannels }, numSamples);

    followGate();
    forgetInputWhereNothingIsHeard();
    followRequests();

    for (int start = 0; chunkSize > 0 && start < numSamples; start += chunkSize)
    {
        std::array<float*, 2> chunk {};

        for (size_t channel = 0; channel < numChannels; ++channel)
            chunk[channel] = channels[channel] + start;

        processChunk ({ chunk.data(), numChannels }, std::min (chunkSize, numSamples - start));
    }

    if (fading != nullptr && ! isHandingOver())
        backgroundThread.addToReleasePool (fading);

    if (! restFollowsOwner)
        endRest ({ channels.data(), numChannels }, numSamples);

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

bool ConvolutionEffectBase::mayRest() const noexcept { return ! isHandingOver() && queued == nullptr; }

std::int64_t ConvolutionEffectBase::getReach() const noexcept
{
    // The predelay holds the wet signal back by as much as its line holds.
    const auto getPairReach = [] (const PairPtr& pair) { return pair != nullptr ? static_cast<ConvolverPair&> (*pair).reach : 0; };
    return std::max ({ minimumReach, getPairReach (current), getPairReach (fading) }) + (predelayMs != 0.0f ? 4096 : 0);
}

void ConvolutionEffectBase::beginRest (std::span<const float* const> input, int numSamples) noexcept
{
    const auto wasResting = rest.isResting();
    restsAtBlockStart = rest.beginBlock (input, numSamples, mayRest(), getReach());
    comesToRest = restsAtBlockStart && ! wasResting;
    blockIsSilent = rest.isBlockSilent();
}

void ConvolutionEffectBase::endRest (std::span<const float* const> output, int numSamples) noexcept
{
    rest.endBlock (output, numSamples);

    // For a change that waits to be heard: whether the next block, if its input is silent, gives silence.
    if (const auto* playing = ChangeStamp::getPlaying())
        playing->setResting (rest.isResting() || (mayRest() && rest.hasDiedAway (getReach())));
}

void ConvolutionEffectBase::forgetInputWhereNothingIsHeard() noexcept
{
    // Once the input has been silent for as long as the impulse reaches and the output has been silent too, nothing of
    // the convolvers is left, at any level. They start again from silence at the next sound, so that an impulse asked for
    // meanwhile is heard from its first sample, and one that waits for its hand-over is handed over now, as nothing of
    // the old one would be heard. The signals decide it, not the threads' pace.
    if (std::exchange (comesToRest, false))
    {
        ConvolverPair::reset (current);

        for (auto& line : predelays)
            line.clear();

        history.forget();
        handOverAt = std::min (handOverAt, history.written.load (std::memory_order_relaxed));
    }

    // A restart, or a closed gate, leaves nothing of the convolvers in force to be heard: as after a reset, a hand-over
    // that waits is made at once, from the first sample, and a loader that follows the input stops following it.
    if (! restartPending && (gateIsOpen || gatePosition < gateLength))
        return;

    if (history.written.load (std::memory_order_relaxed) != history.start.load (std::memory_order_relaxed))
        history.forget();

    endHandOver();
    handOverAt = std::min (handOverAt, history.written.load (std::memory_order_relaxed));
}

void ConvolutionEffectBase::followRequests() noexcept
{
    auto latest = latestRequest.load();
    const auto written = history.written.load (std::memory_order_relaxed);
    const auto getTicket = [this]
    { return ChangeStamp::Ticket { requestStamp.load (std::memory_order_relaxed), stampedChange.load (std::memory_order_relaxed) }; };

    // Where nothing of the convolvers in force was heard, a change that a thread of the owner's still carries out may
    // bring a new impulse, which the first block that is heard again should play from its first sample: that block waits
    // for it, unless the owner has let the change be heard without it.
    if (const auto* playing = ChangeStamp::getPlaying();
        playing != nullptr && restsAtBlockStart && ! blockIsSilent && ! playing->isSettled())
    {
        numWaitsForLoader.fetch_add (1, std::memory_order_relaxed);

        for (SpinWait wait; ! playing->isSettled();)
            wait.pause();

        latest = latestRequest.load();
    }

    // What new convolvers that a change asks for play the history with is the owner's settings at the block that
    // stamped the change, wherever the request fell after it.
    if (const auto* playing = ChangeStamp::getPlaying();
        playing != nullptr && stampSettings != nullptr && playing->getLastStamped() != settingsStamp)
    {
        settingsStamp = playing->getLastStamped();
        stampSettings->takeSettings (nullptr);
    }

    // A request of a change that the audio thread has yet to stamp waits for that block.
    if (latest != seenRequest && stampedRequest.load (std::memory_order_relaxed) == latest && ! getTicket().isStamped())
        latest = seenRequest;

    // The first block that starts after a request fixes its hand-over, for the loader to know where the input that the
    // new convolvers hear ends. What was on its way for an earlier request is not to be heard.
    if (latest != seenRequest)
    {
        const auto start = history.start.load (std::memory_order_relaxed);
        const auto fresh = written == start;
        const auto isStamped = stampedRequest.load (std::memory_order_relaxed) == latest;

        // Where the host has played nothing for a while since the request, nothing has been heard since it either, and
        // the new convolvers, which hear the input that the old ones had, take over from this block's first sample. A
        // request of a change's scope goes by the block that stamped the change, as the change's other parts do.
        const auto atOnce = ! fresh && (isStamped ? getTicket().isHeardAtOnce() : wasHostPausedBeforeBlock());

        // A request that a change's scope made is counted from the block that stamped the change, as far as the input
        // that the convolvers in force have heard goes back.
        auto from = written;

        if (isStamped && ! atOnce)
            from -= std::min (written - start, getTicket().getSamplesSinceStamp());

        seenRequest = latest;
        handOverAt = fresh || atOnce ? written : from + handOverDelay;
        handOverAtOnce = atOnce;
        isAwaitingHandOver = true;

        if (requestSettings != nullptr)
            requestSettings->takeSettings (isStamped ? stampSettings.get() : nullptr);

        schedule.at.store (from, std::memory_order_relaxed);
        schedule.historyStart.store (start, std::memory_order_relaxed);
        schedule.epoch.store (history.epoch.load (std::memory_order_relaxed), std::memory_order_relaxed);
        schedule.fresh.store (fresh, std::memory_order_relaxed);
        schedule.atOnce.store (atOnce, std::memory_order_relaxed);
        schedule.request.store (latest, std::memory_order_release);
    }

    if (queued != nullptr && static_cast<ConvolverPair&> (*queued).request != seenRequest)
        backgroundThread.addToReleasePool (queued);

    if (isAwaitingHandOver)
        takeDueConvolvers();

    if (queued == nullptr || static_cast<ConvolverPair&> (*queued).request != seenRequest)
        return;

    // A change waits for the crossfade under way to end, and hears the input meanwhile, unless it is taken at once. The
    // spin lock keeps the loader from taking the convolvers in force for others while they change.
    if (! isHandingOver() || handOverAtOnce)
    {
        const std::scoped_lock guard (pendingLock);

        if (handOver (queued))
            return;
    }

    catchUp (static_cast<ConvolverPair&> (*queued), true);
}

void ConvolutionEffectBase::takeDueConvolvers() noexcept
{
    const auto isDue = history.written.load (std::memory_order_relaxed) >= handOverAt;
    const auto isReady = [this] { return pendingRequest.load (std::memory_order_acquire) == seenRequest; };
    const auto isSettled = [this]
    { return finishedRequest.load (std::memory_order_acquire) >= seenRequest || latestRequest.load (std::memory_order_acquire) != seenRequest; };

    // Out of the ordinary: the loader has yet to finish what is due now. What another thread makes itself is taken
    // when it is there, and while the gate is closed, or silence passes the convolvers at rest by, nothing is heard that
    // would tell when it was.
    const auto isHeard = (gateIsOpen || gatePosition < gateLength) && ! rest.isResting();

    if (isDue && isHeard && loaderRequest.load() == seenRequest && ! isReady() && ! isSettled())
    {
        numWaitsForLoader.fetch_add (1, std::memory_order_relaxed);

        for (SpinWait wait; ! isReady() && ! isSettled();)
            wait.pause();
    }

    if (! isReady())
    {
        // A request that came to nothing: the convolvers in force stay.
        if (isDue && finishedRequest.load (std::memory_order_acquire) >= seenRequest)
            isAwaitingHandOver = false;

        return;
    }

    const std::scoped_lock guard (pendingLock);

    if (pending == nullptr || pendingRequest != seenRequest || ! (isDue || ! static_cast<ConvolverPair&> (*pending).isScheduled))
        return;

    // A pair made on the thread that asked for it starts where the loader left it; if it has missed too much, it starts
    // from silence.
    auto& pair = static_cast<ConvolverPair&> (*pending);

    if (! pair.isScheduled && ! catchUp (pair, false))
        pair.fedUpTo = -1;

    std::swap (queued, pending);
    pendingRequest = 0;
    isAwaitingHandOver = false;
}

bool ConvolutionEffectBase::handOver (PairPtr& next) noexcept
{
    auto& pair = static_cast<ConvolverPair&> (*next);
    const auto written = history.written.load (std::memory_order_relaxed);
    const auto isFresh = written == history.start.load (std::memory_order_relaxed);
    const auto isWarm = ! isFresh && catchUp (pair, true);
    const auto request = pair.request;

    // Where the host has paused since the request, nothing has been heard since, and new convolvers that have heard the
    // input that the old ones had sound from here on as if they had played all along: there is nothing to fade, and a
    // crossfade under way ends here. Without that input, the change goes as any other, and waits for the crossfade.
    const auto atOnce = handOverAtOnce && isWarm;
    handOverAtOnce = atOnce;

    if (isHandingOver() && ! atOnce)
        return false;

    if (fading != nullptr && ! backgroundThread.addToReleasePool (fading))
        return false;

    // In a pause, what the whole history gives is far more than what the last moments of the input give, which the twin
    // heard alone: the new convolvers then start from silence, and play what comes from here on at full gain, while the
    // old tail fades. The pair that is not to be heard goes first, so that a full pool leaves all as it was.
    handOverIsPause = false;

    if (pair.recent != nullptr)
    {
        const auto& twin = static_cast<const ConvolverPair&> (*pair.recent);
        const auto isMeasured = isWarm && ! atOnce && ! isHandingOver() && twin.fedUpTo == pair.fedUpTo && twin.epoch == pair.epoch
                                && written >= pair.measuredTo;
        const auto isPause = isMeasured && twin.power <= pausePowerRatio * pair.power
                             && ConvolverPair::mayBeInAPause (pair, twin);

        if (isPause)
        {
            PairPtr recent = std::move (pair.recent);

            if (! backgroundThread.addToReleasePool (next))
            {
                static_cast<ConvolverPair&> (*next).recent = std::move (recent);
                return false;
            }

            next = std::move (recent);
            ConvolverPair::reset (next);
            handOverIsPause = true;
        }
        else if (! backgroundThread.addToReleasePool (pair.recent))
        {
            return false;
        }
    }

    // Nothing has been played through the convolvers in force since they were made or reset, so nothing of them is to be
    // heard: the new ones take over from the first sample, as if they had been prepared with their impulse; or as if
    // they had played all along, where they take over at once.
    if (isFresh || atOnce)
    {
        if (current != nullptr && ! backgroundThread.addToReleasePool (current))
            return false;

        if (isFresh)
            ConvolverPair::reset (next);

        std::swap (current, next);
        endHandOver();
    }
    else
    {
        handOverIsWarm = isWarm;

        // What they heard of another epoch is not to be heard.
        if (! handOverIsWarm)
            ConvolverPair::reset (next);

        std::swap (fading, current);
        std::swap (current, next);
        crossfadePosition = 0;

        // New convolvers without the input history take the input from here on, and are heard once their first sound has
        // passed the start of that input, so that the wet signal does not drop into the silence at the start of the impulse.
        leadInLength = handOverIsWarm ? 0 : std::min (ConvolverPair::getOnset (current), longestLeadIn) + crossfadeLength;
    }

    handOverAtOnce = false;
    heardRequest.store (request, std::memory_order_release);
    return true;
}

bool ConvolutionEffectBase::catchUp (ConvolverPair& pair, bool mayTakeLong) noexcept
{
    const auto end = history.written.load (std::memory_order_relaxed);
    const auto chunkSize = (std::int64_t) scratch.size();

    // Silence needs no history.
    if (pair.channels[0] == nullptr)
        return true;

    if (pair.fedUpTo < 0 || pair.epoch != history.epoch.load (std::memory_order_relaxed)
        || (! mayTakeLong && end - pair.fedUpTo > 8 * chunkSize))
        return false;

    // What the convolvers in force were given since the loader last looked. The wet buffers are free until the block starts.
    for (auto from = pair.fedUpTo; from < end; from += chunkSize)
    {
        const auto count = (size_t) std::min (chunkSize, end - from);

        for (size_t channel = 0; channel < 2; ++channel)
        {
            history.read (channel, from, std::span (scratch).first (count));
            pair.measureInput (from, std::span (scratch).first (count));

            if (auto* convolver = pair.channels[channel].get())
                convolver->process (std::span (scratch).first (count), std::span (wet[channel]).first (count));
        }

        const std::array outputs { wet[0].data(), wet[1].data() };

        if (pair.stage != nullptr)
            pair.stage->process (outputs, (int) count);

        pair.measure (from, outputs, (std::int64_t) count);
    }

    pair.fedUpTo = end;

    // A twin that can not follow is no use.
    if (pair.recent != nullptr && ! catchUp (static_cast<ConvolverPair&> (*pair.recent), mayTakeLong))
        static_cast<ConvolverPair&> (*pair.recent).fedUpTo = -1;

    return true;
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
        endHandOver();

    const auto at = history.written.load (std::memory_order_relaxed);

    for (size_t channel = 0; channel < channels.size(); ++channel)
        FloatSanitizers::sanitizeFloatArray (channels[channel], numSamples);

    // Silence passes convolvers at rest by, and they give silence.
    const auto isResting = rest.isResting();
    const auto plays = isHeard && ! isResting;

    if (isHeard && isResting)
        for (auto& channel : wet)
            std::fill_n (channel.begin(), numSamples, 0.0f);

    if (plays)
    {
        for (size_t channel = 0; channel < channels.size(); ++channel)
            history.write (channel, { channels[channel], (size_t) numSamples }, at);

        renderWet (channels, numSamples);

        // The right convolver hears silence while there is one channel.
        if (channels.size() < 2)
        {
            std::fill_n (scratch.begin(), numSamples, 0.0f);
            history.write (1, std::span (scratch).first ((size_t) numSamples), at);
        }

        history.written.store (at + numSamples, std::memory_order_release);
    }

    restartPending = false;
    crossfadePosition = std::min (crossfadePosition + numSamples, leadInLength + crossfadeLength);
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
    const auto count = (size_t) numSamples;
    const auto work = std::span (scratch).first (count);
    const auto isCrossfading = isHandingOver();
    const std::array outputs { wet[0].data(), wet[1].data() }, fadingOutputs { fadingWet[0].data(), fadingWet[1].data() };
    const Channels output { outputs.data(), input.size() }, fadingOutput { fadingOutputs.data(), input.size() };

    // What plays follows the owner's settings of the block.
    for (const auto* pair : { &current, &fading })
        if (auto* stage = ConvolverPair::getStage (*pair))
            stage->takeSettings (nullptr);

    for (size_t channel = 0; channel < input.size(); ++channel)
    {
        const std::span<const float> in { input[channel], count };

        if (! restartPending && ! isCrossfading)
        {
            convolve (current, channel, in, { output[channel], count });
            continue;
        }

        // Convolvers that start from silence have their input faded in, since a step in it would be heard as a click.
        for (size_t i = 0; i < count; ++i)
            work[i] = in[i]
                      * (! isCrossfading  ? getProgress ((int) i, numSamples)
                         : handOverIsWarm ? 1.0f
                                          : juce::square (getProgress (crossfadePosition + (int) i, crossfadeLength)));

        convolve (current, channel, work, { output[channel], count });

        // In a pause the old convolvers hear nothing of what comes after the change.
        if (isCrossfading && handOverIsPause)
            std::fill (work.begin(), work.end(), 0.0f);

        if (isCrossfading)
            convolve (fading, channel, handOverIsPause ? std::span<const float> (work) : in, { fadingOutput[channel], count });
    }

    // Each pair's wet stage hears its own output alone, so that the crossfade ends in the new one's own.
    ConvolverPair::processStage (current, output, numSamples);

    if (! isCrossfading)
        return;

    ConvolverPair::processStage (fading, fadingOutput, numSamples);

    // Until the lead-in ends the old convolvers alone are heard; then the two crossfade. New ones that have heard the
    // input's history play a reverb as loud as the old one and unrelated to it, so the squares of the two gains sum to 1
    // and the wet level holds. Those that start from silence rise as their faded input does, and follow its law. In a
    // pause the new ones are heard in full from the first sample, and the old tail fades out by the same law.
    const auto getGains = [&] (int i)
    {
        const auto progress = getProgress (crossfadePosition + i - leadInLength, crossfadeLength);

        if (handOverIsPause)
            return std::pair { 1.0f, progress < 1.0f ? std::cos (juce::MathConstants<float>::halfPi * progress) : 0.0f };

        if (! handOverIsWarm || progress >= 1.0f)
            return std::pair { juce::square (progress), juce::square (1.0f - progress) };

        const auto angle = juce::MathConstants<float>::halfPi * progress;
        return std::pair { std::sin (angle), std::cos (angle) };
    };

    for (int i = 0; i < numSamples; ++i)
    {
        const auto [gain, fadingGain] = getGains (i);

        for (size_t channel = 0; channel < input.size(); ++channel)
            output[channel][i] = output[channel][i] * gain + fadingOutput[channel][i] * fadingGain;
    }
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
