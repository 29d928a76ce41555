#pragma once

#include "base/tempo/TempoListener.h"
#include "base/threads/ChangeStamp.h"
#include "base/threads/HostActivity.h"
#include "base/threads/RestRule.h"
#include "dsp/DelayLine.h"
#include "dsp/convolution/MultithreadedConvolver.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <mutex>

namespace vexa
{
/** The convolution reverb under the convolution node and the convolution effect.

    The output is dry gain x input + 0.5 x wet gain x convolution. A new impulse is prepared on the engine's own loader
    thread, or on the thread that asks for it, and handed to the audio thread. On the way the new convolvers are given the
    last twelve seconds of input, more than the longest impulse that is played needs, so that they sound as if they had
    played all along: the old ones fade out over 20 ms as the new ones fade in, the two reverbs at full level, so that
    their power holds, and then go to the background thread to be deleted. Each pair has its own state of the owner's
    wet stage, and the crossfade comes after it, so once it is over the output is the new impulse's own, to the
    precision of the arithmetic. Where that input could not be given to them in time, the new convolvers take the input
    from the swap on, faded in over 20 ms, while the old ones alone are heard, and the crossfade, by the squares of its
    progress, waits until the new impulse's first sound has had that input (at most a quarter of a second).

    In a pause that history is all there is, and a longer impulse's tail of it would rise out of the old one's. So the
    loader makes a second pair beside the first, given only the last 0.4 s of the input, and the two pairs' output over
    the 20 ms before the hand-over tells a pause from music by their relation, whatever the level: where the input of
    those 0.4 s gives less than a hundredth of the power that the whole history gives, and is itself 40 dB under the
    input before it (the input silent, or only its noise floor, since the music stopped), it is a pause. A soft phrase
    after a loud one may give as little of a long impulse's reverb, but it is music, and the change is a crossfade. Then the second pair takes over from silence, at full gain
    from the first sample, so that what is played from there on sounds in the new impulse alone, and the old convolvers,
    given silence from there on, fade out over the 20 ms: the reverb of what was played before never rises over the old
    impulse's. While music plays the first pair takes over, as above.

    A reload made on the calling thread or the message thread (requestUpdate(): a new damping, high cut or transform
    type) keeps no such rule: the new convolvers are given the whole history and taken at the next block, as while music
    plays, so that the shaping's change is heard at once on the tail too. In a pause that tail is the new shaping's render
    of what was played, and a damping that lets the impulse ring longer raises it, as it would have rung. Only a reload
    asked for in the background (a new impulse from the owner's file) tells a pause, and it alone is counted in samples.

    Where nothing has been played since the convolvers were made or reset, or nothing of them is heard (the gate is
    closed, or restarts them from silence, or the engine rests, as RestRule decides: its input has been silent for as long
    as its impulse reaches, and its output silent, so that nothing of them is left at any level), there is nothing to
    fade from, and the new ones are in force from the first sample, or from the next sound's first sample, as if prepared
    with their impulse. A change that waits for its hand-over when the engine comes to rest is handed over there. A
    change that comes while a crossfade runs waits for it to end. So the wet signal never drops into the silence before a
    new impulse's first sound, nor steps.

    Where the host has played nothing for a while (HostActivity: it has called no block for longer than one that plays
    ever leaves between two) between the request and the first block after it, nothing has been heard since the request
    either: the new convolvers, given the input that the old ones had up to there, take over at once, from that block's
    first sample, with no crossfade, and the output is the new impulse's own render of the input, as if it had been in
    force all along, the old tail too. The loader gives them that input during the pause, so the audio thread waits for
    it there only where the pause was too short for the work. An offline render has no such pause, whatever the time
    between its blocks.

    A change asked for in the background, as a host's restore asks for it, is counted in samples, so that a render comes
    out the same each time, offline or in real time, whatever the threads' pace: the first block that the audio thread
    begins after the request fixes it, and the new impulse is heard from the first block that begins 100 ms after that
    block's start (or at once, where nothing has played or is heard, or the host has paused). A request made in the scope
    of a change that a ChangeStamp counts (a host's restore, carried out on a thread of its own) is counted from the block
    that stamped the change instead, wherever the request fell after it, and is taken at once where that block released
    the change at once (ChangeStamp::Ticket::isHeardAtOnce()). At the end of each block that it plays with a stamp at
    hand, the engine tells it whether it rests (ChangeStamp::setResting), so that a change that waits may come with the
    next sound, as a new impulse does then. The loader gives the new convolvers the input up to
    that point, and whatever it has not reached by then the audio thread gives them from the history. 100 ms leave the
    loader time to decode, shape and transform a long impulse in real time; only where it has not finished (offline,
    faster than real time, or on a machine far over its load) does the audio thread wait for it there, which
    getNumWaitsForLoader() counts. Where the convolvers rest, or the host has paused, the hand-over is the first block
    that is heard, and that block waits for a change with a stamp at hand until the change is carried out or its owner
    has released it without it (ChangeStamp::isSettled()), and for the loader where it is not done, as after a change
    asked for just before the sound or the pause's end. Of requests made before one was heard, the last wins. A
    reload that would give the convolvers that are already in force changes nothing, so the tail plays on.

    The shaped impulse and the spectra of its partitions are shared, read-only, by every engine in the process that plays
    the same samples, shaped alike, at the same rate and block size, and by every reload that comes back to them while one
    of its convolvers still plays: such a reload only makes the convolvers' own state. They go with the last convolvers
    that use them, on the thread that releases those. A prepare at the rate and block size that the engine has, as a
    host's turning it off and on again around a preset load, makes nothing: the convolvers that play the impulse start
    again from silence in place, their wet stage and the input's history too, and sound as new ones would, to the last
    bit.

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

    /** What the owner does to the wet signal after the convolvers that remembers what it has heard, such as a filter.

        Each pair of convolvers has one of its own, which hears that pair's output alone, and a crossfade comes after it.
        New convolvers play the last 150 ms of the input that they are given through theirs, which then remembers what it
        would have had the new impulse played all along.

        What the owner's settings are (a cutoff) when a stage plays the input's history must not depend on when the thread
        that plays it gets there, or a render would come out otherwise under load. So a stage follows the settings that it
        last took: the stages that play take the owner's at each block, and new convolvers' those of the block that
        stamped the change that asked for them (ChangeStamp), or else of the first block after the request, until they
        play.
    */
    class WetStage
    {
    public:
        virtual ~WetStage() = default;

