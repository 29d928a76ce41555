/*
 * Drives the script's modulation matrix from both ends: snippets make connections, and the checks
 * read the slot modulators in the target chains, the bypass of the sources and the parameter
 * values. The fixture builds a module tree with a container, a generator and a filter;
 * compileMatrix() makes a matrix on it, run() edits it in the same engine and evaluate() reads it
 * back as text. Targets come in two kinds: slots placed in a chain, and parameters written from
 * values that arrive through cables named after their sources. Events reach the script through the
 * message loop, so tests that read them pump it first.
 */
#include "core/processors/ProcessorHelpers.h"
#include "core/services/presets/UserPresetHandler.h"
#include "modules/effects/EffectModules.h"
#include "modules/modulators/GlobalModulator.h"
#include "modules/modulators/GlobalModulatorContainer.h"
#include "modules/modulators/ModulatorModules.h"
#include "modules/synths/SynthModules.h"
#include "nodes/graph/routing/TestCableTargets.h"
#include "scripting/broadcaster/ScriptModulationMatrix.h"
#include "scripting/processors/ScriptFixture.h"
#include "support/MessageLoop.h"

#include <thread>

namespace vexa::test
{
namespace
{
using Matrix = ScriptingObjects::ScriptModulationMatrix;

/** A container with two time-variant sources and a voice-start one, and a sound generator whose chains are the targets. */
class ModulationMatrix : public ScriptFixture
{
protected:
    // Builds the module tree before a test compiles its script, because the matrix finds its
    // container and its target modules by id.
    ModulationMatrix()
    {
        // The types have to be registered first, since addModule() below creates modules by their
        // type name.
        registerModulatorModules (controller.getModuleRegistry());
        registerSynthModules (controller.getModuleRegistry());
        registerEffectModules (controller.getModuleRegistry());

        auto& container = addModule<GlobalModulatorContainer> (chain(), GlobalModulatorContainer::typeId, "Global");
        // Tests rely on the order of these three: LFO1, LFO2 and Steady have the indices 0, 1 and
        // 2 in the container's chain and in the matrix's source list.
        addModule<Modulator> (container.getModulatorChain(), "LFO", "LFO1");
        addModule<Modulator> (container.getModulatorChain(), "LFO", "LFO2");
        addModule<Modulator> (container.getModulatorChain(), "Constant", "Steady");
        synth = &addModule<ModulatorSynth> (chain(), "SineSynth", "Synth");
        // Sits inside the synth's effect chain, so a search that starts at the synth also finds
        // the slots made in the filter's chains.
        filter = &addModule<Processor> (synth->getEffectChain(), "PolyphonicFilter", "Filter");
    }

    // Gives null both when no module has this name and when the module found is not a slot, so a
    // test can use it to check that a slot was made. The name is the target's id, then the kind
    // and index, as in "Cutoff VS0".
    GlobalModulator* slot (const juce::String& name) const
    {
        return dynamic_cast<GlobalModulator*> (ProcessorHelpers::findProcessorWithId (synth, name));
    }

    // False also when the module is missing, so an expectation of false says little unless the
    // test has checked that the module exists.
    bool bypassed (const juce::String& name) const
    {
        auto* module = ProcessorHelpers::findProcessorWithId (synth, name);
        return module != nullptr && module->isBypassed();
    }

    // The counts stand for voice-start, time-variant and envelope slots: [2, 1, 0] gives Cutoff
    // the slots VS0, VS1 and TV0. Pitch replaces them with its own "Slots", [0, 2], and gets TV0
    // and TV1. The text in "more" belongs to the same script and runs after both targets exist, so
    // targets added there take over [2, 1, 0] unless they name their own slots.
    void compileMatrix (const juce::String& more = {})
    {
        compile (R"(var events = [];
                    var cutoff = Content.addKnob("CutoffKnob", 0, 0);
                    var pitch = Content.addKnob("PitchKnob", 0, 0);
                    const m = Engine.createModulationMatrix("Global");
                    m.setNumModulationSlots([2, 1, 0]);
                    m.addModulatorTarget({"ID": "Cutoff", "Target": "Synth", "Component": "CutoffKnob", "Chain": m.Gain});
                    m.addModulatorTarget({"ID": "Pitch", "Target": "Synth", "Component": "PitchKnob", "Chain": m.Pitch, "Slots": [0, 2]});
                    m.setConnectionCallback(function(source, target, event) { events.push(event); });
                 )"
                 + more);
    }

    // Runs code in the engine that was compiled last, so variables of earlier snippets, such as
    // "events" or "saved", are still there.
    void run (const juce::String& code)
    {
        // The test enters the engine directly, so it takes the script lock itself and holds it
        // until the result has been checked.
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        const auto result = script->getScriptEngine()->runCode (code);
        // ASSERT_TRUE leaves with a plain return, which is why the helper returns void. It ends
        // this helper, not the test that called it.
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    }

    // Index 1 is the synth's gain chain and 2 its pitch chain, the same numbers that m.Gain and
    // m.Pitch have in the script. The ids come in the order of the chain's handler.
    juce::StringArray chainIds (int chainIndex) const
    {
        juce::StringArray ids;
        auto& chain = *dynamic_cast<Chain*> (synth->getChildProcessor (chainIndex));

        for (int i = 0; i < chain.getHandler()->getNumProcessors(); ++i)
            ids.add (chain.getHandler()->getProcessor (i)->getId());

        return ids;
    }

    // The printed list serves as a snapshot: comparing two of them compares sources, targets,
    // modes, intensities and inversion at once.
    juce::String connections() { return evaluate ("m.getConnectionData('')"); }

