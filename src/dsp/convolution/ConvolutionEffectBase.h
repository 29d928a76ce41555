#pragma once

#include "base/tempo/TempoListener.h"
#include "base/threads/ChangeStamp.h"
#include "base/threads/HostActivity.h"
#include "base/threads/RestRule.h"
#include "dsp/DelayLine.h"
#include "dsp/convolution/InputCrossfade.h"
#include "dsp/convolution/MultithreadedConvolver.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <mutex>

namespace vexa
{
/** The convolution reverb under the convolution node and the convolution effect.

    The output is dry gain x input + 0.5 x wet gain x convolution. A new impulse is prepared on the engine's own loader
    thread, or on the thread that asks for it, and handed to the audio thread as new convolvers that start from silence.
    At a change, the input crossfades from the old convolvers to the new over 20 ms; the old ring out on what they heard,
    at full level, and go (InputCrossfade). So the output is the old impulse's render of what came before the change plus
    the new one's of what follows, and no rule on the signal decides anything.

    Any thread may call the setters. prepareBase() and resetBase() must not overlap processBase().
*/
class ConvolutionEffectBase : public NonRealtimeProcessor, private juce::AsyncUpdater
{
public:
    struct Impulse
    {
        /** Null, or empty, for no impulse. Nothing may write them while the engine holds them. */
        std::shared_ptr<const juce::AudioBuffer<float>> samples;
        double sampleRate = 0.0;

        /** Where the owner's file is still to be decoded: fills in the two above, or the whole impulse, on the thread that
            makes the convolvers, outside the engine's locks, so that the owner may tell its listeners and they may ask for
            another reload. It is called once at most. False if the file gives no audio, which leaves the impulse in force
            playing. */
        std::function<bool (Impulse&)> decode;
    };

    /** What the owner does to the wet signal after the convolvers that remembers what it has heard, such as a filter: it
        hears the sum of every pair of convolvers that plays, before the predelay. Audio thread only. */
    class WetStage
    {
    public:
        virtual ~WetStage() = default;

        /** In place. */
        virtual void process (std::span<float* const> wet, int numSamples) noexcept = 0;

        /** Forgets what it has heard: it then plays as a new one made at the same rate and block size would. */
        virtual void reset() noexcept = 0;
    };

    using WetStageFactory = std::function<std::unique_ptr<WetStage> (double sampleRate, int blockSize)>;

    ConvolutionEffectBase();
    ~ConvolutionEffectBase() override;

    /** Gives the engine a stage of the owner's, made at each prepare at a new rate or block size. Before the engine is
        prepared. */
    void setWetStage (WetStageFactory factory) { makeWetStage = std::move (factory); }

    /** The part of the owner's audio file that is in use: its samples where nothing writes them, or else a copy. An
        empty one leaves the wet signal silent. */
    virtual Impulse getImpulse() const = 0;

    /** Loads the impulse, which is in force from the first sample. A prepare at the rate and block size that the engine
        has, once it has played a block, as a host's turning it off and on again around a preset load, makes nothing: the
        convolvers in force start again from silence in place, and sound as new ones would, to the last bit; another
        impulse is left to the loader and handed over at the first block that finds it ready, through the input's
        crossfade, as a change while the host plays is. Offline that block waits for it, and it is in force from the
        first sample, as it is after every other prepare. */
    void prepareBase (double newSampleRate, int newBlockSize);

    /** Silences the tail, and ends every ramp and crossfade. */
    void resetBase() noexcept;

    /** In place. Channels beyond the second are left alone. */
    void processBase (std::span<float* const> channels, int numSamples) noexcept;

    /** Reloads the impulse: at once on this thread, or later on the message thread, as a new damping, high cut or
        transform type asks; the change is made at the next block. Does nothing until prepared.

        A change that comes while the input crossfades waits for the crossfade's end; of requests made before one was
        made, the last wins; a reload that would give the convolvers in force changes nothing. Where nothing has been
        played since the engine was prepared or reset, or since the gate restarted it from silence, or while the gate is
        closed, there is nothing to ring out: the new convolvers are in force from the first sample, as if prepared with
        their impulse. So it is for requestUpdateInBackground(). */
    void requestUpdate (juce::NotificationType);

    /** Takes the impulse on this thread, and leaves the rest of the reload to the loader thread, its decoding too, so that
        the caller waits for no decoder and no transform. Does nothing until prepared.

        The change is counted in samples, as a host's restore asks for it, so that a render comes out the same each time,
        offline or in real time: the first block that the audio thread begins after the request fixes it, and the change
        is made at the first block that begins 100 ms after that block's start, which leaves the loader time to decode,
        shape and transform a long impulse. A request made in the scope of a change that a ChangeStamp counts (a host's
        restore, carried out on a thread of its own) is counted from the block that stamped the change instead, and made
        there where that block released the change at once (ChangeStamp::Ticket::isHeardAtOnce()). */
    void requestUpdateInBackground();

