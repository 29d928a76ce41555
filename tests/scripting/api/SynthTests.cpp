/*
 * Calls the script's Synth object from JavascriptMidiProcessors inside a ModulatorSynth and checks
 * what the calls leave behind: timer slots, queued events, modules, attributes and soft errors. A
 * test sets its callbacks before it compiles, then evaluates expressions, feeds events to the
 * script or renders blocks. Calls that make notes only queue them, so takeScheduled renders the
 * MIDI chain to collect and empty that queue. takeSoftErrors likewise hands over the errors
 * gathered so far and starts afresh, so the order of checks matters. Where another thread does the
 * work, a TestAudioThread runs and pumpUntil waits for the result.
 */
#include "scripting/processors/ScriptFixture.h"
#include "support/MessageLoop.h"
#include "core/controller/CustomKeyboardState.h"
#include "core/controller/LockHelpers.h"
#include "core/controller/automation/MacroControlBroadcaster.h"
#include "core/processors/midi/MidiProcessorChain.h"
#include "support/AllocationGuard.h"
#include "core/processors/modulators/Modulation.h"
#include "modules/synths/SineSynth.h"
#include "modules/effects/EffectModules.h"
#include "modules/modulators/ModulatorModules.h"
#include "core/processors/registry/ModuleRegistry.h"
#include "core/services/presets/UserPresetFiles.h"

namespace vexa::test
{
namespace
{
using Script = JavascriptMidiProcessor;
using SynthApi = ScriptFixture;
} // namespace

TEST_F (SynthApi, FourProcessorsShareTheSlotsOfTheirSoundGenerator)
{
    std::vector<Script*> scripts { script };

    for (const auto* id : { "B", "C", "D", "E" })
        scripts.push_back (add<Script> (chain().getMidiProcessorChain(), id));

    for (auto* each : scripts)
    {
        // Slots are handed out in the order in which the scripts start their timers, here the
        // order of compilation. Five scripts ask for one: the first four get 0 to 3, and the fifth
        // is left with -1, which stands for no slot.
        each->getSnippet (Script::onInit)->replaceContent ("Synth.startTimer(0.1);");
        each->compileScript();
    }

    std::vector<int> slots;

    for (const auto* each : scripts)
        slots.push_back (each->getTimerIndex());

    EXPECT_EQ (slots, (std::vector { 0, 1, 2, 3, -1 }));
}

TEST_F (SynthApi, ATimerIsSilencedByAShortIntervalAndMovesWhenDeferred)
{
    compile ("var unused;");

    // A first interval of 3 ms starts nothing, and one of 1 ms leaves a timer that runs at 0.5 s
    // as it was. Stopping clears the interval and gives the slot back, so the index is -1
    // afterwards.
    expectInOrder ({ { "[Synth.startTimer(0.003), Synth.isTimerRunning(), Synth.getTimerInterval()]", "[undefined, false, 0.0]" },
                     { "[Synth.startTimer(0.5), Synth.startTimer(0.001), Synth.isTimerRunning(), Synth.getTimerInterval()]",
                       "[undefined, undefined, true, 0.5]" },
                     { "[Synth.stopTimer(), Synth.isTimerRunning(), Synth.getTimerInterval()]", "[undefined, false, 0.0]" } });
    EXPECT_EQ (script->getTimerIndex(), -1);

    evaluate ("Synth.startTimer(0.25)");
    // Each switch of deferral stops the timer, so the script has to start it again. While
    // deferred, the timer runs outside the sound generator's slots: Synth reports 0.5 s, but slot
    // 0 of the chain has an interval of 0.0 and the script's index stays -1.
    expectInOrder ({ { "[Synth.deferCallbacks(true), Synth.isTimerRunning()]", "[undefined, false]" },
                     { "[Synth.startTimer(0.5), Synth.isTimerRunning(), Synth.getTimerInterval()]", "[undefined, true, 0.5]" } });
    EXPECT_EQ (chain().getTimerInterval (0), 0.0);
    EXPECT_EQ (script->getTimerIndex(), -1);

    expectInOrder ({ { "[Synth.deferCallbacks(false), Synth.isTimerRunning()]", "[undefined, false]" } });
}

TEST_F (SynthApi, TheKeysFollowTheNotesThatArriveButNotThoseOfScripts)
{
    setCallback (Script::onNoteOn, "seen.push([Synth.getNumPressedKeys(), Synth.isLegatoInterval()]);");
    compile ("const var seen = [];");

    VexaEvent artificial (VexaEvent::Type::NoteOn, 62, 100);
    artificial.setArtificial();

    // The loop copies each event because processVexaEvent takes a reference it may change. A
    // second note-on for 60 counts as another key, so the count goes 1, 2, while the artificial 62
    // leaves it at 2.
    for (auto event : { VexaEvent (VexaEvent::Type::NoteOn, 60, 100), VexaEvent (VexaEvent::Type::NoteOn, 60, 100), artificial })
        script->processVexaEvent (event);

    for (auto event : { VexaEvent (VexaEvent::Type::NoteOff, 60, 0), VexaEvent (VexaEvent::Type::NoteOff, 60, 0),
                        VexaEvent (VexaEvent::Type::NoteOff, 61, 0) })
        script->processVexaEvent (event);

    // Two note-offs bring the count from 2 to 0, and the third, for a key that wasn't pressed,
    // doesn't take it below. isLegatoInterval is false at a count of 1 but true at 0 as well as at
    // 2. Number 128 lies beyond the notes and reads as not down.
    expectInOrder ({ { "seen", "[[1, false], [2, true], [2, true]]" },
                     { "[Synth.getNumPressedKeys(), Synth.isLegatoInterval(), Synth.isKeyDown(60), Synth.isKeyDown(128)]",
                       "[0, true, false, false]" } });
}

TEST_F (SynthApi, OnTimerRunsOnTheAudioThreadOrDeferred)
{
    setCallback (Script::onTimer, "knob.setValue(knob.getValue() + 1);");

    for (const auto* deferral : { "", "Synth.deferCallbacks(true);" })
    {
        // The knob counts the callbacks and is read through getAttribute from C++, so the wait
        // evaluates no script while the audio thread runs. Its maximum is raised to 1000 to leave
        // room for the count.
        compile (juce::String (deferral)
                 + "const var knob = Content.addKnob('Knob', 0, 0); knob.set('max', 1000); Synth.startTimer(0.01);");

        const TestAudioThread audio (controller);
        EXPECT_TRUE (pumpUntil ([&] { return script->getAttribute (0) >= 3.0f; })) << deferral;
        evaluate ("Synth.stopTimer()");
    }
}
} // namespace vexa::test

