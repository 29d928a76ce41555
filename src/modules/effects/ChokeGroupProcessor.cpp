/*
 * Keeps track of the notes that pass through and ends them when a choke message arrives.
 * processVexaEvent() filters note-ons by key, collects note-ons and note-offs in two stacks, and
 * sends a choke message for each note-on it accepts while a group is set. chokeMessageSent() goes
 * through both stacks, ends their notes in the owner synth and empties them.
 */
#include "modules/effects/ChokeGroupProcessor.h"

#include "core/controller/MainController.h"
#include "core/processors/synths/ModulatorSynth.h"

namespace vexa
{
ChokeGroupProcessor::ChokeGroupProcessor (MainController* controller, const juce::String& initialId) : MidiProcessor (controller, initialId)
{
    addParameterIds ({ "ChokeGroup", "LoKey", "VxKey", "KillVoice" });
    controller->getEventIdHandler().addChokeListener (this);
}

ChokeGroupProcessor::~ChokeGroupProcessor()
{
    // The handler must let go of this listener before it is destroyed, or a later choke message
    // would reach a dead object.
    getMainController()->getEventIdHandler().removeChokeListener (this);
    activeNoteOns.clear();
    receivedNoteOffs.clear();
}

float ChokeGroupProcessor::getAttribute (int index) const
{
    switch (index)
    {
        case ChokeGroup: return (float) getChokeGroup();
        case LoKey: return (float) lowestKey;
        case HiKey: return (float) highestKey;
        case KillVoice: return killVoices ? 1.0f : 0.0f;
        default: return 0.0f;
    }
}

float ChokeGroupProcessor::getDefaultValue (int index) const
{
    switch (index)
    {
        case HiKey: return 127.0f;
        case KillVoice: return 1.0f;
        default: return 0.0f;
    }
}

void ChokeGroupProcessor::setInternalAttribute (int index, float value)
{
    const auto key = (int) value;

    switch (index)
    {
        case ChokeGroup: setChokeGroup (std::clamp (key, 0, 16)); break;
        case LoKey:
            lowestKey = key;

            // The other bound is pushed along to keep the range in order: with 0 to 60, a low key
            // of 72 gives 72 to 72.
            if (key > highestKey)
                highestKey = key;

            break;
        case HiKey:
            highestKey = key;

            // The same the other way round: with 48 to 127, a high key of 36 gives 36 to 36.
            if (key < lowestKey)
                lowestKey = key;

            break;
        case KillVoice: killVoices = value > 0.5f; break;
        default: break;
    }
}

void ChokeGroupProcessor::processVexaEvent (VexaEvent& event)
{
    if (event.isAllNotesOff())
    {
        // The event ends the notes by itself, so a later choke message must not find them here.
        activeNoteOns.clear();
        receivedNoteOffs.clear();
        return;
    }

    if (event.isController() && event.getControllerNumber() == 64)
    {
        sustainDown = event.getControllerValue() > 64;

        // With the pedal up, the note-offs gathered so far are forgotten, and a later choke ends
        // just the active notes and those released since.
        if (! sustainDown)
            receivedNoteOffs.clear();
    }

    // Both ends of the range belong to it.
    if (event.isNoteOn())
        if (const auto key = event.getNoteNumber() + event.getTransposeAmount(); key < lowestKey || key > highestKey)
            event.ignoreEvent (true);

    // An ignored note-on is neither tracked nor announced to the group. The group is tested after
    // the key range, which therefore works in group 0 too.
    if (event.isIgnored() || getChokeGroup() == 0)
        return;

    if (event.isNoteOn())
    {
        activeNoteOns.insert (event);
        getMainController()->getEventIdHandler().sendChokeMessage (*this);
    }
    else if (event.isNoteOff())
    {
        // Matched by event id rather than note number, which keeps two notes on the same key
        // apart. The loop stops at the match, so the index is not used again once the removal has
        // changed the stack.
        for (int i = 0; i < activeNoteOns.size(); ++i)
            if (activeNoteOns[i].getEventId() == event.getEventId())
            {
                activeNoteOns.removeElement (i);
                break;
            }

        // A note can go on sounding after its key is released, so its note-off is kept for
        // chokeMessageSent().
        receivedNoteOffs.insert (event);
    }
}

void ChokeGroupProcessor::endNote (const VexaEvent& noteOff)
{
    auto* owner = getOwnerSynth();

    if (owner == nullptr)
        return;

    // Killing goes by the note number alone, while the gentler way hands over the whole event with
    // its id and channel.
    if (killVoices)
        owner->killVoicesWithNoteNumber (noteOff.getNoteNumber());
    else
        owner->handleNoteOff (noteOff);
}

void ChokeGroupProcessor::chokeMessageSent()
{
    for (const auto& noteOn : activeNoteOns)
    {
        VexaEvent noteOff (VexaEvent::Type::NoteOff, noteOn.getNoteNumber(), 0, noteOn.getChannel());
        // The id ties this new note-off to the note-on that started the note.
        noteOff.setEventId (noteOn.getEventId());
        endNote (noteOff);
    }

    for (const auto& noteOff : receivedNoteOffs)
        endNote (noteOff);

    // Emptied once both loops are through, so the next choke message doesn't end the same notes
    // again.
    activeNoteOns.clear();
    receivedNoteOffs.clear();
}

juce::ValueTree ChokeGroupProcessor::exportAsValueTree() const
{
    auto tree = MidiProcessor::exportAsValueTree();

    for (int i = 0; i < numParameters; ++i)
        saveAttribute (tree, i);

    return tree;
}

void ChokeGroupProcessor::restoreFromValueTree (const juce::ValueTree& tree)
{
    MidiProcessor::restoreFromValueTree (tree);

    for (int i = 0; i < numParameters; ++i)
        loadAttribute (tree, i);
}
} // namespace vexa
