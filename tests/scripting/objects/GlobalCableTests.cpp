#include "core/controller/automation/MacroControlBroadcaster.h"
#include "core/controller/automation/MacroManager.h"
#include "core/processors/ProcessorHelpers.h"
#include "modules/modulators/GlobalModulatorContainer.h"
#include "nodes/graph/routing/GlobalRoutingManager.h"
#include "scripting/objects/GlobalCableReference.h"
#include "scripting/processors/ScriptFixture.h"
#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"
#include "support/Threads.h"

#include <juce_osc/juce_osc.h>

namespace vexa::test
{
namespace
{
struct GlobalCables : ScriptFixture
{
    GlobalCables()
    {
        registerTestModules (controller.getModuleRegistry());
        gain = &addModule<GainEffect> (chain().getEffectChain(), "SimpleGain", "Gain");
        compile ("const m = Engine.getGlobalRoutingManager(); const c = m.getCable ('c'); const d = Engine.getGlobalRoutingManager().getCable ('c');"
                 "var heard = [];");
        controller.render (64);
    }

    /** A port that nothing listens on just now. */
    static int findFreePort()
    {
        juce::DatagramSocket probe;
        probe.bindToPort (0, "127.0.0.1");
        return probe.getBoundPort();
    }

    GainEffect* gain = nullptr;
};
} // namespace

TEST_F (GlobalCables, SendsInTheRangeAndReadsThroughAnyReference)
{
    expectAfterRunning ({ { "c.setRange (0, 100); c.setValue (50); [c.getValueNormalised(), c.getValue(), d.getValueNormalised()]",
                            "[0.5, 50.0, 0.5]" },
                          { "c.setValue (500); c.getValueNormalised()", "1.0" },
                          { "c.setRangeWithSkew (0, 100, 25); c.setValue (25); Math.round (c.getValueNormalised() * 1000)", "500" },
                          { "c.setRangeWithStep (0, 10, 2); c.setValue (5); [c.getValueNormalised(), c.getValue()]", "[0.4, 4.0]" } });
}


TEST_F (GlobalCables, GathersTheValuesOfOneTickIntoOneCall)
{
    ASSERT_EQ (run ("c.setRange (0, 100); c.registerCallback (function (v) { heard.push (v); }, false);"
                    "c.registerCallback (function (v) { heard.push (-1); }, true);"),
               "");

    auto slot = nodalis::routing::GlobalRoutingManager::obtainShared (&controller)->findOrAddSlot ("c", nodalis::routing::GlobalRoutingManager::SlotBase::SlotType::Cable);
    auto& cable = dynamic_cast<nodalis::routing::GlobalRoutingManager::Cable&> (*slot);

    {
        // A send from the audio thread only stores the value for the next tick.
        const AllocationGuard guard;

        for (int i = 0; i < 3; ++i)
            cable.broadcastValue (nullptr, 0.5);
    }

    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("heard.length") == "1"; }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (evaluate ("heard"), "[50.0]");
}

TEST_F (GlobalCables, DrivesMacrosAndParameters)
{
    auto& macro = *controller.getMacroManager().getMacroChain()->getMacroControlData (2);
    ASSERT_EQ (run ("c.connectToMacroControl (2, true, true); c.setValueNormalised (0.5);"), "");
    EXPECT_FLOAT_EQ (macro.getCurrentValue(), 63.5f);

    macro.setValue (0.0f);
    run ("c.setValueNormalised (0.5);");
    EXPECT_FLOAT_EQ (macro.getCurrentValue(), 0.0f);

    // A value that is no number leaves the macro where it is, from the cable or from the synth.
    run ("c.setValueNormalised (Math.sqrt(-1)); Synth.setMacroControl (3, Math.sqrt(-1));");
    EXPECT_FLOAT_EQ (macro.getCurrentValue(), 0.0f);

    run ("c.connectToMacroControl (-1, false, true); c.setValueNormalised (0.75);");
    EXPECT_FLOAT_EQ (macro.getCurrentValue(), 95.25f);
    run ("c.connectToMacroControl (-1, true, true); c.setValueNormalised (0.25);");
    EXPECT_FLOAT_EQ (macro.getCurrentValue(), 95.25f);

    ASSERT_EQ (run ("c.connectToModuleParameter ('Gain', 'Gain', { MinValue: 10, MaxValue: 0 }); c.setValueNormalised (0.2);"), "");
    EXPECT_FLOAT_EQ (gain->gain, 8.0f);

    // With a ramp, the value is reached in steps, from a single send.
    ASSERT_EQ (run ("c.connectToModuleParameter ('Gain', 0, { MinValue: 0, MaxValue: 1, SmoothingTime: 100 }); c.setValueNormalised (0.8);"),
               "");
    EXPECT_LT (gain->gain, 0.8f);
    ASSERT_TRUE (pumpUntil ([this] { return std::abs (gain->gain - 0.8f) < 1.0e-4f; }));

    run ("c.connectToModuleParameter ('', -1, {}); c.setValueNormalised (0.1);");
    EXPECT_NEAR (gain->gain, 0.8f, 1.0e-4f);
}