        /** In place, on whichever thread gives the convolvers their input; never on two at once. */
        virtual void process (std::span<float* const> wet, int numSamples) noexcept = 0;

        /** Forgets what it has heard: with the owner's settings taken again, it then plays as a new one made at the
            same rate and block size would. A prepare that keeps the convolvers keeps their stage too, and resets it. */
        virtual void reset() noexcept = 0;

        /** Takes the owner's settings as they are now, or, given another of the owner's stages, the ones that it took, and
            follows them until told again; until then, those it was made with. On the thread that may process it, or on
            the audio thread for one that no other thread processes. A stage that follows no settings of the owner's
            needs nothing here. */
        virtual void takeSettings (const WetStage* from) noexcept { juce::ignoreUnused (from); }
    };

    using WetStageFactory = std::function<std::unique_ptr<WetStage> (double sampleRate, int blockSize)>;

    ConvolutionEffectBase();
    ~ConvolutionEffectBase() override;

    /** Gives every pair of convolvers made from now on a stage of the owner's. Before the engine is prepared. */
    void setWetStages (WetStageFactory factory) { makeWetStage = std::move (factory); }

    /** The part of the owner's audio file that is in use: its samples where nothing writes them, or else a copy. An
        empty one leaves the wet signal silent. */
    virtual Impulse getImpulse() const = 0;

    /** Loads the impulse, which is in force from the first sample. */
    void prepareBase (double newSampleRate, int newBlockSize);

    /** Silences the tail, and ends every ramp and crossfade. */
    void resetBase() noexcept;

    /** In place. Channels beyond the second are left alone. */
    void processBase (std::span<float* const> channels, int numSamples) noexcept;

    /** Reloads the impulse: at once on this thread, or later on the message thread. Does nothing until prepared. */
    void requestUpdate (juce::NotificationType);

    /** Takes the impulse on this thread, and leaves the rest of the reload to the loader thread, its decoding too, so that
        the caller waits for no decoder and no transform. Heard from a fixed number of samples on, as the class says,
        offline and in real time alike. Does nothing until prepared. */
    void requestUpdateInBackground();

    /** The pace of the host's blocks as the engine sees it, which tells it when the host plays nothing; a test may give
        it another clock. */
    HostActivity& getHostActivity() noexcept { return activity; }

    /** How many times the audio thread has had to wait for the loader at a hand-over. */
    int getNumWaitsForLoader() const noexcept { return numWaitsForLoader; }

    /** Whether a reload that was asked for has yet to be left for the audio thread, or to be found to change nothing. */
    bool isReloading() const noexcept { return finishedRequest != latestRequest; }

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

