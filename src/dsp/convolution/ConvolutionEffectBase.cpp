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
// From the start of the first block after a background request to the change: long enough for the loader to decode,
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
                engine.reloadFrom (next->first, next->second, true);
            else
                waitForWork (1000);
        }
    }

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

bool ConvolutionEffectBase::resumeInPlace (double newSampleRate, int newBlockSize)
{
    // An engine that has played no block since it was prepared has let nothing be heard that could play on: the impulse
    // that it holds is in force from the first sample, as at a first prepare.
    if (newSampleRate != sampleRate || std::max (1, newBlockSize) != blockSize || sampleRate <= 0.0 || crossfade.getInForce() == nullptr
        || (makeWetStage != nullptr) != (wetStage != nullptr) || ! hasProcessed)
        return false;

    // Whether a pair plays the owner's impulse as it is now, shaped as it would be, which is known without shaping it.
    // Its shaped impulse may be another engine's, made from samples equal to the owner's, as a reload finds it: such a
    // pair plays the owner's impulse too, as the reload that made it would say.
    const auto impulse = getImpulse();
    const ShapedImpulse::Shaping shaping { impulse.sampleRate, sampleRate, hiCut, damping, blockSize };
    const auto plays = [&] (const PairPtr& pair)
    {
        if (pair == nullptr || impulse.decode != nullptr)
            return false;

        const auto& shaped = *ConvolverPair::of (pair).impulse;

        if (shaped.source == nullptr || impulse.samples == nullptr)
            return shaped.source == impulse.samples;

        return shaped.shaping == shaping && (shaped.source == impulse.samples || haveSameSamples (*shaped.source, *impulse.samples));
    };

    // Convolvers of that impulse that are on their way are in force at once. What rings out goes.
    PairPtr ready;
    {
        const std::scoped_lock guard (pendingLock);

        if (plays (pending))
        {
            ready = std::move (pending);
            pendingRequest = 0;
        }
    }

    if (ready == nullptr && plays (queued))
        ready = queued;

    queued = nullptr;
    crossfade.forgetInput();
    releaseFinished();

    if (ready != nullptr)
    {
        heardRequest = ConvolverPair::of (ready).request;
        crossfade.replace (ready, ConvolverPair::getExtent (ready));
        releaseFinished();
    }

    // Those in force start again from silence, in place, and sound as new ones do, to the last bit.
    ConvolverPair::reset (crossfade.getInForce());
    impulseLength = ConvolverPair::of (crossfade.getInForce()).length;
    resetToPrepared();

    // Another impulse is left to the loader, which has it since it was asked for, and is made as soon as it is there, as a
    // change while the host plays is; offline, at the first block, for which the audio thread waits.
    if (! plays (crossfade.getInForce()) && (loaderRequest != latestRequest || finishedRequest >= latestRequest))
        loader->post (getImpulse(), makeRequest (true));

    seenRequest = latestRequest;
    isAwaitingChange = finishedRequest < latestRequest || pendingRequest == latestRequest;
    isChangeFixed = true;
    waitsForLoader = nonRealtime;
    return true;
}

void ConvolutionEffectBase::resetToPrepared() noexcept
{
    activity.prepare (sampleRate, blockSize);
    gatePosition = gateLength;
    comesToRest = false;
    rest.prepare (sampleRate);

    for (auto& line : predelays)
        line.prepare (sampleRate);

    setPredelay (predelayMs);

    for (auto& line : predelays)
        line.clear();

    if (wetStage != nullptr)
        wetStage->reset();

    position = changeAt = 0;
    hasPlayed = false;
}