    /** The pace of the host's blocks as the engine sees it, which tells it when the host plays nothing; a test may give
        it another clock. A request in the background made while the host played nothing for a while is made at the next
        block (never offline). */
    HostActivity& getHostActivity() noexcept { return activity; }

    /** How many times the audio thread has had to wait for the loader at a change: only where the loader is not done by
        the change's time, and not while nothing is given to the convolvers, as the new ones would have heard silence
        meanwhile. */
    int getNumWaitsForLoader() const noexcept { return numWaitsForLoader; }

    /** Whether a reload that was asked for has yet to be left for the audio thread, or to be found to change nothing. */
    bool isReloading() const noexcept { return finishedRequest != latestRequest; }

    /** How many pairs of convolvers play: the one in force, and those that ring out. Audio thread, or while it plays
        nothing. */
    size_t getNumPlayingPairs() const noexcept { return crossfade.getNumPairs(); }

    /** Fades the wet signal in or out over 60 ms. While it is off, nothing is convolved. Turning it on restarts the
        input from silence, even when it was turned off only since the last block.
    */
    void enableProcessing (bool shouldProcess) noexcept
    {
        if (processInput.exchange (shouldProcess) != shouldProcess && shouldProcess)
            reopened = true;
    }

    /** Linear gains; at first the dry one is 0 and the wet one 1. */
    void setDryGain (float gain) noexcept { dryRamp.target = gain; }
    void setWetGain (float gain) noexcept { wetRamp.target = gain; }

    /** The level that the impulse fades towards, as a linear gain. */
    void setDamping (float gain);
    void setHiCut (double hertz);

    /** Limited to 4095 samples. */
    void setPredelay (float milliseconds) noexcept;

    /** Every type is served by the same transform; the number is kept for the presets that store it. */
    void setFFTType (int type);

    /** Moves the work on the tail off the audio thread, except while the host renders offline. */
    void setUseBackgroundThread (bool shouldUse);

    /** Offline the host never pauses (HostActivity): a change is made at its time, whatever the gaps between blocks. */
    void nonRealtimeModeChanged (bool isNonRealtime) override
    {
        nonRealtime = isNonRealtime;
        activity.setOffline (isNonRealtime);
    }

    bool isProcessingEnabled() const noexcept { return processInput; }
    bool usesBackgroundThread() const noexcept { return useBackgroundThread; }
    float getDryGain() const noexcept { return dryRamp.target; }
    float getWetGain() const noexcept { return wetRamp.target; }
    float getDamping() const noexcept { return damping; }
    double getHiCut() const noexcept { return hiCut; }
    float getPredelay() const noexcept { return predelayMs; }
    int getFFTType() const noexcept { return fftType; }

    /** The engine rests, as RestRule decides, once its input has been silent for as long as the impulses that play
        reach, and its output silent: nothing of them is left, and silence passes them by.

        For an owner whose own input and output are what is heard, around gains and filters of its own: the engine then
        rests by those (RestRule) rather than by its own. The owner gives them each block, its input before processBase()
        and its output after, on the audio thread. The engine rests once its input has been silent for as long as the
        impulses that play reach, and for no less than the given time, which lets one who follows the owner from outside
        know when it rests whatever the impulse. Set before the engine is prepared. */
    void setRestFollowsOwner (bool shouldFollow, double shortestReachSeconds = 0.0) noexcept
    {
        restFollowsOwner = shouldFollow;
        minimumReachSeconds = shortestReachSeconds;
    }
    void followOwnersInput (std::span<const float* const> input, int numSamples) noexcept;
    void followOwnersOutput (std::span<const float* const> output, int numSamples) noexcept;

    /** How long the output goes on after the input ends, with the impulse that was loaded last. */
    int getTailLengthSamples() const noexcept;

private:
    using Channels = std::span<float* const>;
    struct ShapedImpulse;
    struct ConvolverPair;
    using PairPtr = InputCrossfade::Pair;

    /** Follows its target by a hundredth of the distance each sample. */
    struct GainRamp
    {
        void apply (Channels, int numSamples) noexcept;

        std::atomic<float> target;
        float current = 0.0f;
    };

    class Loader;

    void handleAsyncUpdate() override;
    void reloadInternal() { reloadFrom (getImpulse(), makeRequest (false), false); }

    /** Numbers a request: the loader's, or one that the calling thread makes itself. */
    std::uint64_t makeRequest (bool toLoader);

    /** Does nothing once a later request has been made. The loader's convolvers are made at the change that the audio
        thread fixes; those made on the thread that asked at the next block. */
    void reloadFrom (Impulse, std::uint64_t request, bool isScheduled);
    void finish (std::uint64_t request) noexcept;

    /** Whether the impulse is that of the convolvers in force; if so, what waits to be handed over goes. */
    bool isInForce (const std::shared_ptr<ShapedImpulse>&);
    void publish (PairPtr, const std::shared_ptr<ShapedImpulse>&, std::uint64_t request);