    /** Offline the host never pauses (HostActivity): a change is heard at its time, whatever the gaps between blocks. */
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

    /** For an owner whose own input and output are what is heard, around gains and filters of its own: the engine then
        rests by those (RestRule) rather than by its own. The owner gives them each block, its input before processBase()
        and its output after, on the audio thread. The engine rests once its input has been silent for as long as the
        impulses in force reach, and for no less than the given time, which lets one who follows the owner from outside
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
    using PairPtr = juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject>;

    /** What the convolvers in force were given lately. The loader gives it to new ones, which then sound from the start
        as if they had played all along. Only the audio thread writes it, and only the loader reads it. */
    struct InputHistory
    {
        void prepare (size_t minimumCapacity);
        void write (size_t channel, std::span<const float>, std::int64_t at) noexcept;
        void read (size_t channel, std::int64_t from, std::span<float>) const noexcept;

        /** After the convolvers have forgotten their input. */
        void forget() noexcept;

        std::array<std::unique_ptr<std::atomic<float>[]>, 2> channels;
        std::int64_t capacity = 0;
        std::atomic<std::int64_t> written { 0 }, start { 0 };
        std::atomic<std::uint32_t> epoch { 0 };
    };

    /** Follows its target by a hundredth of the distance each sample. */
    struct GainRamp
    {
        void apply (Channels, int numSamples) noexcept;

        std::atomic<float> target;
        float current = 0.0f;
    };

    class Loader;

    /** Where the audio thread has fixed a background request's hand-over: written by the audio thread, the request last. */
    struct Schedule
    {
        std::atomic<std::uint64_t> request { 0 };
        std::atomic<std::int64_t> at { 0 }, historyStart { 0 };
        std::atomic<std::uint32_t> epoch { 0 };
        std::atomic<bool> fresh { false }, atOnce { false }; // atOnce: handed over at `at`, the host having paused
    };

    /** What the loader learns of a schedule. */
    struct Window
    {
        std::int64_t at = 0, historyStart = 0;
        std::uint32_t epoch = 0;
        bool fresh = false, atOnce = false;
        bool scheduled = false; // by the audio thread, which fixed the settings that the history is played with
    };

    void handleAsyncUpdate() override;
    void reloadInternal() { reloadFrom (getImpulse(), makeRequest (false), nullptr); }

    /** Numbers a request: the loader's, or one that the calling thread makes itself. */
    std::uint64_t makeRequest (bool toLoader);

    /** Does nothing once a later request has been made. With the loader, the hand-over is the scheduled one, and the
        convolvers are given the input up to it; without, they are left for the audio thread's next block. */
    void reloadFrom (Impulse, std::uint64_t request, Loader*);
    void finish (std::uint64_t request) noexcept;

    /** Loader thread, outside the reload lock: false if the request is out of date, or the loader stops. Where the host
        has paused, the window ends where the input does, for the next block to take the new convolvers at once. */
    bool waitForSchedule (std::uint64_t request, Loader&, Window&) const;

    /** Whether the impulse is that of the convolvers in force; if so, what waits to be handed over goes. */
    bool isInForce (const std::shared_ptr<ShapedImpulse>&);
    void publish (PairPtr, const std::shared_ptr<ShapedImpulse>&, std::uint64_t request);

    /** The impulse as the convolvers take it. Where another engine, or an earlier reload, plays the same shaping of the
        same samples at this rate and block size, it is theirs, with its spectra. */
    std::shared_ptr<ShapedImpulse> shapeImpulse (const Impulse&) const;

    /** Made from the shaped impulse's spectra, or else with them, which then are shared. */
    PairPtr makeConvolvers (const std::shared_ptr<ShapedImpulse>&);
    /** New convolvers, and the sample of the input from which they are to hear it. */
    struct Feed
    {
        ConvolverPair* pair;
        std::int64_t from;
    };

    /** Gives each pair of convolvers (at most two) the input from its sample on, as far as there is, and then what comes
        while they take it, each round to each, until the lag is short or, with a loader, until the hand-over is near. */
    void warmUp (std::span<const Feed>, std::uint32_t epoch, Loader*, std::int64_t handOverAt) const;

    /** Audio thread. Gives the convolvers the input that they missed since the loader last fed them; false if they have
        not heard the input's history, or, unless it may take long, if what they missed is more than a few blocks. */
    bool catchUp (ConvolverPair&, bool mayTakeLong) noexcept;

