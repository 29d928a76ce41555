#include "dsp/convolution/ConvolutionEffectBase.h"

#include "base/threads/WorkerThread.h"
#include "base/values/FloatSanitizers.h"
#include "dsp/convolution/ImpulseShaping.h"

#include <memory>
#include <optional>

namespace vexa
{
namespace
{
constexpr auto wetLevel = 0.5f;

// Input older than this adds a part of a long tail that is 30 dB down or more.
constexpr auto historySeconds = 4.0;

// From the start of the first block after a background request to the hand-over: long enough for the loader to decode,
// shape and transform the longest impulse in real time, short enough to be heard as the change itself.
constexpr auto handOverDelaySeconds = 0.1;

// The engine that decodes its owner's file on this thread. The owner tells its listeners of the samples, which ask for a
// reload: that is the one under way, and no later request.
thread_local const void* decodingEngine = nullptr;

bool decodeFor (const void* engine, ConvolutionEffectBase::Impulse& impulse)
{
    const juce::ScopedValueSetter decoding (decodingEngine, engine);
    return std::exchange (impulse.decode, {}) (impulse);
}

float getProgress (int position, int length) noexcept
{
    return position <= 0 ? 0.0f : position < length ? (float) position / (float) length : 1.0f;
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

/** Without an impulse both are null. */
struct ConvolutionEffectBase::ConvolverPair final : juce::ReferenceCountedObject
{
    static int getOnset (const PairPtr& pair) noexcept { return pair != nullptr ? static_cast<ConvolverPair&> (*pair).onset : 0; }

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

    std::shared_ptr<const ShapedImpulse> impulse; // whose spectra the convolvers share
    std::array<MultithreadedConvolver::Ptr, 2> channels;
    int onset = 0; // where the first sound of the impulse is, in samples
    std::uint64_t request = 0;
    bool isScheduled = false; // handed over when the audio thread's schedule says, rather than at the next block

    // Up to where they have been given the input history, and in which of its epochs; -1 if they start from silence.
    std::int64_t fedUpTo = -1;
    std::uint32_t epoch = 0;
};

void ConvolutionEffectBase::InputHistory::prepare (size_t minimumCapacity)
{
    capacity = (std::int64_t) std::bit_ceil (minimumCapacity);

    for (auto& channel : channels)
        channel = std::make_unique<std::atomic<float>[]> ((size_t) capacity);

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

    sampleRate = newSampleRate;
    blockSize = std::max (1, newBlockSize);
    crossfadePosition = crossfadeLength = juce::roundToInt (0.02 * newSampleRate);
    longestLeadIn = juce::roundToInt (0.25 * newSampleRate);
    handOverDelay = juce::roundToInt (handOverDelaySeconds * newSampleRate);
    loaderLead = std::max (2 * blockSize, juce::roundToInt (0.02 * newSampleRate));
    leadInLength = 0;
    gatePosition = gateLength = (int) newSampleRate * 60 / 1000;

    for (auto* buffer : { &wet[0], &wet[1], &scratch })
        buffer->resize ((size_t) blockSize);

    for (auto& line : predelays)
        line.prepare (newSampleRate);

    setPredelay (predelayMs);
    // Until a hand-over the history keeps what the loader is to give the new convolvers, which can not pass it by more
    // than the delay and a block.
    history.prepare ((size_t) std::max (0.0, (historySeconds + 2.0 * handOverDelaySeconds) * newSampleRate) + 8 * (size_t) blockSize);

    // The old convolvers were made for other conditions, so there is nothing to fade from. A reload still on its way
    // would bring nothing newer than this.
    finishedRequest = seenRequest = makeRequest (false);
    heardRequest = seenRequest;
    pendingRequest = 0;
    isAwaitingHandOver = false;
    pending = fading = current = queued = nullptr;
    madeImpulses.clear();

    if (newSampleRate <= 0.0)
        return;

    // Another file that has come since is left to the loader, as a request made meanwhile would have been.
    auto impulse = getImpulse();

    if (impulse.decode != nullptr)
        loader->post (std::exchange (impulse, {}), makeRequest (true));

    const auto shaped = shapeImpulse (impulse);
    current = makeConvolvers (shaped);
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
            warmUp (pair, std::max (history.start.load (std::memory_order_relaxed), history.written.load (std::memory_order_acquire) - longest),
                    history.epoch.load (std::memory_order_acquire), nullptr, 0);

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

    if (! window.fresh)
    {
        const auto longest = std::min (pair.impulse->samples.getNumSamples(), (int) (historySeconds * sampleRate));
        warmUp (pair, std::max (window.historyStart, window.at - longest), window.epoch, scheduler, window.at + handOverDelay);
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
            window = { schedule.at.load(), schedule.historyStart.load(), schedule.epoch.load(), schedule.fresh.load() };

            if (schedule.request.load (std::memory_order_acquire) == request)
                break;
        }
        // Nothing has played since the convolvers in force were made or reset, and no block that began before the
        // request plays now, so the new ones need no input: the next block takes them from its first sample.
        else if (! isInBlock.load() && history.written.load (std::memory_order_acquire) == history.start.load (std::memory_order_acquire))
        {
            window.fresh = true;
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

    pair->impulse = impulse;
    pair->onset = impulse->onset;
    impulseLength = length;
    return pair.get();
}

void ConvolutionEffectBase::warmUp (ConvolverPair& pair, std::int64_t from, std::uint32_t epoch, Loader* scheduler,
                                    std::int64_t handOverAt) const
{
    if (pair.channels[0] == nullptr || history.capacity == 0 || history.epoch.load (std::memory_order_acquire) != epoch)
        return;

    // The input so far is taken up at once, which costs about a transform of each partition of it rather than the whole
    // convolution. The audio thread may have written over the oldest of it while it was read.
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
            return;

        for (size_t channel = 0; channel < 2; ++channel)
            pair.channels[channel]->resume ({ past[channel].get(), length });

        from = std::max (from, end);
    }

    std::vector<float> input ((size_t) blockSize), output ((size_t) blockSize);

    // A host's audio thread keeps to the audio's pace, so each round is shorter than the one before. Once one is not,
    // the audio thread catches up on what is left. With a scheduled hand-over the loader follows the audio thread until
    // it is near.
    for (auto lag = std::numeric_limits<std::int64_t>::max();;)
    {
        const auto end = history.written.load (std::memory_order_acquire);

        if (scheduler != nullptr)
        {
            if (handOverAt - from <= loaderLead || history.epoch.load (std::memory_order_acquire) != epoch)
                break;

            // A later request, or a preparation, waits for the reload lock.
            if (pair.request != latestRequest.load (std::memory_order_acquire))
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

        while (from < end)
        {
            const auto count = (size_t) std::min<std::int64_t> (blockSize, end - from);

            for (size_t channel = 0; channel < 2; ++channel)
            {
                history.read (channel, from, std::span (input).first (count));
                pair.channels[channel]->process (std::span (input).first (count), std::span (output).first (count));
            }

            // The audio thread may have written over what was read, and it writes a block ahead of its count.
            if (history.written.load (std::memory_order_acquire) + blockSize - from > history.capacity)
                return;

            from += (std::int64_t) count;
        }
    }

    pair.fedUpTo = from;
    pair.epoch = epoch;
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
    ConvolverPair::reset (current);
    history.forget();
    endHandOver();

    // As nothing has played since, a hand-over that waits is made at the next block, from its first sample.
    handOverAt = std::min (handOverAt, history.written.load (std::memory_order_relaxed));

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

    // Before the request is read, for a loader that asks whether the next block is the first to play.
    isInBlock.store (true);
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

    isInBlock.store (false, std::memory_order_release);
}

void ConvolutionEffectBase::forgetInputWhereNothingIsHeard() noexcept
{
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
    const auto latest = latestRequest.load();
    const auto written = history.written.load (std::memory_order_relaxed);

    // The first block that starts after a request fixes its hand-over, for the loader to know where the input that the
    // new convolvers hear ends. What was on its way for an earlier request is not to be heard.
    if (latest != seenRequest)
    {
        const auto start = history.start.load (std::memory_order_relaxed);
        const auto fresh = written == start;

        seenRequest = latest;
        handOverAt = fresh ? written : written + handOverDelay;
        isAwaitingHandOver = true;

        schedule.at.store (written, std::memory_order_relaxed);
        schedule.historyStart.store (start, std::memory_order_relaxed);
        schedule.epoch.store (history.epoch.load (std::memory_order_relaxed), std::memory_order_relaxed);
        schedule.fresh.store (fresh, std::memory_order_relaxed);
        schedule.request.store (latest, std::memory_order_release);
    }

    if (queued != nullptr && static_cast<ConvolverPair&> (*queued).request != seenRequest)
        backgroundThread.addToReleasePool (queued);

    if (isAwaitingHandOver)
        takeDueConvolvers();

    if (queued == nullptr || static_cast<ConvolverPair&> (*queued).request != seenRequest)
        return;

    // A change waits for the crossfade under way to end, and hears the input meanwhile. The spin lock keeps the loader
    // from taking the convolvers in force for others while they change.
    if (! isHandingOver())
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
    // when it is there, and while the gate is closed nothing is heard that would tell when it was.
    const auto isHeard = gateIsOpen || gatePosition < gateLength;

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

    if (fading != nullptr && ! backgroundThread.addToReleasePool (fading))
        return false;

    // Nothing has been played through the convolvers in force since they were made or reset, so nothing of them is to be
    // heard: the new ones take over from the first sample, as if they had been prepared with their impulse.
    if (history.written.load (std::memory_order_relaxed) == history.start.load (std::memory_order_relaxed))
    {
        if (current != nullptr && ! backgroundThread.addToReleasePool (current))
            return false;

        if (pair.fedUpTo >= 0)
            ConvolverPair::reset (next);

        std::swap (current, next);
        endHandOver();
    }
    else
    {
        handOverIsWarm = catchUp (pair, true);
        std::swap (fading, current);
        std::swap (current, next);
        crossfadePosition = 0;

        // New convolvers without the input history take the input from here on, and are heard once their first sound has
        // passed the start of that input, so that the wet signal does not drop into the silence at the start of the impulse.
        leadInLength = handOverIsWarm ? 0 : std::min (ConvolverPair::getOnset (current), longestLeadIn) + crossfadeLength;
    }

    heardRequest.store (pair.request, std::memory_order_release);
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

            if (auto* convolver = pair.channels[channel].get())
                convolver->process (std::span (scratch).first (count), std::span (wet[channel]).first (count));
        }
    }

    pair.fedUpTo = end;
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
    {
        FloatSanitizers::sanitizeFloatArray (channels[channel], numSamples);

        if (isHeard)
        {
            history.write (channel, { channels[channel], (size_t) numSamples }, at);
            renderWet (channel, { channels[channel], (size_t) numSamples });
        }
    }

    if (isHeard)
    {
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

void ConvolutionEffectBase::renderWet (size_t channel, std::span<const float> input) noexcept
{
    const auto numSamples = (int) input.size();
    const auto output = std::span (wet[channel]).first (input.size());
    const auto work = std::span (scratch).first (input.size());
    const auto isCrossfading = isHandingOver();

    if (! restartPending && ! isCrossfading)
        return convolve (current, channel, input, output);

    // Convolvers that start from silence have their input faded in, since a step in it would be heard as a click.
    for (int i = 0; i < numSamples; ++i)
        work[(size_t) i] = input[(size_t) i]
                           * (! isCrossfading  ? getProgress (i, numSamples)
                              : handOverIsWarm ? 1.0f
                                               : juce::square (getProgress (crossfadePosition + i, crossfadeLength)));

    convolve (current, channel, work, output);

    if (! isCrossfading)
        return;

    // Until the lead-in ends the old convolvers alone are heard; then the two crossfade. New ones that have heard the
    // input's history play a reverb as loud as the old one and unrelated to it, so the squares of the two gains sum to 1
    // and the wet level holds. Those that start from silence rise as their faded input does, and follow its law.
    const auto getGains = [&] (int i)
    {
        const auto progress = getProgress (crossfadePosition + i - leadInLength, crossfadeLength);

        if (! handOverIsWarm || progress >= 1.0f)
            return std::pair { juce::square (progress), juce::square (1.0f - progress) };

        const auto angle = juce::MathConstants<float>::halfPi * progress;
        return std::pair { std::sin (angle), std::cos (angle) };
    };

    for (int i = 0; i < numSamples; ++i)
        output[(size_t) i] *= getGains (i).first;

    convolve (fading, channel, input, work);

    for (int i = 0; i < numSamples; ++i)
        output[(size_t) i] += work[(size_t) i] * getGains (i).second;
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
