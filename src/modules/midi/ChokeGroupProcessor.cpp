/*
 * Remembers the notes that pass through, split into those still held and those whose note-off has
 * come, so that a choke can end both. processVexaEvent() fills the two lists and sends the choke
 * message for a note-on that it lets through. chokeMessageSent() turns the lists into kills or
 * note-offs for the owner synth and then empties them. In group 0 no note is stored and no message
 * sent.
 */
#include "modules/midi/ChokeGroupProcessor.h"

#include "core/controller/MainController.h"
#include "core/processors/synths/ModulatorSynth.h"
#include "dsp/Signal.h"

namespace vexa
{
namespace
{
/** The stacks keep one slot free, as the other fixed event lists do. */
void push (FixedEventStack& stack, const VexaEvent& event)
{
    // With 255 events stored a further one is dropped, and a choke then knows nothing of it.
    if (stack.size() < 255)
        stack.insert (event);
}
} // namespace

ChokeGroupProcessor::ChokeGroupProcessor (MainController* controller, const juce::String& initialId)
    : MidiProcessor (controller, initialId)
{
    addParameterIds ({ "ChokeGroup", "LoKey", "VxKey", "KillVoice" });
    controller->getEventIdHandler().addChokeListener (this);
}

ChokeGroupProcessor::~ChokeGroupProcessor()
{
    getMainController()->getEventIdHandler().removeChokeListener (this);
    activeNoteOns.clear();
    receivedNoteOffs.clear();
}

float ChokeGroupProcessor::getAttribute (int index) const
{
    switch (index)
    {
        case ChokeGroup: return (float) getChokeGroup();
        case LoKey: return (float) lowKey;
        case HiKey: return (float) highKey;
        case KillVoice: return killVoices ? 1.0f : 0.0f;
        default: return 0.0f;
    }
}

float ChokeGroupProcessor::getDefaultValue (int index) const
{
    return index == HiKey ? 127.0f : index == KillVoice ? 1.0f : 0.0f;
}

void ChokeGroupProcessor::setInternalAttribute (int index, float value)
{
    const auto number = attributeToInt (value);

    switch (index)
    {
        case ChokeGroup: return setChokeGroup (std::clamp (number, 0, 16));
        case LoKey:
            lowKey = number;
            // The other end moves along to keep the range in order: 40 to 60 with LoKey set to 72
            // becomes 72 to 72. Restoring LoKey and then HiKey still gives back an ordered pair as
            // it was saved.
            highKey = std::max (highKey.load(), number);
            return;
        case HiKey:
            highKey = number;
            lowKey = std::min (lowKey.load(), number);
            return;
        case KillVoice: killVoices = value > 0.5f; return;
        default: return;
    }
}

juce::ValueTree ChokeGroupProcessor::exportAsValueTree() const
{
    auto tree = MidiProcessor::exportAsValueTree();

    for (auto index : { ChokeGroup, LoKey, HiKey, KillVoice })
        saveAttribute (tree, index);

    return tree;
}

void ChokeGroupProcessor::restoreFromValueTree (const juce::ValueTree& tree)
{
    MidiProcessor::restoreFromValueTree (tree);

    // A missing key takes its default, not 0: a state without the highest key would otherwise ignore every note.
    for (auto index : { ChokeGroup, LoKey, HiKey, KillVoice })
        loadAttribute (tree, index, getDefaultValue (index));
}

void ChokeGroupProcessor::processVexaEvent (VexaEvent& event)
{
    if (event.isAllNotesOff())
    {
        // Done ahead of the group check, so the lists are emptied in group 0 too.
        activeNoteOns.clear();
        receivedNoteOffs.clear();
        return;
    }

    if (event.isController() && event.getControllerNumber() == 64)
    {
        // A value of 64 counts as up, 65 as down. The note-offs gathered until the pedal comes up
        // are dropped then.
        sustainIsDown = event.getControllerValue() > 64;

        if (! sustainIsDown)
            receivedNoteOffs.clear();
    }

    if (event.isNoteOn())
    {
        // The highest key belongs to the range, so that the full range lets every key through.
        const auto key = event.getNoteNumber() + event.getTransposeAmount();

        // Compared after transposition: note 60 transposed by 12 is tested as 72. An ignored
        // note-on leaves at the check below, so it is neither stored nor chokes the group.
        if (key < lowKey || key > highKey)
            event.ignoreEvent (true);
    }

    if (event.isIgnored() || getChokeGroup() == 0)
        return;

    if (event.isNoteOn())
    {
        push (activeNoteOns, event);
        getMainController()->getEventIdHandler().sendChokeMessage (*this);
    }
    else if (event.isNoteOff())
    {
        for (int i = 0; i < activeNoteOns.size(); ++i)
        {
            // Matched by event id, as two notes of the same key may be held at once.
            if (activeNoteOns[i].getEventId() == event.getEventId())
            {
                activeNoteOns.removeElement (i);
                break;
            }
        }

        push (receivedNoteOffs, event);
    }
}

void ChokeGroupProcessor::chokeMessageSent()
{
    auto* synth = getOwnerSynth();

    // With no sound generator to end them the notes are still forgotten, so that a later choke does not end them.
    if (synth == nullptr)
    {
        activeNoteOns.clear();
        receivedNoteOffs.clear();
        return;
    }

    const auto end = [&] (const VexaEvent& event, bool isNoteOn)
    {
        if (killVoices)
            return synth->killVoicesWithNoteNumber (event.getNoteNumber());

        auto noteOff = event;

        if (isNoteOn)
        {
            // A held note has no note-off yet, so one is made with the note-on's number, channel,
            // id and transposition.
            noteOff = VexaEvent (VexaEvent::Type::NoteOff, event.getNoteNumber(), 0, event.getChannel());
            noteOff.setEventId (event.getEventId());
            noteOff.setTransposeAmount (event.getTransposeAmount());
        }

        // The stored time counts from the block in which the event came, so the note ends at
        // sample 0 instead.
        noteOff.setTimestamp (0);
        synth->handleNoteOff (noteOff);
    };

    for (const auto& noteOn : activeNoteOns)
        end (noteOn, true);

    for (const auto& noteOff : receivedNoteOffs)
        end (noteOff, false);

    activeNoteOns.clear();
    receivedNoteOffs.clear();
}
} // namespace vexa