    // Points into the module tree that the constructor filled; the fixture does not delete it.
    ModulatorSynth* synth = nullptr;
    Processor* filter = nullptr;
};

// Mode names are case-sensitive, and an unknown one becomes Undefined instead of falling back to a
// usable mode.
TEST_F (ModulationMatrix, ReadsValueModesAndIntensities)
{
    EXPECT_EQ (Matrix::getValueMode ("Bipolar"), Matrix::ValueMode::Bipolar);
    EXPECT_EQ (Matrix::getValueMode ("unipolar"), Matrix::ValueMode::Undefined);
    EXPECT_EQ (Matrix::getValueModeName (Matrix::ValueMode::Undefined), "Undefined");

    // An intensity may be a plain number or an object with a "Value"; a missing one, a text or an
    // object without that key reads as 0. The number 1e-42 lies below the smallest normal float,
    // about 1.2e-38, and has to come out as exactly 0 too.
    const std::pair<const char*, float> intensities[] {
        { R"({"Intensity": 0.5})", 0.5f },          { R"({"Intensity": {"Value": 0.25}})", 0.25f },
        { R"({"Intensity": {"Other": 1}})", 0.0f }, { R"({"Intensity": "x"})", 0.0f },
        { R"({"Intensity": 1e-42})", 0.0f },        { R"({})", 0.0f }
    };

    for (const auto& [json, expected] : intensities)
        EXPECT_EQ (Matrix::readIntensity (juce::JSON::parse (json)), expected) << json;
}

// Adding a target creates its slot modulators at once, before a connection is made, and the names
// show which counts were used.
TEST_F (ModulationMatrix, MakesItsSlotsInTheTargetChain)
{
    compileMatrix();

    const auto gain = chainIds (1);
    EXPECT_TRUE (gain.contains ("Cutoff VS0") && gain.contains ("Cutoff VS1") && gain.contains ("Cutoff TV0"))
        << gain.joinIntoString (", ");
    // The envelope count is 0, so no envelope slot may appear.
    EXPECT_FALSE (gain.joinIntoString (",").contains ("Cutoff EN"));
    // TV1 can exist only if Pitch took its own "Slots", because the matrix-wide count allows one
    // time-variant slot.
    EXPECT_TRUE (chainIds (2).contains ("Pitch TV1"));

    // Gain, Pitch and Frequency are chain indices, while Rebuild is the name of an event. A
    // component that belongs to no target answers 1.0 as its modulation value.
    expectInOrder ({ { "[m.Gain, m.Pitch, m.Frequency, m.Rebuild]", "[1, 2, 0, Rebuild]" },
                     { "m.getSourceList()", "[LFO1, LFO2, Steady]" },
                     { "m.getTargetList()", "[Cutoff, Pitch]" },
                     { "m.getTargetId('PitchKnob')", "Pitch" },
                     { "m.getComponentId('Cutoff')", "CutoffKnob" },
                     { "m.getModValue('Unused')", "1.0" },
                     { "m.canConnect('LFO1', 'Cutoff')", "true" },
                     { "m.canConnect('Nowhere', 'Cutoff')", "false" } });
}

// A source goes to a free slot of its own kind, so the number of slots per kind limits how many
// sources of that kind a target can take.
TEST_F (ModulationMatrix, ConnectsOneSourceToOneSlotAndSetsItsIntensityAndMode)
{
    compileMatrix();
    // The repeated connect finds LFO1 already in place and takes no further slot. Steady is a
    // voice-start source, so it does not compete with LFO1 for the single time-variant slot of
    // Cutoff.
    run ("m.connect('LFO1', 'Cutoff', true); m.connect('LFO1', 'Cutoff', true); m.connect('Steady', 'Cutoff', true);"
         "m.updateIntensity('LFO1', 'Cutoff', 0.5); m.connect('LFO2', 'Pitch', true);"
         "m.updateValueMode('LFO2', 'Pitch', 'Bipolar'); m.updateIntensity('LFO2', 'Pitch', 6);");

    // The list follows the targets and their slots, not the order of the calls: Steady comes
    // before LFO1 because voice-start slots precede time-variant ones. Steady's intensity was not
    // touched, so its 1.0 is what a new gain connection starts with.
    EXPECT_EQ (connections(), "[{Source: Steady, Target: Cutoff, Mode: Scale, Intensity: 1.0, Inverted: 0.0}, "
                              "{Source: LFO1, Target: Cutoff, Mode: Scale, Intensity: 0.5, Inverted: 0.0}, "
                              "{Source: LFO2, Target: Pitch, Mode: Bipolar, Intensity: 6.0, Inverted: 0.0}]");

    // LFO1 cannot be connected twice, and LFO2 is refused because LFO1 holds Cutoff's only
    // time-variant slot. Setting the mode that is already set answers false, as does an edit of a
    // connection that does not exist.
    expectInOrder ({ { "m.canConnect('LFO1', 'Cutoff')", "false" },
                     { "m.connect('LFO2', 'Cutoff', true)", "false" },
                     { "m.getValueModeData('LFO1', 'Cutoff').items", "[Scale]" },
                     { "m.getValueModeData('LFO2', 'Pitch').Value", "Bipolar" },
                     { "m.getIntensitySliderData('LFO2', 'Pitch').MinValue", "-12.0" },
                     { "m.updateValueMode('LFO2', 'Pitch', 'Bipolar')", "false" },
                     { "m.updateIntensity('Nowhere', 'Cutoff', 0.5)", "false" },
                     { "m.getIntensitySliderData('LFO1', 'Nothing')", "undefined" } });

    // The sources that nothing reads are bypassed.
    auto& container = *dynamic_cast<GlobalModulatorContainer*> (ProcessorHelpers::findProcessorWithId (&chain(), "Global"));
    // LFO1 drives Cutoff and must keep running.
    EXPECT_FALSE (container.getModulatorChain().getHandler()->getProcessor (0)->isBypassed());
    // Pitch was the only target LFO2 had, so this leaves it without a reader.
    run ("m.connect('LFO2', 'Pitch', false);");
    EXPECT_TRUE (container.getModulatorChain().getHandler()->getProcessor (1)->isBypassed());
}

// Bypassing has to follow the source itself or its present name. Ids remembered from when the
// matrix was made would miss it here and leave a connected source switched off.
TEST_F (ModulationMatrix, ASourceRenamedAfterTheMatrixWasMadeStaysOnWhileItIsConnected)
{
    compileMatrix();
    auto* source = ProcessorHelpers::findProcessorWithId (&chain(), "LFO1");
    ASSERT_NE (source, nullptr);
    // The matrix was compiled while the source was still called LFO1.
    source->setId ("Wobble");

    run ("m.connect('Wobble', 'Cutoff', true);");
    // Makes sure that the new name really connected; otherwise the bypass checks would say
    // nothing.
    ASSERT_NE (connections(), "[]");
    EXPECT_FALSE (source->isBypassed());

    run ("m.connect('Wobble', 'Cutoff', false);");
    EXPECT_TRUE (source->isBypassed());
}

// Looking for the first free slot is not enough when connecting; the slots behind it have to be
// searched for the same source first.
TEST_F (ModulationMatrix, ASourceHeldByALaterSlotTakesNoSecondOne)
{
    compileMatrix();
    // LFO1 takes TV0 and LFO2 takes TV1. Removing LFO1 then leaves a free slot in front of the one
    // that LFO2 holds.
    run ("m.connect('LFO1', 'Pitch', true); m.connect('LFO2', 'Pitch', true); m.connect('LFO1', 'Pitch', false);");
    ASSERT_FALSE (slot ("Pitch TV0")->isConnected());

    // Already being connected counts as success, so the answer is true although nothing changes.
    EXPECT_EQ (evaluate ("m.connect('LFO2', 'Pitch', true)"), "true");
    EXPECT_FALSE (slot ("Pitch TV0")->isConnected());
    EXPECT_EQ (evaluate ("m.getConnectionData('PitchKnob').length"), "1");
}

// Covers both kinds of target, since a slot and a parameter target keep their intensities in
// different places.
TEST_F (ModulationMatrix, AnIntensityThatIsNoNumberIsZero)
{
    compileMatrix ("var level = Content.addKnob('LevelKnob', 0, 0);"
                   "m.addParameterTarget({'ID': 'Level', 'Target': 'Synth', 'Component': 'LevelKnob', 'Parameter': 'Gain', 'Mode': 'Scale'});");
    run ("m.connect('LFO1', 'Cutoff', true); m.connect('LFO1', 'Level', true); m.updateIntensity('LFO1', 'Cutoff', 0.5);");

    for (const auto* target : { "Cutoff", "Level" })
    {
        // The square root of -1 is NaN in the script, which passes for a number by type and
        // compares false with everything.
        run (juce::String ("m.updateIntensity('LFO1', '") + target + "', Math.sqrt(-1));");
        EXPECT_EQ (evaluate (juce::String ("m.getIntensitySliderData('LFO1', '") + target + "').Value"), "0.0") << target;
    }

    // A NaN intensity would spread through the arithmetic into the parameter itself, so the module
    // is checked as well as the matrix.
    EXPECT_FALSE (std::isnan (synth->getAttribute (synth->getParameterIndexForIdentifier ("Gain"))));
}

// The container knows which parameter its sources drive, so that a slider over it takes no drag.
TEST_F (ModulationMatrix, TheContainerKnowsWhichSourceDrivesAParameterTarget)
{
    compileMatrix ("var level = Content.addKnob('LevelKnob', 0, 0);"
                   "m.addParameterTarget({'ID': 'Level', 'Target': 'Synth', 'Component': 'LevelKnob', 'Parameter': 'Gain', 'Mode': 'Scale'});");
    auto& container = *dynamic_cast<GlobalModulatorContainer*> (ProcessorHelpers::findProcessorWithId (&chain(), "Global"));
    const auto gain = synth->getParameterIndexForIdentifier ("Gain");

    // Nothing is connected yet, so the declaration of a target alone must not count as modulation.
    EXPECT_EQ (container.findSourceModulating (synth, gain), nullptr);
    run ("m.connect('LFO2', 'Level', true);");
    // The answer is the source module itself, not the slot or the matrix.
    EXPECT_EQ (container.findSourceModulating (synth, gain), ProcessorHelpers::findProcessorWithId (&container, "LFO2"));
    // Both the parameter index and the module have to match: the next parameter of the synth and
    // the same index on the filter are not driven.
    EXPECT_EQ (container.findSourceModulating (synth, gain + 1), nullptr);
    EXPECT_EQ (container.findSourceModulating (filter, gain), nullptr);

    run ("m.connect('LFO2', 'Level', false);");
    EXPECT_EQ (container.findSourceModulating (synth, gain), nullptr);
}

// Lookup by component stops at the first target declared for it, while lookup by target id reaches
// the second one too. A value that is no function leaves the callback as it was.
TEST_F (ModulationMatrix, TwoTargetsOfOneComponentAnswerTheFirstAndACallbackStaysUntilAFunctionReplacesIt)
{
    compileMatrix ("m.addModulatorTarget({'ID': 'Second', 'Target': 'Synth', 'Component': 'CutoffKnob', 'Chain': m.Gain});"
                   "m.setConnectionCallback(5);");

    EXPECT_EQ (evaluate ("m.getTargetId('CutoffKnob')"), "Cutoff");
    EXPECT_EQ (evaluate ("m.getComponentId('Second')"), "CutoffKnob");
    // Component names are compared with their case, and an unknown one gives an empty id.
    EXPECT_EQ (evaluate ("m.getTargetId('cutoffknob')"), "");

    // The callback set before the number still hears of the connection.
    run ("m.connect('LFO1', 'Cutoff', true);");
    // The event is delivered later through the message loop, so reading the array straight after
    // connecting could still find it empty.
    ASSERT_TRUE (pumpUntil ([&] { return evaluate ("events.length") != "0"; }));
    EXPECT_EQ (evaluate ("events"), "[Add]");
}

// An edit made while no callback is set is dropped rather than queued, and edits that follow each
// other before the message loop runs collapse into the last one.
TEST_F (ModulationMatrix, EventsAreCoalescedToTheLastAndOnlySentWithACallback)
{
    addModule<Processor> (synth->getEffectChain(), "SimpleGain", "Gain");
    compile (R"(var events = [];
                var k = Content.addKnob("k", 0, 0);
                const m = Engine.createModulationMatrix("Global");
                m.setNumModulationSlots([0, 2, 0]);
                m.addModulatorTarget({"ID": "Pan", "Target": "Gain", "Component": "k", "Chain": 3});)");

    // Without a callback nothing is kept for one set later.
    run ("m.connect('LFO1', 'Pan', true); m.setConnectionCallback(function(s, t, e) { events.push([s, t, e].join(' ')); });"
         "m.updateIntensity('LFO1', 'Pan', 50); m.updateIntensity('LFO1', 'Pan', 25);");
    // Waits for the first delivery; the two intensity edits were made in one snippet, so nothing
    // was delivered between them.
    ASSERT_TRUE (pumpUntil ([&] { return evaluate ("events.length") != "0"; }));
    // Gives a second event the chance to arrive, without which the exact comparison below could
    // pass too early.
    pumpPending();
    EXPECT_EQ (evaluate ("events"), "[LFO1 Pan Intensity]");
    // Coalescing concerns the events alone: the value is the later one, 25, not the 50 that was
    // replaced.
    EXPECT_EQ (evaluate ("m.getIntensitySliderData('LFO1', 'Pan').Value"), "25.0");

    // A pan slot that is cleared reads nothing and has no intensity left.
    run ("m.clearAllConnections();");
    EXPECT_EQ (evaluate ("m.getConnectionData('k')"), "[]");
    EXPECT_FLOAT_EQ (dynamic_cast<Modulation*> (slot ("Pan TV0"))->getIntensity(), 0.0f);
}

// Connection data describes the whole connection, so a key left out resets that property and does
// not keep what was set before.
TEST_F (ModulationMatrix, ConnectionDataWithoutAModeMakesAPitchSlotUnipolar)
{
    compileMatrix();
    // Bipolar is set first so that the Unipolar read below cannot be a leftover.
    run ("m.connect('LFO1', 'Pitch', true); m.updateValueMode('LFO1', 'Pitch', 'Bipolar');"
         "m.updateConnectionData({'Source': 'LFO1', 'Target': 'Pitch', 'Intensity': 1});");

    EXPECT_EQ (evaluate ("m.getValueModeData('LFO1', 'Pitch').Value"), "Unipolar");
    EXPECT_EQ (evaluate ("m.getIntensitySliderData('LFO1', 'Pitch').Value"), "1.0");
    // The data edited the connection that was there and did not take Pitch's second time-variant
    // slot.
    EXPECT_EQ (evaluate ("m.getConnectionData('PitchKnob').length"), "1");
    // A component name limits the list to its own target.
    EXPECT_EQ (evaluate ("m.getConnectionData('CutoffKnob').length"), "0");
}

// The text has to carry intensities and modes as well as the pairs of source and target, since the
// snapshots are compared as a whole.
TEST_F (ModulationMatrix, RestoresItsBase64FormAndSendsOneRebuild)
{
    compileMatrix();
    run ("m.connect('LFO1', 'Cutoff', true); m.updateIntensity('LFO1', 'Cutoff', 0.25); m.connect('LFO2', 'Pitch', true);");
    const auto before = connections();
    // Events of the edits above must be delivered before the array is emptied; a late one would
    // land in the new array.
    ASSERT_TRUE (pumpUntil ([&] { return evaluate ("events.length") != "0"; }));

    // "saved" is a top-level constant, so the later snippet can still read it.
    run ("events = []; const saved = m.toBase64(); m.clearAllConnections();");
    EXPECT_EQ (connections(), "[]");
    run ("m.fromBase64(saved);");
    EXPECT_EQ (connections(), before);

    ASSERT_TRUE (pumpUntil ([&] { return evaluate ("events.length") != "0"; }));
    // Clearing and restoring both made changes without a delivery in between. Pumping the rest
    // shows that a single Rebuild stands for them, and that no Add follows per connection.
    pumpPending();
    EXPECT_EQ (evaluate ("events"), "[Rebuild]");

    run ("m.fromBase64('12.nonsense'); m.fromBase64('');");
    EXPECT_EQ (connections(), before);
}

// Disconnecting frees the slot and loses its settings, so the undo step has to remember intensity
// and mode, not just the pair of names.
TEST_F (ModulationMatrix, UndoingADisconnectBringsBackItsIntensityAndMode)
{
    compileMatrix();
    run ("m.setUseUndoManager(true); m.connect('LFO2', 'Pitch', true); m.updateValueMode('LFO2', 'Pitch', 'Bipolar');"
         "m.updateIntensity('LFO2', 'Pitch', 3);");
    // The snapshot contains Bipolar and 3.0, which a plain reconnect would not bring back.
    const auto connected = connections();
    run ("m.connect('LFO2', 'Pitch', false);");
    EXPECT_EQ (connections(), "[]");

    auto& undo = *controller.getControlUndoManager();
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (connections(), connected);

    // One step further back is the intensity before it was set.
    ASSERT_TRUE (undo.undo());
    // A new pitch connection starts at 0, unlike a gain connection, so an undone intensity reads 0
    // here.
    EXPECT_EQ (evaluate ("m.getIntensitySliderData('LFO2', 'Pitch').Value"), "0.0");

    // The clear is recorded as a new step after the undos, and a single undo has to take it back.
    run ("m.clearAllConnections();");
    EXPECT_EQ (connections(), "[]");
    ASSERT_TRUE (undo.undo());
    EXPECT_NE (connections(), "[]");
}

// Walks the whole history down and up again and compares the full snapshot at every stop, so a
// step that restores only part of a connection shows up where it happens.
TEST_F (ModulationMatrix, EachEditUndoesAndRedoesToWhatItWasWithItsIntensitiesAndModes)
{
    compileMatrix();
    run ("m.setUseUndoManager(true);");

    const char* edits[] { "m.connect('LFO2', 'Pitch', true);",        "m.updateValueMode('LFO2', 'Pitch', 'Unipolar');",
                          "m.updateIntensity('LFO2', 'Pitch', 3);",    "m.connect('LFO1', 'Cutoff', true);",
                          "m.updateIntensity('LFO1', 'Cutoff', 0.5);", "m.clearAllConnections();" };

    // states[0] is the list before the first edit, and states[i + 1] the one after edits[i]. Six
    // edits give seven states.
    juce::StringArray states { connections() };

    for (const auto* edit : edits)
    {
        run (edit);
        states.add (connections());
        // An edit without effect might leave no undo step, and then every later pair of step and
        // state would be off by one.
        EXPECT_NE (states[states.size() - 1], states[states.size() - 2]) << edit;
    }

    ASSERT_EQ (states.strings.getLast(), "[]");
    auto& undo = *controller.getControlUndoManager();

    // Starts at index 5, the state before the last edit, because the current state needs no undo.
    // Undoing edits[i] must lead to states[i].
    for (int i = states.size() - 2; i >= 0; --i)
    {
        ASSERT_TRUE (undo.undo());
        EXPECT_EQ (connections(), states[i]) << "undoing " << edits[i];
    }

    // Redoing edits[i - 1] leads to states[i], so the walk begins at 1 and ends at the cleared
    // list.
    for (int i = 1; i < states.size(); ++i)
    {
        ASSERT_TRUE (undo.redo());
        EXPECT_EQ (connections(), states[i]) << "redoing " << edits[i - 1];
    }
}

// Loading replaces a set of connections with another, and both sets have to come back in one move.
TEST_F (ModulationMatrix, LoadingItsBase64FormIsOneUndoStep)
{
    compileMatrix();
    // The undo manager is not in use yet, so these edits leave no steps and the load is the first
    // one recorded. The saved text holds LFO1 on Cutoff, while the current state is LFO2 on Pitch.
    run ("m.connect('LFO1', 'Cutoff', true); const saved = m.toBase64(); m.clearAllConnections(); m.connect('LFO2', 'Pitch', true);");
    const auto before = connections();

    run ("m.setUseUndoManager(true); m.fromBase64(saved);");
    const auto loaded = connections();
    // If the two states were equal, the undo and redo checks could not tell them apart.
    ASSERT_NE (loaded, before);

    auto& undo = *controller.getControlUndoManager();
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (connections(), before);
    ASSERT_TRUE (undo.redo());
    EXPECT_EQ (connections(), loaded);

    // A text that is no matrix changes nothing, and leaves nothing to undo.
    undo.clearUndoHistory();
    run ("m.fromBase64('12.nonsense');");
    EXPECT_EQ (connections(), loaded);
    EXPECT_FALSE (undo.canUndo());
}

// The matrix takes part in user presets as a state manager, so nothing in the script has to store
// it.
TEST_F (ModulationMatrix, IsSavedWithUserPresets)
{
    compileMatrix();
    run ("m.connect('LFO1', 'Cutoff', true); m.updateIntensity('LFO1', 'Cutoff', 0.75);");
    const auto before = connections();

    juce::ValueTree preset ("Preset");
    auto& presets = controller.getUserPresetHandler();
    presets.saveStateManagers (preset, "AdditionalStates");
    const auto saved = preset.getChildWithName ("ModulationMatrix");
    ASSERT_TRUE (saved.isValid());
    // One child is written per connection, and the source is kept by its id.
    EXPECT_EQ (saved.getNumChildren(), 1);
    EXPECT_EQ (saved.getChild (0).getProperty ("Source").toString(), "LFO1");

    // The connections are removed first so that the comparison proves the restore and not what was
    // still there.
    run ("m.clearAllConnections();");
    presets.restoreStateManagers (preset, "AdditionalStates");
    EXPECT_EQ (connections(), before);
}

// Scaling and adding happen in different chains of the filter, so a mode change has to carry the
// connection from one slot to another instead of setting a flag.
TEST_F (ModulationMatrix, AFrequencyConnectionMovesBetweenScalingAndOffsetSlots)
{
    compileMatrix (R"(m.addModulatorTarget({"ID": "Freq", "Target": "Filter", "Component": "CutoffKnob", "Chain": m.Frequency,
                                            "Slots": [1, 0, 0], "Mode": "Scale"});)");

    // One voice-start slot was asked for, but two exist: VS0 for scaling and VSAdd0 for offsets.
    ASSERT_NE (slot ("Freq VS0"), nullptr);
    ASSERT_NE (slot ("Freq VSAdd0"), nullptr);
    EXPECT_EQ (filter->getAttribute (5), 1.0f);

    run ("m.connect('Steady', 'Freq', true);");
    EXPECT_TRUE (slot ("Freq VS0")->isConnected());

    // Goes there and back, so that both directions of the move are covered.
    const std::pair<const char*, bool> moves[] { { "Bipolar", true }, { "Scale", false } };

    for (const auto& [mode, onOffset] : moves)
    {
        run (juce::String ("m.updateValueMode('Steady', 'Freq', '") + mode + "');");
        // The two slots are expected to be opposite, which catches a move that leaves the source
        // connected in both.
        EXPECT_EQ (slot ("Freq VSAdd0")->isConnected(), onOffset) << mode;
        EXPECT_EQ (slot ("Freq VS0")->isConnected(), ! onOffset) << mode;
    }

    EXPECT_EQ (evaluate ("m.getValueModeData('Steady', 'Freq').items"), "[Scale, Unipolar, Bipolar]");
}