namespace vexa::test
{
namespace
{
/** The events that the chain holds for the blocks to come, in order. */
std::vector<VexaEvent> takeScheduled (ModulatorSynth& synth)
{
    VexaEventBuffer buffer;
    // A block of 2^28 - 1 samples is long enough for the events these tests queue to fall within
    // it. Rendering takes them out of the chain, so a second call returns only what was queued
    // since.
    synth.getMidiProcessorChain().renderNextBuffer (buffer, (1 << 28) - 1);
    return { buffer.begin(), buffer.end() };
}
} // namespace

TEST_F (SynthApi, NotesAreNumberedCheckedAndScheduled)
{
    compile ("var unused;");

    expectAfterRunning ({ { "const var a = Synth.playNote(60, 100); const var b = Synth.addNoteOn(1, 61, 0, 50); b - a", "1" },
                          { "Synth.isArtificialEventActive(a)", "true" } });
    EXPECT_TRUE (takeSoftErrors().isEmpty());

    const auto scheduled = takeScheduled (chain());
    ASSERT_EQ (scheduled.size(), 2u);
    EXPECT_TRUE (scheduled[0].isNoteOn() && scheduled[0].isArtificial());
    EXPECT_EQ (scheduled[1].getTimestamp(), 50);
    EXPECT_EQ (scheduled[1].getVelocity(), 0);

    expectAfterRunning ({ { "Synth.noteOffByEventId(a); Synth.isArtificialEventActive(a)", "false" },
                          { "Synth.noteOff(61); 0", "0" } });
    const auto offs = takeScheduled (chain());
    ASSERT_EQ (offs.size(), 2u);
    EXPECT_TRUE (offs[0].isNoteOff() && offs[1].isNoteOff());
    // noteOff looks up the note by its number and puts its event at timestamp 1, with no regard to
    // the 50 at which the note-on was queued. The id is that of b, so the two still belong
    // together.
    EXPECT_EQ (offs[1].getTimestamp(), 1);
    EXPECT_EQ ((int) offs[1].getEventId(), evaluate ("b").getIntValue());

    struct Case
    {
        const char* call;
        const char* error;
    };

    for (const auto& [call, error] : { Case { "Synth.playNote(60, 0)", "A velocity of 0 is not valid!" },
                                       Case { "Synth.addNoteOn(17, 60, 100, 0)", "Channel must be between 1 and 16." },
                                       Case { "Synth.addNoteOn(1, 128, 100, 0)", "Note number must be between 0 and 127" },
                                       Case { "Synth.addNoteOn(1, 60, 128, 0)", "Velocity must be between 0 and 127" },
                                       Case { "Synth.addNoteOn(1, 60, 100, -1)", "Timestamp must be >= 0" } })
    {
        // A refused call returns -1 and reports exactly one soft error. Taking the errors in every
        // pass keeps a row's message from showing up in the next one.
        EXPECT_EQ (evaluate (call), "-1") << call;
        EXPECT_EQ (takeSoftErrors(), juce::StringArray (error)) << call;
    }

    EXPECT_TRUE (takeScheduled (chain()).empty());
}

TEST_F (SynthApi, EventIdsFromScriptsKeepTheirLowSixteenBits)
{
    compile ("const var id = Synth.playNote(60, 100);");

    // Adding or subtracting 65536 (2^16) doesn't touch the low sixteen bits: for an id of 1, both
    // 65537 and -65535 reduce to 1. A number outside the sixteen-bit range therefore still finds
    // its note.
    expectAfterRunning ({ { "Synth.isArtificialEventActive(id + 65536)", "true" },
                          { "Synth.isArtificialEventActive(id - 65536)", "true" },
                          { "Synth.noteOffByEventId(id + 65536); Synth.isArtificialEventActive(id)", "false" } });

    const auto events = takeScheduled (chain());
    ASSERT_EQ (events.size(), 2u);
    EXPECT_TRUE (events[1].isNoteOff());
    EXPECT_EQ (events[1].getEventId(), events[0].getEventId());
}

TEST_F (SynthApi, ControllersFadesAndAttachments)
{
    compile ("var unused;");

    // Numbers 128 and 129 stand for pitch wheel and aftertouch. The wheel's 14-bit value is split
    // into two seven-bit halves: 8192 = 64 * 128 + 0 puts 0 in the note number and 64 in the
    // velocity. Number 0 is refused and queues nothing, so two events remain.
    evaluate ("Synth.sendController(128, 8192)");
    evaluate ("Synth.sendController(129, 90)");
    evaluate ("Synth.sendController(0, 10)");
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ("CC number must be positive"));

    auto events = takeScheduled (chain());
    ASSERT_EQ (events.size(), 2u);
    EXPECT_TRUE (events[0].isPitchWheel());
    EXPECT_EQ (events[0].getNoteNumber(), 0);
    EXPECT_EQ (events[0].getVelocity(), 64);
    EXPECT_TRUE (events[1].isAftertouch());
    EXPECT_EQ (events[1].getVelocity(), 90);

    run ("const var id = Synth.playNote(60, 100); Synth.addVolumeFade(id, 200, -100);");
    events = takeScheduled (chain());
    ASSERT_EQ (events.size(), 3u);
    EXPECT_TRUE (events[1].isVolumeFade());
    EXPECT_EQ (events[1].getFadeTime(), 200);
    EXPECT_TRUE (events[2].isNoteOff());
    // A fade to -100 dB also queues the note-off. 200 ms at 44100 Hz are 8820 samples, and the
    // note-off comes one sample later.
    EXPECT_EQ (events[2].getTimestamp(), 8821);

    for (const auto& [target, stored] : { std::pair (50, 36), std::pair (-200, -100), std::pair (200, 36), std::pair (-6, -6) })
    {
        run ("Synth.addVolumeFade(id, 10, " + juce::String (target) + ");");
        // The stored gain is held between -100 and 36 dB, so 50 and 200 both become 36. Each pass
        // drains the queue, and at(0) reads the fade, whatever else the call has queued behind it.
        EXPECT_EQ (takeScheduled (chain()).at (0).getGain(), stored) << target;
    }

