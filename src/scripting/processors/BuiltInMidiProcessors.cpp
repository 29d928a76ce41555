/*
 * Seven small MIDI processors that filter, rewrite or replace the events passing through a synth.
 * Each constructor runs its onInit, which sets the starting state and builds any controls. The
 * callbacks then work on the current event from getEvent: they change it in place, ignore it, or
 * have the synth or sampler play something else. Where there is an onControl, it copies control
 * values into members or updates the interface. Controls are found by name, so the strings given
 * to addComponent, getControlValue and onControl must stay the same. The processors share no state
 * with each other, just the two helpers at the top.
 */
#include "scripting/processors/BuiltInMidiProcessors.h"

#include "core/controller/MainController.h"
#include "core/processors/synths/ModulatorSynth.h"
#include "modules/sampler/ModulatorSampler.h"
#include "scripting/content/components/ScriptButton.h"
#include "scripting/content/components/ScriptComboBox.h"
#include "scripting/content/components/ScriptTable.h"
#include "scripting/objects/ScriptingMessageHolder.h"
#include "scripting/content/components/ScriptSlider.h"

namespace vexa
{
namespace
{
// Adds a slider that moves in whole steps, as channel and controller numbers need. A null from
// addComponent is handed on, so callers that set more properties test the result first.
ScriptSlider* addKnob (Content& content, const juce::Identifier& name, int x, int y, double minimum, double maximum)
{
    auto* knob = content.addComponent<ScriptSlider> (name, x, y);

    if (knob != nullptr)
        knob->setRange (minimum, maximum, 1.0);

    return knob;
}

// Called from the destructors of the MPE followers, so that the MPE data keeps no pointer to a
// follower that is gone.
void stopFollowingMpe (MainController& controller, MpeFollower& follower)
{
    controller.getMidiAutomationHandler().getMPEData().removeListener (&follower);
}
} // namespace

//==============================================================================
LegatoProcessor::LegatoProcessor (MainController* controller, const juce::String& initialId)
    : HardcodedScriptProcessor (controller, initialId)
{
    // During construction a virtual call reaches the version of the class being constructed, so
    // each class has to make this call itself; the base constructor could not reach this onInit.
    onInit();
}

void LegatoProcessor::onInit()
{
    // -1 stands for no note, no event and no note to return to.
    lastNote = lastEventId = retriggerNote = retriggerChannel = -1;
    lastVelocity = 0;
}

// Keeps one note sounding: a new key stops the previous one and remembers it as the note to go
// back to. Just one earlier key is remembered, so after 60, 62, 64 the return note is 62.
void LegatoProcessor::onNoteOn()
{
    // The returned id is what later stops this note, whichever callback does it.
    const auto newId = Message->applyArtificial (false);
    const auto& event = getEvent();

    if (lastNote != -1)
    {
        Synth->noteOffDelayedByEventId ((std::uint16_t) lastEventId, 0);
        retriggerNote = lastNote;
        retriggerChannel = lastChannel;
    }

    // Stored after the block above, which still needs the previous note's id, number and channel.
    lastEventId = newId;
    lastNote = event.getNoteNumber();
    lastVelocity = event.getVelocity();
    lastChannel = event.getChannel();
}

// Releasing the sounding key goes back to the remembered one if it is still down. With 60 held and
// 64 played over it, letting go of 64 stops it and starts 60 again; letting go of 60 first just
// forgets it, and 64 plays on.
void LegatoProcessor::onNoteOff()
{
    const auto& event = getEvent();
    const auto note = event.getNoteNumber();
    const auto eventChannel = event.getChannel();

    if (note == lastNote && eventChannel == lastChannel)
    {
        // The note is ended through its event id instead, so the incoming note-off is not needed.
        Message->ignoreEvent (true);
        Synth->noteOffDelayedByEventId ((std::uint16_t) lastEventId, 0);
    }

    // Has to come before the retrigger below, or a key that is already up could be started again.
    if (note == retriggerNote && eventChannel == retriggerChannel)
        retriggerNote = retriggerChannel = -1;

    if (note != lastNote)
        return;

    if (retriggerNote != -1 && retriggerChannel != -1)
    {
        // The returning note takes the velocity of the key just released: 60 played at 100, then
        // 64 at 30, brings 60 back at 30.
        lastEventId = Synth->addNoteOn (retriggerChannel, retriggerNote, lastVelocity, 0);
        lastNote = retriggerNote;
        lastChannel = retriggerChannel;
        retriggerNote = retriggerChannel = -1;
    }
    else
        lastNote = -1;
}

//==============================================================================
CCSwapper::CCSwapper (MainController* controller, const juce::String& initialId) : HardcodedScriptProcessor (controller, initialId)
{
    onInit();
}

void CCSwapper::onInit()
{
    content().setHeight (50);
    content().setContentName ("CC Swapper");
    addKnob (content(), "FirstCC", 0, 0, 0, 127);
    addKnob (content(), "SecondCC", 140, 0, 0, 127);
}

void CCSwapper::onController()
{
    auto& event = getEvent();

    if (! event.isController())
        return;

    // Read once, before the event is changed, so both comparisons see the incoming number. With
    // the knobs at 1 and 11, CC 1 leaves as 11 and CC 11 as 1; the controller value is untouched.
    const auto number = (double) event.getControllerNumber();
    const auto first = getControlValue ("FirstCC");
    const auto second = getControlValue ("SecondCC");

    if (number == first)
        event.setControllerNumber ((int) second);
    else if (number == second)
        event.setControllerNumber ((int) first);
}

//==============================================================================
ReleaseTriggerScriptProcessor::ReleaseTriggerScriptProcessor (MainController* controller, const juce::String& initialId)
    : HardcodedScriptProcessor (controller, initialId)
{
    onInit();
}

ReleaseTriggerScriptProcessor::~ReleaseTriggerScriptProcessor() { stopFollowingMpe (*getMainController(), *this); }

void ReleaseTriggerScriptProcessor::onInit()
{
    // One holder per note number, made up front so that onNoteOn just fills an existing one.
    // Testing the size means that another call adds no more.
    while (noteOns.size() < 128)
        noteOns.push_back (new ScriptingObjects::ScriptingMessageHolder (this));

    outgoing = juce::var (new ScriptingObjects::ScriptingMessageHolder (this));
    noteOnTimes.fill (0.0);
    timePosition = 0.0;
    attenuation = 1.0f;

    content().setHeight (100);
    content().setColour (juce::Colour (0xff8c78c8));
    content().setContentName ("Release Trigger");
    content().addComponent<ScriptButton> ("TimeAttenuate", 0, 0);

    if (auto* knob = content().addComponent<ScriptSlider> ("Time", 0, 50))
        knob->setRange (0.0, 20.0, 0.1);

    if (auto* table = content().addComponent<ScriptTable> ("TimeTable", 140, 0))
    {
        table->registerAtParent (0);
        table->setPosition (140, 0, 480, 100);
    }
}

// Silences the key press and keeps its event and start time for the release. Storage goes by note
// number alone, so the same note on another channel replaces the entry.
void ReleaseTriggerScriptProcessor::onNoteOn()
{
    Message->ignoreEvent (true);
    const auto& event = getEvent();
    const auto note = (size_t) std::clamp (event.getNoteNumber(), 0, 127);
    noteOns[note]->setMessage (event);
    noteOnTimes[note] = Engine->getUptime();
}

// Plays the stored note-on when the key is let go, optionally scaled by how long it was held. With
// Time at 4, a key held for 1 second reads the table at 0.25; one held for 4 seconds or longer
// reads its end.
void ReleaseTriggerScriptProcessor::onNoteOff()
{
    Message->ignoreEvent (true);
    const auto& noteOff = getEvent();
    const auto note = (size_t) std::clamp (noteOff.getNoteNumber(), 0, 127);

    attenuation = 1.0f;

    if (getControlValue ("TimeAttenuate") == 1.0)
    {
        const auto heldFor = Engine->getUptime() - noteOnTimes[note];
        const auto time = getControlValue ("Time");

        // No time held against a time of 0 is the start of the table.
        timePosition = heldFor <= 0.0 ? 0.0 : time <= 0.0 ? 1.0 : std::clamp (heldFor / time, 0.0, 1.0);

        if (auto table = content().getComponentByName ("TimeTable"))
            if (auto* timeTable = dynamic_cast<ScriptTable*> (table.get()))
                attenuation = timeTable->getTableValue ((float) timePosition);
    }

    auto release = noteOns[note]->getMessageCopy();
    // With MPE on, the strength of the release sets the level; otherwise that of the original key
    // press does.
    const auto velocity = mpeEnabled ? noteOff.getVelocity() : release.getVelocity();
    // The cast drops the fraction: 101 at 0.5 gives 50, and 1 at 0.9 gives 0, which plays nothing.
    const auto newVelocity = (int) ((float) velocity * attenuation);

    if (newVelocity < 1)
        return;

    release.setVelocity (newVelocity);
    // The note starts at the moment of the release, not at the time stored with the key press.
    release.setTimestamp (noteOff.getTimestamp());
    // The event was stored after onNoteOn had ignored it, so the copy is cleared of that mark
    // before it is sent.
    release.ignoreEvent (false);

    dynamic_cast<ScriptingObjects::ScriptingMessageHolder*> (outgoing.getObject())->setMessage (release);
    Synth->addMessageFromHolder (outgoing);
}

void ReleaseTriggerScriptProcessor::onControl (ScriptComponent* component, const juce::var& value)
{
    if (component == nullptr || component->getName() != juce::Identifier ("TimeAttenuate"))
        return;

    // The time knob and its table are shown just while time attenuation is switched on.
    for (auto* name : { "Time", "TimeTable" })
        if (auto other = content().getComponentByName (name))
            other->set ("visible", (double) value > 0.5);
}

//==============================================================================
CCToNoteProcessor::CCToNoteProcessor (MainController* controller, const juce::String& initialId)
    : HardcodedScriptProcessor (controller, initialId)
{
    onInit();
}

void CCToNoteProcessor::onInit()
{
    heldNote = -1;
    selectedController = lastPick = currentPick = 0;
    groupCount = 1;
    toggle = false;
    random.setSeedRandomly();
    Sampler->enableRoundRobin (false);

    content().setHeight (80);
    content().addComponent<ScriptButton> ("Bypass", 0, 0);

    if (auto* selector = content().addComponent<ScriptComboBox> ("ccSelector", 309, 15))
    {
        juce::StringArray items;

        for (int i = 1; i <= 126; ++i)
            items.add ("CC " + juce::String (i));

        // onControl takes the value of this box directly as the controller number and never looks
        // at the item text, so the order of the items matters.
        selector->set ("items", items.joinIntoString ("\n"));
    }
}

// Applies the Bypass setting again once there is an owner, and only if that owner is a sampler.
void CCToNoteProcessor::setOwnerSynth (ModulatorSynth* synth)
{
    HardcodedScriptProcessor::setOwnerSynth (synth);

    if (dynamic_cast<ModulatorSampler*> (synth) != nullptr)
        Sampler->enableRoundRobin (getControlValue ("Bypass") > 0.5);
}

void CCToNoteProcessor::onNoteOn()
{
    heldNote = getEvent().getNoteNumber();
    Message->ignoreEvent (true);
}

void CCToNoteProcessor::onNoteOff()
{
    Message->ignoreEvent (true);

    if (getEvent().getNoteNumber() == heldNote)
        heldNote = -1;
}

// Turns each movement of the selected controller into a note on the held key, with the controller
// value as its velocity. Without a held key nothing is played.
void CCToNoteProcessor::onController()
{
    const auto& event = getEvent();

    if (heldNote == -1 || ! event.isController() || event.getControllerNumber() != selectedController)
        return;

    if (getControlValue ("Bypass") < 0.5)
    {
        // Groups are used in pairs, and the toggle alternates between the two halves. A new pair
        // is drawn only when the toggle was set, so both halves of a pair play before the next
        // draw.
        const auto wasSet = std::exchange (toggle, ! toggle);

        if (wasSet)
        {
            // With fewer than three groups there is one pair to pick, and drawing again could never end.
            auto pick = 0;

            if (groupCount >= 3)
                do
                    pick = (int) std::floor (random.nextFloat() * (float) groupCount * 0.5f);
                while (pick == lastPick);

            currentPick = lastPick = pick;
        }

        // Group numbers start at 1. Pick 1 plays group 3 on the call that draws it and group 4 on
        // the next; the very first call after onInit plays group 2.
        Sampler->setActiveGroup (2 * currentPick + (toggle ? 2 : 1));
    }

    Synth->playNote (heldNote, event.getControllerValue());
}

void CCToNoteProcessor::onControl (ScriptComponent* component, const juce::var& value)
{
    auto* owner = getOwnerSynth();
    // Refreshed on every control change, before the null test, so a call without a component
    // updates it too. Without an owner it is -1, which onController treats like any count below
    // three.
    groupCount = owner != nullptr ? (int) owner->getAttribute (7) : -1;

    if (component == nullptr)
        return;

    if (component->getName() == juce::Identifier ("Bypass"))
        Sampler->enableRoundRobin ((double) value > 0.5);
    else if (component->getName() == juce::Identifier ("ccSelector"))
        selectedController = toWholeNumber (value);
}

//==============================================================================
ChannelFilterScriptProcessor::ChannelFilterScriptProcessor (MainController* controller, const juce::String& initialId)
    : HardcodedScriptProcessor (controller, initialId)
{
    onInit();
}

ChannelFilterScriptProcessor::~ChannelFilterScriptProcessor() { stopFollowingMpe (*getMainController(), *this); }

void ChannelFilterScriptProcessor::onInit()
{
    channel = 1;
    mpeChannels.reset();

    // Bit n stands for channel n + 1, so this sets channels 2 to 16, matching the full range of
    // the two MPE knobs.
    for (int i = 1; i < 16; ++i)
        mpeChannels.set ((size_t) i);

    content().setHeight (50);

    if (auto* knob = addKnob (content(), "channelNumber", 0, 0, 1, 16))
        knob->set ("text", "MIDI Channel");

    if (auto* knob = addKnob (content(), "mpeStart", 150, 0, 2, 16))
    {
        knob->set ("width", 170);
        knob->set ("text", "MPE Start Channel");
    }

    if (auto* knob = addKnob (content(), "mpeEnd", 340, 0, 2, 16))
    {
        knob->set ("width", 170);
        knob->set ("text", "MPE End Channel");
        knob->setValue (16);
    }
}

// Ignores events outside the single chosen channel or, with MPE on, outside the set of MPE
// channels.
void ChannelFilterScriptProcessor::filter()
{
    const auto eventChannel = getEvent().getChannel();
    // The range test comes first because channel 0 would turn into a huge index after the
    // subtraction and cast.
    const auto inMpeRange = eventChannel >= 1 && eventChannel <= 16 && mpeChannels[(size_t) (eventChannel - 1)];
    const auto passes = mpeEnabled ? inMpeRange : eventChannel == channel;

    if (! passes)
        Message->ignoreEvent (true);
}

void ChannelFilterScriptProcessor::onControl (ScriptComponent* component, const juce::var& value)
{
    if (component == nullptr)
        return;

    if (component->getName() == juce::Identifier ("channelNumber"))
        channel = toWholeNumber (value);
    else if (component->getName() == juce::Identifier ("mpeStart") || component->getName() == juce::Identifier ("mpeEnd"))
    {
        // Both knobs are read again whichever of them moved, since the set is rebuilt from
        // scratch.
        const auto start = (int) getControlValue ("mpeStart");
        const auto end = (int) getControlValue ("mpeEnd");
        mpeChannels.reset();

        for (int i = std::max (1, start); i <= std::min (16, end); ++i)
            mpeChannels.set ((size_t) (i - 1));

        // Channel 1 is let through whatever the range, as it is the master channel of the lower
        // MPE zone. Start 3 and end 5 pass channels 1, 3, 4 and 5; a start above the end leaves
        // channel 1 alone.
        mpeChannels.set (0);
    }
}

//==============================================================================
ChannelSetterScriptProcessor::ChannelSetterScriptProcessor (MainController* controller, const juce::String& initialId)
    : HardcodedScriptProcessor (controller, initialId)
{
    onInit();
}

void ChannelSetterScriptProcessor::onInit()
{
    channel = 1;
    content().setHeight (50);

    if (auto* knob = addKnob (content(), "channelNumber", 0, 0, 1, 16))
        knob->set ("text", "MIDI Channel");
}

// Overwrites the channel in the event itself, so whatever handles the event next sees the new one.
void ChannelSetterScriptProcessor::setChannel() { getEvent().setChannel (channel); }

//==============================================================================
MuteAllScriptProcessor::MuteAllScriptProcessor (MainController* controller, const juce::String& initialId)
    : HardcodedScriptProcessor (controller, initialId)
{
    onInit();
}

void MuteAllScriptProcessor::onInit()
{
    muted = fixStuckNotes = false;
    heldNotes.reset();

    if (auto* button = content().addComponent<ScriptButton> ("ignoreButton", 10, 0))
        button->set ("text", "Ignore all events");

    if (auto* button = content().addComponent<ScriptButton> ("fixStuckNotes", 140, 0))
        button->set ("text", "Fix stuck notes");
}

void MuteAllScriptProcessor::onNoteOn()
{
    if (muted)
        Message->ignoreEvent (true);

    heldNotes.set ((size_t) (getEvent().getNoteNumber() & 127));
}

void MuteAllScriptProcessor::onNoteOff()
{
    // The mask keeps the index within 0 to 127, the same way as in onNoteOn, so both reach the
    // same bit.
    const auto note = (size_t) (getEvent().getNoteNumber() & 127);

    // With the stuck-note option on, a key pressed before muting still gets its note-off through,
    // so its note can end. The bit is read here before it is cleared below.
    if (muted && ! (fixStuckNotes && heldNotes[note]))
        Message->ignoreEvent (true);

    heldNotes.reset (note);
}

void MuteAllScriptProcessor::onControl (ScriptComponent* component, const juce::var& value)
{
    if (component == nullptr)
        return;

    if (component->getName() == juce::Identifier ("ignoreButton"))
        muted = (double) value > 0.5;
    else if (component->getName() == juce::Identifier ("fixStuckNotes"))
        fixStuckNotes = (double) value > 0.5;
}
} // namespace vexa
