/*
 * Sends each block's events through a list of processors and keeps those that are due later. A
 * block first gets its attached note-offs, then the buffer passes, then the processors event by
 * event, and last the exchange with the waiting events. Timestamps count from the start of the
 * current block, so the waiting ones are moved back by its length at the end. The handler changes
 * the list under the tree lock.
 */
#include "core/processors/midi/MidiProcessorChain.h"

#include "core/processors/ScopedTreeLock.h"
#include "core/processors/registry/FactoryTypes.h"
#include "core/processors/synths/ModulatorSynth.h"

namespace vexa
{
MidiProcessorChain::MidiProcessorChain (MainController* controller, const juce::String& initialId, Processor* owner)
    : MidiProcessor (controller, initialId)
{
    setFactoryType (std::make_unique<MidiProcessorFactoryType> (owner));
    // Null if the owner is another kind of processor; events scheduled by the chain's processors
    // are then dropped.
    setOwnerSynth (dynamic_cast<ModulatorSynth*> (owner));
    setParentProcessor (owner);
    setEditorState (Visible, false);
}

MidiProcessorChain::~MidiProcessorChain() { handler.deleteAllSilently(); }

void MidiProcessorChain::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    Processor::prepareToPlay (sampleRate, samplesPerBlock);

    for (auto* processor : processors)
        processor->prepareToPlay (sampleRate, samplesPerBlock);
}

void MidiProcessorChain::renderNextBuffer (VexaEventBuffer& events, int numSamples)
{
    currentBlockSize = numSamples;

    // The exchange takes the request and clears it in one step, so it is served once. The block's
    // own events are replaced, and attachments go too, as the note-offs they wait for may be among
    // those discarded.
    if (allNotesOffPending.exchange (false))
    {
        events.clear();
        events.addEvent ({ VexaEvent::Type::AllNotesOff, 0, 0 });
        attachedNotes.clear();
    }

    // Done before the passes, so the processors also see the added note-offs.
    getAttachedNotes().addNoteOffs (events);

    for (auto* processor : bufferPassList)
    {
        processor->preprocessBuffer (events, numSamples);
        events.moveLateEventsIntoBlock (numSamples);
    }

    // Waiting events need the steps below even in a block with no input, or their timestamps would
    // never count down.
    if (events.isEmpty() && futureEvents.isEmpty())
        return;

    // A note-off that cancels a waiting note-on is hidden as well, since its note will never
    // start. This comes before the processors so that they see neither.
    for (auto& event : events)
        if (! event.isIgnored() && cancelWaitingNoteOn (event))
            event.ignoreEvent (true);

    for (VexaEventBuffer::Iterator it (events); auto* event = it.getNextEventPointer (true);)
        processVexaEvent (*event);

    // With 512 samples, a waiting event at 300 joins this block, while one at 700 stays and
    // becomes 188. An event that a processor delayed to 600 moves over and becomes 88. Subtracting
    // comes last because both moves compare against this block's time. Waiting events join after
    // the loop above, so they skip the processors.
    events.sortTimestamps();
    futureEvents.sortTimestamps();
    futureEvents.moveEventsBelow (events, numSamples);
    events.moveEventsAbove (futureEvents, numSamples);
    futureEvents.subtractFromTimeStamps (numSamples);
}

void MidiProcessorChain::processVexaEvent (VexaEvent& event)
{
    if (isBypassed())
    {
        // Timer events are meant for a processor, so with none running they must not travel on to
        // the voices.
        if (event.isTimerEvent())
            event.ignoreEvent (true);

        return;
    }

    for (int i = 0; i < processors.size() && ! event.isIgnored(); ++i)
    {
        if (auto* processor = processors[i]; ! processor->isBypassed())
            processor->processVexaEvent (event);
        else if (event.isTimerEvent() && event.getChannel() == processor->getTimerIndex())
            event.ignoreEvent (true);
    }
}

//==============================================================================
void MidiProcessorChain::addEventToBuffer (const VexaEvent& event)
{
    // A note-off that has cancelled its note-on is not stored either.
    if (! cancelWaitingNoteOn (event))
        futureEvents.addEvent (event);
}

