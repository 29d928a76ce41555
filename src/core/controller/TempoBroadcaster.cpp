/*
 * Turns the host's play head and the internal clock into one transport position per block and
 * tells listeners what changed since the last. advanceTransport() reads the host, advanceClock()
 * decides whether the host or the internal clock leads, and chooseTempo() then settles the tempo.
 * sendTransportMessages() compares the new position with the stored one, so storePosition() has to
 * come after it. Tempo, transport, signature and resync messages go to one list of listeners,
 * beats and grid ticks to another.
 */
#include "core/controller/TempoBroadcaster.h"

namespace vexa
{
namespace
{
using Position = TempoBroadcaster::Position;

constexpr double defaultBpm = 120.0;

bool isUsableTempo (double bpm) noexcept { return std::isfinite (bpm) && bpm > 0.0; }

std::optional<Position> readPlayHead (const juce::AudioPlayHead* playHead)
{
    const auto info = playHead != nullptr ? playHead->getPosition() : juce::nullopt;

    if (! info)
        return {};

    Position position;
    // A host may leave out any of these fields, so each has a fallback of its own.
    position.bpm = info->getBpm().orFallback (defaultBpm);
    position.timeInSamples = info->getTimeInSamples().orFallback (0);
    position.timeInSeconds = info->getTimeInSeconds().orFallback (0.0);
    position.editOriginTime = info->getEditOriginTime().orFallback (0.0);
    position.ppqPosition = info->getPpqPosition().orFallback (0.0);
    position.ppqPositionOfLastBarStart = info->getPpqPositionOfLastBarStart().orFallback (0.0);
    position.frameRate = info->getFrameRate().orFallback (position.frameRate);
    position.isPlaying = info->getIsPlaying();
    position.isRecording = info->getIsRecording();
    position.isLooping = info->getIsLooping();

    // Catches a host that does report a tempo, but one that is zero, negative or not finite, which
    // the fallback above lets through.
    if (! isUsableTempo (position.bpm))
        position.bpm = defaultBpm;

    // Unless both numbers are positive, the signature that Position starts with stays.
    if (const auto signature = info->getTimeSignature(); signature && signature->numerator > 0 && signature->denominator > 0)
    {
        position.timeSigNumerator = signature->numerator;
        position.timeSigDenominator = signature->denominator;
    }

    if (const auto loop = info->getLoopPoints())
    {
        position.ppqLoopStart = loop->ppqStart;
        position.ppqLoopEnd = loop->ppqEnd;
    }

    return position;
}

Position advancedBy (Position position, int numSamples, double sampleRate) noexcept
{
    const auto seconds = numSamples / sampleRate;
    position.timeInSamples += numSamples;
    position.timeInSeconds += seconds;
    // Counts in quarter notes: 24000 samples at 48000 Hz are 0.5 seconds, which at 120 bpm moves
    // the position on by 1.0.
    position.ppqPosition += seconds * position.bpm / 60.0;
    return position;
}
} // namespace

void TempoBroadcaster::setBpm (double bpm)
{
    clock.setBpm (bpm);

    // The exchange yields the old tempo, so listeners hear of real changes only, while the clock
    // above is given the value each time.
    if (currentBpm.exchange (bpm) != bpm)
        tempoListeners.call ([bpm] (TempoListener& listener) { listener.tempoChanged (bpm); });
}

Position TempoBroadcaster::getLastPosition() const noexcept
{
    const std::scoped_lock guard (positionLock);
    return lastPosition;
}

void TempoBroadcaster::storePosition (const Position& position) noexcept
{
    const std::scoped_lock guard (positionLock);
    lastPosition = position;
    hostIsPlaying = position.isPlaying;
}

void TempoBroadcaster::addTempoListener (TempoListener* listener)
{
    tempoListeners.add (listener);

    // The new listener gets the present state directly, since later messages are sent only when
    // something changes.
    const auto bpm = getBpm();
    const auto position = getLastPosition();
    listener->tempoChanged (isUsableTempo (bpm) ? bpm : defaultBpm);
    listener->onSignatureChange (position.timeSigNumerator, position.timeSigDenominator);
    listener->onTransportChange (position.isPlaying, position.ppqPosition);
}

void TempoBroadcaster::applyInternalClockChange (int numSamples)
{
    currentGrid = clock.processAndCheckGrid (numSamples, clock.createPositionInfo());
    // Read again after the clock has moved, so that listeners and the stored position get the end
    // of this step and not its start.
    const auto position = clock.createPositionInfo();
    sendTransportMessages (position, currentGrid);
    storePosition (position);
}

void TempoBroadcaster::sendTransportStateToListeners (bool isPlaying)
{
    // Leaves the stored position alone, so the next comparison in sendTransportMessages() knows
    // nothing of this message.
    tempoListeners.call ([isPlaying] (TempoListener& listener) { listener.onTransportChange (isPlaying, 0.0); });
}

//==============================================================================
void TempoBroadcaster::advanceTransport (const Block& block)
{
    auto host = block.isOffline ? std::nullopt : readPlayHead (block.playHead);

    // A play head that answers nothing still stands for a host, at the default tempo.
    const auto hostTempo = block.isOffline ? getBpm() : host ? host->bpm : block.playHead != nullptr ? defaultBpm : -1.0;

    // The tempo was taken above, so it still counts when the host's position is dropped here. The
    // play head is read as standing at the start of the host's block, so a later chunk adds its
    // offset.
    if (! clock.isExternalClockAllowed())
        host.reset();
    else if (host && block.chunkOffset != 0)
        host = advancedBy (*host, block.chunkOffset, block.hostSampleRate);

    advanceClock (block, host);
    // Comes after the clock has advanced, so the clock gets a newly chosen tempo only once this
    // block is done.
    setBpm (chooseTempo (hostTempo, block.bpmOverride));
}

void TempoBroadcaster::advanceClock (const Block& block, const std::optional<Position>& host)
{
    // Where a play head that doesn't answer would have spoken, the clock's own position stands in, though as no host
    // that plays: taken for one, its position in whole milliseconds would set a synced clock back to the millisecond every
    // block and hold one that prefers the host where it stood, and its own stop would stop the start that follows.
    const auto useOwnPosition = block.isOffline || (block.playHead != nullptr && clock.isExternalClockAllowed());
    auto reference = host ? *host : useOwnPosition ? clock.createPositionInfo() : Position();

    if (! host)
    {
        // Without a host the reference carries the tempo that was set last.
        reference.bpm = getBpm();
        reference.isPlaying = false;
    }

    if (block.isOffline || clock.shouldUseInternalInfo (reference))
    {
        currentGrid = clock.processAndCheckGrid (block.numSamples, reference);
        auto position = clock.createPositionInfo();

        if (! block.isOffline)
            clock.checkExternalStop (position, reference);

        sendTransportMessages (position, currentGrid);
        storePosition (position);
        return;
    }

    currentGrid = clock.updateFromExternalInfo (reference, block.numSamples);

    // Without a host nothing is sent, yet a default Position is stored below and becomes what the
    // next block is compared with.
    if (host)
        sendTransportMessages (*host, currentGrid);

    storePosition (host.value_or (Position()));
}

double TempoBroadcaster::chooseTempo (double hostTempo, double bpmOverride) const noexcept
{
    // A host tempo of -1, which stands for no play head, ends here: an override of 90 gives 90,
    // and no usable override gives 120.
    if (! isUsableTempo (hostTempo))
        return isUsableTempo (bpmOverride) ? bpmOverride : defaultBpm;

    // With the host at 100 and an override of 140 the result is 140, but 100 if the tempo is
    // linked to the sync mode and the internal clock isn't allowed.
    const auto followsHost = clock.isBpmLinkedToSyncMode() && ! clock.isInternalClockAllowed();
    return isUsableTempo (bpmOverride) && ! followsHost ? bpmOverride : hostTempo;
}

void TempoBroadcaster::sendTransportMessages (const Position& now, const InternalClock::GridInfo& grid)
{
    const auto before = getLastPosition();

    if (grid.resync)
        tempoListeners.call ([&] (TempoListener& listener) { listener.onResync (now.ppqPosition); });

    // The first grid tick repeats the transport state even if it hasn't changed.
    if (now.isPlaying != before.isPlaying || (grid.change && grid.first))
        tempoListeners.call ([&] (TempoListener& listener) { listener.onTransportChange (now.isPlaying, now.ppqPosition); });

    if (now.timeSigNumerator != before.timeSigNumerator || now.timeSigDenominator != before.timeSigDenominator)
        tempoListeners.call ([&] (TempoListener& listener) { listener.onSignatureChange (now.timeSigNumerator, now.timeSigDenominator); });

    // Beats are counted in units of the denominator: in 6/8 this is 2.0, so moving from 1.4 to 1.5
    // quarters goes from beat 2 to beat 3.
    const auto beatsPerQuarter = now.timeSigDenominator * 0.25;

    if (const auto beat = (int) (now.ppqPosition * beatsPerQuarter); beat != (int) (before.ppqPosition * beatsPerQuarter))
    {
        const auto isNewBar = now.ppqPositionOfLastBarStart == 0.0
                                  ? beat % now.timeSigDenominator == 0
                                  : now.ppqPosition - now.ppqPositionOfLastBarStart < 1.0 / beatsPerQuarter;

        pulseListeners.call ([&] (TempoListener& listener) { listener.onBeatChange (beat, isNewBar); });
    }

    if (grid.change)
        pulseListeners.call ([&] (TempoListener& listener) { listener.onGridChange (grid.gridIndex, grid.timestamp, grid.first); });
}
} // namespace vexa
