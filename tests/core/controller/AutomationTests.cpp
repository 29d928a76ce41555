/*
 * Tests how macros, MIDI controllers and MPE gestures reach processor attributes or the slots of a
 * user preset model. A controller message goes through the automation table either straight to its
 * target or to a macro, which maps its value from 0..127 onto the range of each connection. The
 * fixture provides two gain effects, the table and a slot model, and the tests then save, damage
 * and restore the connections. Some run an audio or scripting thread alongside, and the MPE
 * restores also depend on the loading thread.
 */
#include "core/controller/ControllerFixture.h"
#include "core/controller/CustomKeyboardState.h"
#include "core/controller/automation/MPEData.h"
#include "core/controller/automation/MacroControlledObject.h"
#include "core/controller/automation/MacroManager.h"
#include "support/AllocationGuard.h"

#include <future>
#include <thread>

namespace vexa::test
{
namespace
{
using namespace ::testing;
using MPEData = MidiControllerAutomationHandler::MPEData;

// Slot 0 has no name and slot 1 has the current slotId. The used slot thus has another index than
// the Gain attribute, which is 0, so mixing up the two shows. Tests change slotId to rename the
// slot while connections exist.
struct OneSlotModel : UserPresetModel
{
    bool isUsingCustomDataModel() const noexcept override { return true; }
    int getNumCustomAutomationSlots() const override { return 2; }
    juce::String getCustomAutomationId (int index) const override { return index == 1 ? slotId : ""; }
    int getCustomAutomationIndex (const juce::String& id) const override { return id == slotId ? 1 : -1; }
    void setCustomAutomationValue (int index, float newValue) override { value = index == 1 ? newValue : value; }

    juce::String slotId = "Space";
    float value = 0.0f;
};

struct Automation : ControllerFixture
{
    MacroControlBroadcaster::MacroControlData& macro (int index) { return *root.getMacroControlData (index); }

    // Returns whether the table has consumed the message, which is not the same as whether it
    // moved something.
    bool sendController (int number, int value) { return table.handleControllerMessage ({ VexaEvent::Type::Controller, number, value }); }

    // Learning takes two steps: the target is armed, then the next controller number is assigned
    // to it. The default range is 0 to 1, and a macroIndex of -1 drives the attribute itself
    // instead of a macro.
    void learn (int number, Processor& target, juce::NormalisableRange<double> range = {}, int macroIndex = -1)
    {
        table.activateMidiLearning (&target, 0, range, macroIndex);
        table.assignLearnedController (number);
    }

