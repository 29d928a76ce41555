#include "core/controller/ControllerFixture.h"
#include "core/controller/automation/MPEData.h"
#include "core/controller/automation/MacroControlledObject.h"
#include "core/controller/automation/MacroManager.h"
#include "support/AllocationGuard.h"

namespace vexa::test
{
namespace
{
using namespace ::testing;
using MPEData = MidiControllerAutomationHandler::MPEData;

struct OneSlotModel : UserPresetModel
{
    bool isUsingCustomDataModel() const noexcept override { return true; }
    int getNumCustomAutomationSlots() const override { return 2; }
    juce::String getCustomAutomationId (int index) const override { return index == 1 ? "Space" : ""; }
    int getCustomAutomationIndex (const juce::String& id) const override { return id == "Space" ? 1 : -1; }
    void setCustomAutomationValue (int index, float newValue) override { value = index == 1 ? newValue : value; }

    float value = 0.0f;
};

struct Automation : ControllerFixture
{
    MacroControlBroadcaster::MacroControlData& macro (int index) { return *root.getMacroControlData (index); }

    bool sendController (int number, int value) { return table.handleControllerMessage ({ VexaEvent::Type::Controller, number, value }); }

    void learn (int number, Processor& target, juce::NormalisableRange<double> range = {}, int macroIndex = -1)
    {
        table.activateMidiLearning (&target, 0, range, macroIndex);
        table.assignLearnedController (number);
    }

    GainEffect &a = addEffect ("A"), &b = addEffect ("B");
    MidiControllerAutomationHandler& table = controller.getMidiAutomationHandler();
    OneSlotModel model;
};

TEST_F (Automation, MacrosDriveAttributesAndSurviveARestore)
{
    macro (2).addParameter (&a, 0, "Gain", { 10.0, 20.0, 4.0 })->setRangeEnd (18.0);
    macro (2).addParameter (&b, 0, "Gain", { 0.0, 1.0, 0.0, 0.5 })->setInverted (true);
    macro (2).setMacroName ("Size");
    macro (2).setValue (127.0f * 0.25f);

    juce::ValueTree state ("State");
    root.saveMacrosToValueTree (state);
    root.clearAllMacroControls();
    EXPECT_EQ (macro (2).getMacroName(), "Macro 3");
    EXPECT_FLOAT_EQ (a.gain, 12.0f) << "clearing a macro leaves its targets alone";

    a.gain = b.gain = 0.0f;
    state.getChild (0).getChild (2).getChild (0).setProperty ("parameter", 7, nullptr);
    root.loadMacrosFromValueTree (state);
    EXPECT_FLOAT_EQ (a.gain, 12.0f);
    EXPECT_FLOAT_EQ (b.gain, 0.5625f);
    EXPECT_EQ (macro (2).getMacroName(), "Size");
    EXPECT_EQ (macro (2).getParameters()[0]->getParameterRange().end, 20.0);

    root.getEffectChain().getHandler()->remove (&a);
    EXPECT_EQ (macro (2).getNumParameters(), 1);
}

TEST_F (Automation, MovingAParameterLeavesItsNamesakeAlone)
{
    struct Control : MacroControlledObject
    {
        void updateValue (juce::NotificationType) override {}
    } control;

    control.setup (&b, 0, "Gain");
    root.addControlledParameter (0, "A", 0, "Gain", {});
    root.addControlledParameter (0, "B", 0, "Gain", {});
    EXPECT_EQ (control.getMacroIndex(), 0);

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
        controller.getMacroManager().setExclusiveMode (i == 3);
        macro (0).addParameter (&a, i, "P", {});
    }