// The displayed value combines a scaling and an offset chain, and the offset may count only while
// a connection uses it.
TEST_F (ModulationMatrix, AFrequencyTargetShowsAnOffsetOnlyWhileItsOffsetChainIsActive)
{
    compileMatrix (R"(var freq = Content.addKnob("FreqKnob", 0, 0);
                      m.addModulatorTarget({"ID": "Freq", "Target": "Filter", "Component": "FreqKnob", "Chain": m.Frequency,
                                            "Slots": [1, 0, 0], "Mode": "Scale"});)");

    // What the chains rendered last; a chain that is no longer rendered keeps its value.
    filter->getChildProcessor (0)->setOutputValue (0.5f);
    // Chain 0 scales and chain 2 offsets; both values are set by hand because no audio is rendered
    // here.
    filter->getChildProcessor (2)->setOutputValue (0.25f);

    // The knob is at 0, so scaling alone shows 0 whatever chain 0 gives. With the offset active
    // the display is 0.25 * 0.5 = 0.125. The last row returns to 0.0 although chain 2 still holds
    // 0.25.
    const std::pair<juce::String, juce::String> displays[] {
        { "m.connect('Steady', 'Freq', true);", "0.0" },
        { "m.updateValueMode('Steady', 'Freq', 'Bipolar');", "0.125" },
        { "m.updateValueMode('Steady', 'Freq', 'Scale');", "0.0" },
    };

    for (const auto& [code, display] : displays)
    {
        run (code);
        EXPECT_EQ (evaluate ("m.getModValue('FreqKnob')"), display) << code;
    }
}