    GainEffect &a = addEffect ("A"), &b = addEffect ("B");
    MidiControllerAutomationHandler& table = controller.getMidiAutomationHandler();
    // Destroyed before the controller, which belongs to the base class. A test that installs it
    // has to reset the controller's model to null at its end.
    OneSlotModel model;
};

TEST_F (Automation, MacrosDriveAttributesAndSurviveARestore)
{
    // The value set below is a quarter of the way. For A that is 10 + 0.25 * (18 - 10) = 12, which
    // is not rounded to the interval of 4. B is inverted to 0.75, and its skew of 0.5 squares that
    // to 0.5625.
    macro (2).addParameter (&a, 0, "Gain", { 10.0, 20.0, 4.0 })->setRangeEnd (18.0);
    macro (2).addParameter (&b, 0, "Gain", { 0.0, 1.0, 0.0, 0.5 })->setInverted (true);
    macro (2).setMacroName ("Size");
    macro (2).setValue (127.0f * 0.25f);

    juce::ValueTree state ("State");
    root.saveMacrosToValueTree (state);
    root.clearAllMacroControls();
    EXPECT_EQ (macro (2).getMacroName(), "Macro 3");
    EXPECT_FLOAT_EQ (a.gain, 12.0f) << "clearing a macro leaves its targets alone";

    // Zeroed so that the values found after the load can only come from the load itself.
    a.gain = b.gain = 0.0f;
    // Makes the stored attribute index wrong. The connection is still restored, because its name,
    // Gain, decides.
    state.getChild (0).getChild (2).getChild (0).setProperty ("parameter", 7, nullptr);
    root.loadMacrosFromValueTree (state);
    EXPECT_FLOAT_EQ (a.gain, 12.0f);
    EXPECT_FLOAT_EQ (b.gain, 0.5625f);
    EXPECT_EQ (macro (2).getMacroName(), "Size");
    // The full range ends at 20 as before. That 18 was restored as the end of the part in use
    // shows in the gain of 12.
    EXPECT_EQ (macro (2).getParameters()[0]->getParameterRange().end, 20.0);

    root.getEffectChain().getHandler()->remove (&a);
    EXPECT_EQ (macro (2).getNumParameters(), 1);
}

TEST_F (Automation, ARemovalIsAnnouncedOnceTheConnectionHasGone)
{
    struct Listener : MacroControlBroadcaster::MacroConnectionListener
    {
        explicit Listener (MacroControlBroadcaster::MacroControlData& watched) : macro (watched) {}

        void macroConnectionChanged (int, Processor*, int, bool wasAdded) override
        {
            // Asks the macro during the call, so a message sent before the removal would see one
            // connection too many.
            if (! wasAdded)
                sizesSeen.push_back (macro.getNumParameters());
        }

        MacroControlBroadcaster::MacroControlData& macro;
        std::vector<int> sizesSeen;
    } listener (macro (0));

    for (int i = 0; i < 3; ++i)
        macro (0).addParameter (&a, i, "P", {});

    root.addMacroConnectionListener (&listener);
    // Removing two of three connections has to send two messages, with 2 and then 1 left, not one
    // message after both are gone.
    macro (0).removeParametersByIndex ({ 0, 2 }, juce::sendNotificationSync);
    macro (0).removeParameter ("P", &a, juce::sendNotificationSync);
    root.removeMacroConnectionListener (&listener);

    // A listener that asks the macro what it drives learns the truth.
    EXPECT_THAT (listener.sizesSeen, ElementsAre (2, 1, 0));
    EXPECT_EQ (macro (0).getNumParameters(), 0);
}

TEST_F (Automation, AConnectionWithoutItsModuleIsDanglingAndLeftOutOfASave)
{
    // The first connection names a module that does not exist. It still takes up an index, so the
    // one to A stands at 1.
    macro (0).restoreFromValueTree (juce::ValueTree::fromXml (R"(<macro name="M" value="0">
        <controlled_parameter id="Nobody" parameter="0" parameter_name="Gain"/>
        <controlled_parameter id="A" parameter="0" parameter_name="Gain"/></macro>)"));

    ASSERT_EQ (macro (0).getNumParameters(), 2);
    EXPECT_TRUE (macro (0).isDanglingParameter (0));
    EXPECT_FALSE (macro (0).isDanglingParameter (1));
    EXPECT_TRUE (macro (0).isDanglingParameter (2)) << "past the end";

    const auto saved = macro (0).exportAsValueTree();
    ASSERT_EQ (saved.getNumChildren(), 1);
    EXPECT_EQ (saved.getChild (0)["id"].toString(), "A");

    // The module's deletion takes its connections with it.
    root.getEffectChain().getHandler()->remove (&a);
    // Only the dangling connection is left.
    EXPECT_EQ (macro (0).getNumParameters(), 1);
}

TEST_F (Automation, StoredMacroValuesReachTheFirstEightMacrosOnly)
{
    juce::ValueTree state ("State");
    juce::ValueTree macros ("macro_controls");

    // Ten values from 10 to 19 for eight macros: the last two have nowhere to go and must be
    // ignored.
    for (int i = 0; i < 10; ++i)
        macros.appendChild (juce::ValueTree ("macro", { { "value", 10 + i } }), nullptr);

    state.appendChild (macros, nullptr);
    root.loadMacroValuesFromValueTree (state);

    for (int i = 0; i < MacroControlBroadcaster::numMacros; ++i)
        EXPECT_EQ (macro (i).getCurrentValue(), 10.0f + (float) i) << i;

    // Fewer children leave the rest as they are; a child without a value sets 0.
    macros.removeAllChildren (nullptr);
    macros.appendChild (juce::ValueTree ("macro", { { "value", 1 } }), nullptr);
    macros.appendChild (juce::ValueTree ("macro"), nullptr);
    root.loadMacroValuesFromValueTree (state);
    EXPECT_EQ (macro (0).getCurrentValue(), 1.0f);
    EXPECT_EQ (macro (1).getCurrentValue(), 0.0f);
    EXPECT_EQ (macro (2).getCurrentValue(), 12.0f);

    root.loadMacroValuesFromValueTree (juce::ValueTree ("State"));
    EXPECT_EQ (macro (0).getCurrentValue(), 1.0f) << "without the child nothing changes";
}

TEST_F (Automation, MovingAParameterLeavesItsNamesakeAlone)
{
    struct Control : MacroControlledObject
    {
        void updateValue (juce::NotificationType) override {}
    } control;

    // The control watches attribute 0 of B and learns its macro from the connections, not from
    // being told an index.
    control.setup (&b, 0, "Gain");
    root.addControlledParameter (0, "A", 0, "Gain", {});
    root.addControlledParameter (0, "B", 0, "Gain", {});
    EXPECT_EQ (control.getMacroIndex(), 0);

    // Adding B to macro 1 takes it out of macro 0. A's connection has the same parameter name
    // there and has to stay, so the name alone must not decide. An unknown module is ignored.
    root.addControlledParameter (1, "B", 0, "Gain", {});
    root.addControlledParameter (1, "Nobody", 0, "Gain", {});
    pumpPending();
    EXPECT_EQ (root.getMacroControlIndexForProcessorParameter (&a, 0), 0);
    EXPECT_EQ (root.getMacroControlIndexForProcessorParameter (&b, 0), 1);
    EXPECT_EQ (control.getMacroIndex(), 1);

    macro (1).removeParameter ("Gain");
    EXPECT_EQ (control.getMacroIndex(), -1);
}

TEST_F (Automation, ExclusiveMacrosKeepTheFirstAndTheNewest)
{
    for (int i = 0; i < 4; ++i)
    {
        // Three connections are made freely. The fourth is added in exclusive mode, which drops 1
        // and 2 and keeps 0 and 3.
        controller.getMacroManager().setExclusiveMode (i == 3);
        macro (0).addParameter (&a, i, "P", {});
    }

    ASSERT_EQ (macro (0).getNumParameters(), 2);
    EXPECT_TRUE (macro (0).hasParameter (&a, 0) && macro (0).hasParameter (&a, 3));
}

TEST_F (Automation, ControllersDriveAttributesAndMacros)
{
    learn (7, a, { -1.0, 1.0, 0.5 });
    // Learning the same controller for the same target again adds nothing and keeps the first
    // range, as the gain of -1 below shows; the default range would give 0.
    learn (7, a);
    learn (1, b, {}, 3);
    macro (3).addParameter (&b, 0, "Gain", { 0.0, 254.0 });
    ASSERT_EQ (table.getNumActiveConnections(), 2);

    const auto state = table.exportAsValueTree();
    table.clear();
    EXPECT_FALSE (sendController (7, 0));
    // Goes through text, where each property becomes a string, as it would in a saved file.
    table.restoreFromValueTree (juce::ValueTree::fromXml (state.toXmlString()));
    EXPECT_EQ (table.exportAsValueTree().toXmlString(), state.toXmlString());
    // Entries are sorted by controller number, not by the order of learning: 1 comes first
    // although 7 was learned first. An index past the end gives an unused entry.
    EXPECT_EQ (table.getDataFromIndex (0).ccNumber, 1);
    EXPECT_FALSE (table.getDataFromIndex (2).used);

    {
        // Controllers are handled on the audio thread, so a message must not allocate memory, not
        // even on its way through a macro.
        const AllocationGuard guard;
        EXPECT_TRUE (sendController (7, 0));
        EXPECT_TRUE (sendController (1, 10));
    }

    EXPECT_EQ (a.gain, -1.0f);
    // Controller 1 sets macro 3 to 10, which maps to 10 / 127 * 254 = 20.
    EXPECT_FLOAT_EQ (b.gain, 20.0f);

    a.gain = 9.0f;
    // 5 maps to -1 + 2 * 5 / 127 = -0.92, which the interval of 0.5 rounds to -1, the value sent
    // last. The gain set by hand therefore stays.
    sendController (7, 5);
    EXPECT_EQ (a.gain, 9.0f) << "an unchanged value is not sent again";

    // Index 1 is controller 7. 30 / 127 = 0.236 is inverted to 0.764, which maps to 0.53 and is
    // rounded to 0.5. The message still moves the gain, but is passed on because consuming is off.
    table.setInverted (1, true);
    table.setConsumeAutomatedControllers (false);
    EXPECT_FALSE (sendController (7, 30));
    EXPECT_EQ (a.gain, 0.5f);
}

TEST_F (Automation, LearningObeysItsOptions)
{
    // Bits 1 and 2 are set, so only these two numbers are offered. An attempt with 5 is ignored
    // and learning goes on until a permitted number arrives.
    table.setControllerNumbersInPopup (juce::BigInteger (0b110));
    table.setExclusiveMode (true);
    learn (5, a);
    EXPECT_TRUE (table.isLearningActive (&a, 0));
    table.assignLearnedController (1);
    EXPECT_FALSE (table.canAssignControllerNumber (1));
    EXPECT_TRUE (table.canAssignControllerNumber (2));

    // In exclusive mode a number in use is not offered, yet learning it still works and takes it
    // away from its old target.
    learn (1, b);
    EXPECT_EQ (table.getMidiControllerNumber (&a, 0), -1);
    EXPECT_EQ (table.getMidiControllerNumber (&b, 0), 1);
}

TEST_F (Automation, DamagedTablesDoNoHarm)
{
    // Numbers outside 0 to 127 are dropped, which leaves four of the six entries. Those with an
    // unknown module, attribute or macro stay in the table but move nothing.
    table.restoreFromValueTree (juce::ValueTree::fromXml (R"(<MidiAutomation>
        <Controller Controller="128" Processor="A" MacroIndex="-1" Attribute="0"/>
        <Controller Controller="-1" Processor="A" MacroIndex="-1" Attribute="0"/>
        <Controller Controller="2" Processor="A" MacroIndex="-1" Attribute="Gain" Start="0.5" End="0.5" Skew="0"/>
        <Controller Controller="2" Processor="B" MacroIndex="-1" Attribute="Unknown" End="5"/>
        <Controller Controller="2" Processor="Gone" MacroIndex="-1" Attribute="0"/>
        <Controller Controller="3" Processor="B" MacroIndex="99" Attribute="0"/></MidiAutomation>)"));

    EXPECT_EQ (table.getNumActiveConnections(), 4);
    sendController (2, 127);
    sendController (3, 127);
    // A range without width and with a skew of 0 must give its one value, not the result of a
    // division by zero. B keeps its gain of 1; had the unknown attribute been taken for Gain, it
    // would be 5.
    EXPECT_EQ (a.gain, 0.5f);
    EXPECT_EQ (b.gain, 1.0f);
}

TEST_F (Automation, CustomSlotsStandInForAttributes)
{
    controller.setUserPresetModel (&model);

    // The index 1 means the slot, not an attribute of A. The module is named, but its gain stays
    // untouched throughout.
    macro (0).addParameter (&a, 1, "Space", { 0.0, 10.0 }, true, true);
    // Restoring from its own export shows that a connection remains one to a slot when it is
    // saved.
    macro (0).restoreFromValueTree (macro (0).exportAsValueTree());
    macro (0).setValue (127.0f);
    EXPECT_EQ (model.value, 10.0f);
    EXPECT_EQ (root.getMacroControlIndexForCustomAutomation ("Space"), 0);

    // With the model installed, the table takes the learned index for a slot as well: 127 reaches
    // the end of the range, 3.
    table.activateMidiLearning (&a, 1, { 0.0, 3.0 });
    table.assignLearnedController (9);
    table.restoreFromValueTree (table.exportAsValueTree());
    sendController (9, 127);
    EXPECT_EQ (model.value, 3.0f);
    EXPECT_EQ (a.gain, 1.0f);
    // A connection to a slot is not found by module and attribute, even if the index matches.
    EXPECT_FALSE (macro (0).hasParameter (nullptr, 1));

    // A custom connection goes by the slot its name stands for now, not by the name it was made with.
    model.slotId = "Room";
    macro (0).removeParameter ("Space");
    EXPECT_EQ (macro (0).getNumParameters(), 1);
    macro (0).removeParameter ("Room");
    EXPECT_EQ (macro (0).getNumParameters(), 0);
    controller.setUserPresetModel (nullptr);
}

TEST_F (Automation, ACustomAutomationIdPicksTheMacroThatDrivesTheControl)
{
    struct Control : MacroControlledObject
    {
        void updateValue (juce::NotificationType notification) override { updates.add (notification); }
        juce::Array<juce::NotificationType> updates;
    } control;

    controller.setUserPresetModel (&model);
    // Macro 2 drives the slot and macro 1 drives B's gain, so the index the control reports tells
    // which way it was found.
    macro (2).addParameter (&a, 1, "Space", { 0.0, 10.0 }, true, true);
    root.addControlledParameter (1, "B", 0, "Gain", {});
    control.setup (&b, 0, "Gain");
    ASSERT_EQ (control.getMacroIndex(), 1);

    control.setCustomAutomationId ("Space");
    EXPECT_EQ (control.getCustomAutomationId(), "Space");
    EXPECT_EQ (control.getMacroIndex(), 2) << "found by the slot, not by the attribute";
    // Exactly one update, sent at once, although the control had been set up and connected before.
    EXPECT_EQ (control.updates, juce::Array<juce::NotificationType> ({ juce::sendNotificationSync }));

    // A name that no slot has gives -1. The control does not fall back to its attribute as long as
    // an id is set.
    control.setCustomAutomationId ("Nowhere");
    EXPECT_EQ (control.getMacroIndex(), -1);
    control.setCustomAutomationId ({});
    EXPECT_EQ (control.getMacroIndex(), 1) << "without an id, by the attribute again";

    root.getEffectChain().getHandler()->remove (&b);
    control.setCustomAutomationId ("Space");
    EXPECT_EQ (control.getMacroIndex(), -1) << "its processor is gone";
    controller.setUserPresetModel (nullptr);
}

TEST_F (Automation, ACustomAutomationIdIsSwappedWhileAMacroChangeReadsIt)
{
    struct Control : MacroControlledObject
    {
        void updateValue (juce::NotificationType) override {}
    } control;

    controller.setUserPresetModel (&model);
    macro (2).addParameter (&a, 1, "Space", { 0.0, 10.0 }, true, true);
    control.setup (&b, 0, "Gain");

    // As the scripting thread hears a macro's removal while the message thread gives the control its id. Each id is a
    // text of its own, so that one read while it is replaced would be read after it was freed.
    std::jthread scripting (
        [&] (std::stop_token stop)
        {
            while (! stop.stop_requested())
                control.macroConnectionChanged (2, &a, 1, false);
        });

    // The last round has an odd number, 1999, so the id left at the end is Nowhere.
    for (int i = 0; i < 2000; ++i)
        control.setCustomAutomationId (juce::String (i % 2 == 0 ? "Space" : "Nowhere"));

    // Joined here and not by the destructor, so that the checks and the reset of the model run
    // without the other thread.
    scripting.request_stop();
    scripting.join();
    EXPECT_EQ (control.getCustomAutomationId(), "Nowhere");

    control.setCustomAutomationId ("Space");
    EXPECT_EQ (control.getMacroIndex(), 2);
    controller.setUserPresetModel (nullptr);
}

TEST_F (Automation, TheTablesChangeUnderTheAudioThread)
{
    // Controller 1 reaches A through macro 0 and controller 2 reaches B directly, so the audio
    // thread reads both the table and the macros while they are replaced.
    learn (1, a, {}, 0);
    learn (2, b);
    macro (0).addParameter (&a, 0, "Gain", {});
    juce::ValueTree macros ("State");
    root.saveMacrosToValueTree (macros);
    const auto entries = table.exportAsValueTree();

    // Stops and joins by itself at the end of the test, before the fixture's members are
    // destroyed.
    std::jthread audio (
        [&] (std::stop_token stop)
        {
            for (int i = 0; ! stop.stop_requested(); ++i)
                sendController (1 + i % 2, i % 127);
        });

    for (int i = 0; i < 300; ++i)
    {
        table.restoreFromValueTree (entries);
        table.setParameterRange (1, { 0.0, 2.0 });
        root.loadMacrosFromValueTree (macros);
        // Takes away the connection that the next load puts back, so each round both adds and
        // removes one.
        macro (0).removeParameter ("Gain");
        // Replacing the tables must leave the echo to the host switched on, whatever happens to it
        // meanwhile.
        EXPECT_TRUE (controller.isHostEchoEnabled());
    }
}

TEST_F (Automation, OnlyAPlainRemovalTellsTheEditors)
{
    struct Listener : SafeChangeListener
    {
        void changeListenerCallback (SafeChangeBroadcaster*) override { ++numChanges; }
        int numChanges = 0;
    } listener;

    learn (1, a);
    learn (2, b);
    // Delivers the messages from learning before the listener is added, so they are not counted.
    pumpPending();
    table.addChangeListener (&listener);

    // The synchronous and asynchronous types remove just as well but stay silent. The second call
    // finds nothing left to remove and has no effect.
    table.removeMidiControlledParameter (&a, 0, juce::sendNotificationAsync);
    table.removeMidiControlledParameter (&a, 0, juce::sendNotificationSync);
    pumpPending();
    EXPECT_EQ (listener.numChanges, 0);
    EXPECT_EQ (table.getNumActiveConnections(), 1);

    table.removeMidiControlledParameter (&b, 0, juce::sendNotification);
    EXPECT_TRUE (pumpUntil ([&] { return listener.numChanges == 1; }));
    EXPECT_EQ (table.getNumActiveConnections(), 0);
    table.removeChangeListener (&listener);
}

TEST_F (Automation, ASlotNamedLikeAnAttributeKeepsTheSlotsIndex)
{
    model.slotId = "Gain";
    controller.setUserPresetModel (&model);

    // The stored name fits both the attribute at index 0 and the slot at index 1. The slot wins,
    // and the entry has to hold the slot's index too.
    table.restoreFromValueTree (juce::ValueTree::fromXml (R"(<MidiAutomation>
        <Controller Controller="4" Processor="A" MacroIndex="-1" Attribute="Gain" Start="0" End="2"/></MidiAutomation>)"));

    ASSERT_EQ (table.getNumActiveConnections(), 1);
    EXPECT_EQ (table.getDataFromIndex (0).attribute, 1);
    sendController (4, 127);
    EXPECT_EQ (model.value, 2.0f) << "the slot moved, not the one at the attribute's index";
    EXPECT_EQ (a.gain, 1.0f);
    controller.setUserPresetModel (nullptr);
}

TEST_F (Automation, AnAttributeWithoutANameIsSavedByItsIndex)
{
    learn (5, a);
    table.activateMidiLearning (&a, 3, {});
    table.assignLearnedController (6);

    const auto saved = table.exportAsValueTree();
    ASSERT_EQ (saved.getNumChildren(), 2);
    EXPECT_EQ (saved.getChild (0)["Attribute"].toString(), "Gain");
    // Without a name the index is written as text, and the restore has to turn "3" back into
    // attribute 3.
    EXPECT_EQ (saved.getChild (1)["Attribute"].toString(), "3");

    table.restoreFromValueTree (saved);
    EXPECT_EQ (table.getMidiControllerNumber (&a, 3), 6);
    EXPECT_EQ (table.getMidiControllerNumber (&a, 0), 5);
}

TEST_F (Automation, PendingTablesAreWhatIsSavedUntilTheyAreLoaded)
{
    EXPECT_EQ (table.getControllerNumberName (7), "CC#7");
    // The list names controllers 0 and 1; numbers beyond it keep the standard form.
    table.setControllerNumberNames ("Knob", { "Zero", "One" });
    EXPECT_EQ (table.getControllerNumberName (1), "One");
    EXPECT_EQ (table.getControllerNumberName (2), "CC#2");
    EXPECT_EQ (table.getControllerName(), "Knob");

    learn (3, b);
    const auto pending = juce::ValueTree::fromXml (R"(<MidiAutomation>
        <Controller Controller="9" Processor="A" MacroIndex="-1" Attribute="Gain"/></MidiAutomation>)");

    // Pending data is only stored. Until the load a save returns it as it is, while the old table
    // keeps handling controllers.
    table.setPendingData (pending);
    EXPECT_TRUE (table.exportAsValueTree().isEquivalentTo (pending));
    EXPECT_EQ (table.getMidiControllerNumber (&b, 0), 3) << "the table in use stays until the load";

    table.loadPendingData();
    EXPECT_EQ (table.getMidiControllerNumber (&a, 0), 9);
    EXPECT_EQ (table.getMidiControllerNumber (&b, 0), -1);
    EXPECT_EQ (table.exportAsValueTree().getChild (0)["Controller"].toString(), "9");
    // The pending tree leaves out properties that the table writes itself, so the difference shows
    // where the export came from.
    EXPECT_FALSE (table.exportAsValueTree().isEquivalentTo (pending)) << "the export is built from the table again";
}

//==============================================================================
struct Gesture : GainEffect, MPEData::Client
{
    using GainEffect::GainEffect;

    void mpeModeChanged (bool) override {}
    // Bypassing makes an assignment visible from outside, and resetToDefault() does the same
    // through the gain.
    void mpeModulatorAssigned (Processor*, bool wasAssigned) override { setBypassed (! wasAssigned); }
    void resetToDefault() override { gain = 1.0f; }
};

// Adds one word per call to a single text, so that a comparison checks the order and the number of
// calls together.
struct MpeLog : MPEData::Listener
{
    void mpeModeChanged (bool isEnabled) override { log += isEnabled ? "on " : "off "; }
    void mpeModulatorAssigned (Processor*, bool wasAssigned) override { log += wasAssigned ? "+ " : "- "; }
    void mpeDataReloaded() override { log += "reloaded"; }
    void mpeModulatorAmountChanged() override { log += "amount "; }

    juce::String log;
};

TEST_F (Automation, MpeDataSurvivesARestore)
{
    auto& mpe = table.getMPEData();
    auto& press = addEffect<Gesture> ("MPEPressGain", 0.25f);
    auto& slide = addEffect<Gesture> ("MPESlideLFORate", 0.75f);
    MpeLog listener;
    mpe.addListener (&listener);

    mpe.setMpeMode (true);
    mpe.setMpeMode (true);
    mpe.addConnection (&press);
    mpe.addConnection (&press);
    mpe.addConnection (&a);
    // "off" is the current mode, told on joining. Switching on twice and adding the same modulator
    // twice are each reported once, and A is ignored because it is not a client of the MPE data.
    EXPECT_EQ (listener.log, "off on + ");
    // For display the MPE prefix is dropped and the gesture is set apart from the rest. The
    // connected modulator is not listed.
    EXPECT_EQ (mpe.getListOfUnconnectedModulators (true), juce::StringArray ("Slide LFORate"));

    const auto state = mpe.exportAsValueTree();
    EXPECT_FALSE (state.getChild (0).hasProperty ("Type"));
    mpe.reset();
    EXPECT_TRUE (press.isBypassed());
    EXPECT_EQ (press.gain, 1.0f);
    // The reset reaches modulators that are not connected, too.
    EXPECT_EQ (slide.gain, 1.0f);

    controller.setBufferSpecifications (48000.0, 64);

    {
        TestAudioThread audio (controller);
        mpe.removeListener (&listener);
        mpe.restoreFromValueTree (state);
        // Holds whether or not the restore has already run, since a waiting state is exported as
        // it came in. The checks of the modulator itself have to wait for the loading thread.
        EXPECT_TRUE (mpe.exportAsValueTree().isEquivalentTo (state));
        ASSERT_TRUE (waitForLoader());
    }

    EXPECT_TRUE (mpe.isMpeEnabled());
    EXPECT_EQ (mpe.getModulator (0), &press);
    EXPECT_EQ (press.gain, 0.25f);
    EXPECT_FALSE (press.isBypassed());

    root.getEffectChain().getHandler()->remove (&press);
    EXPECT_EQ (mpe.getNumConnected(), 0);
}

TEST_F (Automation, MpeConnectionsComeAndGoWithTheirAnnouncements)
{
    auto& mpe = table.getMPEData();
    auto& press = addEffect<Gesture> ("MPEPressGain");
    auto& slide = addEffect<Gesture> ("MPESlideLFORate");
    MpeLog listener;
    mpe.addListener (&listener);

    // Connects without telling the listener, so the single + in the log belongs to the other
    // modulator.
    mpe.addConnection (&press, juce::sendNotificationSync);
    mpe.addConnection (&slide);
    pumpPending();
    EXPECT_EQ (listener.log, "off + ") << "only the plain type tells the listeners";
    EXPECT_EQ (mpe.getNumConnected(), 2);

    ASSERT_FALSE (press.isOnAir());
    mpe.removeConnection (&press);
    pumpPending();
    EXPECT_EQ (listener.log, "off + - ");
    EXPECT_FALSE (mpe.isConnected (&press));
    EXPECT_FALSE (press.isBypassed()) << "a modulator off the air is not told of its removal";

    // One that is not connected only has its amount told again.
    mpe.removeConnection (&press);
    pumpPending();
    EXPECT_EQ (listener.log, "off + - amount ");

    // An announcement whose modulator has gone by the time it is delivered is dropped.
    auto doomed = std::make_unique<Gesture> (&controller, "MPEGone", 1.0f);
    // Sent from another thread, so that it is queued for the message thread. The join makes sure
    // it is waiting before the modulator is destroyed.
    std::thread ([&] { mpe.sendAsyncNotificationMessage (doomed.get(), MPEData::EventType::ModulatorAdded); }).join();
    doomed.reset();
    pumpPending();
    EXPECT_EQ (listener.log, "off + - amount ");
    mpe.removeListener (&listener);
}

TEST_F (Automation, SwitchingMpeCentresTheSlideAndTheWheelOfTheFirstChannel)
{
    struct Heard : CustomKeyboardState::MessageListener
    {
        void handleMessage (const juce::MidiMessage& message) override { messages.push_back (message); }
        std::vector<juce::MidiMessage> messages;
    } heard;

    controller.getKeyboardState().addMessageListener (&heard);

    for (const auto on : { true, false })
        table.getMPEData().setMpeMode (on);

    // Two switches with two messages each. The test stops here if the count is wrong, because the
    // loop below reads them in pairs.
    ASSERT_EQ (heard.messages.size(), 4u) << "both switches send the two";

    for (size_t i = 0; i < heard.messages.size(); i += 2)
    {
        const auto& slide = heard.messages[i];
        const auto& wheel = heard.messages[i + 1];
        EXPECT_TRUE (slide.isControllerOfType (74) && slide.getControllerValue() == 64 && slide.getChannel() == 1);
        // 0x2000 is 8192, the middle of the wheel's 14 bits, as 64 is for the controller's 7.
        EXPECT_TRUE (wheel.isPitchWheel() && wheel.getPitchWheelValue() == 0x2000 && wheel.getChannel() == 1);
    }

    controller.getKeyboardState().removeMessageListener (&heard);
}

TEST_F (Automation, AnMpeRestoreWithoutMpeModulatorsHappensAtOnce)
{
    auto& mpe = table.getMPEData();
    controller.setBufferSpecifications (48000.0, 64);
    TestAudioThread audio (controller);
    std::promise<void> gate;
    // Holds the loading thread until the gate opens, so a restore that depended on it could not
    // have finished by the next check. The future is shared because a plain one cannot be copied
    // along with the job.
    killState.deferToThread (&root, job ([future = gate.get_future().share()] { future.wait(); }), TargetThread::SampleLoadingThread);

    mpe.restoreFromValueTree (juce::ValueTree::fromXml (R"(<MPEData Enabled="1"><Processor ID="Nobody"/></MPEData>)"));
    EXPECT_TRUE (mpe.isMpeEnabled()) << "nothing to silence the audio for, so nothing waits for the loading thread";
    gate.set_value();
    ASSERT_TRUE (waitForLoader());
}

TEST_F (Automation, AnMpeRestoreWaitsForSilenceAndSkipsUnknownModulators)
{
    auto& mpe = table.getMPEData();
    // An MPE modulator in the chain is what makes the restore wait here, even though the stored
    // state does not name it.
    addEffect<Gesture> ("MPEPressGain");
    const auto state = juce::ValueTree::fromXml (R"(<MPEData Enabled="1"><Processor ID="Nobody"/></MPEData>)");
    controller.setBufferSpecifications (48000.0, 64);

    {
        TestAudioThread audio (controller);
        std::promise<void> gate;
        killState.deferToThread (&root, job ([future = gate.get_future().share()] { future.wait(); }), TargetThread::SampleLoadingThread);

        mpe.restoreFromValueTree (state);
        EXPECT_FALSE (mpe.isMpeEnabled()) << "the restore waits for the loading thread";
        EXPECT_TRUE (mpe.exportAsValueTree().isEquivalentTo (state)) << "what waits is what a save gets";
        // Has to come before the wait, since the loading thread is stuck until then.
        gate.set_value();
        ASSERT_TRUE (waitForLoader());
    }

    EXPECT_TRUE (mpe.isMpeEnabled());
    EXPECT_EQ (mpe.getNumConnected(), 0);
    // Once loaded, the export comes from the live data again, and the unknown modulator is gone
    // from it.
    EXPECT_TRUE (mpe.exportAsValueTree().isEquivalentTo (juce::ValueTree::fromXml (R"(<MPEData Enabled="1"/>)")));
}
} // namespace
} // namespace vexa::test
