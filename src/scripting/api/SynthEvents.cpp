/*
 * Turns a script's calls for notes, controllers and fades into events in the buffer of the owner
 * synth's MIDI chain, and registers these calls as script methods. A call checks its arguments and
 * the chain, builds an event, stamps it relative to the event being handled and adds it to the
 * buffer. Note-ons also pass through the event id handler, which gives them the id that later
 * note-offs and fades use to find the note again. The on-screen keyboard calls take another path,
 * through the keyboard state, and the voice setters act on the owner synth directly. Attaching
 * notes needs setFixNoteOnAfterNoteOff to have been turned on before.
 */
#include "base/events/EventIdHandler.h"
#include "core/controller/CustomKeyboardState.h"
#include "core/controller/KillStateHandler.h"
#include "core/controller/MainController.h"
#include "core/processors/midi/MidiProcessorChain.h"
#include "core/processors/synths/ModulatorSynth.h"
#include "scripting/api/Message.h"
#include "scripting/api/Synth.h"
#include "scripting/objects/ScriptingMessageHolder.h"

// The events that a script makes. They are artificial, and wait in the owner's MIDI chain until their block comes. These
// rows run in the MIDI callbacks on the audio thread: they neither lock nor allocate, but for the texts of failed checks.
namespace vexa::ScriptingApi
{
namespace
{
// The highest timestamp an event gets from eventTime: 1073741823 samples, about 6.2 hours at 48
// kHz.
constexpr int maxEventTime = (1 << 30) - 1;

// Null when the script does not run in a MIDI processor. Callers that use the result unchecked
// must have had a non-null chain from getChain before.
MidiProcessor* getMidiView (const Synth& synth) { return synth.getScriptProcessor<MidiProcessor>(); }

// A non-null chain proves two things at once: the script sits in a MIDI processor, and that
// processor has an owner synth. The functions below rely on this when they use getMidiView without
// a test of their own.
MidiProcessorChain* getChain (const Synth& synth)
{
    auto* owner = synth.getOwnerSynth();
    return getMidiView (synth) != nullptr && owner != nullptr ? &owner->getMidiProcessorChain() : nullptr;
}

/** In the audio callback a script's timestamp counts from the block after the one being processed. */
int fromCurrentBlock (const Synth& synth, int timestamp)
{
    const auto* processor = getMidiView (synth);
    const auto* chain = getChain (synth);

    // The chain is tested first because only that shows the processor to be non-null before it is
    // asked for its thread. On threads other than the audio thread the timestamp stays as the
    // script gave it.
    if (chain == nullptr || processor->getMainController()->getKillStateHandler().getCurrentThread() != TargetThread::AudioThread)
        return timestamp;

    // With a block of 512 samples, 700 becomes 188, while 300 becomes 0 and not a negative time.
    // The inner limit keeps a negative block size from adding to the timestamp.
    return std::max (0, timestamp - std::max (0, chain->getCurrentBlockSize()));
}

// Makes a script's delay absolute by adding the time of the event being handled: a delay of 100
// during an event at 50 gives 150.
int eventTime (const Synth& synth, int timestamp) { return std::clamp (timestamp + synth.getEventTimestamp(), 0, maxEventTime); }

EventIdHandler& getIdHandler (const MidiProcessor& processor) { return processor.getMainController()->getEventIdHandler(); }

/** Remembers the note-on, both by id and by note number, and schedules it. */
int storeNoteOn (const Synth& synth, VexaEvent noteOn)
{
    // Needs a caller that has already found the chain, since neither the processor nor the chain
    // is tested again here.
    auto* processor = getMidiView (synth);
    // Has to come first: the handler writes the new id into the event, and the message record, the
    // buffered event and the returned value all take it from there.
    getIdHandler (*processor).addArtificialNoteOn (noteOn);

    // Without a current message only the record by note number is left out; the note is still
    // scheduled.
    if (auto* message = synth.getMessage())
        message->recordArtificialNoteId (noteOn.getNoteNumber(), noteOn.getEventId());

    getChain (synth)->addEventToBuffer (noteOn);
    return noteOn.getEventId();
}

bool checkNote (const Synth& synth, int channel, int noteNumber)
{
    // Both ends count as valid here, so the channel is shifted to 0 to 15: channel 0 turns into -1
    // and channel 17 into 16, and both are refused. The note check below excludes its upper limit,
    // which makes 127 the last valid note.
    if (! juce::isPositiveAndNotGreaterThan (channel - 1, 15))
        return synth.reportSoftError ("Channel must be between 1 and 16."), false;

    if (! juce::isPositiveAndBelow (noteNumber, 128))
        return synth.reportSoftError ("Note number must be between 0 and 127"), false;

    return true;
}

// The note-on calls that take numbers all end here. The result is the new event id, or -1 after a
// failed check; the checks come before anything is stored, so a refused call leaves no trace in
// the id handler or the buffer.
int addNoteOnWithOffset (Synth& synth, int channel, int noteNumber, int velocity, int timestamp, int startOffset)
{
    if (! checkNote (synth, channel, noteNumber))
        return -1;

    // Velocity 0 passes, so addNoteOn accepts it. playNoteWithStartOffset refuses it before it
    // gets here.
    if (! juce::isPositiveAndBelow (velocity, 128))
        return synth.reportSoftError ("Velocity must be between 0 and 127"), -1;

    if (timestamp < 0)
        return synth.reportSoftError ("Timestamp must be >= 0"), -1;

    if (getChain (synth) == nullptr)
        return synth.reportSoftError ("Only valid in MidiProcessors"), -1;

    if (startOffset > 65535)
        return synth.reportSoftError ("Max start offset is 65536 (2^16)"), -1;

    VexaEvent noteOn (VexaEvent::Type::NoteOn, noteNumber, velocity, channel);
    // The block is taken off before the event time is added. On the audio thread with a block of
    // 512, a timestamp of 600 during an event at 20 becomes 88, then 108.
    noteOn.setTimestamp (eventTime (synth, fromCurrentBlock (synth, timestamp)));
    noteOn.setArtificial();
    // A negative offset would wrap round to one that skips up to 65535 samples of the note's start.
    noteOn.setStartOffset ((std::uint16_t) std::max (0, startOffset));
    return storeNoteOn (synth, noteOn);
}

int addNoteOn (Synth& synth, int channel, int noteNumber, int velocity, int timestamp)
{
    return addNoteOnWithOffset (synth, channel, noteNumber, velocity, timestamp, 0);
}

// Starts the note at the time of the current event, since the timestamp handed on is 0. An offset
// of 0 plays the note from its beginning.
int playNoteWithStartOffset (Synth& synth, int channel, int noteNumber, int velocity, int startOffset)
{
    if (velocity == 0)
        return synth.reportSoftError ("A velocity of 0 is not valid!"), -1;

    return addNoteOnWithOffset (synth, channel, noteNumber, velocity, 0, startOffset);
}

// Uses channel 1, as the script's noteOff does, so that the two fit together.
int playNote (Synth& synth, int noteNumber, int velocity) { return playNoteWithStartOffset (synth, 1, noteNumber, velocity, 0); }

// Ends a note by channel and number. Where several notes may share a number, the calls that take
// an event id say exactly which one is meant.
void addNoteOff (Synth& synth, int channel, int noteNumber, int timestamp)
{
    if (! checkNote (synth, channel, noteNumber))
        return;

    if (timestamp < 0)
        return synth.reportSoftError ("Timestamp must be > 0");

    auto* chain = getChain (synth);

    // Unlike the note-on calls, this one returns without a report when there is no chain.
    if (chain == nullptr)
        return;

    VexaEvent noteOff (VexaEvent::Type::NoteOff, noteNumber, 127, channel);
    // At least one sample after the current event, so that a note started in the same callback
    // without a delay does not end on the sample where it begins. For an event at 50, delays of 0
    // and 1 both give 51.
    noteOff.setTimestamp (eventTime (synth, std::max (1, timestamp)));
    noteOff.setArtificial();
    // The handler looks the id up from the event itself, so channel and note number must be set by
    // now, and the id must be in place before the event goes into the buffer.
    noteOff.setEventId (getIdHandler (*getMidiView (synth)).getEventIdForNoteOff (noteOff));
    chain->addEventToBuffer (noteOff);
}

/** A note that has begun ends; one that still waits is moved instead. Ids from scripts keep their low 16 bits. */
void noteOffDelayedByEventId (Synth& synth, int scriptId, int timestamp)
{
    // An id of 65537 becomes 1.
    const auto eventId = (std::uint16_t) scriptId;

    auto* chain = getChain (synth);

    if (chain == nullptr)
        return synth.reportSoftError ("Can't call this outside of MIDI script processors");

    // Takes the note out of the handler along with reading it. An empty result is treated as a
    // note that has not begun.
    const auto noteOn = getIdHandler (*getMidiView (synth)).popArtificialEvent (eventId);

    if (noteOn.isEmpty())
    {
        // The timestamp goes to the chain as given, apart from the limits: neither the current
        // event's time nor the block size enters into it.
        chain->setFutureEventTimestamp (eventId, std::clamp (timestamp, 0, maxEventTime));
        return;
    }

    // The script supplies only an id, so note number and channel come from the note-on that was
    // found; otherwise the note-off would not match it.
    VexaEvent noteOff (VexaEvent::Type::NoteOff, noteOn.getNoteNumber(), 1, noteOn.getChannel());
    noteOff.setEventId (eventId);
    noteOff.setTimestamp (eventTime (synth, fromCurrentBlock (synth, timestamp)));

    // The note-off follows its note-on, so one that ends a note not made by a script stays
    // unmarked.
    if (noteOn.isArtificial())
        noteOff.setArtificial();

    chain->addEventToBuffer (noteOff);
}

void addController (Synth& synth, int channel, int number, int value, int timestamp)
{
    if (! juce::isPositiveAndNotGreaterThan (channel - 1, 15))
        return synth.reportSoftError ("Channel must be between 1 and 16.");

    if (! juce::isPositiveAndBelow (number, 128))
        return synth.reportSoftError ("CC number must be between 0 and 127");

    if (! juce::isPositiveAndBelow (value, 128))
        return synth.reportSoftError ("CC Value must be between 0 and 127");

    if (timestamp < 0)
        return synth.reportSoftError ("Timestamp must be > 0");

    // Bad arguments are reported, but outside a MIDI processor the call does nothing and says
    // nothing.
    if (auto* chain = getChain (synth))
    {
        VexaEvent controller (VexaEvent::Type::Controller, number, value, channel);
        // The delay counts from the current event, with no block taken off: 100 during an event at
        // 50 gives 150 on every thread.
        controller.setTimestamp (eventTime (synth, timestamp));
        controller.setArtificial();
        chain->addEventToBuffer (controller);
    }
}

/** Beyond the byte of a controller value nothing is checked: pitch bend takes 14 bits, the others keep the low 8. */
void sendController (Synth& synth, int number, int value)
{
    auto* chain = getChain (synth);

    if (chain == nullptr)
        return synth.reportSoftError ("Only valid in MidiProcessors");

    // Controller 0 is refused here, although addController accepts it.
    if (number <= 0)
        return synth.reportSoftError ("CC number must be positive");

    if (value < 0)
        return synth.reportSoftError ("CC value must be positive");

    VexaEvent event;

    // Two special numbers stand for pitch bend and aftertouch, which are event types of their own.
    // The controller branch must stay last, as it takes any number left over.
    if (number == VexaEvent::pitchWheelController)
    {
        event = VexaEvent (VexaEvent::Type::PitchBend, 0, 0);
        event.setPitchWheelValue (value);
    }
    else if (number == VexaEvent::aftertouchController)
        event = VexaEvent (VexaEvent::Type::Aftertouch, 0, value);
    else
        event = VexaEvent (VexaEvent::Type::Controller, number, value);

    event.setTimestamp (synth.getEventTimestamp());
    chain->addEventToBuffer (event);
}

// A pass also guarantees the chain, which lets both fades use it without another test. An id of 0
// is refused, a fade time of 0 is allowed.
bool checkFade (const Synth& synth, int eventId, int fadeTimeMs)
{
    if (getChain (synth) == nullptr)
        return synth.reportSoftError ("Only valid in MidiProcessors"), false;

    if (eventId <= 0)
        return synth.reportSoftError ("Event ID must be positive"), false;

    if (fadeTimeMs < 0)
        return synth.reportSoftError ("Fade time must be positive"), false;

    return true;
}

/** A fade to -100 dB also ends its note, one sample after the fade is over. */
void addVolumeFade (Synth& synth, int eventId, int fadeTimeMs, int targetDecibels)
{
    if (! checkFade (synth, eventId, fadeTimeMs))
        return;

    // Limited as it is, and not first cut to a byte, in which -200 dB would wrap round to a boost.
    auto* chain = getChain (synth);
    auto fade = VexaEvent::makeVolumeFade ((std::uint16_t) eventId, fadeTimeMs, targetDecibels);
    fade.setTimestamp (synth.getEventTimestamp());
    chain->addEventToBuffer (fade);

    // Only exactly -100 ends the note; after a fade to -99 it is still held.
    if (targetDecibels != -100)
        return;

    // The fade is already in the buffer at this point, so if the note is not found the fade stays
    // and only the note-off is left out.
    const auto noteOn = getIdHandler (*getMidiView (synth)).popArtificialEvent ((std::uint16_t) eventId);

    if (noteOn.isEmpty())
        return synth.reportSoftError ([eventId] { return "NoteOn with ID" + juce::String (eventId) + " wasn't found"; });

    // 500 ms at 48 kHz gives 24000 + 1 = 24001 samples. A fade time of 0 still gives 1, so the
    // note-off falls after the fade event.
    const auto fadeSamples = (int) (fadeTimeMs / 1000.0 * getMidiView (synth)->getSampleRate() + 1.0);
    VexaEvent noteOff (VexaEvent::Type::NoteOff, noteOn.getNoteNumber(), 1, noteOn.getChannel());
    noteOff.setEventId ((std::uint16_t) eventId);
    noteOff.setTimestamp (eventTime (synth, fadeSamples));
    noteOff.setArtificial();
    chain->addEventToBuffer (noteOff);
}

// Unlike a volume fade, this never ends the note, whatever the target is.
void addPitchFade (Synth& synth, int eventId, int fadeTimeMs, int semitones, int cents)
{
    if (! checkFade (synth, eventId, fadeTimeMs))
        return;

    auto fade = VexaEvent::makePitchFade ((std::uint16_t) eventId, fadeTimeMs, semitones, cents);
    fade.setTimestamp (synth.getEventTimestamp());
    getChain (synth)->addEventToBuffer (fade);
}

/** A note-on gives its new id, a note-off its timestamp, anything else 0. */
int addMessageFromHolder (Synth& synth, const juce::var& holder)
{
    if (getChain (synth) == nullptr)
        return synth.reportSoftError ("Only valid in MidiProcessors"), 0;

    // A value that holds no object gives a null pointer here, and the cast of null is null, so
    // numbers and strings end in the same report as objects of another type.
    const auto* messageHolder = dynamic_cast<ScriptingObjects::ScriptingMessageHolder*> (holder.getObject());

    if (messageHolder == nullptr)
        return synth.reportSoftError ("Not a message holder"), 0;

    // The changes below are made to this local event, not to the one in the holder, so a script
    // can add the same holder again.
    auto event = messageHolder->getMessageCopy();

    if (event.isEmpty())
        return synth.reportSoftError ("Event is empty"), 0;

    event.setArtificial();

    // The holder's own timestamp is kept: neither the current event's time nor the block size is
    // applied.
    if (event.isNoteOn())
        return storeNoteOn (synth, event);

    if (event.isNoteOff())
    {
        // An id of 0 means that none was set, and the handler then finds one from the event. An id
        // that the script did set is kept, so that it can end one particular note.
        if (event.getEventId() == 0)
            event.setEventId (getIdHandler (*getMidiView (synth)).getEventIdForNoteOff (event));

        getChain (synth)->addEventToBuffer (event);
        return event.getTimestamp();
    }

    getChain (synth)->addEventToBuffer (event);
    return 0;
}

void setFixNoteOnAfterNoteOff (Synth& synth, bool shouldFix)
{
    if (auto* chain = getChain (synth))
        chain->setFixNoteOnAfterNoteOff (shouldFix);
}

bool attachNote (Synth& synth, int anchorId, int attachedId)
{
    auto* chain = getChain (synth);

    if (chain == nullptr)
        return false;

    // Attaching depends on the chain's fixing mode, so a script has to turn that on first.
    if (! chain->isFixingNoteOnAfterNoteOff())
        return synth.reportSoftError ("You must call setFixNoteOnAfterNoteOff() before calling this method"), false;

    return chain->attachNote ((std::uint16_t) anchorId, (std::uint16_t) attachedId);
}

/** As if played on the on-screen keyboard. */
void injectFromUI (const Synth& synth, const juce::MidiMessage& message)
{
    // Asks for any kind of processor, not just a MIDI one, so these calls also work where getChain
    // would give null.
    if (const auto* processor = synth.getScriptProcessor<Processor>())
        processor->getMainController()->getKeyboardState().injectMessage (message);
}

/** The velocity is sent as it is given, within a MIDI byte, rather than raised to 127 for every velocity above 0. */
void playNoteFromUI (Synth& synth, int channel, int noteNumber, int velocity)
{
    // Out-of-range values are adjusted, not reported: channel 20 becomes 16 and note 130 wraps to
    // 2. The cast selects the overload that takes a MIDI byte; the one for floats expects 0 to 1.
    // By MIDI convention a note-on with velocity 0 counts as a note-off.
    injectFromUI (synth, juce::MidiMessage::noteOn (std::clamp (channel, 1, 16), noteNumber & 0x7f, (juce::uint8) std::clamp (velocity, 0, 127)));
}

void noteOffFromUI (Synth& synth, int channel, int noteNumber)
{
    injectFromUI (synth, juce::MidiMessage::noteOff (std::clamp (channel, 1, 16), noteNumber & 0x7f, (juce::uint8) 0));
}

// The setter is fixed at compile time, which lets gain and pitch share one test for the owner
// synth.
template <auto setter, typename Value>
void setVoiceValue (Synth& synth, int voiceIndex, Value value)
{
    if (auto* owner = synth.getOwnerSynth(); owner != nullptr && voiceIndex < owner->getNumVoices())
        (owner->*setter) (voiceIndex, value);
}
} // namespace

int Synth::addNoteOn (int channel, int noteNumber, int velocity, int timestamp)
{
    // The namespace has to be named: inside the class, the plain name would find this member and
    // not the free function.
    return ScriptingApi::addNoteOn (*this, channel, noteNumber, velocity, timestamp);
}

int Synth::playNote (int noteNumber, int velocity) { return ScriptingApi::playNote (*this, noteNumber, velocity); }

// The id already has 16 bits here, so the cut in the free function changes nothing for callers
// from C++.
void Synth::noteOffDelayedByEventId (std::uint16_t eventId, int timestamp)
{
    ScriptingApi::noteOffDelayedByEventId (*this, eventId, timestamp);
}

int Synth::addMessageFromHolder (const juce::var& holder) { return ScriptingApi::addMessageFromHolder (*this, holder); }

// Functions that share their name with a member of the class must be qualified with the namespace
// here; the others need not be.
void Synth::addEventMethods()
{
    addMethod<&ScriptingApi::playNote> ("playNote");
    addMethod<&playNoteWithStartOffset> ("playNoteWithStartOffset");
    addMethod<&ScriptingApi::addNoteOn> ("addNoteOn");
    // Channel 1 and no delay, which addNoteOff turns into one sample after the current event.
    addMethod ("noteOff", [] (Synth& s, int noteNumber) { addNoteOff (s, 1, noteNumber, 0); });
    addMethod<&addNoteOff> ("addNoteOff");
    addMethod ("noteOffByEventId", [] (Synth& s, int eventId) { ScriptingApi::noteOffDelayedByEventId (s, eventId, 0); });
    addMethod<&ScriptingApi::noteOffDelayedByEventId> ("noteOffDelayedByEventId");
    addMethod<&addController> ("addController");
    addMethod<&sendController> ("sendController");
    // Both names run the same function, so either way the event goes into the owner's own chain.
    addMethod<&sendController> ("sendControllerToChildSynths");
    addMethod<&addVolumeFade> ("addVolumeFade");
    addMethod<&addPitchFade> ("addPitchFade");
    addMethod<&ScriptingApi::addMessageFromHolder> ("addMessageFromHolder");
    addMethod<&attachNote> ("attachNote");
    addMethod<&setFixNoteOnAfterNoteOff> ("setFixNoteOnAfterNoteOff");
    addMethod<&playNoteFromUI> ("playNoteFromUI");
    addMethod<&noteOffFromUI> ("noteOffFromUI");
    // A gain or pitch that is not a number would reach the voice as one: the voice keeps what it has.
    addMethod ("setVoiceGainValue",
               [] (Synth& s, int voice, double gain)
               {
                   if (! std::isnan (gain))
                       setVoiceValue<&ModulatorSynth::setVoiceGainValue> (s, voice, (float) gain);
               });
    addMethod ("setVoicePitchValue",
               [] (Synth& s, int voice, double pitch)
               {
                   // Passing through float rounds the factor to single precision: 1.1 arrives as
                   // about 1.10000002.
                   if (! std::isnan (pitch))
                       setVoiceValue<&ModulatorSynth::setVoicePitchValue> (s, voice, (double) (float) pitch);
               });
    addMethod ("setShouldKillRetriggeredNote",
               [] (Synth& s, bool shouldKill)
               {
                   if (auto* owner = s.getOwnerSynth())
                       owner->setKillRetriggeredNote (shouldKill);
               });
    addMethod ("isArtificialEventActive",
               [] (Synth& s, int eventId)
               {
                   const auto* processor = s.getScriptProcessor<Processor>();
                   // The id is cut to 16 bits as in the other calls, so 65537 asks about 1.
                   // Without a processor the answer is false.
                   return processor != nullptr
                          && processor->getMainController()->getEventIdHandler().hasArtificialEvent ((std::uint16_t) eventId);
               });
}
} // namespace vexa::ScriptingApi
