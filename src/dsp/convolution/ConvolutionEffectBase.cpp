#include "dsp/convolution/ConvolutionEffectBase.h"
#include "dsp/convolution/ConvolutionEffectBaseInternals.h"

#include "base/threads/WorkerThread.h"
#include "dsp/convolution/ImpulseShaping.h"

#include <memory>
#include <optional>

namespace vexa
{
namespace
{
// Longer than the longest impulse that the plug-in plays, so that new convolvers hear all the input that their impulse
// reaches back to.
constexpr auto historySeconds = 12.0;

// What the new convolvers play through their wet stage before they take over: the memory of a one-pole filter at 20 Hz
// fades by 160 dB meanwhile.
constexpr auto stageLeadSeconds = 0.15;

// From the start of the first block after a background request to the hand-over: long enough for the loader to decode,
// shape and transform the longest impulse in real time, short enough to be heard as the change itself.
constexpr auto handOverDelaySeconds = 0.1;

// A scheduled pair's twin hears this much of the input before the hand-over: the music has stopped for a few tenths of a
// second in a pause, and the gaps between the notes of music that plays are shorter. The two pairs' output is weighed
// over the last stretch before the hand-over.
constexpr auto recentSeconds = 0.4, measuredSeconds = 0.02;

// The engine that decodes its owner's file on this thread. The owner tells its listeners of the samples, which ask for a
// reload: that is the one under way, and no later request.
thread_local const void* decodingEngine = nullptr;

bool decodeFor (const void* engine, ConvolutionEffectBase::Impulse& impulse)
{
    const juce::ScopedValueSetter decoding (decodingEngine, engine);
    return std::exchange (impulse.decode, {}) (impulse);
}

bool haveSameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b) noexcept
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        if (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}
} // namespace

/** Makes the convolvers that the callers of requestUpdateInBackground() asked for, one request at a time. Only the
    newest request that waits is kept. It starts with the first, and stops with the engine. */
class ConvolutionEffectBase::Loader final : public WorkerThread
{
public:
    explicit Loader (ConvolutionEffectBase& owner) : WorkerThread ("Impulse Loader"), engine (owner) {}
    ~Loader() override { stop(); }

    void post (Impulse impulse, std::uint64_t request)
    {
        {
            const std::scoped_lock guard (lock);
            waiting.emplace (std::move (impulse), request);

            if (! isThreadRunning())
                start (4);
        }

        wake();
    }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            std::optional<std::pair<Impulse, std::uint64_t>> next;
            {
                const std::scoped_lock guard (lock);
                std::swap (next, waiting);
            }

            if (next)
                engine.reloadFrom (next->first, next->second, this);
            else
                waitForWork (1000);
        }
    }

public:
    /** While the loader waits for the audio thread: false once it is to stop. */
    bool pause() noexcept
    {
        waitForWork (1);
        return ! threadShouldExit();
    }

private:

    ConvolutionEffectBase& engine;
    std::mutex lock;
    std::optional<std::pair<Impulse, std::uint64_t>> waiting;
};

/** An impulse shaped for the convolvers, and the spectra of its partitions, which the convolvers made from it share. Once
    it has its spectra it is shared with every engine that finds it, and nothing writes it again; it lives while one of them
    holds it, and so do the samples that it was shaped from, which nothing writes meanwhile. */
struct ConvolutionEffectBase::ShapedImpulse
{
    struct Shaping
    {
        double fileRate = 0.0, playbackRate = 0.0, hiCut = 0.0;
        float damping = 1.0f;
        int blockSize = 0;

        bool operator== (const Shaping&) const = default;
    };

    /** One that an engine holds, made from the same samples, or from samples equal to them, in the same way. */
    static std::shared_ptr<ShapedImpulse> find (const std::shared_ptr<const juce::AudioBuffer<float>>& source, const Shaping& shaping)
    {
        auto& registry = getRegistry();
        const std::scoped_lock guard (registry.lock);
        std::erase_if (registry.impulses, [] (const auto& impulse) { return impulse.expired(); });

        for (const auto& entry : registry.impulses)
            if (auto impulse = entry.lock(); impulse != nullptr && impulse->shaping == shaping
                                             && (impulse->source == source || haveSameSamples (*impulse->source, *source)))
                return impulse;

        return nullptr;
    }

