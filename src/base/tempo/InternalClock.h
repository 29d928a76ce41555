#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vexa
{
/** The plug-in's own transport, the choice between it and the host's, and the grid of note-value steps on either.

    The audio thread advances it once a block. Any thread may change its settings and ask it to start or stop.
*/
class InternalClock
{
public:
    using Position = juce::AudioPlayHead::CurrentPositionInfo;

    enum class SyncMode
    {
        Inactive = 0,
        ExternalOnly = 1,
        InternalOnly = 2,
        PreferInternal = 3,
        PreferExternal = 4,
        SyncInternal = 5 ///< Starts and stops by itself, but takes its position from the host while that plays.
    };

    struct GridInfo
    {
        bool change = false; ///< A step falls in this block.
        bool first = false;  ///< It is the first since a start.
        bool resync = false; ///< The host's position jumped during playback.
        std::uint16_t timestamp = 0;
        int gridIndex = 0;
    };

    void prepareToPlay (double newSampleRate) noexcept;
    void setBpm (double newBpm) noexcept;

    /** Turned off, the grid keeps the length of its steps until it is on again. */
    void setGrid (bool enabled, int divisionIndex) noexcept;
    void setSyncMode (SyncMode newMode) noexcept { mode = newMode; }
    void setStopInternalClockOnExternalStop (bool shouldStop) noexcept { stopsOnExternalStop = shouldStop; }

    /** Keeps the clock's own tempo in the modes in which it may win over the host. */
    void setLinkBpmToSyncMode (bool shouldLink) noexcept { keepsOwnTempo = shouldLink; }
    void setNextGridIsFirst() noexcept { nextGridIsFirst = true; }

    /** Back to how it was made, but for the rate and the tempo. Not while the audio thread advances it. */
    void reset() noexcept;

    bool isBpmLinkedToSyncMode() const noexcept { return keepsOwnTempo; }
    SyncMode getSyncMode() const noexcept { return mode; }
    bool isGridEnabled() const noexcept { return gridEnabled; }
    int getGridDivision() const noexcept { return gridDivision; }
    bool isInternalClockAllowed() const noexcept;
    bool isExternalClockAllowed() const noexcept { return mode != SyncMode::InternalOnly; }
    bool isPlaying() const noexcept { return state != State::Stopped; }

    /** Asks for a start or stop at a sample of the next block. False if the sync mode refuses it, or nothing would change. */
    bool changeState (int timestamp, bool internal, bool start) noexcept;

    /** Whether createPositionInfo() is to stand in for the host's position. */
    bool shouldUseInternalInfo (const Position& host) const noexcept;
    Position createPositionInfo() const noexcept;

    /** Stops the clock, and marks the block's position as stopped, if the host has just stopped. */
    void checkExternalStop (Position& used, const Position& host) noexcept;

    /** Advances by a block, following the host. */
    GridInfo updateFromExternalInfo (const Position& host, int numSamples) noexcept;

    /** Advances by a block, on the clock's own count. */
    GridInfo processAndCheckGrid (int numSamples, const Position& host) noexcept;

private:
    enum class State
    {
        Stopped,
        Internal,
        External
    };

    State getStateAfterExternalStop() const noexcept;
    void recalculateGridLength() noexcept;
    std::int64_t toSamples (const Position&) const noexcept;
    GridInfo followHostTransport (const Position&, bool hostPlays) noexcept;

    std::atomic<SyncMode> mode { SyncMode::Inactive };
    std::atomic<State> state { State::Stopped }, nextState { State::Stopped };
    std::atomic<double> sampleRate { 44100.0 }, bpm { 0.0 };
    std::atomic<int> gridDivision { 19 }, pendingTimestamp { 0 };
    std::atomic<bool> gridEnabled { false }, internalClockWanted { false }, stopsOnExternalStop { false }, keepsOwnTempo { false },
        nextGridIsFirst { false };
    std::atomic<std::int64_t> uptime { 0 }, samplesPerStep { 0 };

    std::int64_t samplesToNextStep = 0;
    int gridIndex = 0;
    bool hostWasPlaying = false;
};
} // namespace vexa
