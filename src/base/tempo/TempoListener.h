#pragma once

#include <juce_core/juce_core.h>

namespace vexa
{
/** Follows the tempo and the transport. Called on the audio thread; positions are in quarter notes. */
class TempoListener
{
public:
    virtual ~TempoListener() = default;

    virtual void tempoChanged (double /*bpm*/) {}
    virtual void onTransportChange (bool /*isPlaying*/, double /*position*/) {}

    /** The position jumped during playback. */
    virtual void onResync (double /*position*/) {}

    virtual void onBeatChange (int /*beatIndex*/, bool /*isNewBar*/) {}
    virtual void onGridChange (int /*gridIndex*/, std::uint16_t /*timeStamp*/, bool /*isFirstInPlayback*/) {}
    virtual void onSignatureChange (int /*numerator*/, int /*denominator*/) {}

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (TempoListener)
};

/** Told when the host starts and stops rendering offline. */
class NonRealtimeProcessor
{
public:
    virtual ~NonRealtimeProcessor() = default;
    virtual void nonRealtimeModeChanged (bool isNonRealtime) = 0;
};
} // namespace vexa