// A target with a constant UI modulator takes the knob's value itself, and the script's control
// callback must then stay silent.
TEST_F (ModulationMatrix, AComponentOfATargetWithAValueFunctionDrivesItInPlaceOfTheScript)
{
    setCallback (JavascriptMidiProcessor::onControl, "heard = value;");
    compileMatrix (R"(var heard = -1;
                      var level = Content.addKnob("LevelKnob", 0, 0);
                      m.addModulatorTarget({"ID": "Level", "Target": "Synth", "Component": "LevelKnob", "Chain": m.Gain,
                                            "AddConstUIMod": true});)");

    auto* knob = script->getScriptingContent()->getComponentByName ("LevelKnob").get();
    ASSERT_NE (knob->getModulationData(), nullptr);
    EXPECT_EQ (knob->getModulationData()->targetId, "Level");
    // The popup addresses sources by their index in this list, so its order matters for the calls
    // below.
    EXPECT_EQ (knob->getModulationData()->sourceIds.joinIntoString (","), "LFO1,LFO2,Steady");

    // Resets the marker after compiling, so that only the call below could change it.
    run ("heard = -1;");
    script->controlCallback (knob, 0.25);
    auto* ui = dynamic_cast<Modulation*> (ProcessorHelpers::findProcessorWithId (synth, "Level UIMod"));
    ASSERT_NE (ui, nullptr);
    // The modulator's intensity is the amount taken away from 1: the value 0.25 gives 1 - 0.25 =
    // 0.75.
    EXPECT_FLOAT_EQ (ui->getIntensity(), 0.75f);
    EXPECT_EQ (evaluate ("heard"), "-1");

    // The popup's toggle goes through the matrix.
    knob->getModulationData()->toggleFunction (1, true);
    // Index 1 is LFO2 in the source list. With true as second argument the question is whether the
    // source is connected, with false whether it could be.
    EXPECT_TRUE (knob->getModulationData()->queryFunction (1, true));
    EXPECT_FALSE (knob->getModulationData()->queryFunction (0, true));

    // Asked for a free slot: the one time-variant slot is taken, a voice-start one is free.
    EXPECT_FALSE (knob->getModulationData()->queryFunction (0, false));
    EXPECT_TRUE (knob->getModulationData()->queryFunction (2, false));
}

// Writing a parameter by index is right for a frequency target but would hit an unrelated
// parameter on another module, so the kind of target has to decide.
TEST_F (ModulationMatrix, AValueFunctionWritesTheFilterFrequencyOnlyForAFrequencyTarget)
{
    compileMatrix (R"(var level = Content.addKnob("LevelKnob", 0, 0);
                      var freq = Content.addKnob("FreqKnob", 0, 0);
                      m.addModulatorTarget({"ID": "Level", "Target": "Synth", "Component": "LevelKnob", "Chain": m.Gain,
                                            "AddConstUIMod": true});
                      m.addModulatorTarget({"ID": "Freq", "Target": "Filter", "Component": "FreqKnob", "Chain": m.Frequency,
                                            "Slots": [1, 0, 0]});)");

    // A target whose UI modulator has gone leaves its module's parameters alone.
    auto* ui = ProcessorHelpers::findProcessorWithId (synth, "Level UIMod");
    ASSERT_NE (ui, nullptr);
    synth->getGainChain().getHandler()->remove (ui);
    // The same index is read on the synth and, further down, on the filter. Only on the filter is
    // it the frequency.
    const auto before = synth->getAttribute (1);
    // The value differs from the present one by 0.5, so a stray write could not go unnoticed.
    script->controlCallback (script->getScriptingContent()->getComponentByName ("LevelKnob").get(), before + 0.5);
    EXPECT_EQ (synth->getAttribute (1), before);

    script->controlCallback (script->getScriptingContent()->getComponentByName ("FreqKnob").get(), 0.5);
    EXPECT_EQ (filter->getAttribute (1), 0.5f);
}