    /** For other engines to find, once its spectra are made. */
    static void share (const std::shared_ptr<ShapedImpulse>& impulse)
    {
        auto& registry = getRegistry();
        const std::scoped_lock guard (registry.lock);
        registry.impulses.push_back (impulse);
    }

    std::shared_ptr<const juce::AudioBuffer<float>> source;
    Shaping shaping;
    juce::AudioBuffer<float> samples;
    int onset = 0; // where the first sound of the impulse is, in samples
    std::array<MultithreadedConvolver::Spectra, 2> spectra; // empty until the first convolvers are made

private:
    struct Registry
    {
        std::mutex lock;
        std::vector<std::weak_ptr<ShapedImpulse>> impulses;
    };

    static Registry& getRegistry()
    {
        static Registry registry;
        return registry;
    }
};

void ConvolutionEffectBase::InputHistory::prepare (size_t minimumCapacity)
{
    // Nothing reads the history before its start, so what it held is not cleared: the room is kept where it fits.
    if (const auto needed = (std::int64_t) std::bit_ceil (minimumCapacity); needed != capacity)
    {
        capacity = needed;

        for (auto& channel : channels)
            channel = std::make_unique<std::atomic<float>[]> ((size_t) capacity);
    }

    written = start = 0;
    ++epoch;
}

void ConvolutionEffectBase::InputHistory::write (size_t channel, std::span<const float> input, std::int64_t at) noexcept
{
    for (size_t i = 0; i < input.size(); ++i)
        channels[channel][(size_t) ((at + (std::int64_t) i) & (capacity - 1))].store (input[i], std::memory_order_relaxed);
}

void ConvolutionEffectBase::InputHistory::read (size_t channel, std::int64_t from, std::span<float> output) const noexcept
{
    for (size_t i = 0; i < output.size(); ++i)
        output[i] = channels[channel][(size_t) ((from + (std::int64_t) i) & (capacity - 1))].load (std::memory_order_relaxed);
}

void ConvolutionEffectBase::InputHistory::forget() noexcept
{
    start.store (written.load (std::memory_order_relaxed), std::memory_order_relaxed);
    epoch.fetch_add (1, std::memory_order_release);
}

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
ConvolutionEffectBase::ConvolutionEffectBase() : loader (std::make_unique<Loader> (*this)) {}

ConvolutionEffectBase::~ConvolutionEffectBase() { cancelPendingUpdate(); }

