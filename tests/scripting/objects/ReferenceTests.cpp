/*
 * Checks what a script can do through its references to modules, effect slots, tables, buffers and
 * routing, and what those references answer once their target is gone. Most tests add modules to
 * the chain, compile a script that looks them up by name, and evaluate expressions in it; rows
 * given together share the script's state, so their order matters. The threading tests hold a
 * scripting task open or keep an audio thread running, then poll with pumpUntil, because a change
 * to a module may be finished later on another thread. Small effects defined here let a test set
 * the exact state that it asks about.
 */
#include "core/controller/GlobalAsyncModuleHandler.h"
#include "core/processors/RoutableProcessor.h"
#include "core/processors/effects/HotswappableProcessor.h"
#include "data/SliderPackData.h"
#include "data/Table.h"
#include "data/audio/MultiChannelAudioBuffer.h"
#include "data/ring/SimpleRingBuffer.h"
#include "modules/effects/EffectModules.h"
#include "modules/effects/SlotFX.h"
#include "modules/modulators/VoiceStartModulators.h"
#include "scripting/api/ModulatorApi.h"
#include "scripting/processors/JavascriptThreadPool.h"
#include "scripting/processors/ScriptFixture.h"
#include "support/MessageLoop.h"
#include "support/Signals.h"
#include "support/Threads.h"

namespace vexa::test
{
using ScriptReferences = ScriptFixture;
using Script = JavascriptMidiProcessor;

namespace
{
/** A slot whose inner effect is a new module for each name. */
struct TestSlot : Plain<MasterEffectProcessor>, HotswappableProcessor
{
    TestSlot (MainController* controller, const juce::String& id) : Plain ("SlotFX", controller, id) {}

    void applyEffect (juce::AudioSampleBuffer&, int, int) override {}
    bool hasTail() const override { return false; }

    bool setEffect (const juce::String& name, bool) override
    {
        // The new effect is made before the lock is taken, and the old one, which ends up in next,
        // is destroyed after the lock is released, since locals go in reverse order. The lock
        // therefore covers just the exchange of pointers. An empty name leaves the slot without an
        // effect.
        auto next = name.isEmpty() ? nullptr : std::make_unique<GainEffect> (getMainController(), name);
        const std::scoped_lock guard (lock);
        std::swap (inner, next);
        return true;
    }

    bool swap (HotswappableProcessor* other) override
    {
        auto* slot = dynamic_cast<TestSlot*> (other);

        // A slot must not be swapped with itself: the lock below would take the same mutex twice.
        // With two different slots, scoped_lock takes both without risk of deadlock, even if they
        // swap with each other from two threads.
        if (slot == nullptr || slot == this)
            return false;

        const std::scoped_lock guard (lock, slot->lock);
        std::swap (inner, slot->inner);
        return true;
    }

    juce::StringArray getModuleList() const override { return { "A", "B" }; }
    // Gives the slot's own id, so that the result in a script shows which slot has answered.
    juce::var getParameterProperties() const override { return juce::Array<juce::var> { getId() }; }

    // The slot keeps ownership of the effect; the lock covers the reading of the pointer, not the
    // use of what it points to.
    Processor* getCurrentEffect() override
    {
        const std::scoped_lock guard (lock);
        return inner.get();
    }

    juce::String getCurrentEffectId() const override
    {
        const std::scoped_lock guard (lock);
        return inner != nullptr ? inner->getId() : "No Effect";
    }