    /** Audio thread, at the start of a block: fixes new requests' hand-overs, and makes those that are due. */
    void followRequests() noexcept;
    void takeDueConvolvers() noexcept;

    /** False, and nothing changes, if what it would let go of can not go to the release pool yet. */
    bool handOver (PairPtr&) noexcept;
    bool isHandingOver() const noexcept { return crossfadePosition < leadInLength + crossfadeLength; }

    void endHandOver() noexcept
    {
        leadInLength = 0;
        crossfadePosition = crossfadeLength;
    }

    void followGate() noexcept;
    /** Whether the engine may come to rest: no new impulse crossfades in, or waits to. */
    bool mayRest() const noexcept;
    /** How long the input must have been silent before nothing of the convolvers in force is left. */
    std::int64_t getReach() const noexcept;
    void beginRest (std::span<const float* const> input, int numSamples) noexcept;
    void endRest (std::span<const float* const> output, int numSamples) noexcept;
    /** Audio thread, at the start of a block, after the gate. */
    void forgetInputWhereNothingIsHeard() noexcept;
    void processChunk (Channels, int numSamples) noexcept;
    void convolve (const PairPtr&, size_t channel, std::span<const float> input, std::span<float> output) noexcept;
    void renderWet (Channels input, int numSamples) noexcept;
    void mixThroughGate (Channels, int numSamples) noexcept;
    void mixThroughPredelay (Channels, int numSamples) noexcept;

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
    int handOverDelay = 0, loaderLead = 0, recentLength = 0, measuredLength = 0;
    Schedule schedule;

    SpinLock pendingLock; // held for a few instructions, and by the audio thread only at a hand-over
    PairPtr pending;
    std::atomic<std::uint64_t> pendingRequest { 0 }, heardRequest { 0 }; // the latter the request of the convolvers in force
    std::atomic<int> numWaitsForLoader { 0 };
    HostActivity activity; // whose block under way the loader asks about, as whether the next block is the first to play

    // The host's, where the engine plays inside its blocks, which outlives the engine as a change's stamp does: whether
    // the host paused is its to tell, as a wait in its block before the engine's part, as for a thread of the owner's,
    // is no pause.
    std::atomic<const HostActivity*> hostActivity { nullptr };

    bool isHostPaused() const noexcept
    {
        const auto* host = hostActivity.load();
        return ! activity.isOffline() && (host != nullptr ? host->isPaused() : activity.isPaused());
    }

    bool wasHostPausedBeforeBlock() const noexcept
    {
        const auto* host = hostActivity.load (std::memory_order_relaxed);
        return ! activity.isOffline() && (host != nullptr ? host->wasPausedBeforeBlock() : activity.wasPausedBeforeBlock());
    }

    WetStageFactory makeWetStage;
    int stageLead = 0;

    // The owner's settings at the block that stamped the last change that the audio thread saw, and at the block that
    // fixed the last hand-over, which new convolvers play the history with. Only the audio thread writes them.
    std::unique_ptr<WetStage> stampSettings, requestSettings;
    std::uint64_t settingsStamp = 0;

    // The audio thread's own. A queued pair waits for a crossfade to end.
    PairPtr current, fading, queued;
    std::uint64_t seenRequest = 0;
    std::int64_t handOverAt = 0;
    bool isAwaitingHandOver = false, handOverAtOnce = false;

    // At rest nothing of the convolvers in force is left to be heard: they have been reset, and the history holds
    // nothing, and silent input passes them by until the input sounds again. So an impulse asked for then is in force
    // from the next sound's first sample. The engine is at rest once prepared or reset, too. The rule follows the input
    // as the convolvers take it and the output after the mix, or the owner's.
    RestRule rest;
    bool restFollowsOwner = false, restsAtBlockStart = true, comesToRest = false, blockIsSilent = true;
    double minimumReachSeconds = 0.0;
    std::int64_t minimumReach = 0;
    std::array<std::vector<float>, 2> wet, fadingWet;
    std::vector<float> scratch;
    std::array<DelayLine, 2> predelays { DelayLine (4096), DelayLine (4096) };
    int crossfadeLength = 0, crossfadePosition = 0, leadInLength = 0, longestLeadIn = 0, gateLength = 0, gatePosition = 0;
    bool gateIsOpen = true, restartPending = false, handOverIsWarm = false;
    bool handOverIsPause = false; // the old convolvers hear silence as they fade, and the new ones are heard at full gain
    InputHistory history;

    MultithreadedConvolver::BackgroundThread backgroundThread;
    const std::unique_ptr<Loader> loader; // declared last, so that it stops first
};
} // namespace vexa