void ConvolutionEffectBase::prepareBase (double newSampleRate, int newBlockSize)
{
    cancelPendingUpdate();

    // A loader that waits for the audio thread gives up, and lets go of the lock.
    makeRequest (false);

    // A file still to be decoded is decoded here, outside the lock, as a reload does it.
    if (auto waiting = newSampleRate > 0.0 ? getImpulse() : Impulse(); waiting.decode != nullptr)
        decodeFor (this, waiting);

    const std::scoped_lock guard (reloadLock);

    // At the rate and block size that it has, as where a host turns it off and on again around a preset load, nothing
    // is made again: the convolvers in force, and those on their way, are kept until it is known which impulse is to
    // play. Those that play it start again from silence, in place, and sound as new ones do, to the last bit; else new
    // ones are made from the spectra of the impulse, with their tables of factors, as a reload that comes back to it
    // makes them. An impulse that a reload has made and not handed over yet is kept too. At another rate or block size
    // they go first, and leave their memory to the new ones.
    std::array<PairPtr, 4> earlier;
    const juce::ScopeGuard letGo { [this] { keptImpulses.clear(); } };

    if (newSampleRate == sampleRate && std::max (1, newBlockSize) == blockSize)
    {
        earlier = { std::move (current), std::move (queued), std::move (pending), std::move (fading) };

        for (const auto& [request, impulse] : madeImpulses)
            if (auto kept = impulse.lock())
                keptImpulses.push_back (std::move (kept));
    }

    sampleRate = newSampleRate;
    blockSize = std::max (1, newBlockSize);
    activity.prepare (newSampleRate, blockSize);
    crossfadePosition = crossfadeLength = juce::roundToInt (0.02 * newSampleRate);
    longestLeadIn = juce::roundToInt (0.25 * newSampleRate);
    handOverDelay = juce::roundToInt (handOverDelaySeconds * newSampleRate);
    recentLength = juce::roundToInt (recentSeconds * newSampleRate);
    measuredLength = std::max (1, juce::roundToInt (measuredSeconds * newSampleRate));
    minimumReach = std::llround (minimumReachSeconds * newSampleRate);
    loaderLead = std::max (2 * blockSize, juce::roundToInt (0.02 * newSampleRate));
    leadInLength = 0;
    gatePosition = gateLength = (int) newSampleRate * 60 / 1000;

    stageLead = juce::roundToInt (stageLeadSeconds * newSampleRate);
    blockIsSilent = restsAtBlockStart = true;
    comesToRest = false;
    rest.prepare (newSampleRate);

    for (auto* buffer : { &wet[0], &wet[1], &fadingWet[0], &fadingWet[1], &scratch })
        buffer->resize ((size_t) blockSize);

    for (auto& line : predelays)
        line.prepare (newSampleRate);

    // What the old convolvers gave is not to be heard after the predelay either, and a line whose delay is set again
    // would fade from it to itself, to a rounding's difference.
    setPredelay (predelayMs);

    for (auto& line : predelays)
        line.clear();

    // Until a hand-over the history keeps what the loader is to give the new convolvers, which can not pass it by more
    // than the delay and a block.
    history.prepare ((size_t) std::max (0.0, (historySeconds + 2.0 * handOverDelaySeconds) * newSampleRate) + 8 * (size_t) blockSize);

    // The old convolvers were made for other conditions, so there is nothing to fade from. A reload still on its way
    // would bring nothing newer than this.
    finishedRequest = seenRequest = makeRequest (false);
    heardRequest = seenRequest;
    pendingRequest = 0;
    isAwaitingHandOver = handOverAtOnce = false;
    pending = fading = current = queued = nullptr;
    madeImpulses.clear();

    if (newSampleRate <= 0.0)
        return;

    if (makeWetStage != nullptr && requestSettings == nullptr)
    {
        stampSettings = makeWetStage (newSampleRate, blockSize);
        requestSettings = makeWetStage (newSampleRate, blockSize);
    }

    // Another file that has come since is left to the loader, as a request made meanwhile would have been.
    auto impulse = getImpulse();

    if (impulse.decode != nullptr)
        loader->post (std::exchange (impulse, {}), makeRequest (true));

    const auto shaped = shapeImpulse (impulse);
    const auto playsIt = [this, &shaped] (const PairPtr& pair)
    {
        const auto* kept = static_cast<ConvolverPair*> (pair.get());
        return kept != nullptr && kept->impulse == shaped && (kept->stage != nullptr) == (makeWetStage != nullptr && kept->length > 0);
    };

    if (const auto kept = std::ranges::find_if (earlier, playsIt); kept != earlier.end())
    {
        current = std::move (*kept);
        auto& pair = static_cast<ConvolverPair&> (*current);
        pair.restart();
        impulseLength = pair.length;
    }
    else
    {
        current = makeConvolvers (shaped);
    }

    madeImpulses.emplace_back (heardRequest.load(), shaped);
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

void ConvolutionEffectBase::requestUpdateInBackground()
{
    if (sampleRate <= 0.0 || decodingEngine == this)
        return;

    // The number is taken before the copy, so the request with the highest one has seen the newest impulse.
    const auto request = makeRequest (true);
    loader->post (getImpulse(), request);
}

void ConvolutionEffectBase::handleAsyncUpdate()
{
    const auto request = makeRequest (false);
    auto impulse = getImpulse();

    // A file still to be decoded goes to the loader, which is decoding it already or is about to, rather than hold up
    // the message thread.
    if (impulse.decode != nullptr)
        return requestUpdateInBackground();

    reloadFrom (std::move (impulse), request, nullptr);
}

std::uint64_t ConvolutionEffectBase::makeRequest (bool toLoader)
{
    const std::scoped_lock guard (requestLock);

    // Before the number, so that an audio thread that sees it knows whether the loader is to bring it.
    if (toLoader)
        loaderRequest = latestRequest + 1;

    // Before the number too, so that the audio thread knows whether to count it from a change's stamp.
    const auto ticket = ChangeStamp::getCurrent();
    requestStamp.store (ticket.stamp, std::memory_order_relaxed);
    stampedChange.store (ticket.change, std::memory_order_relaxed);
    stampedRequest.store (ticket ? latestRequest + 1 : 0, std::memory_order_relaxed);

    return ++latestRequest;
}

void ConvolutionEffectBase::reloadFrom (Impulse source, std::uint64_t request, Loader* scheduler)
{
    const juce::ScopeGuard finished { [&] { finish (request); } };

    // Outside the lock, as Impulse::decode asks; a request that is out of date decodes nothing.
    if (source.decode != nullptr && (request != latestRequest || ! decodeFor (this, source)))
        return;

    std::shared_ptr<ShapedImpulse> impulse;
    PairPtr convolvers;

    {
        const std::scoped_lock guard (reloadLock);

        if (request != latestRequest || sampleRate <= 0.0)
            return;

        impulse = shapeImpulse (source);

        if (isInForce (impulse))
            return;

        backgroundThread.startIfNeeded();
        convolvers = makeConvolvers (impulse);
        auto& pair = static_cast<ConvolverPair&> (*convolvers);
        pair.request = request;
        pair.isScheduled = scheduler != nullptr;

        if (scheduler == nullptr)
        {
            const auto longest = std::min (impulseLength.load(), (int) (historySeconds * sampleRate));
            const std::array feeds { Feed { &pair, std::max (history.start.load (std::memory_order_relaxed),
                                                             history.written.load (std::memory_order_acquire) - longest) } };
            warmUp (feeds, history.epoch.load (std::memory_order_acquire), nullptr, 0);

            // A later request waits for this lock, and brings what is newer.
            if (request == latestRequest)
                publish (std::move (convolvers), impulse, request);

            return;
        }
    }

    // Where something plays, the audio thread fixes where the input that the new convolvers are to hear ends. Waiting for
    // that leaves the lock to a sooner reload or a preparation.
    Window window;

    if (! waitForSchedule (request, *scheduler, window))
        return;

    const std::scoped_lock guard (reloadLock);

    if (request != latestRequest)
        return;

    auto& pair = static_cast<ConvolverPair&> (*convolvers);

    // The history is played with the owner's settings of the block that the audio thread fixed them at, whenever this
    // thread gets to it; in a pause, with those of now.
    const auto* settings = window.scheduled ? requestSettings.get() : nullptr;

    if (pair.stage != nullptr)
        pair.stage->takeSettings (settings);

    if (! window.fresh)
    {
        const auto longest = std::min (pair.impulse->samples.getNumSamples(), (int) (historySeconds * sampleRate));
        const auto from = std::max (window.historyStart, window.at - longest);
        const auto handOverAt = window.atOnce ? window.at : window.at + handOverDelay;

        // Where the change is heard at its time, a twin that hears only the last moments of the input is made beside
        // the pair, for a pause; each weighs what it gives just before the hand-over.
        if (const auto recentFrom = handOverAt - recentLength; ! window.atOnce && recentFrom > from && pair.channels[0] != nullptr)
        {
            pair.recent = makeConvolvers (impulse);
            auto& twin = static_cast<ConvolverPair&> (*pair.recent);
            twin.request = request;
            twin.isScheduled = true;

            if (twin.stage != nullptr)
                twin.stage->takeSettings (settings);

            for (auto* measured : { &pair, &twin })
            {
                measured->measuredFrom = handOverAt - measuredLength;
                measured->measuredTo = handOverAt;
            }

            pair.inputFrom = from;
            pair.inputTo = twin.inputFrom = recentFrom;
            twin.inputTo = handOverAt;

            // The twin's few tenths of a second are taken up first, and the two follow the audio thread together.
            const std::array feeds { Feed { &twin, recentFrom }, Feed { &pair, from } };
            warmUp (feeds, window.epoch, scheduler, handOverAt);

            // Where the input that the twin has heard already tells music, it goes here, and the audio thread has only
            // the pair to catch up.
            if (twin.fedUpTo < 0 || ! ConvolverPair::mayBeInAPause (pair, twin))
                pair.recent = nullptr;
        }
        else
        {
            const std::array feeds { Feed { &pair, from } };
            warmUp (feeds, window.epoch, scheduler, handOverAt);
        }
    }

    if (request == latestRequest)
        publish (std::move (convolvers), impulse, request);
}

bool ConvolutionEffectBase::waitForSchedule (std::uint64_t request, Loader& scheduler, Window& window) const
{
    for (;; )
    {
        if (request != latestRequest)
            return false;

        if (schedule.request.load (std::memory_order_acquire) == request)
        {
            window = { schedule.at.load(),    schedule.historyStart.load(), schedule.epoch.load(),
                       schedule.fresh.load(), schedule.atOnce.load(),       true };

            if (schedule.request.load (std::memory_order_acquire) == request)
                break;
        }
        // Nothing has played since the convolvers in force were made or reset, and no block that began before the
        // request plays now, so the new ones need no input: the next block takes them from its first sample.
        else if (! activity.isInBlock() && history.written.load (std::memory_order_acquire) == history.start.load (std::memory_order_acquire))
        {
            window.fresh = true;
            return true;
        }
        // The host has played nothing for a while, so the next block takes the new convolvers at once, and until then
        // the input stands still: they are given all of it now, during the pause, rather than while that block waits.
        else if (isHostPaused())
        {
            window = { history.written.load (std::memory_order_acquire), history.start.load (std::memory_order_acquire),
                       history.epoch.load (std::memory_order_acquire), false, true };
            return true;
        }

        if (! scheduler.pause())
            return false;
    }

    return true;
}

bool ConvolutionEffectBase::isInForce (const std::shared_ptr<ShapedImpulse>& impulse)
{
    // The comparison of samples is too long for the spin lock, so it is made again if the audio thread hands over meanwhile.
    for (;;)
    {
        const auto heard = heardRequest.load();
        const auto found = std::ranges::find (madeImpulses, heard, [] (const auto& made) { return made.first; });
        const auto inForce = found != madeImpulses.end() ? found->second.lock() : nullptr;
        const auto isSame = inForce != nullptr && (inForce == impulse || haveSameSamples (inForce->samples, impulse->samples));
        PairPtr unheard;

        const std::scoped_lock guard (pendingLock);

        if (heardRequest != heard)
            continue;

        // What was asked for before, and not heard yet, is not to be: this request is the last.
        if (isSame)
        {
            std::swap (pending, unheard);
            pendingRequest = 0;
        }

        return isSame;
    }
}

void ConvolutionEffectBase::publish (PairPtr convolvers, const std::shared_ptr<ShapedImpulse>& impulse, std::uint64_t request)
{
    const auto heard = heardRequest.load();
    std::erase_if (madeImpulses, [heard] (const auto& made) { return made.first < heard || made.second.expired(); });
    madeImpulses.emplace_back (request, impulse);

    // What comes back from the swap was never picked up, and is deleted here, after the spin lock.
    const std::scoped_lock swapGuard (pendingLock);
    std::swap (pending, convolvers);
    pendingRequest = request;
}

void ConvolutionEffectBase::finish (std::uint64_t request) noexcept
{
    for (auto finished = finishedRequest.load(); finished < request && ! finishedRequest.compare_exchange_weak (finished, request);)
        continue;
}

std::shared_ptr<ConvolutionEffectBase::ShapedImpulse> ConvolutionEffectBase::shapeImpulse (const Impulse& source) const
{
    if (source.samples == nullptr)
        return std::make_shared<ShapedImpulse>();

    const ShapedImpulse::Shaping shaping { source.sampleRate, sampleRate, hiCut, damping, blockSize };

    if (auto found = ShapedImpulse::find (source.samples, shaping))
        return found;

    auto impulse = std::make_shared<ShapedImpulse>();
    impulse->source = source.samples;
    impulse->shaping = shaping;

    auto& samples = impulse->samples = copyAndResampleImpulse (*source.samples, getResampleFactor (shaping.playbackRate, shaping.fileRate));
    applyExponentialFadeout (samples, shaping.damping);
    applyHighFrequencyDamping (samples, shaping.hiCut, shaping.playbackRate);
    sanitizeImpulse (samples);

    // Sixty decibels below the peak counts as silence, as it does for a reverberation time.
    if (const auto length = samples.getNumSamples(); length > 0)
    {
        const auto threshold = 1.0e-3f * samples.getMagnitude (0, length);
        impulse->onset = length;

        for (int channel = 0; channel < samples.getNumChannels(); ++channel)
        {
            const auto part = std::span (samples.getReadPointer (channel), (size_t) length);
            const auto first = std::ranges::find_if (part, [threshold] (float x) { return std::abs (x) > threshold; });
            impulse->onset = std::min (impulse->onset, (int) (first - part.begin()));
        }
    }

    return impulse;
}

ConvolutionEffectBase::PairPtr ConvolutionEffectBase::makeConvolvers (const std::shared_ptr<ShapedImpulse>& impulse)
{
    const auto length = impulse->samples.getNumSamples();
    const auto isTransformed = ! impulse->spectra[0].stages.empty();
    const juce::ReferenceCountedObjectPtr<ConvolverPair> pair (new ConvolverPair());

    for (int channel = 0; channel < 2 && length > 0; ++channel)
    {
        const auto phase = 0.25 + 0.5 * channel;
        auto& convolver = pair->channels[(size_t) channel];

        if (isTransformed)
            convolver = new MultithreadedConvolver (impulse->spectra[(size_t) channel], phase);
        else
            convolver = new MultithreadedConvolver ({ impulse->samples.getReadPointer (channel), (size_t) length }, blockSize, phase);
    }

    // Nothing has seen it yet, so its spectra may still be written.
    if (! isTransformed && length > 0 && impulse->source != nullptr)
    {
        for (size_t channel = 0; channel < 2; ++channel)
            impulse->spectra[channel] = pair->channels[channel]->getSpectra();

        ShapedImpulse::share (impulse);
    }

    if (makeWetStage != nullptr && length > 0)
        pair->stage = makeWetStage (sampleRate, blockSize);

    pair->impulse = impulse;
    pair->onset = impulse->onset;
    pair->length = length;

    // A partition's result comes out up to two partitions after its input.
    if (length > 0)
        pair->reach = length + 2 * (std::int64_t) pair->channels[0]->getSpectra().partitionSizes.back();

    impulseLength = length;
    return pair.get();
}

void ConvolutionEffectBase::warmUp (std::span<const Feed> feeds, std::uint32_t epoch, Loader* scheduler, std::int64_t handOverAt) const
{
    jassert (feeds.size() <= 2);

    if (history.capacity == 0 || history.epoch.load (std::memory_order_acquire) != epoch)
        return;

    // The input so far is taken up at once, which costs about a transform of each partition of it rather than the whole
    // convolution. The audio thread may have written over the oldest of it while it was read. Gives where the pair has
    // been given the input up to, or -1.
    const auto takeUp = [&] (ConvolverPair& pair, std::int64_t from) -> std::int64_t
    {
        const auto end = history.written.load (std::memory_order_acquire);
        const auto length = (size_t) std::max<std::int64_t> (0, end - from);
        std::array<std::unique_ptr<float[]>, 2> past; // left unset, as the history's read fills it whole

        for (size_t channel = 0; channel < 2; ++channel)
        {
            past[channel].reset (new float[length]);
            history.read (channel, from, { past[channel].get(), length });
        }

        if (history.written.load (std::memory_order_acquire) + blockSize - from > history.capacity)
            return -1;

        for (const auto& channel : past)
            pair.measureInput (from, { channel.get(), length });

        // The last of it is played, so that the wet stage remembers what these convolvers would have given, and the
        // stretch whose power is weighed is heard.
        auto lead = pair.stage != nullptr ? std::min (length, (size_t) stageLead) : 0;

        if (pair.measuredTo > pair.measuredFrom)
            lead = std::max (lead, (size_t) std::clamp<std::int64_t> (end - pair.measuredFrom, 0, (std::int64_t) length));

        for (size_t channel = 0; channel < 2; ++channel)
            pair.channels[channel]->resume ({ past[channel].get(), length - lead });

        std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
        const std::array<float*, 2> outputs { left.data(), right.data() };

        for (auto start = length - lead; start < length; start += (size_t) blockSize)
        {
            const auto count = std::min ((size_t) blockSize, length - start);

            for (size_t channel = 0; channel < 2; ++channel)
                pair.channels[channel]->process ({ past[channel].get() + start, count }, { outputs[channel], count });

            if (pair.stage != nullptr)
                pair.stage->process (outputs, (int) count);

            pair.measure (from + (std::int64_t) start, outputs, (std::int64_t) count);
        }

        return std::max (from, end);
    };

    std::array<std::int64_t, 2> froms { -1, -1 };

    for (size_t n = 0; n < feeds.size(); ++n)
        if (feeds[n].pair->channels[0] != nullptr)
            froms[n] = takeUp (*feeds[n].pair, feeds[n].from);

    std::vector<float> input ((size_t) blockSize);
    std::array<std::vector<float>, 2> output { std::vector<float> ((size_t) blockSize), std::vector<float> ((size_t) blockSize) };
    const std::array<float*, 2> outputs { output[0].data(), output[1].data() };

    // A host's audio thread keeps to the audio's pace, so each round is shorter than the one before. Once one is not,
    // the audio thread catches up on what is left. With a scheduled hand-over the loader follows the audio thread until
    // it is near. Every pair is given each round's input, so that none is left to the last moments before the hand-over.
    for (auto lag = std::numeric_limits<std::int64_t>::max();;)
    {
        auto from = std::numeric_limits<std::int64_t>::max();

        for (size_t n = 0; n < feeds.size(); ++n)
            if (froms[n] >= 0)
                from = std::min (from, froms[n]);

        if (from == std::numeric_limits<std::int64_t>::max())
            return;

        const auto end = history.written.load (std::memory_order_acquire);

        if (scheduler != nullptr)
        {
            if (handOverAt - from <= loaderLead || history.epoch.load (std::memory_order_acquire) != epoch)
                break;

            // A later request, or a preparation, waits for the reload lock.
            if (feeds[0].pair->request != latestRequest.load (std::memory_order_acquire))
                return;

            if (end - from < blockSize)
            {
                if (! scheduler->pause())
                    return;

                continue;
            }
        }
        else if (end - from <= blockSize || end - from >= lag)
            break;

        lag = end - from;

        for (size_t n = 0; n < feeds.size(); ++n)
        {
            auto& pair = *feeds[n].pair;

            while (froms[n] >= 0 && froms[n] < end)
            {
                const auto at = froms[n];
                const auto count = (size_t) std::min<std::int64_t> (blockSize, end - at);

                for (size_t channel = 0; channel < 2; ++channel)
                {
                    history.read (channel, at, std::span (input).first (count));
                    pair.measureInput (at, std::span (input).first (count));
                    pair.channels[channel]->process (std::span (input).first (count), std::span (output[channel]).first (count));
                }

                if (pair.stage != nullptr)
                    pair.stage->process (outputs, (int) count);

                pair.measure (at, outputs, (std::int64_t) count);

                // The audio thread may have written over what was read, and it writes a block ahead of its count.
                froms[n] = history.written.load (std::memory_order_acquire) + blockSize - at > history.capacity ? -1 : at + (std::int64_t) count;
            }
        }
    }

    for (size_t n = 0; n < feeds.size(); ++n)
    {
        if (froms[n] >= 0)
        {
            feeds[n].pair->fedUpTo = froms[n];
            feeds[n].pair->epoch = epoch;
        }
    }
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
} // namespace vexa
