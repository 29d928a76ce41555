/*
 * Runs a small transport state machine (stopped, internal, external) and finds the grid step that
 * falls in an audio block. changeState() and checkExternalStop() only leave a request in
 * nextState; processAndCheckGrid() takes it up in a later block, while updateFromExternalInfo()
 * switches at once when the host starts or stops. Both share uptime, which counts samples on the
 * clock's own run and is overwritten with the host's position when that is followed.
 * samplesPerStep links the tempo, rate and division to the counting, so each setter that changes
 * one of these works it out again.
 */
#include "base/tempo/InternalClock.h"

#include "base/tempo/TempoDivisions.h"

namespace vexa
{
void InternalClock::prepareToPlay (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    recalculateGridLength();
}

void InternalClock::setBpm (double newBpm) noexcept
{
    bpm = newBpm;
    recalculateGridLength();
}

void InternalClock::setGrid (bool enabled, int divisionIndex) noexcept
{
    // Stored before the length is worked out, which reads both values.
    gridDivision = divisionIndex;
    gridEnabled = enabled;
    recalculateGridLength();
}

void InternalClock::recalculateGridLength() noexcept
{
    // At least one sample, because processAndCheckGrid() divides by a step that is not 0. A "1/16"
    // at 120 BPM and 44100 Hz is 5512.5 samples, cut to 5512.
    if (gridEnabled)
        samplesPerStep = std::max<std::int64_t> (1, (std::int64_t) TempoDivisions::getSamples (bpm, sampleRate, gridDivision.load()));
}

void InternalClock::reset() noexcept
{
    mode = SyncMode::Inactive;
    state = nextState = State::Stopped;
    // 19 is one past the last division, so it counts as a quarter note. Turning the grid off
    // leaves samplesPerStep as it was, hence the explicit 0 below.
    setGrid (false, 19);
    internalClockWanted = stopsOnExternalStop = keepsOwnTempo = nextGridIsFirst = hostWasPlaying = false;
    uptime = samplesToNextStep = samplesPerStep = 0;
    pendingTimestamp = gridIndex = 0;
}

bool InternalClock::isInternalClockAllowed() const noexcept
{
    // Read once, so that all three comparisons judge the same mode even if another thread changes
    // it meanwhile.
    const auto current = mode.load();
    return current == SyncMode::InternalOnly || current == SyncMode::PreferInternal || current == SyncMode::SyncInternal;
}

InternalClock::State InternalClock::getStateAfterExternalStop() const noexcept
{
    return internalClockWanted && ! stopsOnExternalStop ? State::Internal : State::Stopped;
}

std::int64_t InternalClock::toSamples (const Position& position) const noexcept
{
    return std::llround (TempoDivisions::getSamples (position.bpm, sampleRate, position.ppqPosition));
}

bool InternalClock::changeState (int timestamp, bool internal, bool start) noexcept
{
    if (mode == SyncMode::Inactive)
        return false;

    // Noted before the request can be refused: an internal start turned down while the host plays
    // still lets the internal clock take over when the host stops.
    if (internal)
        internalClockWanted = start;

    const auto requested = ! start ? State::Stopped : internal ? State::Internal : State::External;
    const auto isExternalStop = ! internal && ! start;
    // Where the internal clock is allowed, a running one beats requests from the host; in the
    // other modes a running host beats internal requests.
    const auto isOutranked = isInternalClockAllowed() ? ! internal && state == State::Internal : internal && state == State::External;

    if (requested == state || isOutranked || (isExternalStop && mode == SyncMode::SyncInternal))
        return false;

    // The timestamp goes first, so that an audio thread which sees the new state also finds the
    // sample that belongs to it.
    pendingTimestamp = timestamp;
    nextState = isExternalStop ? getStateAfterExternalStop() : requested;
    return true;
}

bool InternalClock::shouldUseInternalInfo (const Position& host) const noexcept
{
    return isInternalClockAllowed() || (mode == SyncMode::PreferExternal && ! host.isPlaying && state != State::External);
}

InternalClock::Position InternalClock::createPositionInfo() const noexcept
{
    Position position;
    position.bpm = bpm;
    position.timeSigNumerator = position.timeSigDenominator = 4;
    position.timeInSamples = uptime;
    position.isPlaying = isPlaying();

    // The position moves in whole milliseconds. At 120 BPM and 44100 Hz, 22050 samples are 500 ms,
    // which is 1.0 quarter notes.
    const auto milliseconds = std::trunc (1000.0 * (double) position.timeInSamples / sampleRate);
    position.ppqPosition = milliseconds / TempoDivisions::getMilliseconds (position.bpm, TempoDivisions::quarterNote);
    return position;
}

void InternalClock::checkExternalStop (Position& used, const Position& host) noexcept
{
    // The exchange runs on every call, so the stop is seen once, in the first block where the host
    // no longer plays.
    if (std::exchange (hostWasPlaying, host.isPlaying) && ! host.isPlaying)
    {
        nextState = State::Stopped;
        used.isPlaying = false;
    }
}

InternalClock::GridInfo InternalClock::followHostTransport (const Position& host, bool hostPlays) noexcept
{
    GridInfo info;

    if (hostPlays || mode != SyncMode::SyncInternal)
    {
        nextState = hostPlays ? State::External : getStateAfterExternalStop();
        pendingTimestamp = 0;
    }

    // Must read state before the next line replaces it: the host taking over from a running
    // internal clock counts as a first step.
    info.change = info.first = hostPlays && mode == SyncMode::PreferExternal && state == State::Internal;
    state = nextState.load();

    if (state == State::External && gridEnabled)
    {
        // A host that starts exactly on a step reports it here, as position 2.0 with "1/16" gives
        // index 8. Otherwise the next step reached is marked as the first.
        const double stepLength = TempoDivisions::getFactor (gridDivision);
        const auto startsOnStep = std::fmod (host.ppqPosition, stepLength) == 0.0;
        nextGridIsFirst = ! startsOnStep;

        if (startsOnStep)
            return { .change = true, .first = true, .gridIndex = (int) (host.ppqPosition / stepLength) };
    }

    return info;
}

InternalClock::GridInfo InternalClock::updateFromExternalInfo (const Position& host, int numSamples) noexcept
{
    if (mode == SyncMode::Inactive)
        return {};

    const auto hostPlays = host.isPlaying && ! isInternalClockAllowed();
    auto info = hostPlays != (state == State::External) ? followHostTransport (host, hostPlays) : GridInfo();

    const auto now = toSamples (host);
    const auto before = uptime.exchange (now);
    // Normal playback moves on by about one block. Going backwards, or ahead by three blocks or
    // more (1536 samples for blocks of 512), is taken as a jump.
    info.resync = host.isPlaying && (now < before || now >= before + 3 * (std::int64_t) numSamples);

    if (! host.isPlaying || ! gridEnabled)
        return info;

    const double stepLength = TempoDivisions::getFactor (gridDivision);
    const auto blockLength = numSamples / TempoDivisions::getSamples (host.bpm, sampleRate, 1.0);
    // A step falls in the block when its start and end lie in different steps. With "1/16" at 120
    // BPM and 44100 Hz, 512 samples from 0.24 end near 0.263, so step 1 is reported at sample 220.
    const auto endStep = (int) ((host.ppqPosition + blockLength) / stepLength);

    if (endStep != (int) (host.ppqPosition / stepLength))
    {
        info.change = true;
        info.first |= nextGridIsFirst.exchange (false);
        info.gridIndex = endStep;
        info.timestamp = (std::uint16_t) (int) TempoDivisions::getSamples (bpm, sampleRate, endStep * stepLength - host.ppqPosition);
    }

    return info;
}

InternalClock::GridInfo InternalClock::processAndCheckGrid (int numSamples, const Position& host) noexcept
{
    if (! (keepsOwnTempo && isInternalClockAllowed()))
        bpm = host.bpm;

    // Each block too, so that a length worked out on another thread as the tempo or the grid changed lasts no longer.
    recalculateGridLength();

    if (mode == SyncMode::Inactive)
        return {};

    // The length of the last grid that was on: 0 until a grid is first set.
    const std::int64_t step = samplesPerStep;

    if (mode == SyncMode::SyncInternal && host.isPlaying && step != 0)
    {
        uptime = toSamples (host);
        // The outer remainder turns a full step into 0 when the host is exactly on one, so that
        // step falls at the start of this block.
        samplesToNextStep = (step - uptime % step) % step;
    }

    if (const auto next = nextState.load(); state.exchange (next) != next)
    {
        const auto timestamp = pendingTimestamp.exchange (0);
        // The clock started at the timestamp, so only the rest of the block has been played: 412
        // of 512 samples for a start at 100.
        uptime = numSamples - timestamp;
        samplesToNextStep = step - uptime;
        gridIndex = 0;

        if (next == State::Stopped || ! gridEnabled)
            return {};

        return { .change = true, .first = true, .timestamp = (std::uint16_t) timestamp };
    }

    if (! isPlaying())
    {
        uptime = 0;
        return {};
    }

    uptime += numSamples;
    samplesToNextStep -= numSamples;

    // At exactly 0 the step lies on the first sample of the next block and is left to it.
    if (samplesToNextStep >= 0 || step == 0)
        return {};

    // A block reports one step. When several fall in it, that is the last, so that the count keeps up with the time.
    const auto numSteps = (step - 1 - samplesToNextStep) / step;
    // With a step of 200, 100 samples to go and a block of 512, the count falls to -412. Three
    // steps are added, leaving 188, and the last one lies at 512 + 188 - 200 = 500.
    samplesToNextStep += numSteps * step;
    gridIndex += (int) numSteps;

    if (! gridEnabled)
        return {};

    // A start in a block longer than a step can leave the next step already overdue; it is then
    // reported at sample 0.
    const auto timestamp = std::max<std::int64_t> (0, numSamples + samplesToNextStep - step);
    return { .change = true, .first = nextGridIsFirst.exchange (false), .timestamp = (std::uint16_t) timestamp, .gridIndex = gridIndex };
}
} // namespace vexa