// Only a modulator whose synth is a global container drives the cable, from the next block on, until it is let go.
TEST_F (GlobalCables, FollowsAGlobalModulatorUntilLetGo)
{
    auto& container = *add<GlobalModulatorContainer> (chain(), "GC", 4);
    addModule (container.getModulatorChain(), "LFO", "Steady");
    auto& synth = addModule<ModulatorSynth> (chain(), "SineSynth", "Sine");
    addModule (synth.getGainChain(), "LFO", "Local");

    const std::pair<const char*, const char*> cases[] {
        { "c.connectToGlobalModulator ('Nowhere', true);", "0.0" },
        { "c.connectToGlobalModulator ('Local', true);", "0.0" },
        { "c.connectToGlobalModulator ('GC', true);", "0.0" },
        { "c.connectToGlobalModulator ('Steady', true);", "0.5" },
        { "c.connectToGlobalModulator ('Steady', false);", "0.0" },
        // The cable is linked, not the reference: any reference to it lets go of what another one linked.
        { "c.connectToGlobalModulator ('Steady', true); d.connectToGlobalModulator ('Steady', false);", "0.0" },
        { "m.getCable ('c').connectToGlobalModulator ('Steady', true);", "0.5" },
        { "m.getCable ('c').connectToGlobalModulator ('Steady', false);", "0.0" },
    };

    for (const auto& [code, expected] : cases)
    {
        ASSERT_EQ (run (juce::String ("c.setValueNormalised (0.0);") + code), "") << code;
        controller.render (64);
        EXPECT_EQ (evaluate ("c.getValueNormalised()"), expected) << code;
    }
}

// The container knows which parameter a modulator drives through a cable, so that a slider over it takes no drag.
TEST_F (GlobalCables, TheContainerKnowsWhichParameterAModulatorDrivesThroughTheCable)
{
    auto& container = *add<GlobalModulatorContainer> (chain(), "GC", 4);
    auto& steady = addModule (container.getModulatorChain(), "LFO", "Steady");

    ASSERT_EQ (run ("c.connectToGlobalModulator ('Steady', true);"), "");
    EXPECT_EQ (container.findSourceModulating (gain, 0), nullptr);

    ASSERT_EQ (run ("c.connectToModuleParameter ('Gain', 0, { MinValue: 0, MaxValue: 1 });"), "");
    EXPECT_EQ (container.findSourceModulating (gain, 0), &steady);
    EXPECT_EQ (container.findSourceModulating (gain, 1), nullptr);

    ASSERT_EQ (run ("c.connectToGlobalModulator ('Steady', false);"), "");
    EXPECT_EQ (container.findSourceModulating (gain, 0), nullptr);
}

// The ticks of the interface timer are given by hand, one for each 21 blocks of 64 samples: 30 ms at 44.1 kHz.
TEST_F (GlobalCables, AParameterFollowsASourceThatSendsEachBlockOverAboutItsSmoothingTimeAndIsToldAtOnce)
{
    struct Listener final : Processor::AttributeListener
    {
        void onAttributeUpdate (Processor*, std::uint16_t) override { ++heard; }
        int heard = 0;
    } listener;

    auto& container = *add<GlobalModulatorContainer> (chain(), "GC", 4);
    addModule (container.getModulatorChain(), "LFO", "Steady");
    auto& updater = *controller.getGlobalUIUpdater();
    updater.stopTimer();
    listener.addToProcessor (*gain, std::array { 0 }, dispatch::DispatchType::sync);

    ASSERT_EQ (run ("c.connectToModuleParameter ('Gain', 0, { MinValue: 0, MaxValue: 1, SmoothingTime: 100 });"
                    "c.connectToGlobalModulator ('Steady', true);"),
               "");

    // 100 ms are 69 blocks. Each moves the ramp 1/69 of the way left and applies where it stood before.
    // The module tells its listener of each value on the sending thread (the first time, of what it had pending too).
    constexpr int numSteps = 69;
    controller.render (64);
    const auto heardAtFirst = listener.heard;
    EXPECT_GT (heardAtFirst, 0);

    for (int block = 2; block <= numSteps; ++block)
    {
        controller.render (64);

        if (block % 21 == 0)
            updater.timerCallback();
    }

    EXPECT_NEAR (gain->gain, 0.5 * (1.0 - std::pow (1.0 - 1.0 / numSteps, numSteps - 1)), 1.0e-3);
    EXPECT_EQ (listener.heard - heardAtFirst, numSteps - 1);

    // Once the source stops, the ticks take the steps left: the first finds a value sent since the last, and leaves it.
    ASSERT_EQ (run ("c.connectToGlobalModulator ('Steady', false);"), "");
    int ticks = 0;

    while (std::abs (gain->gain - 0.5f) > 1.0e-6f && ticks < 100)
    {
        updater.timerCallback();
        ++ticks;
    }

    EXPECT_EQ (ticks, 5);
    listener.removeFromProcessor (*gain);
}