// The order inside the update matters: the mode moves the connection to another slot, and the
// inversion has to be applied to the slot that holds it afterwards.
TEST_F (ModulationMatrix, ConnectionDataInvertsTheSlotThatAModeChangeMovedItTo)
{
    compileMatrix (R"(m.addModulatorTarget({"ID": "Freq", "Target": "Filter", "Component": "CutoffKnob", "Chain": m.Frequency,
                                            "Slots": [1, 0, 0], "Mode": "Scale"});)");
    run ("m.connect('Steady', 'Freq', true);"
         "m.updateConnectionData({'Source': 'Steady', 'Target': 'Freq', 'Mode': 'Bipolar', 'Intensity': 0.5, 'Inverted': true});");

    // Confirms the move first; Bipolar needs the offset slot.
    ASSERT_TRUE (slot ("Freq VSAdd0")->isConnected());
    EXPECT_TRUE (slot ("Freq VSAdd0")->isInverted());
    EXPECT_EQ (evaluate ("m.getConnectionData('CutoffKnob')[0].Inverted"), "1.0");
}

// A list of the wrong length is ignored as a whole, and changed counts do not reach targets made
// earlier.
TEST_F (ModulationMatrix, TakesTheSlotCountsOnlyFromThreeNumbersAndATargetReadsThemWhenItIsMade)
{
    compile (R"(var k = Content.addKnob("k", 0, 0);
                const m = Engine.createModulationMatrix("Global");
                m.addModulatorTarget({"ID": "A", "Target": "Synth", "Component": "k", "Chain": m.Gain});
                m.setNumModulationSlots([2, 1]);
                m.addModulatorTarget({"ID": "B", "Target": "Synth", "Component": "k", "Chain": m.Gain});
                m.setNumModulationSlots([1, 2, 3, 4]);
                m.addModulatorTarget({"ID": "C", "Target": "Synth", "Component": "k", "Chain": m.Gain});
                m.setNumModulationSlots([1, 0, 2]);
                m.addModulatorTarget({"ID": "D", "Target": "Synth", "Component": "k", "Chain": m.Gain});)");

    // Collects the slot modulators by the kind in their names and leaves other modules of the
    // chain out.
    juce::StringArray made;

    for (const auto& id : chainIds (1))
        if (id.contains (" VS") || id.contains (" TV") || id.contains (" EN"))
            made.add (id);

    made.sort (false);
    // A was made before counts were set, B after the list of two and C after the list of four, so
    // none of them got slots. D read [1, 0, 2]: one voice-start and two envelope slots.
    EXPECT_EQ (made.joinIntoString (", "), "D EN0, D EN1, D VS0");
}

// The slots live in the module tree and outlast the script, so compiling again has to find them by
// name instead of adding a second set.
TEST_F (ModulationMatrix, DeclaredAgainItTakesOverTheSlotsItMadeBefore)
{
    compileMatrix();
    run ("m.connect('LFO1', 'Cutoff', true);");
    compileMatrix();

    // The first and the last position of the name agree only when it occurs no more than once.
    EXPECT_EQ (chainIds (1).joinIntoString (",").indexOf ("Cutoff VS0"), chainIds (1).joinIntoString (",").lastIndexOf ("Cutoff VS0"));
    // Three is VS0, VS1 and TV0; a second set would make six.
    EXPECT_EQ (chainIds (1).size(), 3) << chainIds (1).joinIntoString (", ");
    // The connection is kept by the slot, so it comes back with it and not through the new script.
    EXPECT_EQ (evaluate ("m.getConnectionData('CutoffKnob').length"), "1");
}

// Unconnected slots are bypassed, with one exception: the first envelope in a generator's gain
// chain stays on even when nothing drives it.
TEST_F (ModulationMatrix, TheFirstEnvelopeOfAGeneratorsGainKeepsItsBypassWhileTheOthersFollowTheirConnections)
{
    auto& container = *dynamic_cast<GlobalModulatorContainer*> (ProcessorHelpers::findProcessorWithId (&chain(), "Global"));
    addModule<Modulator> (container.getModulatorChain(), "AHDSR", "Envelope");
    compile (R"(var k = Content.addKnob("k", 0, 0);
                const m = Engine.createModulationMatrix("Global");
                m.setNumModulationSlots([0, 1, 2]);
                m.addModulatorTarget({"ID": "Level", "Target": "Synth", "Component": "k", "Chain": m.Gain});)");

    // bypassed() is false for a missing module as well, so the slot's existence is settled first.
    ASSERT_NE (slot ("Level EN0"), nullptr);
    EXPECT_FALSE (bypassed ("Level EN0"));
    EXPECT_TRUE (bypassed ("Level EN1"));
    EXPECT_TRUE (bypassed ("Level TV0"));

    // Each source goes to its own kind of slot: LFO1 to TV0 and the envelope to EN0, the first one
    // free.
    run ("m.connect('LFO1', 'Level', true); m.connect('Envelope', 'Level', true);");
    EXPECT_FALSE (bypassed ("Level TV0"));
    // EN0 took the connection, so EN1 still has none and stays bypassed.
    EXPECT_TRUE (bypassed ("Level EN1"));
    EXPECT_TRUE (slot ("Level EN0")->isConnected());
}

// The plainest undo step: going back from a connect has to free the slot again.
TEST_F (ModulationMatrix, UndoingAConnectTakesItAway)
{
    compileMatrix();
    run ("m.setUseUndoManager(true); m.connect('LFO1', 'Cutoff', true);");
    ASSERT_NE (connections(), "[]");

    ASSERT_TRUE (controller.getControlUndoManager()->undo());
    EXPECT_EQ (connections(), "[]");
}

// The display depends on the kind of chain: pitch ratios are turned into semitones, gain
// multiplies, and pan falls back to its base without voices.
TEST_F (ModulationMatrix, ShowsThePitchGainAndPanOfItsChainsAndGivesTheirIntensityRanges)
{
    auto& gainEffect = addModule<Processor> (synth->getEffectChain(), "SimpleGain", "Gain");
    compile (R"(var p = Content.addKnob("P", 0, 0);
                p.set("min", -12); p.set("max", 12);
                var g = Content.addKnob("G", 0, 0);
                var n = Content.addKnob("N", 0, 0);
                const m = Engine.createModulationMatrix("Global");
                m.setNumModulationSlots([0, 1, 0]);
                m.addModulatorTarget({"ID": "Pitch", "Target": "Synth", "Component": "P", "Chain": m.Pitch});
                m.addModulatorTarget({"ID": "Level", "Target": "Synth", "Component": "G", "Chain": m.Gain});
                m.addModulatorTarget({"ID": "Pan", "Target": "Gain", "Component": "N", "Chain": 3});)");
    // Gives the gain row a base other than 0, since a product with 0 would hide the chain's
    // output.
    run ("g.setValue(0.5);");

    struct Display
    {
        Processor* chain;
        float output;
        const char *knob, *expected;
    };

    // A pitch chain at 0 shows the base, and a pan target without voices shows its base.
    auto* pitchChain = synth->getChildProcessor (2);
    auto* gainChain = synth->getChildProcessor (1);
    auto* panChain = gainEffect.getChildProcessor (3);

    // The pitch knob spans -12 to 12 and sits at 0. A ratio of 2 is 12 semitones, so (0 + 12 + 12)
    // / 24 = 1.0; the square root of 2 is 6 semitones and gives 18 / 24 = 0.75. A ratio of 0 has
    // no logarithm, so the base 0.5 is shown. The gain row is 0.5 * 0.5 = 0.25.
    for (const auto& [chain, output, knob, expected] : { Display { pitchChain, 2.0f, "P", "1.0" }, Display { pitchChain, std::sqrt (2.0f), "P", "0.75" },
                                                         Display { pitchChain, 0.0f, "P", "0.5" }, Display { gainChain, 0.5f, "G", "0.25" },
                                                         Display { panChain, 0.9f, "N", "0.0" } })
    {
        chain->setOutputValue (output);
        EXPECT_EQ (evaluate (juce::String ("m.getModValue('") + knob + "')"), expected) << knob << " " << output;
    }

    run ("m.connect('LFO1', 'Pan', true);");
    expectInOrder ({ { "m.getIntensitySliderData('LFO1', 'Pan').MinValue", "-100.0" },
                     { "m.getIntensitySliderData('LFO1', 'Pan').MaxValue", "100.0" },
                     { "m.getIntensitySliderData('LFO1', 'Pan').StepSize", "1.0" } });
}