    // The note was already ended by an earlier fade to silence, so there is no note-on left to
    // end. The error is searched for rather than compared, as the -200 row above, held at -100,
    // can report the same one.
    EXPECT_EQ (evaluate ("Synth.addVolumeFade(id, 10, -100)"), "undefined");
    EXPECT_TRUE (takeSoftErrors().contains ("NoteOn with ID" + evaluate ("id") + " wasn't found"));

    // attachNote works only after setFixNoteOnAfterNoteOff. One note then takes fifteen attached
    // notes, r[0] to r[14], and refuses the sixteenth.
    EXPECT_EQ (evaluate ("Synth.attachNote(1, 2)"), "false");
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ("You must call setFixNoteOnAfterNoteOff() before calling this method"));
    expectAfterRunning ({ { "Synth.setFixNoteOnAfterNoteOff(true); const var r = []; for (i = 0; i < 16; i++) r.push(Synth.attachNote(5, 100 + i)); [r[0], r[14], r[15]]",
                            "[true, true, false]" } });
}

TEST_F (SynthApi, AFixedNoteOffCancelsItsWaitingNoteOn)
{
    compile ("Synth.setFixNoteOnAfterNoteOff(true); const var id = Synth.addNoteOn(1, 60, 100, 500);");
    run ("Synth.noteOffDelayedByEventId(id, 10);");
    // The note-off would come at 10, before the note-on at 500. Instead of queuing it, the call
    // marks the waiting note-on as ignored, so a single event is left.
    const auto events = takeScheduled (chain());
    ASSERT_EQ (events.size(), 1u);
    EXPECT_TRUE (events[0].isNoteOn() && events[0].isIgnored());
}

TEST_F (SynthApi, AHolderOfANoteOffGivesItsTimestamp)
{
    compile ("const var h = Engine.createMessageHolder(); h.setType(2); h.setNoteNumber(60); h.setChannel(1); h.setTimestamp(77);");
    // Type 2 is a note-off, for which the call returns the holder's timestamp; for a note-on it
    // returns the new event id, as a later test checks. A number instead of a holder gives 0 and
    // an error.
    EXPECT_EQ (evaluate ("Synth.addMessageFromHolder(h)"), "77");
    EXPECT_EQ (evaluate ("Synth.addMessageFromHolder(5)"), "0");
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ("Not a message holder"));
}

TEST_F (SynthApi, TheKeyboardGetsTheVelocityItWasGiven)
{
    struct Catcher final : CustomKeyboardState::MessageListener
    {
        void handleMessage (const juce::MidiMessage& message) override { seen.push_back (message); }
        std::vector<juce::MidiMessage> seen;
    } catcher;

    // The catcher lives on the stack, so it is removed again before the checks, where a failed
    // assertion would leave the test early with the listener still registered.
    controller.getKeyboardState().addMessageListener (&catcher);
    compile ("Synth.playNoteFromUI(1, 60, 64); Synth.noteOffFromUI(1, 60);");
    controller.getKeyboardState().removeMessageListener (&catcher);

    ASSERT_EQ (catcher.seen.size(), 2u);
    EXPECT_TRUE (catcher.seen[0].isNoteOn());
    EXPECT_EQ (catcher.seen[0].getVelocity(), 64);
    EXPECT_TRUE (catcher.seen[1].isNoteOff());
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (SynthApi, AProcessorBackFromDeferralTakesASlotOfItsOwn)
{
    auto* other = add<JavascriptMidiProcessor> (chain().getMidiProcessorChain(), "B");
    compile ("Synth.startTimer(0.1); Synth.deferCallbacks(true);");
    other->getSnippet (JavascriptMidiProcessor::onInit)->replaceContent ("Synth.startTimer(0.1);");
    other->compileScript();

    // The first script gave up slot 0 when it was deferred, and B took it during its own
    // compilation. Coming back, the script takes the free slot 1; going on with its old index
    // would put two processors on one timer.
    run ("Synth.deferCallbacks(false); Synth.startTimer(0.1);");
    EXPECT_EQ (other->getTimerIndex(), 0);
    EXPECT_EQ (script->getTimerIndex(), 1);

    // A first interval that is too short holds no slot that the others would see as free.
    auto* third = add<JavascriptMidiProcessor> (chain().getMidiProcessorChain(), "C");
    third->getSnippet (JavascriptMidiProcessor::onInit)->replaceContent ("Synth.startTimer(0.001);");
    third->compileScript();
    EXPECT_EQ (third->getTimerIndex(), -1);
}

TEST_F (SynthApi, TheFrontInterfaceAndTheClockSpeed)
{
    compile ("Synth.setClockSpeed(3);");
    EXPECT_EQ (findInterfaceScriptProcessor (controller), nullptr);
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ("Unknown clockspeed. Use 1,2,4,8,16 or 32"));

    compile ("Synth.addToFront(true); Synth.setClockSpeed(4);");
    EXPECT_EQ (findInterfaceScriptProcessor (controller), script);
    EXPECT_TRUE (takeSoftErrors().isEmpty());

    // Either flag starts the interface's update timer again.
    auto& dispatcher = script->getScriptingContent()->getUpdateDispatcher();
    // Stopped by hand, so that a running timer below points to addToFront(false) as what started
    // it.
    dispatcher.stopTimer();
    EXPECT_EQ (evaluate ("typeof Synth.addToFront(false)"), "undefined");
    EXPECT_EQ (findInterfaceScriptProcessor (controller), nullptr);
    EXPECT_TRUE (dispatcher.isTimerRunning());
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (SynthApi, ModulesAreAddedOnceAndRemovedByTheirReferences)
{
    registerEffectModules (controller.getModuleRegistry());
    registerModulatorModules (controller.getModuleRegistry());
    // The second addEffect with the same id returns the module that exists, so the chain holds one
    // effect. In setModulatorAttribute, -12 stands for the intensity. The calls with chain type 3
    // and macro 9 are out of range and yield the two soft errors without stopping the compilation.
    compile ("const var fx = Synth.addEffect('SimpleGain', 'G', 0); const var again = Synth.addEffect('SimpleGain', 'G', 0);"
             "fx.setAttribute(fx.Gain, -6); const var lfo = Synth.addModulator(2, 'LFO', 'L');"
             "Synth.setModulatorAttribute(2, 0, -12, 12); Synth.setModulatorAttribute(3, 0, -12, 1);"
             "Synth.setMacroControl(9, 1);");

    ASSERT_EQ (chain().getEffectChain().getHandler()->getNumProcessors(), 1);
    auto* effect = chain().getEffectChain().getHandler()->getProcessor (0);
    EXPECT_EQ (effect->getId(), "G");
    EXPECT_FLOAT_EQ (effect->getAttribute (0), -6.0f);
    EXPECT_EQ (evaluate ("again.getId()"), "G");

    auto* pitchModulator = dynamic_cast<Modulation*> (chain().getPitchChain().getHandler()->getProcessor (0));
    ASSERT_NE (pitchModulator, nullptr);
    // A pitch intensity of 12 semitones is stored as the ratio 2^(12/12) = 2.
    EXPECT_FLOAT_EQ (pitchModulator->getIntensity(), 2.0f);
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ({ "No valid chainType - 1= GainModulation, 2=PitchModulation", "macroIndex must be between 1 and 8!" }));

    // An unknown module type is a script error that run returns, unlike the soft errors above.
    EXPECT_EQ (run ("Synth.addEffect('Nope', 'X', 0);"), "Module with type Nope could not be generated.");
    expectInOrder ({ { "Synth.removeEffect(lfo)", "false" }, { "Synth.getNumChildSynths()", "0" }, { "Synth.removeEffect(fx)", "true" } });
    EXPECT_EQ (chain().getEffectChain().getHandler()->getNumProcessors(), 0);
    // A reference outlives its module: getId gives empty text, and removing the module a second
    // time still answers true.
    expectInOrder ({ { "fx.getId()", "" }, { "Synth.removeEffect(fx)", "true" } });
}