TEST_F (GlobalCables, ALoneValueFinishesItsRampOnTheTicksOfTheInterfaceTimerInAboutItsSmoothingTime)
{
    // 300 ms are 207 blocks of 64 samples, and ten ticks of 30 ms: the send takes one step, the first tick none.
    auto& updater = *controller.getGlobalUIUpdater();
    updater.stopTimer();
    ASSERT_EQ (run ("c.connectToModuleParameter ('Gain', 0, { MinValue: 0, MaxValue: 1, SmoothingTime: 300 }); c.setValueNormalised (1.0);"),
               "");
    EXPECT_EQ (gain->gain, 0.0f);

    int ticks = 0;

    while (gain->gain != 1.0f && ticks < 1000)
    {
        updater.timerCallback();
        ++ticks;
    }

    EXPECT_EQ (ticks, 11);
}

TEST_F (GlobalCables, MacroAndParameterTargetsBelongToTheCable)
{
    auto& macro = *controller.getMacroManager().getMacroChain()->getMacroControlData (3);
    auto slot = nodalis::routing::GlobalRoutingManager::obtainShared (&controller)->findOrAddSlot ("c", nodalis::routing::GlobalRoutingManager::SlotBase::SlotType::Cable);
    auto& cable = dynamic_cast<nodalis::routing::GlobalRoutingManager::Cable&> (*slot);

    const auto count = [&cable]<typename Target>
    {
        const auto targets = cable.getTargets();
        return std::count_if (targets.begin(), targets.end(), [] (const auto& t) { return dynamic_cast<Target*> (t.get()) != nullptr; });
    };

    // A reference made for one call connects for good.
    ASSERT_EQ (run ("m.getCable ('c').connectToMacroControl (3, true, false); m.getCable ('c').connectToModuleParameter ('Gain', 'Gain', {});"), "");
    run ("c.setValueNormalised (0.5);");
    EXPECT_FLOAT_EQ (macro.getCurrentValue(), 63.5f);
    EXPECT_FLOAT_EQ (gain->gain, 0.5f);

    // A call through any reference replaces what another one connected.
    run ("c.connectToMacroControl (3, true, false); d.connectToMacroControl (3, true, false);"
         "c.connectToModuleParameter ('Gain', 'Gain', {}); d.connectToModuleParameter ('Gain', 0, {});");
    EXPECT_EQ (count.template operator()<ScriptingObjects::MacroCableTarget>(), 1);
    EXPECT_EQ (count.template operator()<ScriptingObjects::ProcessorParameterTarget>(), 1);

    run ("d.connectToModuleParameter ('', -1, {}); d.connectToMacroControl (-1, true, false); c.setValueNormalised (0.25);");
    EXPECT_FLOAT_EQ (macro.getCurrentValue(), 63.5f);
    EXPECT_FLOAT_EQ (gain->gain, 0.5f);
    EXPECT_EQ (cable.getNumTargets(), 2);

    // What the cable keeps at the end goes with the controller, before the modules and macros that it drives.
    run ("c.connectToMacroControl (3, true, false); c.connectToModuleParameter ('Gain', 'Gain', {});");
}

