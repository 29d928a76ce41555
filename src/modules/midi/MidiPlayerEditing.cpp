/*
 * Gathers what the audio thread recorded and applies sequence edits as undoable actions.
 * takeRecordedEvents drains the queue into two message-thread lists, one of notes paired by event
 * id and one of everything else; drawing, clearing and flushing all call it first, so they see the
 * whole pass. flushOverdub adds the finished material to the current sequence's events and hands
 * the list to flushEdit, whose EditAction writes it back whole.
 */
#include "modules/midi/MidiPlayer.h"

#include "modules/midi/MidiEventListWriter.h"

// Changes to a sequence, each a step to undo: edits, and what was recorded, merged on the message thread.
namespace vexa
{
namespace
{
/** Notes shorter than this at a loop-end flush move to the start of the loop instead, where they were meant to fall. */
constexpr double minimumNoteLengthAtFlush = 192.0;
} // namespace

// Swaps a sequence's whole event list between two snapshots, so undo needn't know what the edit
// changed. The player is held weakly because the undo manager may outlive it; apply then returns
// false.
class MidiPlayer::EditAction final : public juce::UndoableAction
{
public:
    // Resolves -1 to the current index now, so a later undo reaches the same slot even if another
    // sequence has been selected. The old events are read with the same rate, tempo and format
    // that apply writes with, whatever the host tempo is by then.
    EditAction (MidiPlayer& p, juce::Array<VexaEvent> events, double rate, double tempo, VexaMidiSequence::TimestampFormat f, int index)
        : player (&p), newEvents (std::move (events)), sampleRate (rate), bpm (tempo), format (f),
          sequenceIndex (index == -1 ? (int) p.getAttribute (CurrentSequence) : index)
    {
        if (auto sequence = p.getSequenceAt (sequenceIndex))
        {
            oldEvents = sequence->getEventList (sampleRate, bpm, format);
            signature = sequence->getTimeSignature();
        }
    }

    bool perform() override { return apply (newEvents); }
    bool undo() override { return apply (oldEvents); }

private:
    bool apply (juce::Array<VexaEvent>& events)
    {
        auto sequence = player != nullptr ? player->getSequenceAt (sequenceIndex) : nullptr;

        if (sequence == nullptr)
            return false;

        writeEventListToSequence (sequence, events, bpm, sampleRate, format);

        // Both directions put back the meter, tempo and loop range captured at construction, and
        // the length is then set from that same signature.
        sequence->changeTimeSignature (
            [this] (VexaMidiSequence::TimeSignature& stored)
            {
                stored.nominator = signature.nominator;
                stored.denominator = signature.denominator;
                stored.bpm = signature.bpm;
                stored.normalisedLoopRange = signature.normalisedLoopRange;
            });

        sequence->setLengthInQuarters (signature.getNumQuarters());

        if (sequenceIndex == (int) player->getAttribute (CurrentSequence))
        {
            player->updatePositionInCurrentSequence();
            player->sendSequenceUpdateMessage();
        }

        return true;
    }

    juce::WeakReference<MidiPlayer> player;
    juce::Array<VexaEvent> newEvents, oldEvents;
    const double sampleRate, bpm;
    const VexaMidiSequence::TimestampFormat format;
    const int sequenceIndex;
    VexaMidiSequence::TimeSignature signature;
};

//==============================================================================
void MidiPlayer::takeRecordedEvents()
{
    recordQueue.callForEveryElementInQueue (
        [this] (const VexaEvent& event)
        {
            if (event.isNoteOn())
            {
                // A note-on equal to one that is still open is dropped; once that one has its
                // note-off, an equal note-on starts a new pair. The size limit also counts
                // finished pairs until a flush removes them.
                const auto isDuplicate = std::any_of (overdubNotes.begin(), overdubNotes.end(),
                                                      [&] (const NotePair& pair) { return pair.noteOn == event && pair.noteOff.isEmpty(); });

                if (! isDuplicate && overdubNotes.size() < (size_t) maxOpenNotes)
                    overdubNotes.push_back ({ event, {} });
            }
            else if (event.isNoteOff())
            {
                for (auto& pair : overdubNotes)
                {
                    if (pair.noteOn.getEventId() == event.getEventId() && pair.noteOff.isEmpty())
                    {
                        pair.noteOff = event;
                        break;
                    }
                }
            }
            else
            {
                overdubEvents.push_back (event);
            }

            return true;
        });
}

juce::Array<VexaEvent> MidiPlayer::getRecordedEvents()
{
    takeRecordedEvents();
    juce::Array<VexaEvent> events;

    for (const auto& pair : overdubNotes)
    {
        events.add (pair.noteOn);

        if (! pair.noteOff.isEmpty())
            events.add (pair.noteOff);
    }

    for (const auto& event : overdubEvents)
        events.add (event);

    return events;
}

void MidiPlayer::clearRecordedEvents()
{
    // Drained first, or events still in the queue would turn up in the next flush.
    takeRecordedEvents();
    overdubNotes.clear();
    overdubEvents.clear();
}

void MidiPlayer::flushOverdub (double flushPosition)
{
    takeRecordedEvents();

    auto sequence = getCurrentSequence();

    if (sequence == nullptr || (overdubNotes.empty() && overdubEvents.empty()))
        return;

    auto list = sequence->getEventList (44100.0, 120.0, VexaMidiSequence::TimestampFormat::Ticks);
    auto changed = ! overdubEvents.empty();

    for (const auto& event : overdubEvents)
        list.add (event);

    overdubEvents.clear();

    for (auto& pair : overdubNotes)
    {
        if (flushPosition != -1.0 && pair.noteOff.isEmpty())
        {
            // With a flush at 3840, a note-on at 3700 would last 140 ticks, so it moves to 0 and
            // stays open for its real note-off; one at 3600 would last 240 and gets a note-off at
            // 3840.
            if (flushPosition - pair.noteOn.getTimestamp() < minimumNoteLengthAtFlush)
            {
                pair.noteOn.setTimestamp (0);
            }
            else
            {
                pair.noteOff = VexaEvent (VexaEvent::Type::NoteOff, pair.noteOn.getNoteNumber(), 0, pair.noteOn.getChannel());
                pair.noteOff.setTransposeAmount (pair.noteOn.getTransposeAmount());
                pair.noteOff.setEventId (pair.noteOn.getEventId());
                pair.noteOff.setTimestamp ((std::int64_t) flushPosition);
            }
        }

        if (! pair.noteOff.isEmpty())
        {
            list.add (pair.noteOn, pair.noteOff);
            changed = true;
        }
    }

    // Merged pairs go before the edit is made, so no later flush adds them twice; open ones stay
    // and wait for their note-off.
    std::erase_if (overdubNotes, [] (const NotePair& pair) { return ! pair.noteOff.isEmpty(); });

    if (changed)
        flushEdit (list, VexaMidiSequence::TimestampFormat::Ticks);
}

void MidiPlayer::flushEdit (const juce::Array<VexaEvent>& newEvents, VexaMidiSequence::TimestampFormat format, int sequenceIndex)
{
    auto action = std::make_unique<EditAction> (*this, newEvents, getSampleRate(), getHostBpm(), format, sequenceIndex);

    // Each edit is a step of its own.
    if (undoManager != nullptr)
    {
        undoManager->beginNewTransaction();
        // The undo manager takes ownership of the released action; without a manager the action is
        // destroyed on return and can't be undone.
        undoManager->perform (action.release());
    }
    else
        action->perform();
}
} // namespace vexa