TEST_F (SynthApi, ModulatorAttributesIntensitiesBypassesAndMacrosReachTheirTargets)
{
    registerModulatorModules (controller.getModuleRegistry());
    compile ("Synth.addModulator(1, 'LFO', 'GainLfo'); Synth.addModulator(2, 'LFO', 'PitchLfo');");

    auto* gain = dynamic_cast<Modulation*> (chain().getGainChain().getHandler()->getProcessor (0));
    auto* pitch = dynamic_cast<Modulation*> (chain().getPitchChain().getHandler()->getProcessor (0));
    ASSERT_NE (gain, nullptr);
    ASSERT_NE (pitch, nullptr);
    auto* gainLfo = chain().getGainChain().getHandler()->getProcessor (0);

    // A gain intensity is taken as it is; a pitch one in semitones, as a ratio between half and twice.
    run ("Synth.setModulatorAttribute(1, 0, -12, 0.25); Synth.setModulatorAttribute(2, 0, -12, -24);");
    EXPECT_FLOAT_EQ (gain->getIntensity(), 0.25f);
    // -24 semitones would be a ratio of 2^-2 = 0.25 and is held at 0.5. Seven semitones, inside
    // the range, give 2^(7/12), about 1.498.
    EXPECT_FLOAT_EQ (pitch->getIntensity(), 0.5f);
    run ("Synth.setModulatorAttribute(2, 0, -12, 7);");
    EXPECT_NEAR (pitch->getIntensity(), std::exp2 (7.0 / 12.0), 1.0e-6);

    // Only exactly 1 bypasses.
    for (const auto& [value, bypassed] : { std::pair ("1", true), { "0.99", false }, { "1", true }, { "2", false } })
    {
        // -13 addresses the bypass state. The value 1 comes twice so that both 0.99 and 2 are
        // tried on a bypassed modulator and have to switch it on again.
        run ("Synth.setModulatorAttribute(1, 0, -13, " + juce::String (value) + ");");
        EXPECT_EQ (gainLfo->isBypassed(), bypassed) << value;
    }

    run ("Synth.setModulatorAttribute(1, 0, 0, 3.5);");
    EXPECT_FLOAT_EQ (gainLfo->getAttribute (0), 3.5f);

    run ("Synth.setModulatorAttribute(1, 5, -12, 1); Synth.setModulatorAttribute(2, 1, 0, 1);");
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ({ "No Modulator found in GainModulation at index 5", "No Modulator found in PitchModulation at index 1" }));

    // The owner's own attributes, and a macro of the container with its change message.
    struct Heard final : Processor::OtherListener
    {
        explicit Heard (Processor& p) : OtherListener (&p, MacroControlBroadcaster::macroChangeSlot) {}
        void otherChange (Processor*) override { ++count; }
        int count = 0;
    } heard (chain());

    expectInOrder ({ { "Synth.setAttribute(0, 0.5)", "undefined" }, { "Synth.getAttribute(0)", "0.5" }, { "Synth.setMacroControl(3, 0.7)", "undefined" } });
    EXPECT_FLOAT_EQ (chain().getAttribute (0), 0.5f);
    // Scripts count macros from 1 and the container from 0, so macro 3 is entry 2. The change
    // message may arrive later than the value, so the message loop is pumped until it has been
    // heard.
    EXPECT_FLOAT_EQ (chain().getMacroControlData (2)->getCurrentValue(), 0.7f);
    EXPECT_FLOAT_EQ (chain().getMacroControlData (1)->getCurrentValue(), 0.0f);
    EXPECT_TRUE (pumpUntil ([&] { return heard.count > 0; }));
    EXPECT_TRUE (takeSoftErrors().isEmpty());
}

TEST_F (SynthApi, SetAttributeTellsTheOwnersListenersBeforeItReturns)
{
    struct Listener final : Processor::AttributeListener
    {
        void onAttributeUpdate (Processor*, std::uint16_t index) override { heard.push_back (index); }
        std::vector<int> heard;
    } listener;

    compile ("var unused;");
    // Attribute 2 isn't subscribed, so setting it to 8 adds nothing to the list. With sync
    // dispatch the listener is called within setAttribute, which is why the list can be compared
    // right after run, without pumping messages.
    listener.addToProcessor (chain(), std::array { 0, 1, 3 }, dispatch::DispatchType::sync);

    for (const auto& [call, expected] : { std::pair { "Synth.setAttribute(3, 20)", std::vector { 3 } },
                                          { "Synth.setAttribute(1, 0.5); Synth.setAttribute(2, 8)", std::vector { 3, 1 } },
                                          { "Synth.setAttribute(0, 0.25)", std::vector { 3, 1, 0 } } })
    {
        ASSERT_EQ (run (juce::String (call) + ";"), "") << call;
        // The list isn't cleared between passes, so each expected one holds the earlier entries
        // too.
        EXPECT_EQ (listener.heard, expected) << call;
    }

    EXPECT_FLOAT_EQ (chain().getAttribute (3), 20.0f);
    listener.removeFromProcessor (chain());
}

