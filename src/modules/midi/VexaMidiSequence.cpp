/*
 * Holds MIDI tracks in 960-tick time and serves them to playback, to event and rectangle lists,
 * and to storage. Files and stored trees both end up in loadFrom(), which strips the tracks down
 * to their channel events and keeps tempo, signature and bars apart from them. Playback moves one
 * shared cursor, the index of the last event played: getNextEvent() advances it, and
 * getMatchingNoteOffForCurrentEvent() and getLastPlayedNotePosition() read it afterwards. Edits
 * that swap tracks reset the cursor or carry it over by time, since an index means nothing in
 * another track. Lengths come from a fixed value, the bars or the events, in that order.
 */
#include "modules/midi/VexaMidiSequence.h"

#include "base/files/Decoding.h"
#include "base/files/MidiFileDecoding.h"
#include "compression/zstd/ZCompressor.h"

namespace vexa
{
namespace
{
// A note-on with velocity 0 counts as a note-off here, and isPlayableNoteOn() leaves it out, so no
// message is both.
bool isNoteOff (const juce::MidiMessage& message) noexcept { return message.isNoteOff (true); }

bool isPlayableNoteOn (const juce::MidiMessage& message) noexcept { return message.isNoteOn (false); }

double getLastTimestamp (const juce::MidiMessageSequence& track) noexcept
{
    // An empty track has no last event to ask for a time, so its length is 0.
    return track.getNumEvents() > 0 ? track.getEndTime() : 0.0;
}

/** The time of the event at the index, if there is one. */
std::optional<double> timestampAt (const juce::MidiMessageSequence* track, int index) noexcept
{
    // A cursor of -1, meaning that nothing has been played yet, also ends here and gives no time.
    if (track == nullptr || ! juce::isPositiveAndBelow (index, track->getNumEvents()))
        return std::nullopt;

    return track->getEventPointer (index)->message.getTimeStamp();
}

/** The cursor that has played up to the time in another track: what lies at that time counts as played, what lies after
    it is still to come.
*/
int cursorAfter (const juce::MidiMessageSequence& track, double playedTime) noexcept
{
    // JUCE returns the first event at or after the time, so events at exactly that time still have
    // to be stepped over. With events at 0, 480, 480 and 960 and a played time of 480, the index
    // goes from 1 to 3 and the cursor becomes 2; the event at 960 is next.
    auto index = track.getNextIndexAtTime (playedTime);

    while (index < track.getNumEvents() && track.getEventPointer (index)->message.getTimeStamp() <= playedTime)
        ++index;

    return index - 1;
}
} // namespace

//==============================================================================
double VexaMidiSequence::TimeSignature::calculateNumBars (double lengthInQuarters, bool toWholeQuarters)
{
    if (toWholeQuarters)
        lengthInQuarters = std::ceil (lengthInQuarters);

    // The inverse of getNumQuarters(). In 6/8, 6 quarters give 6 * 8 * 0.25 / 6 = 2 bars, and 2
    // bars give 2 / 8 * 4 * 6 = 6 quarters again.
    numBars = lengthInQuarters * denominator * 0.25 / nominator;
    return numBars;
}

double VexaMidiSequence::TimeSignature::getShortestLoop() const noexcept
{
    // A sequence without bars has no step to keep, rather than one of infinite length.
    const auto steps = denominator * numBars;
    // Four bars with a denominator of 4 have 16 steps, so the shortest loop is 1/16 = 0.0625 of
    // the sequence.
    return steps > 0.0 ? 1.0 / steps : 0.0;
}

void VexaMidiSequence::TimeSignature::setLoopStart (double normalisedStart)
{
    // The loop end stays put and the start gives way. With four bars of 4/4 and an end of 0.5, a
    // requested start of 0.49 becomes 0.4375.
    auto start = std::min (normalisedStart, normalisedLoopRange.getEnd() - getShortestLoop());
    auto end = std::max (normalisedLoopRange.getEnd(), start);
    normalisedLoopRange = { start, end };
}

void VexaMidiSequence::TimeSignature::setLoopEnd (double normalisedEnd)
{
    // The mirror of setLoopStart(): the start stays put and the end is pushed out. With four bars
    // of 4/4 and a start of 0.5, a requested end of 0.51 becomes 0.5625.
    auto end = std::max (normalisedEnd, normalisedLoopRange.getStart() + getShortestLoop());
    auto start = std::min (normalisedLoopRange.getStart(), end);
    normalisedLoopRange = { start, end };
}

juce::ValueTree VexaMidiSequence::TimeSignature::exportAsValueTree() const
{
    juce::ValueTree tree ("TimeSignature");
    tree.setProperty ("NumBars", numBars, nullptr);
    tree.setProperty ("Nominator", nominator, nullptr);
    tree.setProperty ("Denominator", denominator, nullptr);
    tree.setProperty ("LoopStart", normalisedLoopRange.getStart(), nullptr);
    tree.setProperty ("LoopEnd", normalisedLoopRange.getEnd(), nullptr);
    tree.setProperty ("Tempo", bpm, nullptr);
    return tree;
}

void VexaMidiSequence::TimeSignature::restoreFromValueTree (const juce::ValueTree& tree)
{
    numBars = tree.getProperty ("NumBars", 0.0);
    nominator = tree.getProperty ("Nominator", 4.0);
    denominator = tree.getProperty ("Denominator", 4.0);

    const double start = tree.getProperty ("LoopStart", 0.0);
    // The start is applied first, against the end of the old range, which is stretched if it lies
    // before the new start. The stored end then replaces it below.
    normalisedLoopRange = { start, std::max (start, normalisedLoopRange.getEnd()) };

    const double end = tree.getProperty ("LoopEnd", 1.0);
    // The stored end wins over a start that lies behind it. A stored start of 0.75 with an end of
    // 0.5 gives the empty range 0.5 to 0.5.
    normalisedLoopRange = { std::min (normalisedLoopRange.getStart(), end), end };

    bpm = tree.getProperty ("Tempo", 120.0);
}

juce::var VexaMidiSequence::TimeSignature::toDynamicObject() const
{
    // The counted pointer owns the object until the returned var holds its own reference. The
    // properties are copied from the exported tree, so scripts see the same names as the stored
    // data.
    auto object = juce::DynamicObject::Ptr (new juce::DynamicObject());
    const auto tree = exportAsValueTree();

    for (int i = 0; i < tree.getNumProperties(); ++i)
        object->setProperty (tree.getPropertyName (i), tree.getProperty (tree.getPropertyName (i)));

    return juce::var (object.get());
}

//==============================================================================
VexaMidiSequence::VexaMidiSequence() { lock.setEnabled (true); }

int VexaMidiSequence::getNumEvents() const noexcept
{
    const auto* track = getCurrentTrack();
    return track != nullptr ? track->getNumEvents() : 0;
}

const juce::MidiMessageSequence* VexaMidiSequence::getReadPointer (int trackIndex) const noexcept
{
    // OwnedArray returns null for an index outside the array, which is where the null result for a
    // bad index or an empty sequence comes from.
    return tracks[trackIndex == -1 ? currentTrackIndex.load() : trackIndex];
}

juce::String VexaMidiSequence::getId() const
{
    // The id has a lock of its own, so reading or changing it doesn't wait for the track lock. The
    // string is copied while the lock is held, because setId() may replace it on another thread.
    const juce::SpinLock::ScopedLockType guard (idLock);
    return id;
}

void VexaMidiSequence::setId (const juce::String& newId)
{
    const juce::SpinLock::ScopedLockType guard (idLock);
    id = newId;
}

double VexaMidiSequence::getLengthInQuarters() const
{
    const SpinReadWriteLock::ScopedReadLock guard (lock);

    // The value -1 marks that no fixed length is set. A bar count of 0 in the next test likewise
    // means that the bars are unknown.
    if (artificialLengthInQuarters != -1.0)
        return artificialLengthInQuarters;

    if (signature.numBars != 0.0)
        return signature.getNumQuarters();

    return tracks.isEmpty() ? 0.0 : getLastTimestamp (*tracks.getFirst()) / TicksPerQuarter;
}

double VexaMidiSequence::getLength() const
{
    const SpinReadWriteLock::ScopedReadLock guard (lock);
    return getLengthUnlocked();
}

// For callers that already hold the lock. Without a fixed length or bars it takes the latest event
// of all tracks, whereas getLengthInQuarters() looks at the first track alone.
double VexaMidiSequence::getLengthUnlocked() const noexcept
{
    if (artificialLengthInQuarters != -1.0)
        return artificialLengthInQuarters * TicksPerQuarter;

    if (signature.numBars != 0.0)
        return signature.getNumQuarters() * TicksPerQuarter;

    double length = 0.0;

    for (const auto* track : tracks)
        length = std::max (length, getLastTimestamp (*track));

    return length;
}

VexaMidiSequence::TimeSignature VexaMidiSequence::getTimeSignature() const noexcept
{
    const SpinReadWriteLock::ScopedReadLock guard (lock);
    return signature;
}

void VexaMidiSequence::setLengthInQuarters (double quarters)
{
    const SpinReadWriteLock::ScopedWriteLock guard (lock);
    artificialLengthInQuarters = quarters;
    // The bars are kept in step with the fixed length, since the exported signature carries only
    // the bars. 6 quarters in 3/4 are stored as 6 * 4 * 0.25 / 3 = 2 bars.
    signature.numBars = quarters * signature.denominator * 0.25 / signature.nominator;
}

void VexaMidiSequence::setLengthFromTimeSignature (TimeSignature newSignature)
{
    const SpinReadWriteLock::ScopedWriteLock guard (lock);
    signature = newSignature;
    // The bars of the new signature define the length: 2 bars of 3/4 fix it at 2 / 4 * 4 * 3 = 6
    // quarters. From then on this length takes precedence over the events.
    artificialLengthInQuarters = signature.getNumQuarters();
    signature.calculateNumBars (artificialLengthInQuarters, false);
}

//==============================================================================
void VexaMidiSequence::createEmptyTrack()
{
    const SpinReadWriteLock::ScopedWriteLock guard (lock);
    tracks.add (new juce::MidiMessageSequence());
    // The new track becomes the current one, so the cursor must start before its first event.
    currentTrackIndex = tracks.size() - 1;
    lastPlayedIndex = -1;
}

void VexaMidiSequence::replaceCurrentTrack (std::unique_ptr<juce::MidiMessageSequence> track)
{
    // Freed once the audio thread may read again.
    std::unique_ptr<juce::MidiMessageSequence> replaced;
    // The guard is declared after the pointer above it, and locals are destroyed in reverse order,
    // so the lock is released before the old track is deleted.
    const SpinReadWriteLock::ScopedWriteLock guard (lock);

    if (juce::isPositiveAndBelow (currentTrackIndex.load(), tracks.size()))
    {
        if (tracks[currentTrackIndex] == track.get())
        {
            // The sequence already owns this very track. Releasing the pointer stops it from
            // deleting a track that is still in the array.
            track.release();
            return;
        }

        // Playback goes on at the same time in the new events.
        if (const auto playedTime = timestampAt (getCurrentTrack(), lastPlayedIndex))
            lastPlayedIndex = cursorAfter (*track, *playedTime);
        else
            lastPlayedIndex = -1;

        replaced.reset (tracks[currentTrackIndex]);
        // Passing false keeps the array from deleting the old track, which now belongs to the
        // local pointer.
        tracks.set (currentTrackIndex, track.release(), false);
    }
    else
    {
        // With no tracks and a current index of 0, the appended track becomes the current one.
        tracks.add (track.release());
    }
}

void VexaMidiSequence::keepOnlyCurrentTrack()
{
    const SpinReadWriteLock::ScopedWriteLock guard (lock);

    if (! juce::isPositiveAndBelow (currentTrackIndex.load(), tracks.size()))
        return;

    // The track has to leave the array before clear(), which deletes whatever is still in it.
    std::unique_ptr<juce::MidiMessageSequence> kept (tracks.removeAndReturn (currentTrackIndex));
    tracks.clear();
    tracks.add (kept.release());
    currentTrackIndex = 0;
    lastPlayedIndex = -1;
}

void VexaMidiSequence::setCurrentTrackIndex (int index)
{
    if (index >= tracks.size() || index == currentTrackIndex)
        return;

    const SpinReadWriteLock::ScopedReadLock guard (lock);
    // The time is read before the index changes, because the cursor only has a meaning in the
    // track it was counted in.
    const auto playedTime = timestampAt (getCurrentTrack(), lastPlayedIndex);
    currentTrackIndex = std::clamp (index, 0, tracks.size() - 1);

    // If the old track had played up to 960 and the new one has events at 0, 480, 960 and 1440,
    // the cursor becomes 2 and 1440 is played next. If no event had been played, the cursor stays
    // as it is.
    if (playedTime)
        lastPlayedIndex = cursorAfter (*getCurrentTrack(), *playedTime);
}

void VexaMidiSequence::loadFrom (const juce::MidiFile& file)
{
    juce::MidiMessageSequence tempoEvents, signatureEvents;
    file.findAllTempoEvents (tempoEvents);
    file.findAllTimeSigEvents (signatureEvents);
    tempoEvents.sort();
    signatureEvents.sort();

    // One tempo is kept for the whole sequence, so the last tempo event wins. 0.5 seconds per
    // quarter give 120 bpm. The lower bound of 0.0001 prevents a division by zero, and a file
    // without tempo events leaves the bpm unchanged.
    for (const auto* holder : tempoEvents)
        signature.bpm = std::clamp (60.0 / std::max (holder->message.getTempoSecondsPerQuarterNote(), 0.0001), 1.0, 1000.0);

    signature.nominator = signature.denominator = 4.0;

    // The last signature event wins here too; a file without one gets the 4/4 set above.
    for (const auto* holder : signatureEvents)
    {
        int numerator = 4, denominator = 4;
        holder->message.getTimeSignatureInfo (numerator, denominator);
        signature.nominator = numerator;
        signature.denominator = denominator;
    }

    // A negative time format counts frames per second; taking it as 960 ticks is what reads the stored data back unchanged.
    const auto timeFormat = file.getTimeFormat();
    // A file with 480 ticks to the quarter gets a factor of 2, so its event at 480 moves to 960.
    const auto factor = timeFormat > 0 ? (double) TicksPerQuarter / timeFormat : 1.0;

    juce::OwnedArray<juce::MidiMessageSequence> newTracks;
    double largestTimestamp = 0.0;
    signature.numBars = 0.0;

    for (int i = 0; i < file.getNumTracks(); ++i)
    {
        juce::MidiMessageSequence track (*file.getTrack (i));

        // Going backwards keeps the indexes still to be visited valid when an event is deleted.
        for (int e = track.getNumEvents(); --e >= 0;)
            if (track.getEventPointer (e)->message.isSysEx())
                track.deleteEvent (e, false);

        for (int e = 0; e < track.getNumEvents();)
        {
            auto& message = track.getEventPointer (e)->message;

            if (message.isMetaEvent())
            {
                // The end marker gives the length in bars before it is deleted with the other meta
                // events. Its time isn't scaled yet, hence the factor. A marker at 7200 ticks of
                // 960 is 7.5 quarters, rounded up to 8, which is 2 bars of 4/4. With several
                // tracks, the last marker read decides.
                if (message.isEndOfTrackMetaEvent())
                    signature.numBars = std::ceil (factor * message.getTimeStamp() / TicksPerQuarter) * signature.denominator * 0.25
                                        / signature.nominator;

                track.deleteEvent (e, false);
                // The next event has moved into this index, so the index must not advance.
                continue;
            }

            if (factor != 1.0)
                message.setTimeStamp (message.getTimeStamp() * factor);

            ++e;
        }

        // Tracks without remaining events are dropped, such as one that held only tempo and
        // signature. Track indexes can therefore differ from those in the file.
        if (track.getNumEvents() > 0)
        {
            largestTimestamp = std::max (largestTimestamp, getLastTimestamp (track));
            // The JUCE copy constructor pairs note-ons with their note-offs again, so the links
            // that playback and the lists follow point into this copy.
            newTracks.add (new juce::MidiMessageSequence (track));
        }
    }

    // Without a usable end marker the bars come from the last event: 6000 ticks are 6.25 quarters,
    // rounded up to 7, which is 1.75 bars of 4/4.
    if (signature.numBars == 0.0)
        signature.numBars = std::ceil (largestTimestamp / TicksPerQuarter) * signature.denominator * 0.25 / signature.nominator;

    // The new tracks are built before the lock is taken, so it covers only the swap. The old ones
    // end up in the local array, which is destroyed after the guard.
    const SpinReadWriteLock::ScopedWriteLock guard (lock);
    tracks.swapWith (newTracks);
}

VexaMidiSequence::Ptr VexaMidiSequence::clone() const
{
    Ptr copy = new VexaMidiSequence();
    // The copy goes through the stored form, so whatever the tree doesn't carry starts at its
    // default, and tracks without events are not carried over.
    copy->restoreFromValueTree (exportAsValueTree());
    return copy;
}

//==============================================================================
void VexaMidiSequence::setPlaybackPosition (double normalisedPosition)
{
    const SpinReadWriteLock::ScopedReadLock guard (lock);

    // The cursor names the last event played, hence the -1. At 0.5 of 3840 ticks, with events at
    // 0, 960 and 1920, the next index is 2 and the cursor becomes 1, so the event at 1920 is still
    // played.
    if (const auto* track = getCurrentTrack())
        lastPlayedIndex = track->getNextIndexAtTime (getLengthUnlocked() * normalisedPosition) - 1;
}

VexaMidiSequence::EventHolder* VexaMidiSequence::getNextEvent (juce::Range<double> ticks)
{
    const SpinReadWriteLock::ScopedReadLock guard (lock);
    auto* track = getCurrentTrack();

    if (track == nullptr)
        return nullptr;

    auto next = lastPlayedIndex.load() + 1;

    // After the last event the track starts over at its first. Whether that event is due now is
    // decided by the range tests below.
    if (next >= track->getNumEvents())
    {
        lastPlayedIndex = -1;
        next = 0;
    }

    const auto length = getLengthUnlocked();
    const auto loopStart = signature.normalisedLoopRange.getStart() * length;
    const auto loopEnd = signature.normalisedLoopRange.getEnd() * length;
    auto* candidate = next < track->getNumEvents() ? track->getEventPointer (next) : nullptr;

    // Only an event that is handed out counts as played. A null result from the range tests leaves
    // the cursor where it is, so the same event is tried again in the next block.
    const auto take = [&] (int index)
    {
        lastPlayedIndex = index;
        return track->getEventPointer (index);
    };

    // The block reaches the loop end, so it covers two spans: up to the loop end, and from the
    // loop start on. For ticks 3800 to 3900 with a loop of 0 to 3840, wrapEnd is 60, and events in
    // 3800 to 3840 or 0 to 60 are due.
    if (ticks.getStart() <= loopEnd && loopEnd < ticks.getEnd())
    {
        const auto wrapEnd = std::max (ticks.getEnd() - loopEnd + loopStart, loopStart);

        if (candidate != nullptr)
        {
            const auto t = candidate->message.getTimeStamp();

            if ((ticks.getStart() <= t && t < loopEnd) || (loopStart <= t && t < wrapEnd))
                return take (next);

            // The next event lies before the loop end but in neither span, so it isn't due in this
            // block. Jumping to the loop start here would skip it.
            if (t < loopEnd)
                return nullptr;
        }

        // The next event lies at or behind the loop end, so playback jumps to the loop start.
        // Taking an event there moves the cursor, and later calls for the same block go on from it
        // through the candidate test above.
        for (auto index = track->getNextIndexAtTime (loopStart); index < track->getNumEvents(); ++index)
        {
            const auto& message = track->getEventPointer (index)->message;

            // A note-off found before any other event after the jump belongs to a note that
            // started before the loop start, so it is passed over.
            if (isNoteOff (message))
                continue;

            return message.getTimeStamp() >= loopStart && message.getTimeStamp() < wrapEnd ? take (index) : nullptr;
        }

        return nullptr;
    }

    if (candidate != nullptr && ticks.getStart() <= candidate->message.getTimeStamp() && candidate->message.getTimeStamp() < ticks.getEnd())
        return take (next);

    return nullptr;
}

VexaMidiSequence::EventHolder* VexaMidiSequence::getMatchingNoteOffForCurrentEvent() const noexcept
{
    const auto* track = getCurrentTrack();

    // The cursor must still be on the note-on that getNextEvent() just returned; another call to
    // it moves the cursor on. Events that aren't paired note-ons have no linked note-off and give
    // null.
    if (const auto index = lastPlayedIndex.load(); track != nullptr && juce::isPositiveAndBelow (index, track->getNumEvents()))
        return track->getEventPointer (index)->noteOffObject;

    return nullptr;
}

double VexaMidiSequence::getLastPlayedNotePosition() const
{
    const SpinReadWriteLock::ScopedReadLock guard (lock);
    const auto playedTime = timestampAt (getCurrentTrack(), lastPlayedIndex);
    const auto quarters = getLengthInQuarters();

    if (! playedTime || quarters <= 0.0)
        return 0.0;

    // An event at 1920 ticks in a sequence of 16 quarters gives 1920 / 15360 = 0.125.
    return *playedTime / (quarters * TicksPerQuarter);
}

//==============================================================================
juce::Array<VexaEvent> VexaMidiSequence::getEventList (double sampleRate, double bpm, TimestampFormat format) const
{
    juce::Array<VexaEvent> list;
    list.ensureStorageAllocated (getNumEvents());

    const SpinReadWriteLock::ScopedReadLock guard (lock);
    const auto* track = getCurrentTrack();

    if (track == nullptr)
        return list;

    const auto samplesPerQuarter = getSamplesPerQuarter (sampleRate, bpm);
    const auto inTicks = (format == TimestampFormat::UseSequenceSetting ? timestampFormat : format) == TimestampFormat::Ticks;
    const auto length = getLengthUnlocked();

    const auto convert = [&] (const juce::MidiMessage& message)
    {
        VexaEvent event (message);
        // Times at or past the end are pulled back to one tick before it, so a note-off at 3840 in
        // a sequence of 3840 ticks is listed at 3839.
        const auto ticks = std::min (message.getTimeStamp(), length - 1.0);
        // At 44100 Hz and 120 bpm a quarter has 22050 samples, so 480 ticks become sample 11025.
        // Fractions are cut off.
        event.setTimestamp (inTicks ? (std::int64_t) ticks : (std::int64_t) (ticks * samplesPerQuarter / TicksPerQuarter));
        return event;
    };

    int noteIndex = 0;

    for (const auto* holder : *track)
    {
        const auto& message = holder->message;

        // Each note-off is added together with its note-on, so loose note-offs and note-ons
        // without a partner don't appear in the list.
        if (isPlayableNoteOn (message) && holder->noteOffObject != nullptr)
        {
            auto on = convert (message);
            auto off = convert (holder->noteOffObject->message);
            const auto eventId = (std::uint16_t) noteIndex++;

            // This drops notes whose start and end fall on the same converted time, including
            // those that lie wholly behind the end and were both pulled back. Their id is already
            // used up, so the ids can have gaps.
            if (on.getTimestamp() == off.getTimestamp())
                continue;

            on.setEventId (eventId);
            off.setEventId (eventId);
            list.add (on, off);
        }
        else if (message.isController() || message.isPitchWheel())
        {
            list.add (convert (message));
        }
    }

    // Each note-off was added right after its note-on, ahead of events that come earlier in time.
    // The stable sort keeps the order of adding at equal times, so the end of one note stays
    // before the start of a later one at the same time.
    std::stable_sort (list.begin(), list.end(), [] (const auto& a, const auto& b) { return a.getTimestamp() < b.getTimestamp(); });
    return list;
}

juce::RectangleList<float> VexaMidiSequence::getRectangleList (juce::Rectangle<float> targetBounds) const
{
    juce::RectangleList<float> list;
    const SpinReadWriteLock::ScopedReadLock guard (lock);
    const auto length = getLengthUnlocked();
    const auto* track = getCurrentTrack();

    if (length == 0.0 || track == nullptr)
        return list;

    for (const auto* holder : *track)
    {
        if (! isPlayableNoteOn (holder->message) || holder->noteOffObject == nullptr)
            continue;

        const auto x = (float) (holder->message.getTimeStamp() / length);

        // Events are in time order, so every later note would start beyond the right edge too.
        if (x >= 1.0f)
            break;

        // Note 127 is at 0, the top, and note 60 at 67 / 128, about 0.52.
        const auto y = (float) (127 - holder->message.getNoteNumber()) / 128.0f;
        const auto width = (float) (holder->noteOffObject->message.getTimeStamp() / length) - x;

        if (width > 0.0f)
            list.add ({ x, y, width, 1.0f / 128.0f });
    }

    // An empty target leaves the rectangles in the unit square.
    if (targetBounds.getWidth() > 0.0f && targetBounds.getHeight() > 0.0f)
        list.transformAll (juce::AffineTransform::scale (targetBounds.getWidth(), targetBounds.getHeight()));

    return list;
}

juce::MidiFile VexaMidiSequence::toMidiFile (bool withEndEvents) const
{
    juce::MidiFile file;

    // Without this call the file keeps the default time format of JUCE, which is negative.
    // loadFrom() then uses a factor of 1, so stored tracks keep their tick values.
    if (withEndEvents)
        file.setTicksPerQuarterNote (TicksPerQuarter);

    const SpinReadWriteLock::ScopedReadLock guard (lock);

    for (const auto* track : tracks)
    {
        if (withEndEvents)
        {
            juce::MidiMessageSequence copy (*track);
            copy.addEvent (juce::MidiMessage::endOfTrack().withTimeStamp (signature.getNumQuarters() * TicksPerQuarter));
            file.addTrack (copy);
        }
        else
        {
            file.addTrack (*track);
        }
    }

    return file;
}

std::optional<juce::File> VexaMidiSequence::writeToTempFile() const
{
    // Leading dots are removed because they would make the file hidden on macOS and Linux.
    auto name = juce::File::createLegalFileName (getId()).trimCharactersAtStart (".");

    if (name.isEmpty())
        name = "temp";

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    auto target = folder.getNonexistentChildFile (name, ".mid", true);

    if (! folder.createDirectory())
        return std::nullopt;

    const auto file = toMidiFile (true);
    auto written = false;

    // Buffered data may fail only when it is flushed, so the status is checked after that. The
    // stream lives only within this statement and is closed before a failed file is deleted below.
    if (juce::FileOutputStream out (target, 16384); out.openedOk())
        written = file.writeTo (out) && (out.flush(), out.getStatus().wasOk());

    if (! written)
    {
        target.deleteFile();
        return std::nullopt;
    }

    return target;
}

//==============================================================================
juce::ValueTree VexaMidiSequence::exportAsValueTree() const
{
    juce::ValueTree tree ("MidiFile");
    tree.setProperty ("ID", getId(), nullptr);
    tree.addChild (signature.exportAsValueTree(), -1, nullptr);

    juce::MemoryOutputStream bytes;
    // The tracks are written without tempo or signature events; those travel in the child tree,
    // which restoreFromValueTree() applies after the tracks.
    toMidiFile (false).writeTo (bytes);

    auto block = bytes.getMemoryBlock();
    zstd::ZCompressor<>().compressInPlace (block);
    tree.setProperty ("Data", block.toBase64Encoding(), nullptr);
    return tree;
}

void VexaMidiSequence::restoreFromValueTree (const juce::ValueTree& tree)
{
    // A tree without an id leaves the present one in place.
    if (const auto storedId = tree["ID"].toString(); storedId.isNotEmpty())
        setId (storedId);

    auto block = decodeBase64 (tree["Data"].toString());

    // Data that can't be decoded ends the restore here: the id may have changed, but tracks and
    // signature stay as they were.
    if (! block)
        return;

    // Data that doesn't expand is read as it stands.
    auto expanded = *block;

    if (zstd::ZCompressor<>().expandInPlace (expanded).failed())
        expanded = *block;

    juce::MemoryInputStream input (expanded, false);
    juce::MidiFile file;

    // Unreadable data empties the sequence, yet the stored signature and its length are still
    // applied below.
    if (readMidiFile (input, file))
        loadFrom (file);
    else
    {
        const SpinReadWriteLock::ScopedWriteLock guard (lock);
        tracks.clear();
    }

    // This must follow loadFrom(), which sets signature and bars from the file data and would
    // overwrite the stored values. The stored bars then fix the length, so it no longer depends on
    // the last event.
    if (const auto signatureTree = tree.getChildWithName ("TimeSignature"); signatureTree.isValid())
    {
        signature.restoreFromValueTree (signatureTree);
        artificialLengthInQuarters = signature.getNumQuarters();
        signature.calculateNumBars (artificialLengthInQuarters, false);
    }
}
} // namespace vexa