bool MidiProcessorChain::cancelWaitingNoteOn (const VexaEvent& noteOff) noexcept
{
    if (! fixNoteOnAfterNoteOff || ! noteOff.isNoteOff())
        return false;

    for (auto& waiting : futureEvents)
    {
        // Only a note-on later than the note-off is cancelled: on at 700 with off at 100 is, on at
        // 700 with off at 900 plays normally, and equal times are left alone.
        if (waiting.isNoteOn() && ! waiting.isIgnored() && waiting.getEventId() == noteOff.getEventId()
            && waiting.getTimestamp() > noteOff.getTimestamp())
        {
            waiting.ignoreEvent (true);
            return true;
        }
    }

    return false;
}

bool MidiProcessorChain::setFutureEventTimestamp (std::uint16_t eventId, int timestamp)
{
    for (auto& waiting : futureEvents)
    {
        if (waiting.getEventId() == eventId)
        {
            waiting.setTimestamp (timestamp);
            // The new time may break the order. Sorting rearranges the buffer being iterated, so
            // the loop must end here.
            futureEvents.sortTimestamps();
            return true;
        }
    }

    return false;
}

void MidiProcessorChain::setFixNoteOnAfterNoteOff (bool shouldFix) noexcept
{
    // Only raises a flag, because the attachments belong to the audio thread, which clears them at
    // its next access through getAttachedNotes().
    attachmentsAreStale = true;
    fixNoteOnAfterNoteOff = shouldFix;
}

AttachedNotes& MidiProcessorChain::getAttachedNotes() noexcept
{
    if (attachmentsAreStale.exchange (false))
        attachedNotes.clear();

    return attachedNotes;
}

bool MidiProcessorChain::attachNote (std::uint16_t anchorId, std::uint16_t attachedId) noexcept
{
    return fixNoteOnAfterNoteOff && getAttachedNotes().attach (anchorId, attachedId);
}

//==============================================================================
Processor* MidiProcessorChain::MidiProcessorChainHandler::add (std::unique_ptr<Processor> newProcessor, Processor* sibling)
{
    auto owned = ProcessorList<MidiProcessor>::cast (std::move (newProcessor));
    // Kept because ownership moves into the list below, while the pointer is still needed
    // afterwards.
    auto* processor = owned.get();

    if (processor == nullptr)
        return nullptr;

    processor->setOwnerSynth (chain.getOwnerSynth());
    processor->setParentProcessor (&chain);

    // Prepared before the lock is taken, so rendering isn't held up and never meets an unprepared
    // processor. Without a sample rate this is left to the chain's own prepareToPlay().
    if (chain.getSampleRate() > 0.0)
        processor->prepareToPlay (chain.getSampleRate(), chain.getLargestBlockSize());

    {
        const ScopedTreeLock lock (chain);
        processor->setIsOnAir (chain.isOnAir());

        if (processor->wantsBufferPass())
        {
            // Stops at the sibling or at the first ordinary processor, whichever comes first. If P
            // wants the pass and A and B don't, adding another such processor to P, A, B before B
            // puts it before A.
            const auto firstOrdinary = std::find_if (chain.processors.begin(), chain.processors.end(),
                                                     [=] (auto* other) { return other == sibling || ! other->wantsBufferPass(); });

            sibling = firstOrdinary != chain.processors.end() ? *firstOrdinary : nullptr;
            chain.bufferPassList.add (processor);
        }

        chain.processors.insert (std::move (owned), sibling);
    }

    // Called with the lock released, so listeners don't hold up rendering.
    processor->addedToChain();
    notifyListeners (EventType::ProcessorAdded, processor);
    return processor;
}

std::unique_ptr<Processor> MidiProcessorChain::MidiProcessorChainHandler::release (Processor* processor)
{
    if (! chain.processors.contains (processor))
        return nullptr;

    // Sent while the processor is still in the chain, and before the lock is taken.
    notifyListeners (EventType::ProcessorDeleted, processor);

    const ScopedTreeLock lock (chain);
    processor->setIsOnAir (false);
    // Must go together with the entry in the main list, or renderNextBuffer() would call a
    // processor that the caller may have deleted.
    chain.bufferPassList.removeFirstMatchingValue (static_cast<MidiProcessor*> (processor));
    return chain.processors.release (processor);
}
} // namespace vexa