// The intensity range belongs to the slot the connection sits in: scaling runs from 0, while an
// offset may also pull the frequency down.
TEST_F (ModulationMatrix, AnOffsetSlotOfAFrequencyTargetReachesBelowZero)
{
    compileMatrix (R"(m.addModulatorTarget({"ID": "Freq", "Target": "Filter", "Component": "CutoffKnob", "Chain": m.Frequency,
                                            "Slots": [1, 0, 0], "Mode": "Scale"});)");
    run ("m.connect('Steady', 'Freq', true);");
    EXPECT_EQ (evaluate ("m.getIntensitySliderData('Steady', 'Freq').MinValue"), "0.0");
    run ("m.updateValueMode('Steady', 'Freq', 'Unipolar');");
    EXPECT_EQ (evaluate ("m.getIntensitySliderData('Steady', 'Freq').MinValue"), "-1.0");
}

// The edit function is put into the popup data when a target is added, so a callback set later
// does not reach targets that already exist.
TEST_F (ModulationMatrix, OnlyTargetsAddedAfterTheEditCallbackOfferIt)
{
    compileMatrix (R"(var edits = [];
                      m.setEditCallback(function(text) { edits.push(text); });
                      var level = Content.addKnob("LevelKnob", 0, 0);
                      m.addModulatorTarget({"ID": "Level", "Target": "Synth", "Component": "LevelKnob", "Chain": m.Gain});)");

    // Fetches the data anew on each call, by the component's name.
    auto popup = [this] (const char* name) { return script->getScriptingContent()->getComponentByName (name)->getModulationData(); };
    EXPECT_FALSE (popup ("CutoffKnob")->editFunction);
    ASSERT_TRUE (popup ("LevelKnob")->editFunction);

    // Calling the function is not calling the script: the callback runs through the message loop
    // and has to be waited for.
    popup ("LevelKnob")->editFunction ("LFO1");
    EXPECT_TRUE (pumpUntil ([&] { return evaluate ("edits") == "[LFO1]"; })) << evaluate ("edits");
}

// The undo manager belongs to the controller and outlives the script object, so its steps must
// cope with a matrix that was deleted.
TEST_F (ModulationMatrix, AnEditLeftWithTheUndoManagerDoesNothingOnceTheMatrixHasGone)
{
    compile (R"(var k = Content.addKnob("k", 0, 0);
                var gone = Engine.createModulationMatrix("Global");
                gone.setNumModulationSlots([0, 1, 0]);
                gone.addModulatorTarget({"ID": "T", "Target": "Synth", "Component": "k", "Chain": 1});
                gone.setUseUndoManager(true);
                gone.connect("LFO1", "T", true);)");

    ASSERT_TRUE (slot ("T TV0")->isConnected());
    // The weak reference watches the matrix without keeping it alive, and the value returned by
    // evaluate() ends with this statement.
    juce::WeakReference<Matrix> matrix (objectAs<Matrix> (script->getScriptEngine()->evaluate ("gone")));
    // Drops the script's reference. The check that follows also shows that the recorded undo step
    // does not hold the matrix.
    run ("gone = undefined;");
    ASSERT_EQ (matrix.get(), nullptr);

    // JUCE's manager answers true for any step it had; the step itself found no matrix, and left the slot as it was.
    controller.getControlUndoManager()->undo();
    EXPECT_TRUE (slot ("T TV0")->isConnected());
}