    // Guards inner, which a test polls while another thread may be replacing it. It is mutable
    // because getCurrentEffectId is const and has to lock too.
    mutable std::mutex lock;
    std::unique_ptr<GainEffect> inner;
};
} // namespace

TEST_F (ScriptReferences, AReferenceReachesItsModuleUntilThatIsDeleted)
{
    auto* other = add<JavascriptMidiProcessor> (chain().getMidiProcessorChain(), "Other");
    // The knobs become attributes 0 (A) and 1 (B), and the registered audio file lets the same
    // module be reached as an audio sample processor.
    other->getSnippet (0)->replaceContent ("Content.addKnob('A', 0, 0); Content.addKnob('B', 0, 0); Engine.createAndRegisterAudioFile(0);");
    other->compileScript();

    // Both state and controls are taken while B is at 0.5, so a successful restore can be told by
    // that value coming back. Writing to a name that is no parameter must not stop the script.
    compile (R"(const var m = Synth.getMidiProcessor("Other"); const var files = Synth.getAudioSampleProcessor("Other");
                const var ids = Synth.getIdList("Script Processor");
                m["B"] = 0.5; m["Unknown"] = 1; var state = m.exportState(); var controls = m.exportScriptControls();)");

    // B goes to 0.25 and restoreScriptControls brings back 0.5 at once. Junk changes nothing, so
    // 0.75 and then 1.0 stay. The restoreState with real data is still outstanding when its row
    // reads 1.0, which is why 0.5 is polled for further down. A module looked up after the script
    // has been made gives a reference with an empty id.
    expectInOrder ({ { "ids", "[Other]" },
                     { "m.getAttribute(m.ScriptParameters.B)", "0.5" },
                     { "[m.setAttribute(1, 0.25), m.getAttribute(1), m.restoreScriptControls(controls), m.getAttribute(1)]",
                       "[undefined, 0.25, undefined, 0.5]" },
                     { "[m.setAttribute(1, 0.75), m.restoreScriptControls('junk'), m.getAttribute(1)][2]", "0.75" },
                     { "[m.setAttribute(1, 1), m.restoreState('junk'), m.getAttribute(1)][2]", "1.0" },
                     { "[m.restoreState(state), m.getAttribute(1)][1]", "1.0" },
                     { "Synth.getMidiProcessor('Other').getId()", "" },
                     { "[files.setFile('{PROJECT_FOLDER}None.wav'), files.getFilename(), files.getSampleLength()]",
                       "[undefined, {PROJECT_FOLDER}None.wav, 0]" } });

    // A script processor is rebuilt once the calling script has returned.
    EXPECT_TRUE (pumpUntil ([&] { return evaluate ("m.getAttribute(1)") == "0.5"; }));

    // From here on the references have no module, yet each call must still be answered: an empty
    // id and state, 0.0 for an attribute, -1 for an attribute's index, false for the bypass, and
    // no error from the setters.
    chain().getMidiProcessorChain().getHandler()->remove (other);

    expectInOrder (
        { { "[m.getId(), m.getAttribute(0), m.getAttributeIndex('A'), m.exportState(), m.isBypassed()]", "[, 0.0, -1, , false]" },
          { "[files.setFile('x'), files.getFilename(), m.setAttribute(0, 1), m.restoreState(state)][1]", "" } });
}

TEST_F (ScriptReferences, AChangeFromTheAudioThreadWaitsForTheRunningScript)
{
    auto* effect = add<GainEffect> (chain().getEffectChain(), "Gain");
    auto* feeder = add<NoteFeeder> (chain().getMidiProcessorChain(), "Feeder");
    setCallback (Script::onNoteOn, "fx.restoreState(state);");
    // The state is saved at a gain of 0.25 and the live gain is then set to 0.5, so the two values
    // tell whether the restore has happened.
    compile (
        "const var fx = Synth.getEffect('Gain'); fx.setAttribute(0, 0.25); const var state = fx.exportState(); fx.setAttribute(0, 0.5);");

    const TestAudioThread audio (controller);
    juce::WaitableEvent started, proceed, done;
    std::atomic<bool> loaded { false };
    float seen = -1.0f;

    // This task occupies the scripting thread until proceed is signalled, then notes the gain that
    // it finds. A restore that didn't wait for it would show up as 0.25.
    script->getThreadPool().enqueueTask (JavascriptThreadPool::Task::Type::HighPriorityCallback, script,
                                         [&]
                                         {
                                             started.signal();
                                             proceed.wait();
                                             seen = effect->gain;
                                             done.signal();
                                             return juce::Result::ok();
                                         });

    started.wait();
    // The note is played once the task is known to be running. Played sooner, its restore could be
    // finished before the task starts, and the test would prove nothing.
    feeder->notesToPlay = 1;
    audio.waitForBlocks (2);

    // The loading thread takes its work in order, so what the note asked of it is done by now.
    controller.getSampleManager().addDeferredFunction (effect,
                                                       [&] (Processor*)
                                                       {
                                                           loaded = true;
                                                           return SafeFunctionCall::Status::OK;
                                                       });

    ASSERT_TRUE (pumpUntil ([&] { return loaded.load(); }));
    proceed.signal();
    // The wait puts the task's write to seen before the read below.
    done.wait();

    // The restore was asked for while the task ran, so the task must still see 0.5; the 0.25
    // follows after the task has returned.
    EXPECT_EQ (seen, 0.5f);
    EXPECT_TRUE (pumpUntil ([&] { return effect->gain == 0.25f; }));
}

TEST_F (ScriptReferences, AModuleIsDeletedOnceNoScriptRuns)
{
    auto* effect = add<GainEffect> (chain().getEffectChain(), "Gain");
    compile ("const var fx = Synth.getEffect('Gain');");
    // The weak reference turns null when the module is deleted, so it shows the moment of deletion
    // without keeping the module alive.
    const juce::WeakReference<Processor> watched (effect);

    const TestAudioThread audio (controller);
    juce::WaitableEvent started, proceed, done;

    // As long as this task runs, a script counts as running, and the deletion asked for below has
    // to hold off.
    script->getThreadPool().enqueueTask (JavascriptThreadPool::Task::Type::HighPriorityCallback, script,
                                         [&]
                                         {
                                             started.signal();
                                             proceed.wait();
                                             done.signal();
                                             return juce::Result::ok();
                                         });

    started.wait();
    // The module leaves the chain here and is passed on for deletion, but it must still exist on
    // the next line because the task has not returned.
    controller.getGlobalAsyncModuleHandler().removeAsync (chain().getEffectChain().getHandler()->release (effect));
    EXPECT_NE (watched.get(), nullptr);

    proceed.signal();
    done.wait();

    // The script's reference is expected to be empty straight away, while the deletion itself is
    // polled for, as it may come a little later.
    EXPECT_EQ (evaluate ("fx.getId()"), "");
    EXPECT_TRUE (pumpUntil ([&] { return watched == nullptr; }));
}

TEST_F (ScriptReferences, AScriptRestoredByAnotherWaitsUntilItsOwnCallbackHasReturned)
{
    auto* other = add<Script> (chain().getMidiProcessorChain(), "Other");
    // Setting b's attribute runs the other script's onControl, which asks for this script to be
    // restored while this callback is still on the stack. Globals.after then records how many
    // compiles had happened by the end of the callback.
    setCallback (Script::onControl, "b.setAttribute(0, 1); Globals.after = Globals.compiles;");
    // Globals outlives a compile, so the counter goes from 1 to 2 when the restore rebuilds this
    // script. The other module has to be in the chain already, since this script looks it up by
    // name as it compiles.
    compile ("Globals.compiles = (Globals.compiles || 0) + 1; const var b = Synth.getMidiProcessor('Other');"
             "Content.addKnob('Knob', 0, 0).set('saveInPreset', false);");

    // This script is compiled second because its onInit exports the state of the first, which must
    // have been made by then.
    other->getSnippet (Script::onInit)
        ->replaceContent ("const var a = Synth.getMidiProcessor('Script'); const var state = a.exportState();"
                          "Content.addKnob('Knob', 0, 0).set('saveInPreset', false);");
    other->getSnippet (Script::onControl)->replaceContent ("function onControl(number, value) { a.restoreState(state); }");
    other->compileScript();
    ASSERT_FALSE (other->hasFailed());

    // Starts the round trip: this script's onControl, then the other's onControl, then the request
    // to restore this one.
    script->setAttribute (0, 1.0f, juce::dontSendNotification);

    // The rebuild does come, giving a count of 2, but after was written while the count was still
    // 1, so the callback ran to its end in the old script.
    EXPECT_TRUE (pumpUntil ([&] { return evaluate ("Globals.compiles") == "2"; }));
    EXPECT_EQ (evaluate ("Globals.after"), "1");
}

TEST_F (ScriptReferences, ASlotThatCanOnlyChangeLaterGivesNoEffectYet)
{
    auto* slot = add<TestSlot> (chain().getEffectChain(), "Slot");
    auto* feeder = add<NoteFeeder> (chain().getMidiProcessorChain(), "Feeder");
    // On a note the slot can't be changed on the spot, so setEffect has no effect to refer to yet
    // and gives an empty reference.
    setCallback (Script::onNoteOn, "seen = slot.setEffect('B').getId();");
    // While the script is being compiled the change is made at once, and the returned reference
    // already names the new effect.
    compile ("const var slot = Synth.getSlotFX('Slot'); var seen = slot.setEffect('A').getId();");
    EXPECT_EQ (evaluate ("seen"), "A");

    {
        // The audio thread lives for this block alone, so it no longer plays when seen is read.
        const TestAudioThread audio (controller);
        feeder->notesToPlay = 1;
        EXPECT_TRUE (pumpUntil ([&] { return slot->getCurrentEffectId() == "B"; }));
    }

    // The slot has changed to B, yet the reference returned during the note was empty and its id
    // stays an empty string.
    EXPECT_EQ (evaluate ("seen"), "");
}

TEST_F (ScriptReferences, ASlotGivenNoNameKeepsItsEffect)
{
    add<TestSlot> (chain().getEffectChain(), "Slot");
    compile ("const var slot = Synth.getSlotFX('Slot'); const var first = slot.setEffect('A');");

    // TestSlot::setEffect would clear or replace its effect for whatever name it was given, so A
    // surviving shows that the call is turned away before it gets there. The second row swaps with
    // an effect instead of a slot, which gives false; setting B then destroys A, and first loses
    // its id.
    expectInOrder ({ { "[slot.setEffect(undefined).getId(), slot.getCurrentEffectId(), first.getId()]", "[, A, A]" },
                     { "[slot.swap(first), slot.setEffect('B').getId(), first.getId()]", "[false, B, ]" } });
}

TEST_F (ScriptReferences, ASlotHandsItsEffectToAnotherAndDropsIt)
{
    add<TestSlot> (chain().getEffectChain(), "Slot");
    add<TestSlot> (chain().getEffectChain(), "Other");
    compile ("const var slot = Synth.getSlotFX('Slot'); const var other = Synth.getSlotFX('Other'); slot.setEffect('A');");

    // An empty slot still gives an object for its effect, not undefined. After the swap A belongs
    // to the other slot, and clearing that one leaves both empty; two references to no effect
    // compare as equal.
    expectInOrder ({ { "[slot.getCurrentEffect().getId(), typeof other.getCurrentEffect(), slot.getModuleList(), slot.getParameterProperties()]",
                       "[A, object, [A, B], [Slot]]" },
                     { "[slot.swap(other), slot.getCurrentEffectId(), other.getCurrentEffect().getId()]", "[true, No Effect, A]" },
                     { "[other.clear(), other.getCurrentEffectId(), other.getCurrentEffect() == slot.getCurrentEffect()]",
                       "[undefined, No Effect, true]" } });
}

TEST_F (ScriptReferences, AnEffectSlotTakesItsEffectsByTypeAndHandsThemOn)
{
    // SlotFX makes its effects from a type name, so the types have to be registered before a
    // script asks for one.
    registerEffectModules (controller.getModuleRegistry());
    add<SlotFX> (chain().getEffectChain(), "Slot");
    add<SlotFX> (chain().getEffectChain(), "Other");
    compile ("const var slot = Synth.getSlotFX('Slot'); const var other = Synth.getSlotFX('Other');");

    // The effect's id is built from the slot that made it and its type, while getCurrentEffectId
    // gives the type alone. The id is not rebuilt on a swap: in the other slot the effect is still
    // Slot_SimpleGain.
    expectInOrder ({ { "[slot.setEffect('SimpleGain').getId(), slot.getCurrentEffectId()]", "[Slot_SimpleGain, SimpleGain]" },
                     { "[slot.swap(other), slot.getCurrentEffectId(), other.getCurrentEffect().getId()]",
                       "[true, No Effect, Slot_SimpleGain]" },
                     { "[other.clear(), other.getCurrentEffectId()]", "[undefined, No Effect]" } });
}

TEST_F (ScriptReferences, WaitingForSilenceToChangeAnEffectDoesNotCountAgainstTheScriptsTime)
{
    auto* slot = add<TestSlot> (chain().getEffectChain(), "Slot");
    add<GainEffect> (chain().getEffectChain(), "Gain");
    compile ("const var slot = Synth.getSlotFX('Slot'); const var gain = Synth.getEffect('Gain'); const var state = gain.exportState();");
    auto& engine = *script->getScriptEngine();
    // With audio running, neither change can be made on the spot, which is the case that this test
    // needs.
    const TestAudioThread audio (controller);

    // From the message thread both changes are left to the scripting thread, so the script is given a whole suspension.
    for (const auto* call : { "slot.setEffect('A');", "gain.restoreState(state);" })
    {
        // Extending by zero changes nothing and reads the current extension. The difference across
        // the call is therefore what the call itself was granted, 1000 for either of the two.
        const auto before = engine.extendTimeLimit (0);
        ASSERT_EQ (run (call), "");
        EXPECT_EQ (engine.extendTimeLimit (0) - before, 1000) << call;
    }

    // The granted time would mean little if the change were dropped, so the slot is watched until
    // A has arrived.
    EXPECT_TRUE (pumpUntil ([&] { return slot->getCurrentEffectId() == "A"; }));
}

TEST_F (ScriptReferences, TheMasterChainIsRoutedAndModulated)
{
    compile (R"(const var s = Synth.getChildSynth("Master Chain"); const var matrix = s.getRoutingMatrix();
                const var pitch = s.getModulatorChain(2); const var none = s.getModulatorChain(0);)");

    // Source 0 goes to 1 and source 1 to 0; channels 5 and 9 don't exist, giving false and -1.
    // Connecting 0 to 0 then moves that source, so destination 0 has both sources and destination
    // 1 has none, shown as -1. The pitch chain holds 24 down to 12 and takes -3 as it is. A name
    // pattern that is no valid expression finds nothing.
    expectInOrder ({ { "[matrix.addConnection(0, 1), matrix.addConnection(1, 0), matrix.addConnection(5, 0)]", "[true, true, false]" },
                     { "matrix.getDestinationChannelForSource([0, 1, 9])", "[1, 0, -1]" },
                     { "[matrix.addConnection(0, 0), matrix.getSourceChannelsForDestination([0, 1])][1]", "[[0, 1], -1]" },
                     { "[pitch.setIntensity(24), pitch.getIntensity(), pitch.setIntensity(-3), pitch.getIntensity()]",
                       "[undefined, 12.0, undefined, -3.0]" },
                     { "[Synth.getAllModulators('^Gain').length, Synth.getAllModulators('(').length]", "[1, 0]" },
                     { "ModuleIds.ScriptProcessor", "ScriptProcessor" },
                     { "Engine.getFilterModeList().RingMod", "17" } });

    // These calls do raise script errors, and evaluate returns the message as its result.
    EXPECT_TRUE (evaluate ("s.addModulator(1, 'Nonsense', 'm')").contains ("Module with type Nonsense could not be generated."));
    EXPECT_TRUE (evaluate ("none['Gain'] = 1").contains ("Modulator does not exist"));
}

TEST_F (ScriptReferences, DataModulesAndTheMatrixKeepTheirBounds)
{
    auto* other = add<JavascriptMidiProcessor> (chain().getMidiProcessorChain(), "Other");
    other->getSnippet (0)->replaceContent ("Engine.createAndRegisterAudioFile(0); Engine.createAndRegisterTableData(0);");
    other->compileScript();
    // Two channels of 1000 samples give the sample range below a known length to work on.
    other->getAudioFile (0)->loadFromEmbeddedData (makeConstant (2, 1000, 0.5f), 48000.0);

    // Nope names no module, so none and packs show that calls through such a reference are
    // answered with empty results instead of stopping the script.
    compile (R"(const var f = Synth.getAudioSampleProcessor("Other"); const var t = Synth.getTableProcessor("Other");
                const var matrix = Synth.getChildSynth("Master Chain").getRoutingMatrix();
                const var none = Synth.getTableProcessor("Nope"); const var packs = Synth.getSliderPackProcessor("Nope");)");

    // A range that ends before it starts, 100 to 50, has length 0 and keeps 100 as its start. A
    // table starts with two points, so one added makes three, and the export and restore bring the
    // same point back. A reset returns to two points and an empty export. After matrix.clear both
    // sources lead nowhere, and asking for destination -1 lists them: [0, 1].
    expectInOrder (
        { { "[f.getSampleStart(), f.getSampleLength(), f.setSampleRange(100, 50), f.getSampleStart(), f.getSampleLength()]",
            "[0, 1000, undefined, 100, 0]" },
          { "[f.setFile(''), f.getFilename(), f.getSampleLength()]", "[undefined, , 0]" },
          // The first point keeps its x.
          { "[t.setTablePoint(0, 0, 0.5, 0.25, 0.75), t.getTable(0).getTablePointsAsArray()[0]]", "[undefined, [0.0, 0.25, 0.75]]" },
          { "[t.addTablePoint(0, 0.5, 0.5), t.getTable(0).getTablePointsAsArray().length]", "[undefined, 3]" },
          { "[t.restoreFromBase64(0, t.exportAsBase64(0)), t.getTable(0).getTablePointsAsArray()[1]]", "[undefined, [0.5, 0.5, 0.5]]" },
          { "[t.reset(0), t.exportAsBase64(0), t.getTable(0).getTablePointsAsArray().length]", "[undefined, , 2]" },
          { "[none.addTablePoint(0, 0.5, 0.5), none.exportAsBase64(0), typeof packs.getSliderPack(0)]", "[undefined, , void]" },
          // Sixteen connections are allowed, so the default pair does not come back; the constants keep their first values.
          { "[matrix.setNumChannels(17), matrix.clear(), matrix.getSourceChannelsForDestination(-1), matrix.NumInputs]",
            "[undefined, undefined, [0, 1], 2]" },
          { "Synth.getChildSynth('Master Chain').getChildSynthByIndex(0).getId()", "" } });
}

TEST_F (ScriptReferences, AContainerGivesItsChildrenByIndexWhileTheScriptIsBeingMade)
{
    add<PitchAsLevelSynth> (chain(), "First", 1);
    add<PitchAsLevelSynth> (chain(), "Second", 1);
    // The children are fetched in onInit because getChildSynthByIndex gives an empty reference
    // later. The two synths have indices 0 and 1, so 2 lies outside, and a child synth has no
    // children of its own to give.
    compile (R"(const var master = Synth.getChildSynth("Master Chain"); const var matrix = master.getRoutingMatrix();
                const var second = master.getChildSynthByIndex(1); const var outside = master.getChildSynthByIndex(2);
                const var fromChild = second.getChildSynthByIndex(0); var looped = [1]; looped.push(looped);)");

    // With 0 and 1 crossed, [[1], 1] reads as sources 0 and 1 and gives [1, 0]. The array looped
    // is cleared in the row that uses it because a reference-counted array that holds itself would
    // never be freed.
    expectInOrder ({ { "[second.getId(), second.getAttribute(second.getAttributeIndex('Gain')) > 0, outside.getId(), fromChild.getId()]",
                       "[Second, true, , ]" },
                     // A nested array counts as the first source, and one that holds itself is read once.
                     { "[matrix.addConnection(0, 1), matrix.addConnection(1, 0), matrix.getDestinationChannelForSource([[1], 1])]",
                       "[true, true, [1, 0]]" },
                     { "[matrix.getSourceChannelsForDestination(looped), looped.clear()][0]", "[0, 1]" } });
}

TEST_F (ScriptReferences, AScriptCantRestoreTheModuleThatItRunsIn)
{
    // The variable kept starts at 1 on each compile, so a later value of 2 proves that no rebuild
    // took place.
    compile (R"(const var self = Synth.getMidiProcessor("Script"); const var master = Synth.getChildSynth("Master Chain");
                var kept = 1; const var state = self.exportState(); const var whole = master.exportState();)");
    // Drops whatever the compile has reported, so that the loop sees the message of its own call.
    takeSoftErrors();

    // The master chain contains this script's module, so restoring the chain would rebuild the
    // running script just as restoring the module itself would. Both are refused with a soft
    // error, which leaves run without an error of its own.
    for (const auto* call : { "self.restoreState(state);", "master.restoreState(whole);" })
    {
        ASSERT_EQ (run (call), "");
        EXPECT_EQ (takeSoftErrors().joinIntoString ("|"), "A script can't restore the module that it runs in") << call;
    }

    // Nothing was rebuilt: what the script made is still there.
    run ("kept = 2;");
    // Gives a rebuild that was wrongly put off until later the chance to happen before kept is
    // read.
    pumpPending();
    EXPECT_EQ (evaluate ("kept"), "2");
}

TEST_F (ScriptReferences, TheModulatorNamespaceSetsItsOwnModulatorUnchecked)
{
    auto& gainChain = dynamic_cast<Chain&> (*chain().getChildProcessor (ModulatorSynth::GainModulation));
    auto* lfo = add<SteadyModulator> (gainChain, "LFO", ModulationMode::GainMode);
    compile ("var unused;");

    {
        // The engine is changed from the test's own thread, so the script lock has to be held.
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        script->getScriptEngine()->addApiClass (new ScriptingApi::ModulatorApi (*lfo));
    }

    expectInOrder ({ { "[Modulator.setIntensity(0.5), Modulator.setBypassed(true)]", "[undefined, undefined]" } });
    EXPECT_EQ (lfo->getIntensity(), 0.5f);
    EXPECT_TRUE (lfo->isBypassed());

    // An intensity of 3 goes through as it is, whereas a reference from Synth.getModulator holds a
    // modulator in gain mode to at most 1.
    evaluate ("[Modulator.setIntensity(3), Modulator.setBypassed(false)]");
    EXPECT_EQ (lfo->getIntensity(), 3.0f);
    EXPECT_FALSE (lfo->isBypassed());
}

TEST_F (ScriptReferences, AModulatorsIntensityIsHeldToTheRangeOfItsMode)
{
    auto& gainChain = dynamic_cast<Chain&> (*chain().getChildProcessor (ModulatorSynth::GainModulation));
    add<SteadyModulator> (gainChain, "Gain", ModulationMode::GainMode);
    add<SteadyModulator> (gainChain, "Pan", ModulationMode::PanMode);
    compile ("const var g = Synth.getModulator('Gain'); const var p = Synth.getModulator('Pan');");

    // Gain mode allows 0 to 1, so -0.5 becomes 0.0 and 2 becomes 1.0. Pan mode allows -1 to 1, so
    // -2 becomes -1.0. The root of -1 is not a number and must not get through: the intensity
    // still reads -1.0.
    expectInOrder ({ { "[g.setIntensity(-0.5), g.getIntensity(), g.setIntensity(2), g.getIntensity()]", "[undefined, 0.0, undefined, 1.0]" },
                     { "[p.setIntensity(-2), p.getIntensity(), p.setIntensity(Math.sqrt(-1)), p.getIntensity()]",
                       "[undefined, -1.0, undefined, -1.0]" } });
}

TEST_F (ScriptReferences, AModulatorShowsItsLevelAndReachesItsTableAsATableProcessor)
{
    auto& gainChain = dynamic_cast<Chain&> (*chain().getChildProcessor (ModulatorSynth::GainModulation));
    auto* key = add<KeyModulator> (gainChain, "Key", 4, ModulationMode::GainMode);
    auto* lfo = add<SteadyModulator> (gainChain, "LFO", ModulationMode::GainMode);
    // Sets the output by hand, so that the level read by the script is known without any audio
    // being rendered.
    lfo->setOutputValue (0.25f);
    compile ("const var key = Synth.getModulator('Key'); const var lfo = Synth.getModulator('LFO');");

    // A live modulator without a table gives undefined for its table processor. The point added to
    // the other one shows up with a curve of 0.5, the value that a new point gets.
    expectInOrder ({ { "[lfo.getCurrentLevel(), typeof lfo.asTableProcessor(), key.asTableProcessor().addTablePoint(0, 0.5, 0.25)]",
                       "[0.25, void, undefined]" },
                     { "key.asTableProcessor().getTable(0).getTablePointsAsArray()[1]", "[0.5, 0.25, 0.5]" } });
    // Asked directly, the module has its two first points and the added one, so the script edited
    // the module's own table and not a copy.
    EXPECT_EQ (key->getLookupTable()->getTablePointsAsVarArray().size(), 3);

    // Evaluates the name afresh under the script lock, so both calls describe the same script
    // constant, before and after its modulator is removed.
    const auto describe = [this]
    {
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        const auto* object = objectAs<DebugableObjectBase> (script->getScriptEngine()->evaluate ("lfo"));
        return object->describeName() + " / " + object->describeValue();
    };

    EXPECT_EQ (describe(), "LFO / 0.25");
    gainChain.getHandler()->remove (lfo);
    EXPECT_EQ (describe(), "Invalid / 0.0");
    // With its modulator gone the reference gives a table processor object where it gave undefined
    // before, but that object has no table to offer.
    expectInOrder ({ { "[lfo.getCurrentLevel(), typeof lfo.asTableProcessor(), typeof lfo.asTableProcessor().getTable(0)]", "[0.0, object, void]" } });
}

TEST_F (ScriptReferences, TablesAndSliderPacksAreEditedAndLinked)
{
    // The single point in the second call is refused, as a table needs at least two, so the first
    // list stands. Linking q to a table is refused as well, and it is the link to p that counts.
    compile (R"(const var t = Engine.createAndRegisterTableData(0); const var p = Engine.createAndRegisterSliderPackData(0);
                const var q = Engine.createAndRegisterSliderPackData(1); var changed = 0;
                t.setTablePointsFromArray([[0.25, 0.25, 0.5], 4, [0.5, 2], [0.75, 1, 0.5]]); t.setTablePointsFromArray([[0, 0, 0]]);
                p.setUsePreallocatedLength(128); p.setNumSliders(100); p.setAllValues(0.5); p.setAllValues([1, 2]); p[3] = 0.25;
                q.linkTo(t); q.linkTo(p); q.setContentCallback(function(index) { changed = index; });)");

    // The number 4 is no point and is dropped. The outer points move to x = 0 and x = 1, the y of
    // 2 is held to 1, and the missing curve becomes 0. In the pack, [1, 2] sets the first two
    // sliders and the others keep 0.5, apart from slider 3. The values are read through q, which
    // shares p's data.
    expectInOrder ({ { "t.getTablePointsAsArray()", "[[0.0, 0.25, 0.5], [0.5, 1.0, 0.0], [1.0, 1.0, 0.5]]" },
                     { "[q.getNumSliders(), q[1], q[2], q[3]]", "[100, 2.0, 0.5, 0.25]" },
                     { "p.setValue(7, 0)", "undefined" } });

    // The change was made on p, yet q's callback hears of index 7 because the two are linked. The
    // callback runs later, so its result is polled for.
    EXPECT_TRUE (pumpUntil ([&] { return evaluate ("changed") == "7"; }));
}

TEST_F (ScriptReferences, ADataModuleGivesItsSliderPackAndOnlyDataOfOneKindIsLinked)
{
    auto* other = add<JavascriptMidiProcessor> (chain().getMidiProcessorChain(), "Other");
    other->getSnippet (0)->replaceContent ("const var p = Engine.createAndRegisterSliderPackData(0); p.setNumSliders(5);");
    other->compileScript();

    compile (R"(const var packs = Synth.getSliderPackProcessor("Other"); const var t = Engine.createAndRegisterTableData(0);
                const var own = Engine.createAndRegisterSliderPackData(0); own.setNumSliders(2);)");
    takeSoftErrors();

    // A plain number and a table are both refused as link targets, so own keeps its 2 sliders.
    expectInOrder ({ { "[packs.getSliderPack(0).getNumSliders(), packs.getSliderPack(0).setValue(3, 0.25)]", "[5, undefined]" },
                     { "[own.linkTo(5), own.linkTo(t), own.getNumSliders()]", "[undefined, undefined, 2]" },
                     { "[t.setTablePointsFromArray([[0, 0, 0], [1, 1]]), t.setTablePointsFromArray([[0.5, 0.5, 0.5]])]", "[undefined, undefined]" } });
    // Read from the module itself, to show that the script wrote to that module's pack.
    EXPECT_EQ (other->getSliderPack (0)->getValue (3), 0.25f);
    // One message for each refused call, in the order of the calls: the link to 5, the link to the
    // table, the point with two elements and the list with one point.
    EXPECT_EQ (takeSoftErrors().joinIntoString (" | "),
               "Not a data object | Type mismatch | Illegal table point array (must be 3 elements) | You need at least 2 table points");
}

TEST_F (ScriptReferences, BuffersOutliveTheAudioThatTheyCameFrom)
{
    // The data is filled before the script is compiled, and the script then registers index 0 of
    // each kind and finds it there.
    script->getAudioFile (0)->loadFromEmbeddedData (makeConstant (2, 1000, 0.5f), 48000.0);
    script->getDisplayBuffer (0)->setRingBufferSize (1, 1024);

    // The array channels is taken while the range is 100 to 400 and view while the buffer has 1024
    // samples; both are kept to be read after those have changed.
    compile (R"(const var f = Engine.createAndRegisterAudioFile(0); f.setRange(100, 400); var channels = f.getContent();
                const var r = Engine.createAndRegisterRingBuffer(0); var view = r.getReadBuffer(); view[1] = 1;)");

    // Ranges are held to the file, so -5 to 5000 gives 1000 samples. An empty range has no
    // channels, yet channels still holds its 300 samples, the last at index 299. With view[1] at
    // 1, halving the ring buffer averages samples 0 and 1 to 0.5, and doubling it repeats each
    // sample, so index 3 comes from sample 1. A new buffer length leaves view as it was.
    expectInOrder (
        { { "[f.getNumSamples(), f.getSampleRate(), channels.length]", "[300, 48000.0, 2]" },
          { "[f.setRange(-5, 5000), f.getNumSamples()][1]", "1000" },
          // The end is a position in the file, so the same range set twice stays as it is.
          { "[f.setRange(500, 900), f.setRange(500, 900), f.getNumSamples(), f.setRange(0, 1000), f.getNumSamples()]",
            "[undefined, undefined, 400, undefined, 1000]" },
          { "[f.setRange(5, 5), f.getContent().length, channels[1][299]]", "[undefined, 0, 0.5]" },
          { "[r.getResizedBuffer(512, 0)[0], r.getResizedBuffer(2048, 0)[3], r.getResizedBuffer(777, 0).length]", "[0.5, 1.0, 777]" },
          { "[r.setRingBufferProperties({ BufferLength: 4096 }), r.getReadBuffer().length, view[1]]", "[undefined, 4096, 1.0]" } });
}

TEST_F (ScriptReferences, ColoursAreUnsignedConstantsAndSignedResults)
{
    compile ("var unused;");

    // Half alpha on white is 0x80FFFFFF, which as a signed 32-bit number is -2130706433, and an
    // alpha of 2 is held to 1, giving -1. Vector components are not held: 1.5 * 255 is 382, whose
    // low byte 126 lands in red as 0x7E0000, or 8257536. A vector without four components gives 0,
    // and a failed assertion doesn't stop the script.
    expectInOrder (
        { { "[Colours.white, Colours.transparentWhite, Colours.darkgrey]", "[4294967295, 16777215, 4283782485]" },
          { "[Colours.withAlpha(Colours.white, 0.5), Colours.withAlpha(Colours.white, 2)]", "[-2130706433, -1]" },
          { "Colours.withAlpha(4278190335.0, 0)", "0" },
          { "Colours.toVec4('0xFF00FF00')", "[0.0, 1.0, 0.0, 1.0]" },
          { "[Colours.fromVec4([1, 0, 0, 1]), Colours.fromVec4([1.5, 0, 0, 0]), Colours.fromVec4([1, 1, 1])]", "[-65536, 8257536, 0]" },
          { "Console.assertTrue(false)", "undefined" } });
}

TEST_F (ScriptReferences, TheWatchTableNamesAReferenceByItsModuleUntilThatHasGone)
{
    auto* effect = add<GainEffect> (chain().getEffectChain(), "Gain");
    auto* slot = add<TestSlot> (chain().getEffectChain(), "Slot");
    auto* midi = add<NoteFeeder> (chain().getMidiProcessorChain(), "Feeder");
    auto* synth = add<PitchAsLevelSynth> (chain(), "Voices", 4);
    compile (R"(const var fx = Synth.getEffect('Gain'); const var slot = Synth.getSlotFX('Slot');
                const var midi = Synth.getMidiProcessor('Feeder'); const var voices = Synth.getChildSynth('Voices');
                const var matrix = Synth.getChildSynth('Master Chain').getRoutingMatrix();)");

    // Looks the object up again for each description, under the script lock because it runs on the
    // test's thread. A value of another kind is reported as text, so a failing row is named
    // instead of a null pointer being used.
    const auto describe = [this] (const char* name)
    {
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        const auto value = script->getScriptEngine()->evaluate (name);
        const auto* object = objectAs<DebugableObjectBase> (value);
        return object != nullptr ? object->describeName() + " / " + object->describeValue() : juce::String ("no object");
    };

    // Each row has the script's name, the text while the module exists and the text after its
    // removal. The matrix reads the same both times because the master chain is never removed.
    const std::initializer_list<std::array<const char*, 3>> rows { { "fx", "Gain / ", "Invalid / " },
                                                                   { "slot", "Slot / ", "Invalid / " },
                                                                   { "midi", "Feeder / ", "Invalid / " },
                                                                   { "voices", "Voices / 0 voices", "Invalid / 0 voices" },
                                                                   { "matrix", "Master Chain / ", "Master Chain / " } };

    for (const auto& row : rows)
        EXPECT_EQ (describe (row[0]), juce::String (row[1])) << row[0];

    // A module has to be removed through the handler of the chain that holds it, hence three
    // different handlers for effects, MIDI processors and synths.
    for (auto* module : std::initializer_list<Processor*> { effect, slot })
        chain().getEffectChain().getHandler()->remove (module);

    chain().getMidiProcessorChain().getHandler()->remove (midi);
    chain().getHandler()->remove (synth);

    for (const auto& row : rows)
        EXPECT_EQ (describe (row[0]), juce::String (row[2])) << row[0];
}

TEST_F (ScriptReferences, AReferenceMayGoWhileAnotherThreadTellsItThatItsDataWasReplaced)
{
    // As the reverb's loader does when it has decoded the file of a slot that a script refers to, while the script goes.
    compile (R"(const var t = Engine.createAndRegisterTableData(0); const var p = Engine.createAndRegisterSliderPackData(0);
                const var f = Engine.createAndRegisterAudioFile(0); const var r = Engine.createAndRegisterRingBuffer(0);)");
    // Weak references, so that the test can see the script's objects go without keeping them alive
    // itself.
    std::vector<juce::WeakReference<ApiClass>> references;
    std::vector<std::unique_ptr<Repeater>> announcers;

    using Slot = std::pair<const char*, ComplexDataUIBase*>;

    for (const auto& [name, data] : { Slot { "t", script->getTable (0) }, Slot { "p", script->getSliderPack (0) },
                                      Slot { "f", script->getAudioFile (0) }, Slot { "r", script->getDisplayBuffer (0) } })
    {
        ASSERT_NE (data, nullptr) << name;
        references.emplace_back (dynamic_cast<ApiClass*> (script->getScriptEngine()->evaluate (name).getObject()));
        ASSERT_NE (references.back().get(), nullptr) << name;
        // Each announcer holds a counted pointer to its data, so the data stays valid for as long
        // as messages are sent, whatever happens to the script's reference.
        announcers.push_back (
            std::make_unique<Repeater> ([object = ComplexDataUIBase::Ptr (data)] { object->getUpdater().sendContentRedirectedMessage(); }));
    }

    // Makes sure that all the announcers are really sending before the references are taken away.
    for (const auto& announcer : announcers)
        announcer->waitForCalls (100);

    // Compiling an empty script drops the old one's constants and with them the references, while
    // the announcers go on sending.
    compile ("");

    EXPECT_TRUE (pumpUntil ([&] { return std::ranges::all_of (references, [] (const auto& reference) { return reference == nullptr; }); }));
}
} // namespace vexa::test

