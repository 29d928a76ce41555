/*
 * Plays short overlapping windows of an audio file while notes are held. Events keep the list of
 * held notes; for each frame renderFrame() may start a grain for one of them, then sums the grains
 * that sound, which run to their end after the notes are let go. The setters and reset() leave
 * their values in atomics for the audio thread. Grains point into the file's samples, so they are
 * rendered only under the data's read lock and are all freed when the data changes.
 */
#include "nodes/library/core/Granulator.h"

#include "data/audio/MultiChannelAudioBuffer.h"
#include "data/audio/NotePlayData.h"

namespace nodalis::core
{
void granulator::createParameters (NodeParameterDataList& list)
{
    list.add<&granulator::setPosition> (this, { .name = "Position" });
    list.add<&granulator::setPitch> (this, { .name = "Pitch", .min = 0.5, .max = 2, .centre = 1, .defaultValue = 1 });
    list.add<&granulator::setGrainSize> (this, { .name = "GrainSize", .min = 20, .max = 800, .defaultValue = 80 });
    list.add<&granulator::setDensity> (this, { .name = "Density" });
    list.add<&granulator::setSpread> (this, { .name = "Spread" });
    list.add<&granulator::setDetune> (this, { .name = "Detune" });
}

granulator::Timing granulator::getTiming() const noexcept
{
    Timing t;
    t.grainLength = grainSizeMs * 0.001 * sampleRate;
    // At 80 ms, 44100 Hz, pitch 1 and density 0 a grain is 3528 samples and the spacing half of
    // it, 1764; the gain is then 0.5 to the power of 0.3, about 0.81.
    t.spacing = std::max (400, (int) ((1.0 / pitch) * t.grainLength * (1.0 - density)) / 2);
    t.gainCompensation = t.grainLength > 0.0 ? std::pow ((float) t.spacing / (float) t.grainLength, 0.3f) : 1.0f;
    return t;
}

void granulator::setPosition (double value) noexcept
{
    position = (float) std::clamp (value, 0.0, 1.0);

    if (! externalData.isXYZ && externalData.obj != nullptr)
        externalData.setDisplayedValue (externalData.numSamples * position - getTiming().grainLength);
}

void granulator::setPitch (double value) noexcept
{
    pitch = value;
    pendingPitch = value;
}

void granulator::setGrainSize (double milliseconds) noexcept { grainSizeMs = (int) std::clamp (milliseconds, 20.0, 800.0); }
void granulator::setDensity (double value) noexcept { density = std::clamp (value, 0.0, 0.99); }

void granulator::setExternalData (const plyx::ExternalData& data, int slotIndex)
{
    base::setExternalData (data, slotIndex);

    if (data.sampleRate != 0.0)
        fileSampleRate = data.sampleRate;

    // The write lock that the caller holds keeps the audio thread out of the grains.
    for (auto& grain : grains)
        grain.state = Grain::Free;

    clearNotesRequested = true;
}

void granulator::prepare (const PrepareSpecs& specs) noexcept { sampleRate = specs.sampleRate; }

void granulator::handleVexaEvent (vexa::VexaEvent& event) noexcept
{
    using Type = vexa::VexaEvent::Type;

    // A pending clear comes before the event, since renderFrame() would otherwise carry it out
    // later and drop a note that began after the reset.
    if (clearNotesRequested.exchange (false))
        numHeld = numSustained = 0;

    switch (event.getType())
    {
        case Type::Controller:
            if (event.getControllerNumber() == 64)
            {
                // Controller 64 is MIDI's sustain pedal. A value of 64 still counts as up, 65 as
                // down.
                sustain = event.getControllerValue() > 64;

                if (! sustain)
                {
                    const auto deferred = numSustained;
                    numSustained = 0;

                    for (int i = 0; i < deferred; ++i)
                        handleNoteOff (sustainedNoteOffs[(size_t) i]);
                }
            }
            break;

        case Type::AllNotesOff: numHeld = numSustained = 0; break;

        case Type::NoteOn:
            // The array has one slot more than the notes that may be held: with 7 held, an eighth
            // is written to index 7, the count stays at 7, and that note is never picked.
            heldNotes[(size_t) numHeld] = event;
            numHeld = std::min (numHeld + 1, maxHeldNotes);
            break;

        case Type::NoteOff: handleNoteOff (event); break;

        default: break;
    }
}

void granulator::handleNoteOff (const vexa::VexaEvent& event) noexcept
{
    for (int i = 0; i < numHeld; ++i)
    {
        if (heldNotes[(size_t) i].getEventId() != event.getEventId())
            continue;

        if (sustain)
        {
            // While the pedal is down the note stays held and goes on starting grains; its
            // note-off is stored once, to be replayed when the pedal goes up.
            const auto begin = sustainedNoteOffs.begin(), end = begin + numSustained;

            if (numSustained < maxHeldNotes
                && std::none_of (begin, end, [&] (const vexa::VexaEvent& e) { return e.getEventId() == event.getEventId(); }))
                sustainedNoteOffs[(size_t) numSustained++] = event;
        }
        else
        {
            heldNotes[(size_t) i] = heldNotes[(size_t) (numHeld - 1)];
            --numHeld;
        }

        return;
    }
}

// Needs at least one held note, as the note index is taken modulo their number. The frame count
// advances only here, so that the spacing stands still while nothing is held.
void granulator::startGrain (const Timing& timing) noexcept
{
    const auto countBefore = frameCount++;

    if (countBefore - nextGrainAt < timing.spacing)
        return;

    auto& random = juce::Random::getSystemRandom();
    // Shifts the reference by up to 15 % of the spacing either way: with 1764 the next start comes
    // about 1500 to 2030 frames after this one. It is set before the checks below, so that a
    // failed start waits as well, instead of trying again on the next frame.
    nextGrainAt = (int) ((random.nextFloat() - 0.5f) * (float) timing.spacing * 0.3f + (float) frameCount);

    auto speed = fileSampleRate * pitch / sampleRate;
    vexa::NotePlayData play;
    const auto& note = heldNotes[(size_t) (noteIndex % numHeld)];

    const auto found = vexa::MultiChannelAudioBuffer::findXYZSample (externalData, play, note);

    // The next start picks its note afresh also when this one found no sample, so that a held note outside the set
    // does not keep the others from sounding.
    noteIndex = (int) (random.nextFloat() * 190.0f);

    if (! found)
        return;

    const auto root = externalData.isXYZ ? play.rootNote : 64.0;
    // A 48000 Hz file at 96000 Hz and pitch 1 moves by half a sample per frame; a note 12
    // semitones above the root doubles that.
    speed *= std::pow (2.0, (play.noteNumber - root) / 12.0);

    const auto numSamples = (int) play.channels[0].size();
    const auto window = (int) timing.grainLength;

    // A grain that does not fit into the file does not start.
    if (numSamples == 0 || window <= 0 || window > numSamples || window > (int) play.channels[1].size())
        return;

    const auto free = std::find_if (grains.begin(), grains.end(), [] (const Grain& g) { return g.state == Grain::Free; });

    if (free == grains.end())
        return;

    const auto base = (numSamples - 2.0 * timing.grainLength) * position;
    auto start = (int) (random.nextFloat() * spread * timing.grainLength + base);
    start -= start % 4;
    // A file shorter than two grains can make the base negative, and the spread can push the start
    // too far. The window check above keeps the upper limit from falling below 0.
    start = std::clamp (start, 0, numSamples - window);

    auto& grain = *free;

    grain.readPosition = 0.0;
    grain.envelope = 0.0f;
    grain.state = Grain::Attack;
    grain.left = play.channels[0].subspan ((size_t) start, (size_t) window);
    grain.right = play.channels[1].subspan ((size_t) start, (size_t) window);
    grain.fadeLength = window / 4;
    grain.fadeStep = grain.fadeLength > 0 ? 1.0f / (float) grain.fadeLength : 1.0f;
    grain.speed = speed * std::pow (2.0, (2.0 * random.nextFloat() - 1.0) * detune);
    const auto pan = (random.nextFloat() - 0.5f) * 2.0f * spread;
    grain.gain = 1.0f;
    grain.leftGain = 1.0f + pan;
    grain.rightGain = 1.0f - pan;
}

void granulator::Grain::render (float& leftSum, float& rightSum) noexcept
{
    const auto window = (int) left.size();
    const auto i = (int) readPosition;
    const auto f = (float) (readPosition - i);
    const auto at = [&] (std::span<const float> channel, int index) { return channel[(size_t) std::clamp (index, 0, window - 1)]; };
    // Squaring bends the linear envelope: halfway through a fade the gain is a quarter.
    const auto g = envelope * envelope * gain;

    const auto l = at (left, i) + (at (left, i + 1) - at (left, i)) * f;
    const auto r = at (right, i) + (at (right, i + 1) - at (right, i)) * f;
    leftSum += l * g * leftGain;
    rightSum += r * g * rightGain;

    readPosition += speed;
    const auto v = (int) readPosition;
    // Counts the limits passed, which gives the enum's values in order: with a window of 3528 and
    // a fade of 882 the state is Attack up to 881, Sustain from 882, Release from 2646 and Free
    // from 3528.
    state = (v >= window - fadeLength ? 1 : 0) + (v >= fadeLength ? 1 : 0) + (v >= window ? 1 : 0);

    if (state == Attack)
        envelope += fadeStep * (float) speed;
    else if (state == Sustain)
        envelope = 1.0f;
    else if (state == Release)
        envelope -= fadeStep * (float) speed;
}

void granulator::renderFrame (float& left, float& right, const Timing& timing) noexcept
{
    if (clearNotesRequested.exchange (false))
        numHeld = numSustained = 0;

    if (const auto newPitch = pendingPitch.exchange (0.0); newPitch > 0.0)
    {
        for (auto& grain : grains)
        {
            grain.speed = newPitch;
            grain.gain *= std::pow ((float) newPitch, 0.3f);
        }
    }

    if (numHeld > 0)
        startGrain (timing);

    auto leftSum = 0.0f, rightSum = 0.0f;

    for (auto& grain : grains)
        if (grain.state != Grain::Free)
            grain.render (leftSum, rightSum);

    left += leftSum * timing.gainCompensation;
    right += rightSum * timing.gainCompensation;
}

template <typename Function>
void granulator::withAudio (Function&& function) noexcept
{
    // The lock is only tried, so that the audio thread does not wait for a writer. If that fails,
    // or there is no audio, the input stays as it is and the grains stand still.
    const vexa::SpinReadWriteLock::ScopedTryReadLock guard (externalData.getDataLock());

    if (guard && ! externalData.isEmpty())
        function();
}

void granulator::process (const ProcessDataDyn& block) noexcept
{
    if (block.getNumChannels() == 2)
        withAudio (
            [&]
            {
                // Worked out once for the block, so that a new grain size or density counts from
                // the next block, while processFrame() takes it up at the next frame.
                const auto timing = getTiming();

                for (int i = 0; i < block.numSamples; ++i)
                    renderFrame (block.channels[0][i], block.channels[1][i], timing);
            });
}

void granulator::processFrame (Frame frame) noexcept
{
    if (frame.size() == 2)
        withAudio ([&] { renderFrame (frame[0], frame[1], getTiming()); });
}
} // namespace nodalis::core