    ASSERT_EQ (macro (0).getNumParameters(), 2);
    EXPECT_TRUE (macro (0).hasParameter (&a, 0) && macro (0).hasParameter (&a, 3));
}

TEST_F (Automation, ControllersDriveAttributesAndMacros)
{
    learn (7, a, { -1.0, 1.0, 0.5 });
    learn (7, a);
    learn (1, b, {}, 3);
    macro (3).addParameter (&b, 0, "Gain", { 0.0, 254.0 });
    ASSERT_EQ (table.getNumActiveConnections(), 2);

    const auto state = table.exportAsValueTree();
    table.clear();
    EXPECT_FALSE (sendController (7, 0));
    table.restoreFromValueTree (juce::ValueTree::fromXml (state.toXmlString()));
    EXPECT_EQ (table.exportAsValueTree().toXmlString(), state.toXmlString());
    EXPECT_EQ (table.getDataFromIndex (0).ccNumber, 1);
    EXPECT_FALSE (table.getDataFromIndex (2).used);

    {
        const AllocationGuard guard;
        EXPECT_TRUE (sendController (7, 0));
        EXPECT_TRUE (sendController (1, 10));
    }

    EXPECT_EQ (a.gain, -1.0f);
    EXPECT_FLOAT_EQ (b.gain, 20.0f);

    a.gain = 9.0f;
    sendController (7, 5);
    EXPECT_EQ (a.gain, 9.0f) << "an unchanged value is not sent again";

    table.setInverted (1, true);
    table.setConsumeAutomatedControllers (false);
    EXPECT_FALSE (sendController (7, 30));
    EXPECT_EQ (a.gain, 0.5f);
}

TEST_F (Automation, LearningObeysItsOptions)
{
    table.setControllerNumbersInPopup (juce::BigInteger (0b110));
    table.setExclusiveMode (true);
    learn (5, a);
    EXPECT_TRUE (table.isLearningActive (&a, 0));
    table.assignLearnedController (1);
    EXPECT_FALSE (table.canAssignControllerNumber (1));
    EXPECT_TRUE (table.canAssignControllerNumber (2));

    learn (1, b);
    EXPECT_EQ (table.getMidiControllerNumber (&a, 0), -1);
    EXPECT_EQ (table.getMidiControllerNumber (&b, 0), 1);
}

TEST_F (Automation, DamagedTablesDoNoHarm)
{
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
    EXPECT_EQ (a.gain, 0.5f);
    EXPECT_EQ (b.gain, 1.0f);
}

TEST_F (Automation, CustomSlotsStandInForAttributes)
{
    controller.setUserPresetModel (&model);

    macro (0).addParameter (&a, 1, "Space", { 0.0, 10.0 }, true, true);
    macro (0).restoreFromValueTree (macro (0).exportAsValueTree());
    macro (0).setValue (127.0f);
    EXPECT_EQ (model.value, 10.0f);
    EXPECT_EQ (root.getMacroControlIndexForCustomAutomation ("Space"), 0);

    table.activateMidiLearning (&a, 1, { 0.0, 3.0 });
    table.assignLearnedController (9);
    table.restoreFromValueTree (table.exportAsValueTree());
    sendController (9, 127);
    EXPECT_EQ (model.value, 3.0f);
    EXPECT_EQ (a.gain, 1.0f);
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
    macro (2).addParameter (&a, 1, "Space", { 0.0, 10.0 }, true, true);
    root.addControlledParameter (1, "B", 0, "Gain", {});
    control.setup (&b, 0, "Gain");
    ASSERT_EQ (control.getMacroIndex(), 1);

    control.setCustomAutomationId ("Space");
    EXPECT_EQ (control.getCustomAutomationId(), "Space");
    EXPECT_EQ (control.getMacroIndex(), 2) << "found by the slot, not by the attribute";
    EXPECT_EQ (control.updates, juce::Array<juce::NotificationType> ({ juce::sendNotificationSync }));

    control.setCustomAutomationId ("Nowhere");
    EXPECT_EQ (control.getMacroIndex(), -1);
    control.setCustomAutomationId ({});
    EXPECT_EQ (control.getMacroIndex(), 1) << "without an id, by the attribute again";

    root.getEffectChain().getHandler()->remove (&b);
    control.setCustomAutomationId ("Space");
    EXPECT_EQ (control.getMacroIndex(), -1) << "its processor is gone";
    controller.setUserPresetModel (nullptr);
}

TEST_F (Automation, TheTablesChangeUnderTheAudioThread)
{
    learn (1, a, {}, 0);
    learn (2, b);
    macro (0).addParameter (&a, 0, "Gain", {});
    juce::ValueTree macros ("State");
    root.saveMacrosToValueTree (macros);
    const auto entries = table.exportAsValueTree();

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
        macro (0).removeParameter ("Gain");
        EXPECT_TRUE (controller.isHostEchoEnabled());
    }
}

//==============================================================================
struct Gesture : GainEffect, MPEData::Client
{
    using GainEffect::GainEffect;

    void mpeModeChanged (bool) override {}
    void mpeModulatorAssigned (Processor*, bool wasAssigned) override { setBypassed (! wasAssigned); }
    void resetToDefault() override { gain = 1.0f; }
};

struct MpeLog : MPEData::Listener
{
    void mpeModeChanged (bool isEnabled) override { log += isEnabled ? "on " : "off "; }
    void mpeModulatorAssigned (Processor*, bool wasAssigned) override { log += wasAssigned ? "+ " : "- "; }
    void mpeDataReloaded() override { log += "reloaded"; }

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
    EXPECT_EQ (listener.log, "off on + ");
    EXPECT_EQ (mpe.getListOfUnconnectedModulators (true), juce::StringArray ("Slide LFORate"));

    const auto state = mpe.exportAsValueTree();
    EXPECT_FALSE (state.getChild (0).hasProperty ("Type"));
    mpe.reset();
    EXPECT_TRUE (press.isBypassed());
    EXPECT_EQ (press.gain, 1.0f);
    EXPECT_EQ (slide.gain, 1.0f);

    controller.setBufferSpecifications (48000.0, 64);

    {
        TestAudioThread audio (controller);
        mpe.removeListener (&listener);
        mpe.restoreFromValueTree (state);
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
} // namespace
} // namespace vexa::test
