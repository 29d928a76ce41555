#pragma once

#include "base/containers/WeakListenerList.h"
#include "base/tempo/InternalClock.h"
#include "base/tempo/TempoListener.h"

namespace vexa
{
/** Decides each block's position and tempo between the host, the internal clock and the user's override, and tells the listeners. */
class TempoBroadcaster
{
public:
    using Position = InternalClock::Position;

    virtual ~TempoBroadcaster() = default;

    double getBpm() const noexcept { return currentBpm; }
    void setBpm (double);

    bool isHostPlaying() const noexcept { return hostIsPlaying; }
    Position getLastPosition() const noexcept;

    InternalClock& getInternalClock() noexcept { return clock; }

    /** Audio thread: the grid step of the block that is being rendered. */
    const InternalClock::GridInfo& getCurrentGridInfo() const noexcept { return currentGrid; }

    /** For tempo, signature, transport and jumps. A new listener is brought up to date at once. Not for the audio thread. */
    void addTempoListener (TempoListener*);
    void removeTempoListener (TempoListener* listener) { tempoListeners.remove (listener); }

    /** For beats and grid steps. */
    void addTransportListener (TempoListener* listener) { pulseListeners.add (listener); }
    void removeTransportListener (TempoListener* listener) { pulseListeners.remove (listener); }

    /** Audio thread, inside a block: takes up a start or stop of the internal clock asked for in it, as if the block were
        rendered now, and tells the listeners.
    */
    void applyInternalClockChange (int numSamples);

    /** Starts or stops the tempo listeners at position 0, around an offline render. */
    void sendTransportStateToListeners (bool isPlaying);

protected:
    struct Block
    {
        juce::AudioPlayHead* playHead;
        int numSamples;  ///< At the processing rate.
        int chunkOffset; ///< From the start of the host's block, at the host's rate.
        double hostSampleRate;
        double bpmOverride;
        bool isOffline;
    };

    void advanceTransport (const Block&);

private:
    void advanceClock (const Block&, const std::optional<Position>& host);
    void sendTransportMessages (const Position&, const InternalClock::GridInfo&);
    void storePosition (const Position&) noexcept;
    double chooseTempo (double hostTempo, double bpmOverride) const noexcept;

    InternalClock clock;
    InternalClock::GridInfo currentGrid;
    WeakListenerList<TempoListener> tempoListeners, pulseListeners;

    mutable SpinLock positionLock;
    Position lastPosition;
    std::atomic<double> currentBpm { 120.0 };
    std::atomic<bool> hostIsPlaying { false };
};
} // namespace vexa
