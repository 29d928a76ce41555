/*
 * Checks what happens to a control's value once the control is tied to something else: a module
 * parameter, a macro, an automation slot, another knob, a radio group or the undo manager. A test
 * compiles a short onInit through the fixture, moves a control with turn() or a script call, and
 * compares the target's state with the names that takeCalls() returns. Control callbacks normally
 * land in the module's queue, so a name in that list means that a callback was queued and then run
 * by the test. Where work is handed to the message thread, the test has to pump the message loop
 * before it looks.
 */
#include "ContentFixture.h"
#include "core/controller/ScriptTaskQueue.h"
#include "core/services/presets/UserPresetHandler.h"
#include "data/SliderPackData.h"

#include <thread>

namespace vexa::test
{
namespace
{
using ConnectionTest = ContentFixture;

TEST_F (ConnectionTest, OnlyAnUnboundKnobRunsACallback)
{
    compile (R"(var bound = Content.addKnob('Bound', 0, 0);
                bound.set('processorId', 'Gain');
                bound.set('parameterId', 'Gain');
                Content.addKnob('Free', 0, 0);
                Content.setPropertiesFromJSON(Content.addButton('Power', 0, 0).getId(), { processorId: 'Gain', parameterId: 'Enabled' });)");

    // The script gave neither control a value. The 0.5 and the 1 are what the gain effect holds
    // for the two parameters, taken over as the connection was made.
    EXPECT_EQ (number ("bound.getValue()"), 0.5);
    EXPECT_EQ ((int) get ("Power").getValue(), 1);

    // The two connected controls write straight into the gain effect, so its state can be checked
    // before any queue is run. Switching "Enabled" to 0 shows up as the effect being bypassed.
    turn ("Bound", 0.25f);
    turn ("Free", 0.75f);
    turn ("Power", 0.0f);
    EXPECT_EQ (gain->gain, 0.25f);
    EXPECT_TRUE (gain->isBypassed());
    // This runs whatever was queued, so a list with the single name "Free" also proves that the
    // connected knob and button queued nothing.
    EXPECT_EQ (takeCalls(), "Free");
    EXPECT_EQ (number ("lastValue"), 0.75);

    // An empty processorId cuts the connection. The same kind of turn now leaves the gain at 0.25
    // and goes to onControl instead.
    run ("bound.set('processorId', '');");
    turn ("Bound", 1.0f);
    EXPECT_EQ (gain->gain, 0.25f);
    EXPECT_EQ (takeCalls(), "Bound");
}

TEST_F (ConnectionTest, AConnectedModuleHearsItsAttributeChangeBeforeTheCallReturns)
{
    struct Listener final : Processor::AttributeListener
    {
        void onAttributeUpdate (Processor*, std::uint16_t index) override { heard.push_back (index); }
        std::vector<int> heard;
    } listener;

    compile (R"(var bound = Content.addKnob('Bound', 0, 0);
                bound.set('processorId', 'Gain');
                bound.set('parameterId', 'Gain');)");

    const auto gainIndex = gain->getParameterIndexForIdentifier ("Gain");
    // With sync dispatch the listener is called inside setAttribute(), so the index can be
    // compared right after turn() without pumping. A queued dispatch would leave the list empty at
    // that point.
    listener.addToProcessor (*gain, std::array { gainIndex }, dispatch::DispatchType::sync);
    turn ("Bound", 0.25f);

    EXPECT_EQ (listener.heard, std::vector<int> { gainIndex });
    // The listener lives on this stack frame and the gain effect lives on in the controller, so it
    // has to be unhooked before the frame ends.
    listener.removeFromProcessor (*gain);
}

TEST_F (ConnectionTest, SetValueIsSilentAndChangedIsNotBeforeOnInitHasEnded)
{
    // This changed() is called while onInit still runs and must have no effect, not even a delayed
    // one.
    compile ("var knob = Content.addKnob('Knob', 0, 0); knob.changed();");
    run ("knob.setValue(0.5);");
    // Gives anything that was posted the time to arrive. Without it the empty list could just mean
    // that the callback was still on its way.
    pumpPending();
    EXPECT_EQ (takeCalls(), "");

    run ("knob.changed();");
    // After onInit the call is passed on through the message loop, so the task turns up in the
    // module's queue a little later. takeCalls() would find nothing if it ran before that.
    ASSERT_TRUE (pumpUntil ([&] { return ! module->queued.empty(); }));
    EXPECT_EQ (takeCalls(), "Knob");
}

TEST_F (ConnectionTest, AChangedCallOnTheScriptingThreadRunsTheCallbackAtOnceAndTellsOfItsError)
{
    // The thread that runs the test stands for the scripting thread.
    struct Queue final : ScriptTaskQueue
    {
        // The answer matches whichever thread asks. The other overrides do nothing, because the
        // test needs no more than changed() taking itself to be on the scripting thread.
        juce::Thread::ThreadID getScriptingThreadId() const noexcept override { return juce::Thread::getCurrentThreadId(); }
        bool isBusy() const noexcept override { return false; }
        void enqueueCompilation (Processor*, SafeFunctionCall::Function) override {}
        void deactivateSleepUntilCompilation() noexcept override {}
        void stopScriptingThread() override {}
    };

    // onBad notes its name before it calls a function that does not exist. "Bad" in the list
    // therefore proves that the callback was entered, and the error proves that it did not finish.
    compile (R"(var good = Content.addKnob('Good', 0, 0);
                var bad = Content.addKnob('Bad', 0, 0);
                inline function onBad(c, v) { calls.push('Bad'); noSuchFunction(); }
                bad.setControlCallback(onBad);)");

    controller.setScriptTaskQueue (&controller.getService<Queue>());
    module->softErrors.clear();

    run ("good.changed();");
    // Read with text() and not with takeCalls(), which would run the queue first and hide whether
    // the callback had already run inside changed().
    EXPECT_EQ (text ("calls.join(' ')"), "Good");
    EXPECT_TRUE (module->queued.empty());
    EXPECT_EQ (module->softErrors.size(), 0) << module->softErrors.joinIntoString ("|");

    // The error stops the script that called changed() as well.
    module->engine->runCode ("bad.changed();");
    // runCode() was called directly above because run() expects success, and here the script is
    // meant to stop.
    EXPECT_EQ (text ("calls.join(' ')"), "Good Bad");
    EXPECT_TRUE (module->softErrors.contains ("Aborting script execution after error occured during changed() callback"))
        << module->softErrors.joinIntoString ("|");

    // Takes the queue away again before the fixture is torn down.
    controller.setScriptTaskQueue (nullptr);
}

/** Has an effect do something in each block, on the audio thread. */
void runInAudioBlocks (TestController& controller, std::function<void()> task)
{
    // Calls the task in place of the gain's own processing, so the task runs on whichever thread
    // renders the effect chain.
    struct Effect final : GainEffect
    {
        using GainEffect::GainEffect;
        void applyEffect (juce::AudioSampleBuffer&, int, int) override { task(); }

        std::function<void()> task;
    };

    auto effect = std::make_unique<Effect> (&controller, "AudioTask");
    // Has to happen before add(), which takes the effect over. An empty std::function would also
    // throw if a block called it.
    effect->task = std::move (task);
    controller.getMainSynthChain()->getEffectChain().getHandler()->add (std::move (effect), nullptr);
    controller.setBufferSpecifications (44100.0, 64);
    // The audio thread is a temporary that lasts for this one statement, which waits until eight
    // blocks have gone by.
    TestAudioThread { controller }.waitForBlocks (8);
}

TEST_F (ConnectionTest, TheAudioThreadRunsNoScriptCode)
{
    compile ("Content.addKnob('Knob', 0, 0);");
    // The same value is set again in block after block, yet the test expects a single callback in
    // the end.
    runInAudioBlocks (controller, [this] { module->setAttribute (0, 0.5f, juce::dontSendNotification); });

    // The value itself is stored at once on the audio thread. Just the callback is put off, and
    // the empty list in the next check shows that it was not even queued there.
    ASSERT_EQ (module->getAttribute (0), 0.5f);
    EXPECT_EQ (takeCalls(), "");
    // Pumping the message loop is what moves the pending change into the module's queue.
    ASSERT_TRUE (pumpUntil ([&] { return ! module->queued.empty(); }));
    EXPECT_EQ (takeCalls(), "Knob");
}

TEST_F (ConnectionTest, ASliderPackEditedOnTheAudioThreadCallsBackWithTheSliderIndex)
{
    // The pack is connected to the interface module itself, so it shows the slider pack with index
    // 0 that the next line edits from the audio thread.
    compile ("Content.addSliderPack('Pack', 0, 0).set('processorId', 'Interface');");
    runInAudioBlocks (controller, [pack = module->getSliderPack (0)] { pack->setValue (3, 0.5f, juce::sendNotificationSync); });

    ASSERT_TRUE (pumpUntil ([&] { return ! module->queued.empty(); }));
    EXPECT_EQ (takeCalls(), "Pack");
    // The callback's value is the index of the edited slider, 3, and not the slider's new value of
    // 0.5.
    EXPECT_EQ (text ("typeof lastValue + ' ' + lastValue"), "number 3");
}

TEST_F (ConnectionTest, AnUndoableChangeOffTheMessageThreadIsRecordedThere)
{
    compile (R"(var knob = Content.addKnob('Knob', 0, 0);
                var panel = Content.addPanel('Panel', 0, 0);
                var pack = Content.addSliderPack('Pack', 0, 0);)");

    auto& undoManager = *controller.getControlUndoManager();
    undoManager.clearUndoHistory();

    // Joining the thread before the checks means that the message loop has not run yet, which
    // separates what the script call does itself from what it leaves to the message thread.
    std::thread ([&] { run ("knob.setValueWithUndo(0.5); panel.setValueWithUndo(0, { a: 1 }, 'Set'); pack.setAllValuesWithUndo(0.25);"); })
        .join();

    // The values are in place as soon as the script returns. What waits is the undo manager's
    // record of them.
    EXPECT_EQ (number ("knob.getValue()"), 0.5);
    EXPECT_EQ (number ("panel.getValue().a"), 1);
    EXPECT_EQ (number ("pack.getSliderValueAt(2)"), 0.25);
    EXPECT_FALSE (undoManager.canUndo()) << "only the message thread touches the undo manager";

    pumpPending();
    // One undo takes back the three changes together: the knob and the panel return to 0 and the
    // pack's slider to 1, the value it had before.
    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (number ("knob.getValue()"), 0);
    EXPECT_EQ (number ("panel.getValue()"), 0);
    EXPECT_EQ (number ("pack.getSliderValueAt(2)"), 1);

    ASSERT_TRUE (undoManager.redo());
    EXPECT_EQ (number ("knob.getValue()"), 0.5);
    EXPECT_EQ (number ("pack.getSliderValueAt(2)"), 0.25);
}

// A listed panel's plain values go through its processor's attribute, and so through the control callback; a child panel
// is no attribute, so its own value is set and undone.
TEST_F (ConnectionTest, APanelsUndoableNumberSetsItsAttributeAndAChildPanelsItsOwnValue)
{
    compile (R"(var panel = Content.addPanel('Panel', 0, 0);
                var child = panel.addChildPanel();)");

    auto& undoManager = *controller.getControlUndoManager();
    undoManager.clearUndoHistory();
    // Drops the calls that compiling may have left, so the next list holds what the undoable
    // change caused.
    takeCalls();

    run ("panel.setValueWithUndo(0, 0.75, 'Set');");
    pumpPending();
    EXPECT_EQ (number ("panel.getValue()"), 0.75);
    EXPECT_EQ (takeCalls(), "Panel");

    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (number ("panel.getValue()"), 0);
    // Undoing goes through the attribute as well, so the callback runs a second time, now with the
    // old value.
    EXPECT_EQ (takeCalls(), "Panel");

    undoManager.clearUndoHistory();
    run ("child.setValueWithUndo(0, 3, 'Set');");
    pumpPending();
    EXPECT_EQ (number ("child.getValue()"), 3);
    // Setting the child to 3 leaves its parent at 0, which shows that the two values are stored
    // apart.
    EXPECT_EQ (number ("panel.getValue()"), 0);

    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (number ("child.getValue()"), 0);
}

TEST_F (ConnectionTest, LinkedKnobsShareAValueAndTheLeadersCallback)
{
    compile (R"(var leader = Content.addKnob('Leader', 0, 0);
                leader.setRange(0, 10, 1);
                leader.setValue(4);
                var follower = Content.addKnob('Follower', 0, 0);
                follower.set('linkedTo', 'Leader');)");

    // The link copies the leader's value and range to the follower, and takes the follower out of
    // the preset because the leader already saves the shared value.
    EXPECT_EQ (number ("follower.getValue()"), 4);
    EXPECT_EQ (number ("follower.get('max')"), 10);
    EXPECT_FALSE (evaluate ("follower.get('saveInPreset')"));

    // What a link that the script made took over counts as set by the script.
    for (const auto* id : { "max", "saveInPreset", "macroControl" })
        EXPECT_TRUE (get ("Follower").wasPropertySetByScript (id)) << id;

    // Turning the follower moves the leader, and the callback names the leader. The follower gets
    // the value too but makes no call of its own.
    turn ("Follower", 7.0f);
    EXPECT_EQ (number ("leader.getValue()"), 7);
    EXPECT_EQ (number ("follower.getValue()"), 7);
    EXPECT_EQ (takeCalls(), "Leader");

    // Linking the leader to its follower would close a ring, and linking it to itself would be the
    // shortest ring. Both are refused, and the first link still carries the 2 across.
    run ("leader.set('linkedTo', 'Follower'); leader.set('linkedTo', 'Leader'); leader.setValue(2);");
    EXPECT_EQ (get ("Leader").getLinkedComponent(), nullptr);
    EXPECT_EQ (text ("leader.get('linkedTo')"), "");
    EXPECT_EQ (number ("follower.getValue()"), 2);
}

// The follower takes the leader's mode before its range, so a mode cannot replace the range it copied.
TEST_F (ConnectionTest, ALinkedKnobTakesTheLeadersModeAndThenItsRange)
{
    compile (R"(var leader = Content.addKnob('Leader', 0, 0);
                leader.setMode('Frequency');
                leader.setRange(0, 1, 0.01);
                var follower = Content.addKnob('Follower', 0, 0);
                follower.set('linkedTo', 'Leader');)");

    // The leader's range was set after its mode, so it is the script's 0 to 1 in steps of 0.01
    // that must arrive, along with the mode's name.
    EXPECT_EQ (text ("[follower.get('mode'), follower.get('min'), follower.get('max'), follower.get('stepSize')].join('|')"),
               "Frequency|0.0|1.0|0.01");
}

TEST_F (ConnectionTest, WhatALinkOfAStoredLayoutTakesOverIsNotTheScripts)
{
    module->restoreInterfaceData (juce::ValueTree::fromXml (R"(<ContentProperties>
                                                                 <Component type="ScriptSlider" id="Leader" x="0" y="0" max="10.0"/>
                                                                 <Component type="ScriptSlider" id="Follower" x="0" y="0" linkedTo="Leader"/>
                                                               </ContentProperties>)"));
    // The script adds nothing. Both knobs and their link come from the layout restored above, so
    // no property counts as set by the script.
    compile ("");

    ASSERT_EQ (get ("Follower").getLinkedComponent(), &get ("Leader"));
    // The 10 is the leader's max, taken over through the link, since the follower's own node names
    // none.
    EXPECT_EQ ((double) get ("Follower").getScriptObjectProperty (ScriptComponent::max), 10.0);

    for (const auto* id : { "max", "saveInPreset", "linkedTo" })
        EXPECT_FALSE (get ("Follower").wasPropertySetByScript (id)) << id;
}

TEST_F (ConnectionTest, AMacroKnobMovesItsMacroInPlaceOfACallback)
{
    compile (R"(var knob = Content.addKnob('Knob', 0, 0);
                knob.setRange(0, 127, 1);
                knob.set('macroControl', 'Macro 2');
                var flat = Content.addKnob('Flat', 0, 0);
                flat.setRange(1, 1, 1);
                flat.set('macroControl', 'Macro 3');)");

    auto& macros = *controller.getMainSynthChain();
    turn ("Knob", 100.0f);
    // "Macro 2" is index 1, as the names count from one and the data from zero. The knob's range
    // is 0 to 127, so its 100 arrives as 100.
    EXPECT_EQ (macros.getMacroControlData (1)->getCurrentValue(), 100.0f);
    EXPECT_EQ (takeCalls(), "");

    // An empty range has no proportion to restore the macro to.
    turn ("Flat", 1.0f);
    // Restoring goes by the knob's proportion of its range, 100 / 127 or about 0.787, hence the
    // comparison with a tolerance below. Flat's range from 1 to 1 would mean dividing by zero, so
    // its macro stays at 0.
    content().restoreControlValuesFromPreset (content().exportAsValueTree());
    EXPECT_FLOAT_EQ (macros.getMacroControlData (1)->getCurrentValue(), 100.0f);
    EXPECT_EQ (macros.getMacroControlData (2)->getCurrentValue(), 0.0f);
}

TEST_F (ConnectionTest, AnAutomationSlotAndItsKnobFollowEachOtherEvenIfTheSlotComesLater)
{
    // The knob names a slot that does not exist yet, and the connection has to be made later, when
    // the slots are set.
    compile ("var knob = Content.addKnob('Knob', 0, 0); knob.set('automationID', 'Level');");

    const CustomAutomationData::Ptr slot = new CustomAutomationData (
        {}, controller, 0,
        parseJson (R"({ "ID": "Level", "min": 0, "max": 1, "connections": [{ "processorId": "Gain", "parameterId": "Gain" }] })"));

    CustomAutomationData::List slots;
    slots.add (slot);
    controller.getUserPresetHandler().setUseCustomDataModel (false);
    ASSERT_TRUE (controller.getUserPresetHandler().setCustomAutomationData (slots));
    ASSERT_TRUE (pumpUntil ([&] { return get ("Knob").getAutomationSlot() == slot; }));

    turn ("Knob", 0.25f);
    // The value travels from the knob through the slot to the gain effect. As with the other
    // connections, onControl is not called.
    EXPECT_EQ (gain->gain, 0.25f);
    EXPECT_EQ (takeCalls(), "");

    // The opposite direction: a sync change of the slot has moved the knob by the time the call
    // returns.
    slot->setValue (0.75f, dispatch::DispatchType::sync);
    EXPECT_EQ (number ("knob.getValue()"), 0.75);
}

TEST_F (ConnectionTest, AKnobWaitingForItsAutomationSlotConnectsAsTheSlotsAreDefined)
{
    compile ("var knob = Content.addKnob('Knob', 0, 0); knob.set('automationID', 'Level');");
    auto& presets = controller.getUserPresetHandler();
    presets.setUseCustomDataModel (false);

    // A list without the slot leaves the knob waiting, and reports nothing.
    ASSERT_TRUE (presets.setCustomAutomationData ({}));
    EXPECT_EQ (get ("Knob").getAutomationSlot(), nullptr);

    const CustomAutomationData::Ptr slot = new CustomAutomationData (
        {}, controller, 0,
        parseJson (R"({ "ID": "Level", "min": 0, "max": 1, "connections": [{ "processorId": "Gain", "parameterId": "Gain" }] })"));
    CustomAutomationData::List slots;
    slots.add (slot);
    ASSERT_TRUE (presets.setCustomAutomationData (slots));
    // Checked without pumping, so the connection must be made before setCustomAutomationData()
    // returns.
    EXPECT_EQ (get ("Knob").getAutomationSlot(), slot);

    slot->setValue (0.75f, dispatch::DispatchType::sync);
    EXPECT_EQ (number ("knob.getValue()"), 0.75);
    EXPECT_TRUE (module->softErrors.isEmpty()) << module->softErrors.joinIntoString ("\n");
}

TEST_F (ConnectionTest, AButtonSwitchesOffOnlyItsRadioGroup)
{
    compile (R"(for (name in ['A', 'B', 'Other']) Content.addButton(name, 0, 0).set('radioGroup', name == 'Other' ? 2 : 1);)");

    // "Other" is switched on first and is alone in group 2. A and then B follow in group 1, so B
    // switches A off while "Other" stays on through both turns.
    for (const auto* name : { "Other", "A", "B" })
        turn (name, 1.0f);

    EXPECT_EQ (module->getAttribute (0), 0.0f);
    EXPECT_EQ (module->getAttribute (1), 1.0f);
    EXPECT_EQ (module->getAttribute (2), 1.0f);
}
} // namespace
} // namespace vexa::test