TEST_F (GlobalCables, HearsOSCMessagesOnItsOwnAddress)
{
    const auto port = findFreePort();
    const auto connect = "m.connectToOSC ({ Domain: '/ctl', SourceURL: '127.0.0.1', SourcePort: " + juce::String (port)
                         + " }, function (e) {})";

    ASSERT_EQ (run ("m.addOSCCallback ('/volume', function (a, v) { heard.push ([a, v]); });"), "");
    EXPECT_EQ (evaluate (connect), "true");
    EXPECT_EQ (evaluate ("m.sendOSCMessage ('/x', 1)"), "false");

    const auto* receiver = nodalis::routing::GlobalRoutingManager::obtainShared (&controller)->getOSCReceiver();
    ASSERT_NE (receiver, nullptr);
    juce::DatagramSocket elsewhere;
    EXPECT_TRUE (elsewhere.bindToPort (port, "127.0.0.2"));

    juce::OSCSender sender;
    ASSERT_TRUE (sender.connect ("127.0.0.1", port));
    ASSERT_TRUE (sender.send ("/ctl/pan", 0.25f));
    ASSERT_TRUE (sender.send ("/ctl/volume", 0.5f));
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("heard.length") == "1"; }));
    EXPECT_EQ (evaluate ("heard"), "[[null, 0.5]]");

    const auto withTarget = "m.connectToOSC ({ Domain: '/ctl', SourceURL: '127.0.0.1', SourcePort: " + juce::String (port)
                            + ", TargetPort: " + juce::String (findFreePort()) + " }, 0);";
    ASSERT_EQ (run (withTarget), "");
    EXPECT_EQ (run ("m.sendOSCMessage ('/x', {});"), "illegal var type for OSC data");
}

// A reference that only adds callbacks hears them too; a pattern may stand for several addresses, a bundle brings its
// messages in order, and a message of several values gives them as an array.
TEST_F (GlobalCables, AnyReferenceHearsOSCByPatternInBundlesAndWithSeveralValues)
{
    const auto port = findFreePort();
    ASSERT_EQ (run ("m.connectToOSC ({ Domain: '/ctl', SourceURL: '127.0.0.1', SourcePort: " + juce::String (port) + " }, 0);"
                    "var other = Engine.getGlobalRoutingManager(); var knobs = [];"
                    "other.addOSCCallback ('/knob*', function (a, v) { knobs.push (v); });"
                    "m.addOSCCallback ('/pair', function (a, v) { heard.push (v); });"),
               "");

    juce::OSCSender sender;
    ASSERT_TRUE (sender.connect ("127.0.0.1", port));
    ASSERT_TRUE (sender.send ("/ctl/knob1", 0.5f));
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("knobs.length") == "1"; }));

    juce::OSCBundle bundle;
    bundle.addElement (juce::OSCMessage ("/ctl/knob2", 0.25f));
    bundle.addElement (juce::OSCMessage ("/ctl/other", 1.0f));
    bundle.addElement (juce::OSCMessage ("/ctl/knob3", 0.75f));
    ASSERT_TRUE (sender.send (bundle));
    ASSERT_TRUE (sender.send ("/ctl/pair", 1.0f, juce::String ("x"), 3));

    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("[knobs.length, heard.length]") == "[3, 1]"; }));
    EXPECT_EQ (evaluate ("knobs"), "[0.5, 0.25, 0.75]");
    EXPECT_EQ (evaluate ("heard"), "[[1.0, x, 3]]");
}

// The script replaces its error function while the manager reports from another thread.
TEST_F (GlobalCables, AnOSCErrorFunctionIsReplacedWhileErrorsArrive)
{
    const auto connect = "m.connectToOSC ({ Domain: '/ctl', SourceURL: '127.0.0.1', SourcePort: " + juce::String (findFreePort())
                         + " }, function (e) { errors.push (e); });";
    ASSERT_EQ (run ("var errors = []; " + connect), "");
    auto manager = nodalis::routing::GlobalRoutingManager::obtainShared (&controller);

    {
        const Repeater replacing ([&] { run (connect); });
        replacing.waitForCalls (1);

        for (int i = 0; i < 100; ++i)
            manager->reportError ("lost");
    }

    EXPECT_TRUE (pumpUntil ([this] { return evaluate ("errors.length > 0 && errors[0] == 'lost'") == "true"; }));
}
} // namespace vexa::test

namespace vexa::test
{
using SynchronousCables = ScriptFixture;

// A function safe for the audio thread, asked to be synchronous, is called at once on the sending thread, in the range.
TEST_F (SynchronousCables, CallAnInlineFunctionAtOnce)
{
    compile ("const c = Engine.getGlobalRoutingManager().getCable ('c'); reg received = -1; inline function onCable (v) { received = v; }"
             "c.setRange (0, 10); c.registerCallback (onCable, true);");

    run ("c.setValue (5);");
    EXPECT_EQ (evaluate ("received"), "5.0");

    auto slot = nodalis::routing::GlobalRoutingManager::obtainShared (&controller)->findOrAddSlot ("c", nodalis::routing::GlobalRoutingManager::SlotBase::SlotType::Cable);
    {
        const AllocationGuard guard;
        dynamic_cast<nodalis::routing::GlobalRoutingManager::Cable&> (*slot).broadcastValue (nullptr, 0.25);
    }

    EXPECT_EQ (evaluate ("received"), "2.5");
}
} // namespace vexa::test