// Two separate failures: "none" has no container to take sources from, and "lost" has a target
// whose module does not exist. Both have to answer calls with empty results instead of failing.
TEST_F (ModulationMatrix, WithoutItsContainerOrATargetItIsInert)
{
    compile (R"(var k = Content.addKnob("k", 0, 0);
                const none = Engine.createModulationMatrix("Nothing");
                none.setNumModulationSlots([1, 1, 1]);
                none.addModulatorTarget({"ID": "T", "Target": "Synth", "Component": "k", "Chain": 1});
                const lost = Engine.createModulationMatrix("Global");
                lost.addModulatorTarget({"ID": "U", "Target": "NoModule", "Component": "k", "Chain": 7});)");

    expectInOrder ({ { "none.getSourceList()", "[]" },
                     { "none.connect('LFO1', 'T', true)", "false" },
                     { "none.canConnect('LFO1', 'T')", "false" },
                     { "none.getConnectionData('')", "[]" },
                     { "lost.connect('LFO1', 'U', true)", "false" },
                     { "lost.canConnect('LFO1', 'U')", "false" },
                     { "lost.getModValue(k)", "0.0" } });

    // Without a container the declared slot counts are not carried out, so the synth's chain stays
    // as it was.
    EXPECT_FALSE (chainIds (1).joinIntoString (",").contains ("T VS"));
}
} // namespace
//==============================================================================
namespace
{
/** A parameter target on the generator's gain, and the cables of the sources. */
class ParameterTargets : public ModulationMatrix
{
protected:
    // The raw string stops inside the "Mode" value, and the mode is put between its quotes. An
    // empty mode therefore declares the target with an empty text.
    void compileTarget (const juce::String& mode)
    {
        compileMatrix (R"(var level = Content.addKnob("LevelKnob", 0, 0);
                          m.addParameterTarget({"ID": "Level", "Target": "Synth", "Component": "LevelKnob", "Parameter": "Gain", "Mode": ")"
                       + mode + "\"});");
    }

    // Finds the cable with this id or creates it, in the manager shared for this controller. A
    // source's id thus leads to the same cable that the matrix listens to, and broadcasting into
    // it stands in for the rendered source.
    nodalis::routing::GlobalRoutingManager::Cable::Ptr cable (const juce::String& id)
    {
        auto manager = nodalis::routing::GlobalRoutingManager::obtainShared (&controller);
        return dynamic_cast<nodalis::routing::GlobalRoutingManager::Cable*> (
            manager->findOrAddSlot (id, nodalis::routing::GlobalRoutingManager::SlotBase::SlotType::Cable).get());
    }

    // Sets the base through the target's value function, so the matrix knows it and can apply
    // connections to it. Writing the attribute directly would leave the matrix with its old base.
    void setBase (double value)
    {
        auto* knob = script->getScriptingContent()->getComponentByName ("LevelKnob").get();
        ASSERT_NE (knob, nullptr);
        ASSERT_NE (knob->getModulationData(), nullptr);
        knob->getModulationData()->valueFunction (value);
    }

    // Reads what the matrix wrote into the module: the base after its connections were applied.
    float gain() const { return synth->getAttribute (synth->getParameterIndexForIdentifier ("Gain")); }

    /** Renders two blocks of the global container, whose time-variant sources send their values once a block. */
    /** Past the 50 ms in which its modulators fade in. */
    void renderTheGlobalContainer()
    {
        // The block size has to agree with the 64 samples of the buffer rendered below.
        controller.setBufferSpecifications (44100.0, 64);
        auto* container = dynamic_cast<GlobalModulatorContainer*> (ProcessorHelpers::findProcessorWithId (&chain(), "Global"));
        ASSERT_NE (container, nullptr);
        juce::AudioSampleBuffer silent (2, 64);
        const VexaEventBuffer none;

        // 36 blocks of 64 samples are 2304 samples, about 52 ms at 44.1 kHz, so the last block
        // starts after the fade and carries the full values.
        for (int i = 0; i < 36; ++i)
            container->renderBlockWithModulators (silent, none);
    }
};
} // namespace

// Follows one connection through its modes. The parameter is written again on each change of base,
// intensity, mode or cable value, without rendering.
TEST_F (ParameterTargets, CombinesTheBaseValueWithEachConnectionInTheirModes)
{
    compileTarget ("Unipolar");
    setBase (0.5);
    EXPECT_FLOAT_EQ (gain(), 0.5f);

    // Until its source sends, a new connection counts with the value 1.
    run ("m.connect('LFO1', 'Level', true); m.updateIntensity('LFO1', 'Level', 0.5);");
    // Unipolar adds intensity times value: 0.5 + 0.5 * 1 = 1.0.
    EXPECT_FLOAT_EQ (gain(), 1.0f);
    EXPECT_EQ (evaluate ("m.canConnect('LFO1', 'Level')"), "false");

    cable ("LFO1")->broadcastValue (nullptr, 0.0);
    // With the source at 0 nothing is added and the base shows through.
    EXPECT_FLOAT_EQ (gain(), 0.5f);

    run ("m.updateValueMode('LFO1', 'Level', 'Bipolar'); m.updateIntensity('LFO1', 'Level', 1.0);");
    // In Bipolar the middle value 0.5 leaves the base alone, while 0 and 1 push it down and up to
    // the ends of the range.
    const std::pair<double, float> bipolar[] { { 0.0, 0.0f }, { 0.5, 0.5f }, { 1.0, 1.0f } };

    for (const auto& [sent, expected] : bipolar)
    {
        cable ("LFO1")->broadcastValue (nullptr, sent);
        EXPECT_FLOAT_EQ (gain(), expected) << sent;
    }

    EXPECT_EQ (evaluate ("m.updateValueMode('LFO1', 'Level', 'Bipolar')"), "false");
}

// A source sends its value again in each block, so repeated values must not keep overwriting what
// others do with the parameter.
TEST_F (ParameterTargets, ASourceSendingTheValueItSentLastChangesNothing)
{
    compileTarget ("Unipolar");
    setBase (0.5);
    run ("m.connect('LFO1', 'Level', true);");
    cable ("LFO1")->broadcastValue (nullptr, 0.0);
    ASSERT_FLOAT_EQ (gain(), 0.5f);

    // Another writer moves the parameter; the same value again leaves it where that writer put it.
    const auto index = synth->getParameterIndexForIdentifier ("Gain");
    // Writes past the matrix, whose own base is still 0.5.
    synth->setAttribute (index, 0.9f, juce::dontSendNotification);
    cable ("LFO1")->broadcastValue (nullptr, 0.0);
    EXPECT_FLOAT_EQ (gain(), 0.9f);

    cable ("LFO1")->broadcastValue (nullptr, 0.5);
    // A changed value recomputes from the matrix's base and not from 0.9: 0.5 + 1 * 0.5 = 1.0.
    EXPECT_FLOAT_EQ (gain(), 1.0f);
}

// Traces the arithmetic of two connections, where the second works on the result of the first.
TEST_F (ParameterTargets, ScalesInvertsAndAppliesConnectionsInOrder)
{
    compileTarget ("Scale");
    setBase (0.8);
    run ("m.connect('LFO1', 'Level', true); m.updateIntensity('LFO1', 'Level', 0.5);");
    cable ("LFO1")->broadcastValue (nullptr, 0.0);
    // Scaling keeps the part that the intensity leaves out: 0.8 * (1 - 0.5 + 0.5 * 0) = 0.4.
    EXPECT_NEAR (gain(), 0.4f, 1.0e-6f);

    // The data may also come as an array. Inversion turns the last value 0 into 1, so the factor
    // is 1 and the base 0.8 returns, without a new value from the cable.
    run ("m.updateConnectionData([{'Source': 'LFO1', 'Target': 'Level', 'Intensity': 0.5, 'Inverted': true}]);");
    EXPECT_NEAR (gain(), 0.8f, 1.0e-6f);

    // A second connection, "Unipolar", acts on what the first made of the base.
    run ("m.updateConnectionData([{'Source': 'LFO1', 'Target': 'Level', 'Intensity': 0.5, 'Inverted': false}]);"
         "m.connect('LFO2', 'Level', true); m.updateValueMode('LFO2', 'Level', 'Unipolar'); m.updateIntensity('LFO2', 'Level', 0.2);");
    cable ("LFO2")->broadcastValue (nullptr, 0.5);
    // The first connection makes 0.4 of the base, then the second adds 0.2 * 0.5 = 0.1.
    EXPECT_NEAR (gain(), 0.4f + 0.1f, 1.0e-6f);

    run ("m.connect('LFO2', 'Level', false);");
    EXPECT_NEAR (gain(), 0.4f, 1.0e-6f) << "the first stays in effect";
    // Disconnecting also has to take the target out of the cable, or LFO2 would go on writing to
    // it.
    EXPECT_EQ (cable ("LFO2")->getNumTargets(), 0);
}

// Uses the real path from rendering to the parameter, where the other tests send into the cable by
// hand.
TEST_F (ParameterTargets, TheContainerDrivesTheTargetThroughItsSourcesCable)
{
    CountingTarget counter;

    compileTarget ("Unipolar");
    // With base 0 and a new Unipolar connection at intensity 1, the parameter equals the cable's
    // value.
    setBase (0.0);
    run ("m.connect('LFO1', 'Level', true);");

    auto lfo = cable ("LFO1");
    lfo->connectTarget (&counter);
    const auto before = counter.count.load();

    // The time-variant source sends its value once a block, into the cable named after it.
    renderTheGlobalContainer();
    // The ASSERT inside the helper only ends the helper, so the test has to ask for its failure
    // itself.
    ASSERT_FALSE (HasFatalFailure());

    EXPECT_GT (counter.count.load(), before);
    EXPECT_NEAR (gain(), lfo->getValue(), 0.005) << "snapped to the knob's step";
    // The cable was given the address of a local object, which has to be taken out before that
    // object is destroyed.
    lfo->disconnectTarget (&counter);
}

// The answers depend on whether a connection exists, and the connection's own mode goes before
// that of the declaration.
TEST_F (ParameterTargets, AnswersTheSliderModeAndQueryDataOfItsConnectionsAndKeepsTheParameterWhenCleared)
{
    compileTarget ("Bipolar");
    // Without a connection the slider already has the range of the declared mode, Bipolar, but the
    // mode data has no "Value".
    expectInOrder ({ { "m.getIntensitySliderData('LFO1', 'Level').MinValue", "-1.0" },
                     { "m.getIntensitySliderData('LFO1', 'Level').Value", "0" },
                     { "m.getValueModeData('LFO1', 'Level').items", "[Default, Scale, Unipolar, Bipolar]" },
                     { "m.getValueModeData('LFO1', 'Level')", "{items: [Default, Scale, Unipolar, Bipolar]}" } });

    run ("m.connect('LFO1', 'Level', true);");
    // A new connection does not copy the target's mode; it says Default and defers to the
    // declaration.
    EXPECT_EQ (evaluate ("m.getValueModeData('LFO1', 'Level').Value"), "Default");

    run ("m.updateValueMode('LFO1', 'Level', 'Scale'); m.updateIntensity('LFO1', 'Level', 0.5);");
    // The connection's Scale now sets the range, so the minimum moves from -1 to 0.
    expectInOrder ({ { "m.getIntensitySliderData('LFO1', 'Level').MinValue", "0.0" },
                     { "m.getIntensitySliderData('LFO1', 'Level').MaxValue", "1.0" },
                     { "m.getIntensitySliderData('LFO1', 'Level').Value", "0.5" },
                     { "m.getIntensitySliderData('LFO1', 'Level').defaultValue", "0" },
                     { "m.getValueModeData('LFO1', 'Level').Value", "Scale" } });

    auto popup = script->getScriptingContent()->getComponentByName ("LevelKnob")->getModulationData();
    EXPECT_TRUE (popup->queryFunction (0, true));
    EXPECT_FALSE (popup->queryFunction (1, true));
    // A parameter target has no slots that could run out, so LFO2 is still free to connect.
    EXPECT_TRUE (popup->queryFunction (1, false));

    setBase (0.8);
    cable ("LFO1")->broadcastValue (nullptr, 0.0);
    ASSERT_NEAR (gain(), 0.4f, 1.0e-6f);
    run ("m.clearAllConnections();");
    EXPECT_EQ (connections(), "[]");
    // Clearing leaves the parameter where it was last written, at 0.8 * 0.5 = 0.4, and does not
    // write the base 0.8 back.
    EXPECT_NEAR (gain(), 0.4f, 1.0e-6f);
    EXPECT_EQ (cable ("LFO1")->getNumTargets(), 0);
}

// The value function snaps to the component's steps, and a combo box counts in whole items
// whatever number it is given.
TEST_F (ParameterTargets, AComboBoxComponentStepsByWholeItems)
{
    compileMatrix ("var combo = Content.addComboBox('Combo', 0, 0); combo.set('items', 'a\\nb\\nc'); combo.set('min', 1); combo.set('max', 3);"
                   "m.addParameterTarget({'ID': 'Choice', 'Target': 'Synth', 'Component': 'Combo', 'Parameter': 'Gain', 'Mode': 'Scale'});");

    script->getScriptingContent()->getComponentByName ("Combo")->getModulationData()->valueFunction (2.4);
    // 2.4 becomes item 2, and in the range 1 to 3 that is (2 - 1) / 2 = 0.5. Unsnapped it would be
    // 0.7.
    EXPECT_EQ (evaluate ("m.getModValue('Combo')"), "0.5");
}

// The container sends into a source's cable on behalf of a matrix, so this has to stop when the
// matrix is deleted.
TEST_F (ParameterTargets, AMatrixThatHasGoneLeavesItsSourcesCablesSilent)
{
    compileTarget ("Unipolar");
    juce::WeakReference<Matrix> matrix (objectAs<Matrix> (script->getScriptEngine()->evaluate ("m")));
    // Compiling an empty script replaces the one that held the matrix; the check below makes sure
    // that it was really deleted.
    compile ("");
    ASSERT_EQ (matrix.get(), nullptr);

    CountingTarget counter;
    auto lfo = cable ("LFO1");
    lfo->connectTarget (&counter);
    const auto before = counter.count.load();

    renderTheGlobalContainer();
    // If rendering had been cut short, an unchanged count would prove nothing.
    ASSERT_FALSE (HasFatalFailure());

    EXPECT_EQ (counter.count.load(), before);
    lfo->disconnectTarget (&counter);
}

// Joins rendering and scaling: the value 0 comes out of a module, passes through the cable and
// scales the parameter.
TEST_F (ParameterTargets, ARenderedSourceAtZeroScalesTheBaseByWhatItsIntensityLeaves)
{
    // A controller at 0, unsmoothed, sends 0 once a block.
    auto* container = dynamic_cast<GlobalModulatorContainer*> (ProcessorHelpers::findProcessorWithId (&chain(), "Global"));
    ASSERT_NE (container, nullptr);
    auto& controllerSource = addModule<Modulator> (container->getModulatorChain(), "MidiController", "CC");

    // Set before anything is rendered, so that no earlier value has to glide down to 0.
    for (const auto* parameter : { "SmoothTime", "DefaultValue" })
        controllerSource.setAttribute (controllerSource.getParameterIndexForIdentifier (parameter), 0.0f, juce::dontSendNotification);

    compileTarget ("Scale");
    setBase (0.8);
    run ("m.connect('CC', 'Level', true); m.updateIntensity('CC', 'Level', 0.5);");
    EXPECT_NEAR (gain(), 0.8f, 1.0e-6f) << "a new connection counts as 1 until its source sends";

    controller.setBufferSpecifications (44100.0, 64);
    juce::AudioSampleBuffer silent (2, 64);
    // An empty event buffer, so no controller message moves the source.
    const VexaEventBuffer none;

    // Past the 50 ms in which the new source fades in.
    for (int i = 0; i < 36; ++i)
        container->renderBlockWithModulators (silent, none);

    EXPECT_NEAR (cable ("CC")->getValue(), 0.0, 1.0e-9);
    // 0.8 * (1 - 0.5) = 0.4, which differs from the 0.8 seen before the source sent its first
    // value.
    EXPECT_NEAR (gain(), 0.4f, 1.0e-6f);
}

TEST_F (ParameterTargets, AMiddlePositionAtTheMinimumOrUnsetLeavesTheRangeLinear)
{
    // The unset marker -1 lies inside -2..2, and a middle at the minimum would give a skew of 0.
    compileMatrix (R"(var unset = Content.addKnob("Unset", 0, 0);
                      unset.set("min", -2); unset.set("max", 2);
                      var atMin = Content.addKnob("AtMin", 0, 0);
                      atMin.set("middlePosition", 0);
                      m.addParameterTarget({"ID": "U", "Target": "Synth", "Component": "Unset", "Parameter": "Gain", "Mode": "Scale"});
                      m.addParameterTarget({"ID": "A", "Target": "Synth", "Component": "AtMin", "Parameter": "Gain", "Mode": "Scale"});)");

    // Linear positions: in the range -2 to 2 the value 0.5 is (0.5 + 2) / 4 = 0.625, and in 0 to 1
    // it stays 0.5. A skewed range would give other numbers.
    const std::pair<const char*, const char*> cases[] { { "Unset", "0.625" }, { "AtMin", "0.5" } };

    for (const auto& [name, expected] : cases)
    {
        auto* knob = script->getScriptingContent()->getComponentByName (name).get();
        ASSERT_NE (knob->getModulationData(), nullptr) << name;
        knob->getModulationData()->valueFunction (0.5);
        EXPECT_EQ (evaluate (juce::String ("m.getModValue('") + name + "')"), expected) << name;
    }
}

// A repeated connect must neither add a second connection nor announce one.
TEST_F (ParameterTargets, ConnectingAConnectedSourceAnswersTrueAndSendsNoEvent)
{
    compileTarget ("Scale");
    run ("m.connect('LFO1', 'Level', true);");
    // The first Add has to be delivered before the array is emptied, or it would be taken for an
    // event of the repeated call.
    ASSERT_TRUE (pumpUntil ([&] { return evaluate ("events.length") == "1"; }));

    run ("events = [];");
    EXPECT_EQ (evaluate ("m.connect('LFO1', 'Level', true)"), "true");
    pumpPending();
    EXPECT_EQ (evaluate ("events"), "[]");
    // The source's cable still has a single target, so a value is not applied twice.
    EXPECT_EQ (cable ("LFO1")->getNumTargets(), 1);
}

// A new connection defers to the target's mode, and with none declared there is no rule by which
// to combine it with the base.
TEST_F (ParameterTargets, ADeclarationWithoutModeIgnoresConnectionsThatDefer)
{
    compileTarget ("");
    setBase (0.3);
    run ("m.connect('LFO1', 'Level', true);");
    cable ("LFO1")->broadcastValue (nullptr, 0.0);
    // The cable is at 0, so a connection treated as Scale would have pulled the parameter down
    // from 0.3.
    EXPECT_NEAR (gain(), 0.3f, 1.0e-6f);
    EXPECT_TRUE (evaluate ("m.getIntensitySliderData('LFO1', 'Level')").contains ("MinValue"));
}
// A cable can also follow a global modulator without a matrix, under a name of its own.
TEST_F (ParameterTargets, ACableReferenceTakesTheValuesOfAGlobalModulatorUntilItLetsGo)
{
    compile ("const g = Engine.getGlobalRoutingManager().getCable ('fromLfo'); g.connectToGlobalModulator ('LFO2', true);");

    CountingTarget counter;
    // The same id as in the script's getCable(), so both refer to one cable of the shared manager.
    auto fromLfo = cable ("fromLfo");
    fromLfo->connectTarget (&counter);

    controller.setBufferSpecifications (44100.0, 64);
    auto* container = dynamic_cast<GlobalModulatorContainer*> (ProcessorHelpers::findProcessorWithId (&chain(), "Global"));
    juce::AudioSampleBuffer silent (2, 64);
    const VexaEventBuffer none;
    const auto before = counter.count.load();
    container->renderBlockWithModulators (silent, none);
    // One rendered block sends one value, which is why an exact count can be expected.
    EXPECT_EQ (counter.count.load(), before + 1);

    // The script still holds the cable here, so the silence that follows comes from letting go and
    // not from the cable's end.
    run ("g.connectToGlobalModulator ('LFO2', false);");
    container->renderBlockWithModulators (silent, none);
    EXPECT_EQ (counter.count.load(), before + 1);
    fromLfo->disconnectTarget (&counter);
}
// Values may arrive on another thread while connections are made and removed, so the matrix and
// the cable have to stand both at once.
TEST_F (ParameterTargets, ASourceSendsWhileTheScriptConnectsAndDisconnects)
{
    compileTarget ("Unipolar");
    auto lfo = cable ("LFO1");
    // Atomic, because it is written here and read by the sender's loop.
    std::atomic<bool> done { false };

    // The values run from 0 to 0.99 and differ from one call to the next, so they are not skipped
    // as repeats.
    std::thread sender ([&]
                        {
                            for (int i = 0; ! done; ++i)
                                lfo->broadcastValue (nullptr, (i % 100) * 0.01);
                        });

    // Each round connects, edits and disconnects, so the sender meets the connection in each of
    // its stages many times over.
    for (int i = 0; i < 300; ++i)
        run ("m.connect('LFO1', 'Level', true); m.updateIntensity('LFO1', 'Level', 0.5); m.connect('LFO1', 'Level', false);");

    done = true;
    // The thread uses "done" and "lfo" by reference, so it has to end before they are destroyed.
    // The count is read afterwards, when nothing is sending any more.
    sender.join();
    EXPECT_EQ (lfo->getNumTargets(), 0);
}
} // namespace vexa::test