void ConvolutionEffectBase::prepareBase (double newSampleRate, int newBlockSize)
{
    // At the rate and block size that it has, as where a host turns it off and on again around a preset load, nothing is
    // made, whatever the impulse.
    if (resumeInPlace (newSampleRate, newBlockSize))
        return;

    cancelPendingUpdate();

    // A reload under way gives up, and lets go of the lock.
    makeRequest (false);

    // A file still to be decoded is decoded here, outside the lock, as a reload does it.
    if (auto waiting = newSampleRate > 0.0 ? getImpulse() : Impulse(); waiting.decode != nullptr)
        decodeFor (this, waiting);

    const std::scoped_lock guard (reloadLock);

    // At the rate and block size that it has, as where a host turns it off and on again around a preset load, nothing
    // is made again: the convolvers that play, and those on their way, are kept until it is known which impulse is to
    // play. Those that play it start again from silence, in place, and sound as new ones do, to the last bit; else new
    // ones are made from the spectra of the impulse, with their tables of factors, as a reload that comes back to it
    // makes them. An impulse that a reload has made and not handed over yet is kept too. At another rate or block size
    // they go first, and leave their memory to the new ones.
    std::array<PairPtr, InputCrossfade::maxPairs + 2> earlier;
    const juce::ScopeGuard letGo { [this] { keptImpulses.clear(); } };
    const auto keepsItsSize = newSampleRate == sampleRate && std::max (1, newBlockSize) == blockSize;

    {
        auto kept = earlier.begin();
        *kept++ = std::move (queued);
        *kept++ = std::move (pending);

        for (size_t index = 0; index < crossfade.getNumPairs(); ++index)
            *kept++ = crossfade.getPair (index);

        crossfade = {};

        if (! keepsItsSize)
            earlier = {};

        for (const auto& [request, impulse] : madeImpulses)
            if (auto made = impulse.lock(); made != nullptr && keepsItsSize)
                keptImpulses.push_back (std::move (made));
    }

    sampleRate = newSampleRate;
    blockSize = std::max (1, newBlockSize);

    for (auto* buffer : { &wet[0], &wet[1], &pairWet[0], &pairWet[1], &scratch })
        buffer->resize ((size_t) blockSize);

    for (auto& line : predelays)
        line.prepare (newSampleRate);

    if (! keepsItsSize || wetStage == nullptr)
        wetStage = makeWetStage != nullptr && newSampleRate > 0.0 ? makeWetStage (newSampleRate, blockSize) : nullptr;

    activity.prepare (newSampleRate, blockSize);
    crossfade.prepare (juce::roundToInt (0.02 * newSampleRate));
    handOverDelay = juce::roundToInt (handOverDelaySeconds * newSampleRate);
    minimumReach = std::llround (minimumReachSeconds * newSampleRate);
    gatePosition = gateLength = (int) newSampleRate * 60 / 1000;
    comesToRest = false;
    rest.prepare (newSampleRate);

    // What the old convolvers gave is not to be heard after the predelay either, and a line whose delay is set again
    // would fade from it to itself, to a rounding's difference.
    setPredelay (predelayMs);

    for (auto& line : predelays)
        line.clear();

    if (wetStage != nullptr)
        wetStage->reset();

    // The old convolvers were made for other conditions, so there is nothing to fade from. A reload still on its way
    // would bring nothing newer than this.
    finishedRequest = seenRequest = makeRequest (false);
    heardRequest = seenRequest;
    pendingRequest = 0;
    isAwaitingChange = hasPlayed = hasProcessed = false;
    position = changeAt = 0;
    madeImpulses.clear();

    if (newSampleRate <= 0.0)
        return;

    // Another file that has come since is left to the loader, as a request made meanwhile would have been.
    auto impulse = getImpulse();

    if (impulse.decode != nullptr)
        loader->post (std::exchange (impulse, {}), makeRequest (true));

    const auto shaped = shapeImpulse (impulse);
    const auto playsIt = [&shaped] (const PairPtr& pair) { return pair != nullptr && ConvolverPair::of (pair).impulse == shaped; };
    PairPtr inForce;

    if (const auto kept = std::ranges::find_if (earlier, playsIt); kept != earlier.end())
    {
        inForce = *kept;
        ConvolverPair::reset (inForce);
        impulseLength = ConvolverPair::of (inForce).length;
    }
    else
    {
        inForce = makeConvolvers (shaped);
    }

    crossfade.replace (inForce, ConvolverPair::getExtent (inForce));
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

    reloadFrom (std::move (impulse), request, false);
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

void ConvolutionEffectBase::reloadFrom (Impulse source, std::uint64_t request, bool isScheduled)
{
    const juce::ScopeGuard finished { [&] { finish (request); } };

    // Outside the lock, as Impulse::decode asks; a request that is out of date decodes nothing.
    if (source.decode != nullptr && (request != latestRequest || ! decodeFor (this, source)))
        return;

    const std::scoped_lock guard (reloadLock);

    if (request != latestRequest || sampleRate <= 0.0)
        return;

    const auto impulse = shapeImpulse (source);

    if (isInForce (impulse))
        return;

    backgroundThread.startIfNeeded();
    auto convolvers = makeConvolvers (impulse);
    auto& pair = ConvolverPair::of (convolvers);
    pair.request = request;
    pair.isScheduled = isScheduled;

    // A later request waits for this lock, and brings what is newer.
    if (request == latestRequest)
        publish (std::move (convolvers), impulse, request);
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
    pair->length = length;

    // A partition's result comes out up to two partitions after its input.
    if (length > 0)
        pair->reach = length + 2 * (std::int64_t) pair->channels[0]->getSpectra().partitionSizes.back();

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
} // namespace vexa