    /** The impulse as the convolvers take it. The shaped impulse and the spectra of its partitions are shared, read-only,
        by every engine in the process that plays the same samples, shaped alike, at the same rate and block size, and by
        every reload that comes back to them while one of its convolvers still plays: such a reload only makes the
        convolvers' own state. */
    std::shared_ptr<ShapedImpulse> shapeImpulse (const Impulse&) const;

    /** Made from the shaped impulse's spectra, or else with them, which then are shared. */
    PairPtr makeConvolvers (const std::shared_ptr<ShapedImpulse>&);

    /** A prepare at the rate and block size that the engine has, which makes nothing: false where it must make more. */
    bool resumeInPlace (double newSampleRate, int newBlockSize);
    void resetToPrepared() noexcept;

    // The audio thread's steps of a block, in order.
    void followGate() noexcept;
    void beginRest (std::span<const float* const> input, int numSamples) noexcept;
    void forgetWhereNothingIsHeard() noexcept;
    void releaseFinished() noexcept;
    void followRequests (Channels input, int numSamples) noexcept;
    void processChunk (Channels, int numSamples) noexcept;
    void endRest (std::span<const float* const> output, int numSamples) noexcept;

    /** The change fixed for the newest request: when it is due, and whether its convolvers are there. */
    void takeDueConvolvers (Channels input, int numSamples) noexcept;
    void startChange (int numSamples) noexcept;
    bool isNothingHeard() const noexcept { return ! gateIsOpen && gatePosition >= gateLength; }

    void renderWet (Channels input, int numSamples) noexcept;
    void convolve (const PairPtr&, size_t channel, std::span<const float> input, std::span<float> output) noexcept;
    void mixThroughGate (Channels, int numSamples) noexcept;
    void mixThroughPredelay (Channels, int numSamples) noexcept;

    bool wasHostPausedBeforeBlock() const noexcept;

    std::atomic<bool> processInput { true }, reopened { false }, useBackgroundThread { false }, nonRealtime { false };
    std::atomic<float> damping { 1.0f }, predelayMs { 0.0f };
    std::atomic<double> hiCut { 20000.0 }, sampleRate { 0.0 };
    std::atomic<int> fftType { 5 }, impulseLength { 0 };
    GainRamp dryRamp { 0.0f }, wetRamp { 1.0f };

    std::mutex reloadLock;
    int blockSize = 0;
    std::vector<std::pair<std::uint64_t, std::weak_ptr<ShapedImpulse>>> madeImpulses; // by request, under the reload lock
    std::vector<std::shared_ptr<ShapedImpulse>> keptImpulses; // while a prepare chooses its convolvers
    std::mutex requestLock;
    std::atomic<std::uint64_t> latestRequest { 0 }, finishedRequest { 0 }, loaderRequest { 0 };
    std::atomic<std::uint64_t> stampedRequest { 0 }, stampedChange { 0 }; // the request made in a change's scope, and the change
    std::atomic<const ChangeStamp*> requestStamp { nullptr };
    int handOverDelay = 0;

    SpinLock pendingLock; // held for a few instructions
    PairPtr pending;
    std::atomic<std::uint64_t> pendingRequest { 0 }, heardRequest { 0 }; // the latter the request of the convolvers in force
    std::atomic<int> numWaitsForLoader { 0 };
    HostActivity activity;

    // The host's, where the engine plays inside its blocks, which outlives the engine as a change's stamp does: whether
    // the host paused is its to tell, as a wait in its block before the engine's part is no pause.
    std::atomic<const HostActivity*> hostActivity { nullptr };

    WetStageFactory makeWetStage;
    std::unique_ptr<WetStage> wetStage;

    // The audio thread's own. The position counts the samples given to the convolvers since the engine was prepared. A
    // queued pair is due and waits for the crossfade under way.
    InputCrossfade crossfade;
    PairPtr queued, retiring; // the latter let go of, where the release pool was full
    std::uint64_t seenRequest = 0;
    std::int64_t position = 0, changeAt = 0;
    bool isAwaitingChange = false, isChangeFixed = false, waitsForLoader = true, hasPlayed = false, hasProcessed = false;

    RestRule rest;
    bool restFollowsOwner = false, comesToRest = false;
    double minimumReachSeconds = 0.0;
    std::int64_t minimumReach = 0;
    std::array<std::vector<float>, 2> wet, pairWet;
    std::vector<float> scratch;
    std::array<DelayLine, 2> predelays { DelayLine (4096), DelayLine (4096) };
    int gateLength = 0, gatePosition = 0;
    bool gateIsOpen = true, restartPending = false;

    MultithreadedConvolver::BackgroundThread backgroundThread;
    const std::unique_ptr<Loader> loader; // declared last, so that it stops first
};
} // namespace vexa