TEST_F (SynthApi, OnlyAContainerCountsItsChildSynths)
{
    auto* sine = add<SineSynth> (chain(), "Sine", 4);
    auto* inner = add<JavascriptMidiProcessor> (sine->getMidiProcessorChain(), "Inner");
    // An added script needs an observer of its own, set before it compiles, or takeSoftErrors
    // would miss what its onInit reports.
    inner->setSoftErrorObserver ([this] (const juce::String& text) { softErrors.add (text); });
    inner->getSnippet (JavascriptMidiProcessor::onInit)->replaceContent ("const var n = Synth.getNumChildSynths();");
    inner->compileScript();
    EXPECT_EQ (inner->getScriptEngine()->evaluate ("n").toString(), "-1");
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ("getNumChildSynths() can only be called on Chains!"));
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (SynthApi, EventsMadeInANoteCallbackAllocateNothing)
{
    setCallback (JavascriptMidiProcessor::onNoteOn,
                 "Synth.addVolumeFade(Synth.addNoteOn(1, 61, 100, 0), 10, -6);"
                 "Synth.noteOffDelayedByEventId(Synth.addNoteOn(1, 62, 100, 0), 100);"
                 "Synth.addController(1, 1, 64, 0);");
    compile ("var unused;");

    VexaEvent warmUp (VexaEvent::Type::NoteOn, 60, 100);
    // The first call runs outside the guard, so memory that is set up once is there before the
    // measured call. Draining the queue afterwards keeps its events out of the count of five.
    script->processVexaEvent (warmUp);
    takeScheduled (chain());

    {
        // The guard covers the callback alone; takeScheduled below builds a vector and has to stay
        // outside it.
        const AllocationGuard guard;
        VexaEvent note (VexaEvent::Type::NoteOn, 60, 100);
        note.setTimestamp (20);
        script->processVexaEvent (note);
    }

    const auto events = takeScheduled (chain());
    // Two note-ons, a fade, a note-off and a controller. Timestamps given in the callback count
    // from the event being handled, so a 0 there becomes 20.
    ASSERT_EQ (events.size(), 5u);
    EXPECT_EQ (events[0].getTimestamp(), 20);
    EXPECT_TRUE (takeSoftErrors().isEmpty());
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (SynthApi, AModuleAddedWhileAudioRunsGivesTheScriptTheTimeOfASuspension)
{
    registerEffectModules (controller.getModuleRegistry());
    compile ("var unused;");
    const TestAudioThread audio (controller);
    // Extending by 0 changes nothing and returns the present limit, which makes the growth
    // measurable.
    const auto before = script->getScriptEngine()->extendTimeLimit (0);

    // From the message thread the insertion is left to the scripting thread, and nothing is waited for.
    ASSERT_EQ (run ("Synth.addEffect('SimpleGain', 'G', 0);"), "");
    EXPECT_EQ (script->getScriptEngine()->extendTimeLimit (0) - before, 1000);
    EXPECT_TRUE (pumpUntil (
        [&]
        {
            // The scripting thread inserts it under the script lock.
            const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
            return chain().getEffectChain().getHandler()->getNumProcessors() == 1;
        }));

    ASSERT_EQ (run ("Synth.addEffect('SimpleGain', 'G', 0);"), "");
    // Still 1000 from the same start, where a second insertion would have made it 2000.
    EXPECT_EQ (script->getScriptEngine()->extendTimeLimit (0) - before, 1000) << "an existing module is only found";
}

TEST_F (SynthApi, AModuleIsNotRemovedFromTheAudioThread)
{
    registerEffectModules (controller.getModuleRegistry());
    registerModulatorModules (controller.getModuleRegistry());

    // seen counts the entries into the callback, and removed the removals that returned. Ending
    // with 2 and 0 shows that both callbacks ran up to the removal and were aborted there.
    setCallback (JavascriptMidiProcessor::onNoteOn, "seen++; if (which == 0) Synth.removeEffect(fx); else Synth.removeModulator(lfo); removed++;");
    compile ("const var fx = Synth.addEffect('SimpleGain', 'G', 0); const var lfo = Synth.addModulator(1, 'LFO', 'L');"
             "var seen = 0; var removed = 0; var which = 0;");
    ASSERT_EQ (chain().getEffectChain().getHandler()->getNumProcessors(), 1);
    ASSERT_EQ (chain().getGainChain().getHandler()->getNumProcessors(), 1);

    // An effect first, then a modulator, with the same error at the call.
    for (const auto& [note, column] : { std::pair { 60, 47 }, { 62, 76 } })
    {
        controller.getKeyboardState().noteOn (1, note, 1.0f);
        controller.render (64);
        // The columns mark the start of each call within the callback's text. The second call
        // begins 29 characters after the first, 47 + 29 = 76, so an edit ahead of them moves both
        // numbers.
        EXPECT_EQ (script->getLastErrorMessage(),
                   "onNoteOn() - Line 1, column " + juce::String (column) + ": Effects can't be removed from the audio thread! ");
        run ("which = 1;");
    }

    ASSERT_EQ (evaluate ("seen"), "2");
    EXPECT_EQ (evaluate ("removed"), "0");
    EXPECT_EQ (chain().getEffectChain().getHandler()->getNumProcessors(), 1);
    EXPECT_EQ (chain().getGainChain().getHandler()->getNumProcessors(), 1);
}
} // namespace vexa::test

namespace vexa::test
{
namespace
{
/** Notes where each SongPosition event falls, counted from the first block it has seen. */
struct ClockListener : Plain<MidiProcessor>
{
    ClockListener (MainController* controller, const juce::String& id) : Plain ("ClockListener", controller, id) {}

    void processVexaEvent (VexaEvent& event) override
    {
        if (event.getType() == VexaEvent::Type::SongPosition)
            ticks.push_back (blockStart + (int) event.getTimestamp());
    }