namespace vexa::test
{
namespace
{
/** Forty attributes, so that the last eight lie in a second dispatch slot; whether it suspends is the test's to say. It may
    declare fewer, and then keeps what is set beyond them without a slot to tell of it.
*/
struct FortyAttributes : Plain<MasterEffectProcessor>
{
    FortyAttributes (MainController* controller, const juce::String& id, int numDeclared = 40)
        : Plain ("SimpleGain", controller, id), numParameters (numDeclared)
    {
        finaliseModChains();
        // The declared count is set in the initialiser list, so it is ready before the slots are
        // made, and getNumParameters answers for this class from this constructor on.
        updateParameterSlots();
    }

    int getNumParameters() const override { return numParameters; }
    float getAttribute (int index) const override { return values.at ((size_t) index); }
    void setInternalAttribute (int index, float value) override { values.at ((size_t) index) = value; }
    void applyEffect (juce::AudioSampleBuffer&, int, int) override {}
    bool hasTail() const override { return false; }
    bool isSuspendedOnSilence() const override { return maySuspend; }
    bool isCurrentlySuspended() const override { return suspendedNow; }

    const int numParameters;
    // Has room for forty values whatever count is declared, so index 33 can be stored by a module
    // that declares 4. An index outside the array makes at() throw.
    std::array<float, 40> values {};
    std::atomic<bool> maySuspend { false }, suspendedNow { false };
};
} // namespace

TEST_F (ScriptReferences, AnEffectShowsItsLevelsAndSuspensionAndFlagsAttributesBeyondItsFirstSlotOnlyInASecond)
{
    struct Listener final : Processor::AttributeListener
    {
        void onAttributeUpdate (Processor*, std::uint16_t index) override { heard.push_back (index); }
        std::vector<int> heard;
    } listener;

    auto* many = add<FortyAttributes> (chain().getEffectChain(), "Many");
    auto* few = add<FortyAttributes> (chain().getEffectChain(), "Few", 4);
    compile ("const var m = Synth.getEffect('Many'); const var f = Synth.getEffect('Few');"
             "const var s = Synth.getChildSynth('Master Chain');"
             "const var matrix = s.getRoutingMatrix();");

    // Of the four values set, getCurrentLevel(true) reads the second and getCurrentLevel(false)
    // the fourth, for the effect as for the master chain.
    many->setDisplayValues ({ 0.1f, 0.25f, 0.2f, 0.5f });
    chain().setDisplayValues ({ 0.0f, 0.75f, 0.0f, 0.125f });
    expectInOrder ({ { "[m.getCurrentLevel(true), m.getCurrentLevel(false), s.getCurrentLevel(true), s.getCurrentLevel(false)]",
                       "[0.25, 0.5, 0.75, 0.125]" } });

    // All four combinations are tried: the script sees a suspended effect just when the effect
    // both may suspend and is suspended now.
    for (const auto& [maySuspend, suspendedNow, expected] :
         { std::tuple { false, false, "false" }, { true, false, "false" }, { false, true, "false" }, { true, true, "true" } })
    {
        many->maySuspend = maySuspend;
        many->suspendedNow = suspendedNow;
        EXPECT_EQ (evaluate ("m.isSuspended()"), expected) << maySuspend << suspendedNow;
    }

    // Attribute 33 has the same position in the second slot as attribute 1 has in the first, so
    // mixing up the slots would show. Attribute 32 is listened to but not set, and must stay
    // silent.
    listener.addToProcessor (*many, std::array { 1, 32, 33 }, dispatch::DispatchType::sync);
    run ("m.setAttribute(33, 0.5); m.setAttribute(1, 0.25);");
    ASSERT_TRUE (pumpUntil ([&] { return listener.heard.size() >= 2; }));
    // Two calls have been heard by now; pumping the rest lets a surplus one arrive, so that the
    // exact comparison below can catch it. The list is sorted because the order of arrival is not
    // what is tested.
    pumpPending();
    std::ranges::sort (listener.heard);
    EXPECT_EQ (listener.heard, (std::vector<int> { 1, 33 }));
    EXPECT_EQ (many->values[33], 0.5f);
    EXPECT_EQ (many->values[1], 0.25f);
    listener.removeFromProcessor (*many);

    // With no second slot an index beyond the first slot flags nothing, not the attribute that it would be in the first.
    listener.heard.clear();
    listener.addToProcessor (*few, std::array { 0, 1 }, dispatch::DispatchType::sync);
    // Folded into the first slot, 33 would flag attribute 1, which is listened to. Attribute 0 is
    // set after it as a sign that the messages have gone out.
    run ("f.setAttribute(33, 0.5); f.setAttribute(0, 0.25);");
    ASSERT_TRUE (pumpUntil ([&] { return ! listener.heard.empty(); }));
    pumpPending();
    EXPECT_EQ (listener.heard, (std::vector<int> { 0 }));
    EXPECT_EQ (few->values[33], 0.5f) << "the module itself still takes the value";
    listener.removeFromProcessor (*few);

    auto& routing = dynamic_cast<RoutableProcessor&> (chain()).getMatrix();
    // Two gains are set, so sources 2 and -1 lie outside and read 0.0.
    routing.setGainValues (std::array { 0.5f, 0.25f }, true);
    expectInOrder ({ { "[matrix.getSourceGainValue(0), matrix.getSourceGainValue(1), matrix.getSourceGainValue(2),"
                       " matrix.getSourceGainValue(-1)]",
                       "[0.5, 0.25, 0.0, 0.0]" } });
}
} // namespace vexa::test