    std::vector<int> ticks;
    // The test sets this before a render, because an event's timestamp counts from the start of
    // its own block.
    int blockStart = 0;
};
} // namespace

TEST_F (SynthApi, ATimerStartedOutsideAnEventCallbackCountsFromTheBlocksStart)
{
    setCallback (Script::onTimer, "if (fired.length == 0) fired.push(Message.getTimestamp());");
    compile ("const var fired = [];");

    // The last event lay at 400 in its block; a timer started afterwards, from outside its callback, doesn't count from there.
    VexaEvent note (VexaEvent::Type::NoteOn, 60, 100);
    note.setTimestamp (400);
    script->processVexaEvent (note);
    run ("Synth.startTimer(0.01);");

    constexpr int blockSize = 64;
    int firedAt = -1;

    for (int block = 0; block < 20 && firedAt < 0; ++block)
    {
        controller.render (blockSize);

        if (evaluate ("fired.length") == "1")
            firedAt = block * blockSize + evaluate ("fired[0]").getIntValue();
    }

    // 0.01 s are 441 samples, which is 57 samples into block 6: 6 * 64 + 57. Counting from the old
    // event at 400 would have given 841.
    EXPECT_EQ (firedAt, 441);
}

TEST_F (SynthApi, TheClockTicksOnEveryQuarterOfAPlayingHost)
{
    auto* listener = add<ClockListener> (chain().getMidiProcessorChain(), "Clock");
    // A speed that isn't in the table leaves the one before.
    compile ("Synth.setClockSpeed(4); Synth.setClockSpeed(3);");

    controller.testHost.hasPlayHead = true;
    auto& position = controller.testHost.position.emplace();
    position.setBpm (120.0);
    position.setIsPlaying (true);

    constexpr int blockSize = 64;

    // Position 0 itself yields no tick, so the three lie near 22050, 44100 and 66150. The last
    // block begins at 66112 and still holds sample 66150.
    for (int block = 0; block * blockSize < 3 * 22050; ++block)
    {
        // At 120 BPM a quarter lasts half a second, 22050 samples, so dividing the sample position
        // by that gives it in quarters.
        position.setPpqPosition (block * blockSize / 22050.0);
        position.setTimeInSamples (block * blockSize);
        listener->blockStart = block * blockSize;
        controller.render (blockSize);
    }

    // Three quarters at 120 BPM and 44100 Hz, each tick on a quarter's first sample (or the last one of its block before).
    ASSERT_EQ (listener->ticks.size(), 3u) << testing::PrintToString (listener->ticks);
    EXPECT_NEAR (listener->ticks[0], 22050, 1);
    EXPECT_NEAR (listener->ticks[1] - listener->ticks[0], 22050, 1);
    EXPECT_NEAR (listener->ticks[2] - listener->ticks[1], 22050, 1);

    // 0 stops the clock.
    ASSERT_EQ (run ("Synth.setClockSpeed(0);"), "");

    // Goes on with the block after the last one, 66150 / 64 + 1 = 1034, and passes 88200, where a
    // running clock would tick a fourth time. blockStart is left alone, since only the count
    // matters now.
    for (int block = 3 * 22050 / blockSize + 1; block * blockSize < 5 * 22050; ++block)
    {
        position.setPpqPosition (block * blockSize / 22050.0);
        controller.render (blockSize);
    }

    EXPECT_EQ (listener->ticks.size(), 3u);
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (SynthApi, ANoteMadeOnTheAudioThreadCountsFromTheEndOfTheBlockBeingRendered)
{
    controller.setBufferSpecifications (44100.0, 512);
    setCallback (Script::onNoteOn, "if (Message.getNoteNumber() == 60) { heardAt = Message.getTimestamp(); Synth.addNoteOn(1, 61, 100, 700); }");
    compile ("var heardAt = -1;");

    // In a block shorter than the longest, the timestamp given loses the length of this block, not that of the longest.
    controller.getKeyboardState().noteOn (1, 60, 1.0f);
    controller.render (256);
    ASSERT_NE (evaluate ("heardAt"), "-1");

    const auto scheduled = takeScheduled (chain());
    ASSERT_EQ (scheduled.size(), 1u);
    EXPECT_EQ (scheduled[0].getNoteNumber(), 61);
    // The block's 256 samples come off twice. With heardAt at 0 that is 700 - 256 - 256 = 188.
    EXPECT_EQ ((int) scheduled[0].getTimestamp(), 700 - 256 + evaluate ("heardAt").getIntValue() - 256);
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (SynthApi, AnEffectGoesBeforeTheIndexOrAtTheEndAndAnIdThatIsTakenGivesItsModule)
{
    registerEffectModules (controller.getModuleRegistry());
    registerModulatorModules (controller.getModuleRegistry());
    // A stands alone at first, B goes before it, C to the end because 99 is past it, and D before
    // index 1, which gives B D A C. For a taken id the requested type plays no part: asking for a
    // SimpleEnvelope named L returns the LFO.
    compile ("const var a = Synth.addEffect('SimpleGain', 'A', -1); const var b = Synth.addEffect('SimpleGain', 'B', 0);"
             "const var c = Synth.addEffect('SimpleGain', 'C', 99); const var d = Synth.addEffect('SimpleGain', 'D', 1);"
             "const var lfo = Synth.addModulator(1, 'LFO', 'L'); const var sameId = Synth.addModulator(1, 'SimpleEnvelope', 'L');");

    juce::StringArray ids;

    for (int i = 0; i < chain().getEffectChain().getHandler()->getNumProcessors(); ++i)
        ids.add (chain().getEffectChain().getHandler()->getProcessor (i)->getId());

    EXPECT_EQ (ids.joinIntoString (" "), "B D A C");
    expectInOrder ({ { "[sameId.getType(), Synth.addModulator(3, 'LFO', 'X')]", "[LFO, null]" } });
    EXPECT_EQ (chain().getGainChain().getHandler()->getNumProcessors(), 1);
}

TEST_F (SynthApi, AModuleAddedFromTheMessageThreadWhileAudioRunsJoinsTheTreeLater)
{
    registerEffectModules (controller.getModuleRegistry());
    compile ("var late;");

    const TestAudioThread audio (controller);
    ASSERT_EQ (run ("late = Synth.addEffect('SimpleGain', 'Late', -1);"), "");
    // The reference can be used at once, whether or not the module has its place in the chain yet.
    EXPECT_EQ (evaluate ("late.getId()"), "Late");
    // The scripting thread adds it under the tree's locks, so the count is read under the iterator lock that it holds.
    EXPECT_TRUE (pumpUntil (
        [&]
        {
            const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::IteratorLock);
            return chain().getEffectChain().getHandler()->getNumProcessors() == 1;
        }));
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (SynthApi, StartOffsetsAndPitchFadesAreCheckedAndScheduled)
{
    compile ("const var id = Synth.playNoteWithStartOffset(2, 60, 100, 500); Synth.playNoteWithStartOffset(1, 61, 100, -1);");

    struct Case
    {
        const char* call;
        const char* result;
        const char* error;
    };

    // An offset of 65536 no longer fits in sixteen bits and is refused, while the -1 in the
    // compiled text is accepted and becomes 0. An event id of 0 and a negative fade time are
    // refused as well.
    for (const auto& [call, result, error] : { Case { "Synth.playNoteWithStartOffset(1, 60, 0, 5)", "-1", "A velocity of 0 is not valid!" },
                                               Case { "Synth.playNoteWithStartOffset(1, 60, 100, 65536)", "-1", "Max start offset is 65536 (2^16)" },
                                               Case { "Synth.addPitchFade(0, 100, 2, 50)", "undefined", "Event ID must be positive" },
                                               Case { "Synth.addPitchFade(id, -1, 2, 50)", "undefined", "Fade time must be positive" } })
    {
        EXPECT_EQ (evaluate (call), result) << call;
        EXPECT_EQ (takeSoftErrors(), juce::StringArray (error)) << call;
    }

    run ("Synth.addPitchFade(id, 100, -2, 50);");
    auto events = takeScheduled (chain());
    // Two notes from the compilation and the one valid fade; the refused calls have queued
    // nothing.
    ASSERT_EQ (events.size(), 3u);
    EXPECT_EQ (events[0].getChannel(), 2);
    EXPECT_EQ (events[0].getStartOffset(), 500);

    // A negative offset starts the note at its beginning.
    EXPECT_EQ (events[1].getNoteNumber(), 61);
    EXPECT_EQ (events[1].getStartOffset(), 0);

    EXPECT_TRUE (events[2].isPitchFade() && events[2].isArtificial());
    EXPECT_EQ ((int) events[2].getEventId(), evaluate ("id").getIntValue());
    EXPECT_EQ (events[2].getFadeTime(), 100);
    EXPECT_EQ (events[2].getCoarseDetune(), -2);
    EXPECT_EQ (events[2].getFineDetune(), 50);
}

TEST_F (SynthApi, TheSustainPedalIsDownAboveSixtyFourAlsoForScriptedControllers)
{
    setCallback (Script::onController, "seen.push(Synth.isSustainPedalDown());");
    compile ("const var seen = [];");

    VexaEvent scripted (VexaEvent::Type::Controller, 64, 127);
    scripted.setArtificial();

    // Controller 64 is the sustain pedal: 65 counts as down and 64 as up. An artificial event
    // moves it too, here to 127, and the last one, controller 1 with value 0, leaves it down. The
    // callback already sees the state that its own event has set.
    for (auto event : { VexaEvent (VexaEvent::Type::Controller, 64, 65), VexaEvent (VexaEvent::Type::Controller, 64, 64), scripted,
                        VexaEvent (VexaEvent::Type::Controller, 1, 0) })
        script->processVexaEvent (event);

    expectInOrder ({ { "seen", "[true, false, true, true]" } });
}

TEST_F (SynthApi, VoiceValuesReachTheVoicesOfTheOwnerAndUniformVoicesItsContainer)
{
    auto* sine = add<SineSynth> (chain(), "Sine", 4);
    auto* inner = add<JavascriptMidiProcessor> (sine->getMidiProcessorChain(), "Inner");
    inner->setSoftErrorObserver ([this] (const juce::String& text) { softErrors.add (text); });
    // The synth has four voices, 0 to 3. Index -3 lands on voice 0, while 4 leaves voice 3 at its
    // 1.0. Math.sqrt(-1) gives NaN, which replaces neither voice 0's gain of 0.5 nor voice 1's
    // pitch of 1.1. The uniform handler is looked up by a container's id, so the sound generator
    // Sine yields the soft error.
    inner->getSnippet (JavascriptMidiProcessor::onInit)
        ->replaceContent ("Synth.setVoiceGainValue(-3, 0.5); Synth.setVoiceGainValue(4, 0.25); Synth.setVoicePitchValue(1, 1.1);"
                          "Synth.setVoiceGainValue(0, Math.sqrt(-1)); Synth.setVoicePitchValue(1, Math.sqrt(-1));"
                          "Synth.setUseUniformVoiceHandler(\"" + chain().getId() + "\", true); Synth.setUseUniformVoiceHandler(\"Sine\", true);");
    inner->compileScript();
    ASSERT_EQ (inner->getLastErrorMessage(), "");

    EXPECT_EQ (sine->getSynthVoice (0)->scriptGainValue.load(), 0.5f);
    EXPECT_EQ (sine->getSynthVoice (3)->scriptGainValue.load(), 1.0f);
    EXPECT_EQ (sine->getSynthVoice (1)->scriptPitchValue.load(), 1.1f) << "a value that is no number leaves the voice's own";
    EXPECT_NE (chain().getUniformVoiceHandler(), nullptr);
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ("Can't find Container with ID Sine"));
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (SynthApi, ANoteOffForAnEndedNoteMovesTheFirstEventOfItsIdThatStillWaits)
{
    compile ("const var id = Synth.addNoteOn(1, 60, 100, 0); Synth.noteOffByEventId(id);");
    // The note has ended, but its events still wait in the queue. The first call therefore moves
    // the earliest waiting event of the id, the note-on, from 0 to 300, which puts it behind its
    // note-off. Nothing waits under id + 1, so the second call changes nothing.
    run ("Synth.noteOffDelayedByEventId(id, 300); Synth.noteOffDelayedByEventId(id + 1, 400);");

    const auto events = takeScheduled (chain());
    ASSERT_EQ (events.size(), 2u);
    EXPECT_TRUE (events[0].isNoteOff());
    EXPECT_TRUE (events[1].isNoteOn() && events[1].isArtificial());
    EXPECT_EQ (events[1].getTimestamp(), 300);
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (SynthApi, EventsMadeInANoteCallbackOfARenderedBlockAllocateNothing)
{
    setCallback (JavascriptMidiProcessor::onNoteOn,
                 "Synth.addVolumeFade(Synth.addNoteOn(1, 61, 100, 0), 10, -6);"
                 "Synth.noteOffDelayedByEventId(Synth.addNoteOn(1, 62, 100, 0), 100);"
                 "Synth.addController(1, 1, 64, 0); calls++;");
    compile ("var calls = 0;");

    renderASecondNoteWithoutAllocating();

    // Two calls show that both the first note and the measured second one reached the callback;
    // without this the test could pass with nothing to measure.
    EXPECT_EQ (evaluate ("calls"), "2");
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (SynthApi, ANoteFromOnInitSoundsInTheChildAndAFadeToSilenceEndsIt)
{
    registerModulatorModules (controller.getModuleRegistry());
    auto* sine = add<SineSynth> (chain(), "Sine", 4);
    addModule (sine->getGainChain(), "SimpleEnvelope", "Envelope");
    compile ("const var id = Synth.playNote(60, 100);");
    ASSERT_NE (evaluate ("id"), "-1");

    constexpr int blockSize = 64;
    const auto firstLevel = controller.render (blockSize, 0.0f).getMagnitude (0, blockSize);
    EXPECT_GT (firstLevel, 0.01f);
    EXPECT_EQ (sine->getNumActiveVoices(), 1);

    // A fade to -100 dB over 200 ms, and the note-off 8821 samples after it begins; then the child falls silent.
    ASSERT_EQ (run ("Synth.addVolumeFade(id, 200, -100);"), "");
    float levelAtNoteOff = 1.0f;
    int rendered = 0;

    // Stops after 137 blocks, 8768 samples, as the next block would hold the note-off at 8821. The
    // voice is therefore still active, but already below a twentieth of its first level.
    for (; rendered < 8821 - blockSize; rendered += blockSize)
        levelAtNoteOff = controller.render (blockSize, 0.0f).getMagnitude (0, blockSize);

    EXPECT_LT (levelAtNoteOff, firstLevel * 0.05f);
    EXPECT_EQ (sine->getNumActiveVoices(), 1);

    // Bounded by one second in all, so a voice that doesn't end makes the next check fail instead
    // of looping forever.
    for (; rendered < 44100 && sine->getNumActiveVoices() > 0; rendered += blockSize)
        controller.render (blockSize, 0.0f);

    EXPECT_EQ (sine->getNumActiveVoices(), 0);
    EXPECT_EQ (controller.render (blockSize, 0.0f).getMagnitude (0, blockSize), 0.0f);
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (SynthApi, AHeldNoteOnBeyondTheNoteRangeIsPlayedButNotRecordedByNumber)
{
    // setControllerNumber writes the field that a note-on reads as its note number, which is how
    // 200 gets past the upper end of 127. The event is still queued with an id of its own, while 0
    // would be the answer for a failure.
    compile ("const var h = Engine.createMessageHolder(); h.setType(1); h.setChannel(1); h.setVelocity(100); h.setControllerNumber(200);");
    const auto id = evaluate ("Synth.addMessageFromHolder(h)");
    EXPECT_NE (id, "0");

    const auto events = takeScheduled (chain());
    ASSERT_EQ (events.size(), 1u);
    EXPECT_TRUE (events[0].isNoteOn() && events[0].isArtificial());
    EXPECT_EQ (events[0].getNoteNumber(), 200);
    EXPECT_EQ (juce::String ((int) events[0].getEventId()), id);
}
} // namespace vexa::test

namespace vexa::test
{
// Effects are gathered by a pattern in onInit only; modulators are counted in their own chain; an audio file is found at
// any time, but only on a module that has one.
TEST_F (SynthApi, LookupsByPatternByChainAndForAudioFiles)
{
    for (const auto* id : { "Reverb Left", "Delay", "Reverb Right" })
        add<GainEffect> (chain().getEffectChain(), id);

    auto* gain = chain().getChildProcessor (ModulatorSynth::GainModulation);
    auto* pitch = chain().getChildProcessor (ModulatorSynth::PitchModulation);
    add<SteadyModulator> (dynamic_cast<Chain&> (*gain), "Env", ModulationMode::GainMode);
    add<SteadyModulator> (dynamic_cast<Chain&> (*gain), "LFO", ModulationMode::GainMode);
    add<SteadyModulator> (dynamic_cast<Chain&> (*pitch), "Bend", ModulationMode::PitchMode);

    auto* files = add<Script> (chain().getMidiProcessorChain(), "Files");
    // Files owns an audio file and Tables only a table, so a lookup can name a module that exists
    // and still find no file on it.
    files->getSnippet (0)->replaceContent ("Engine.createAndRegisterAudioFile(0);");
    files->compileScript();
    auto* tables = add<Script> (chain().getMidiProcessorChain(), "Tables");
    tables->getSnippet (0)->replaceContent ("Engine.createAndRegisterTableData(0);");
    tables->compileScript();

    // The pattern is a regular expression: '^Reverb' finds its two effects in chain order, empty
    // text matches all three, and '(' is malformed and yields an empty array.
    compile ("const var reverbs = Synth.getAllEffects('^Reverb'); const var every = Synth.getAllEffects('');"
             "const var broken = Synth.getAllEffects('(');");
    takeSoftErrors();

    expectInOrder ({ { "[reverbs.length, reverbs[0].getId(), reverbs[1].getId(), every.length, broken.length]",
                       "[2, Reverb Left, Reverb Right, 3, 0]" },
                     { "typeof Synth.getAllEffects('')", "void" },
                     { "[Synth.getModulatorIndex(1, 'Env'), Synth.getModulatorIndex(1, 'LFO'), Synth.getModulatorIndex(2, 'Bend')]",
                       "[0, 1, 0]" } });
    EXPECT_TRUE (takeSoftErrors().isEmpty());

    expectInOrder ({ { "[Synth.getModulatorIndex(2, 'LFO'), Synth.getModulatorIndex(1, 'lfo'), Synth.getModulatorIndex(3, 'LFO')]",
                       "[-1, -1, -1]" } });
    // The search is case-sensitive, so 'lfo' misses LFO. The three messages follow the order of
    // the calls, and each call answers -1 instead of stopping the script.
    EXPECT_EQ (takeSoftErrors().joinIntoString (" | "),
               "Modulator LFO was not found in " + pitch->getId() + " | Modulator lfo was not found in "
                   + gain->getId() + " | No valid chainType - 1= GainModulation, 2=PitchModulation");

    // A failed lookup still returns something on which getAudioFile can be called, giving void, so
    // one expression can try all three names.
    expectInOrder ({ { "[typeof Synth.getAudioSampleProcessor('Files').getAudioFile(0),"
                       " typeof Synth.getAudioSampleProcessor('Tables').getAudioFile(0),"
                       " typeof Synth.getAudioSampleProcessor('None').getAudioFile(0)]",
                       "[object, void, void]" } });
    EXPECT_EQ (takeSoftErrors().joinIntoString (" | "), "Tables was not found.  | None was not found. ");
}
} // namespace vexa::test
