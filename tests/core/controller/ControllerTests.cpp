/*
 * Exercises the controller through its public calls: loading presets, compiling scripts,
 * delivering messages and shutting down, along with script error records, fonts and the build
 * date. Many tests build a small module tree, attach a local listener that writes down what it
 * hears, trigger a change and pump the message loop until the result arrives. A load beside a
 * running audio thread ends later and has to be awaited, while one without audio is done when the
 * call returns. Listeners belong to the test, so their lifetime against the controller is part of
 * what is checked.
 */
#include "core/controller/CodeHandler.h"
#include "core/controller/ControllerFixture.h"
#include "core/controller/CustomKeyboardState.h"
#include "core/controller/FontRegistry.h"
#include "core/controller/LockFreeDispatcher.h"
#include "core/controller/ProcessorChangeHandler.h"
#include "core/controller/ProjectInfo.h"
#include "core/controller/automation/MidiControllerAutomationHandler.h"
#include "core/controller/files/ExternalScriptFile.h"
#include "core/controller/settings/AudioProcessorDriver.h"
#include "pools/expansions/ExpansionHandler.h"
#include "support/AllocationGuard.h"
#include "support/TemporaryFolder.h"

#include <thread>

namespace vexa::test
{
namespace
{
using namespace ::testing;
using Controller = ControllerFixture;

// Saves a tree with one effect, a macro connection and a learned MIDI controller, then disturbs
// the live state before loading the copy. What was saved has to come back, and what was added
// afterwards has to go.
TEST_F (Controller, APresetReplacesTheTreeWhileAudioRuns)
{
    auto& effect = addEffect ("Level", 0.25f);
    root.addControlledParameter (0, "Level", 0, "Gain", {});
    root.setMacroControl (0, 63.5f);
    auto& table = controller.getMidiAutomationHandler();
    // Learning has to be armed for a parameter first, because the next call passes just the
    // controller number 11 and relies on the armed target.
    table.activateMidiLearning (&effect, 0, {});
    table.assignLearnedController (11);
    auto preset = root.exportAsValueTree();
    // Without its ID the saved tree cannot name the root, so the check for "MainSynthChain" below
    // shows that the root has that name even when the preset carries none.
    preset.removeProperty ("ID", nullptr);

    // The weak reference turns null when the old effect is deleted, which is how the test sees
    // that the tree was replaced and not just updated.
    const juce::WeakReference<Processor> old (&effect);
    addEffect ("Extra", 0.1f);
    controller.getInternalClock().setSyncMode (InternalClock::SyncMode::InternalOnly);
    controller.getKeyboardState().setColourOfKey (60, juce::Colours::red);
    controller.setBufferSpecifications (48000.0, 64);

    {
        // Written by the audio callback and read by the pumping thread, hence atomic. It is
        // declared before the audio thread so that it outlives the callback that captures it.
        std::atomic<float> level { 0.0f };
        TestAudioThread audio (controller, [&] (const auto& block) { level = block.getSample (0, 0); });
        // The preset is wrapped as the child of an "extended_snippet", so the loader must unwrap
        // it before it finds the container.
        controller.loadPresetFromValueTree (juce::ValueTree ("extended_snippet", {}, { preset }));
        ASSERT_TRUE (waitForLoader());
        // The end of the load alone is not enough: the old effect must be gone and a block from
        // the new tree must have been heard. The 0.5 differs from the 0.25 that the old effect was
        // made with.
        EXPECT_TRUE (pumpUntil ([&] { return old == nullptr && level == 0.5f; }));
    }

    // Looked up only after the block above has ended the audio thread's lifetime, so nothing
    // renders while the tree is inspected.
    auto* restored = root.getEffectChain().getChildProcessor (0);
    EXPECT_EQ (root.getId(), "MainSynthChain");
    EXPECT_EQ (root.getEffectChain().getNumChildProcessors(), 1);
    EXPECT_EQ (root.getMacroControlIndexForProcessorParameter (restored, 0), 0);
    EXPECT_EQ (table.getMidiControllerNumber (restored, 0), 11);
    // The clock mode and the key colour were set after the export, so the load has to put them
    // back to their defaults.
    EXPECT_EQ (controller.getInternalClock().getSyncMode(), InternalClock::SyncMode::Inactive);
    EXPECT_FALSE (controller.getKeyboardState().hasCustomColour (60));
}

// A script's MIDI callback may colour a key on the audio thread, which must not post a message.
TEST_F (Controller, AKeyColouredOnTheAudioThreadReachesTheKeyboardsOnTheNextTick)
{
    struct Keyboard final : SafeChangeListener
    {
        void changeListenerCallback (SafeChangeBroadcaster*) override { ++numChanges; }
        int numChanges = 0;
    };

    auto& state = controller.getKeyboardState();
    Keyboard keyboard;
    state.addChangeListener (&keyboard);

    {
        // Covers only the colour call, so that the pumping and the expectations, which may
        // allocate, stay outside the guard.
        const AllocationGuard guard;
        state.setColourOfKey (127, juce::Colours::blue);
    }

    // Key 127 stores no colour, yet the listener is still told. The count of 1 awaited next
    // therefore comes from a call that changed nothing.
    EXPECT_FALSE (state.hasCustomColour (127));
    ASSERT_TRUE (pumpUntil ([&] { return keyboard.numChanges == 1; })) << "a key out of range still sends";

    {
        // Two calls before the next pump are expected to arrive as a single change: the count is
        // awaited at 2, not 3, although three keys have been coloured by then.
        const AllocationGuard guard;
        state.setColourOfKey (60, juce::Colours::red);
        state.setColourOfKey (61, juce::Colours::green);
    }

    EXPECT_EQ (state.getColourOfKey (60), juce::Colours::red);
    ASSERT_TRUE (pumpUntil ([&] { return keyboard.numChanges == 2; }));
    // The keyboard is a local and dies before the fixture's controller, so it leaves the listener
    // list first.
    state.removeChangeListener (&keyboard);
}

TEST_F (Controller, ModulesAreLinkedBeforeScriptsCompile)
{
    struct Scripted : GainEffect
    {
        using GainEffect::GainEffect;

        // Joins the step to the preload message shown at that moment, so a single string proves
        // both the order of the steps and the phase in which each one ran.
        void note (const char* step) { steps.add (step + getMainController()->getSampleManager().getPreloadMessage()); }
        void treeRestored() override { note ("link "); }
        bool hasScript() const override { return true; }
        void recompile() override { note ("compile "); }
        void connectToRuntimeTargets (bool) override { steps.add ("connect"); }

        juce::StringArray steps;
    };

    // The order matters here: the plain effect is added and only then is "SimpleGain" registered
    // anew as Scripted. The export names the type, so loading it builds a Scripted in place of the
    // plain effect.
    addEffect ("Script");
    controller.getModuleRegistry().add<Scripted> ("SimpleGain");
    controller.loadPresetFromValueTree (root.exportAsValueTree());

    // The cast to a reference throws if the load did not build a Scripted. No audio has run, so
    // the steps are complete without pumping.
    EXPECT_THAT (toVector (dynamic_cast<Scripted&> (*root.getEffectChain().getChildProcessor (0)).steps),
                 ElementsAre ("link Building modules...", "compile Compiling scripts...", "connect"));
    EXPECT_FALSE (controller.getSampleManager().isPreloading());
    EXPECT_FALSE (controller.getSampleManager().isPreloadDeferred());
}

// Counts reloads and compiles separately, because a changed optimisation setting must read each
// script again and not merely compile what is already held.
TEST_F (Controller, ChangingTheOptimisationReloadsEveryScript)
{
    struct Scripted : GainEffect
    {
        using GainEffect::GainEffect;

        bool hasScript() const override { return true; }
        void recompile() override { ++compiled; }
        void reloadScript() override { ++reloaded; }

        int compiled = 0, reloaded = 0;
    };

    auto& first = addEffect<Scripted> ("First");
    auto& second = addEffect<Scripted> ("Second");
    auto& settings = controller.getSettingManager().getSettingsObject();

    // The repeated "Yes" is no change, so the three calls amount to two: to "Yes" and then to
    // "No". That is where the expected reload count of 2 comes from.
    for (const auto* value : { "Yes", "Yes", "No" })
        settings.setSetting ("EnableOptimizations", value);

    // A different setting, sent last, which must leave the reload count where it is.
    settings.setSetting ("EnableCallstack", "Yes");

    for (const auto* module : { &first, &second })
    {
        EXPECT_EQ (module->reloaded, 2) << "once for each change, and only for that setting";
        EXPECT_EQ (module->compiled, 1) << "only as it joined the chain: a connected file is read again first";
    }
}

// Pending strings wait in a list until a recompile passes them to the handler in order and empties
// the list.
TEST_F (Controller, ARecompileHandsTheScriptLayerItsPendingStringsOnce)
{
    juce::StringArray handed;
    controller.setScriptStringHandler ([&] (const juce::String& text) { handed.add (text); });

    controller.addPendingScriptString ("first");
    controller.addPendingScriptString ("second");
    controller.recompileAllScripts();
    // The second recompile finds the list empty, so the handler still has only the two strings and
    // neither of them twice.
    controller.recompileAllScripts();
    EXPECT_THAT (toVector (handed), ElementsAre ("first", "second"));
    EXPECT_TRUE (controller.getPendingScriptStrings().isEmpty());

    controller.addPendingScriptString ("dropped");
    // The reset empties the list without calling the handler, so the recompile after it has
    // nothing to pass on.
    controller.resetControllerState();
    controller.recompileAllScripts();
    EXPECT_THAT (toVector (handed), ElementsAre ("first", "second")) << "a reset forgets them unhanded";

    // With no handler set, a recompile still clears the list. Otherwise "unheard" would wait there
    // and reach whichever handler is set next.
    controller.setScriptStringHandler (nullptr);
    controller.addPendingScriptString ("unheard");
    controller.recompileAllScripts();
    EXPECT_TRUE (controller.getPendingScriptStrings().isEmpty());
}

// Runs the same load for a full expansion project and for one with expansions disabled. Only the
// first may rebuild the interface by force and then announce the end of loading.
TEST (Controllers, AFullExpansionsPresetRebuildsTheInterfaceAndThenSaysTheLoadHasEnded)
{
    // Listens on both channels and copies the rebuilds seen so far into each load message, so the
    // order between the two channels can be read from the text alone.
    struct Watcher final : Processor::DeleteListener, MainController::LockFreeDispatcher::PresetLoadListener
    {
        explicit Watcher (MainController& owner) : controller (owner) {}

        void processorDeleted (Processor*) override {}
        // A capital R marks a forced update and a small r an ordinary one.
        void updateChildEditorList (bool forceUpdate) override { rebuilds += forceUpdate ? 'R' : 'r'; }

        void presetLoadStateChanged (bool loading) override
        {
            EXPECT_EQ (controller.getKillStateHandler().getCurrentThread(), TargetThread::MessageThread);
            ends.add ((loading ? "loading after " : "loaded after ") + rebuilds + " " + controller.getSampleManager().getPreloadMessage());
        }

        MainController& controller;
        juce::String rebuilds;
        juce::StringArray ends;
    };

    // Each type gets its own controller, because the project information is handed over on
    // construction.
    for (const auto type : { ProjectInfo::ExpansionType::Full, ProjectInfo::ExpansionType::Disabled })
    {
        auto project = makeTestProject();
        project.expansionType = type;
        TestController controller (project);
        registerTestModules (controller.getModuleRegistry());
        auto& root = *controller.getMainSynthChain();
        addModule (root.getEffectChain(), "SimpleGain", "Gain");

        Watcher watcher (controller);
        root.addDeleteListener (&watcher);
        controller.getLockFreeDispatcher().addPresetLoadListener (&watcher);
        controller.setBufferSpecifications (48000.0, 64);

        {
            TestAudioThread audio (controller);
            controller.loadPresetFromValueTree (root.exportAsValueTree());
            ASSERT_TRUE (pumpUntil (
                [&] { return ! controller.getSampleManager().isPreloading() && ! controller.getKillStateHandler().hasPendingTickets(); }));

            // The announcement may follow the end of the load, so the full type waits for it. The
            // disabled type has no event to wait for and can only run what is already queued.
            if (type == ProjectInfo::ExpansionType::Full)
                EXPECT_TRUE (pumpUntil ([&] { return ! watcher.ends.isEmpty(); }));
            else
                pumpPending();
        }

        // Runs whatever was still queued when the audio ended, so a late or repeated announcement
        // would show up in the lists compared below.
        pumpPending();

        // "loaded after R Done..." reads as: the loading flag was false, exactly one forced
        // rebuild came before it, and the preload message already said "Done...".
        if (type == ProjectInfo::ExpansionType::Full)
            EXPECT_THAT (toVector (watcher.ends), ElementsAre (juce::String ("loaded after R Done...")));
        else
            EXPECT_THAT (toVector (watcher.ends), IsEmpty());

        controller.getLockFreeDispatcher().removePresetLoadListener (&watcher);
    }
}

// Sets the soft bypass against the real bypass in both directions and expects the refresh to bring
// it back in line, ending the tail of the effect inside the synthesiser each time.
TEST_F (Controller, RefreshingTheSoftBypassFollowsEachSynthesisersBypassAndEndsItsTails)
{
    auto& synth = addModule<ModulatorSynth> (root, "SineSynth", "Sine");
    auto& echo = addModule<GainEffect> (synth.getEffectChain(), "SimpleGain", "Echo");
    echo.tail = true;
    // Bypassing without a notification and then clearing the soft bypass leaves the two states
    // apart, which is the start the refresh needs. The ASSERT makes sure of it.
    synth.setBypassed (true, juce::dontSendNotification);
    synth.setSoftBypass (false, false);
    ASSERT_FALSE (synth.isSoftBypassed());

    // Kills are counted from here, as the setup may already have caused some. Each refresh must
    // add one, so the total is kills + 2 at the end.
    const auto kills = echo.numKills;
    controller.refreshSoftBypassStates();
    EXPECT_TRUE (synth.isSoftBypassed());
    EXPECT_EQ (echo.numKills, kills + 1);

    synth.setBypassed (false, juce::dontSendNotification);
    synth.setSoftBypass (true, false);
    controller.refreshSoftBypassStates();
    EXPECT_FALSE (synth.isSoftBypassed());
    EXPECT_EQ (echo.numKills, kills + 2);
}

// The soft limit is the voice limit divided by the multiplier in the settings: 64 and 40 give 32
// and 20 at first, and 16 and 10 once the divisor is 4.
TEST_F (Controller, RefreshingTheVoiceLimitsAppliesANewDivisorToEverySynthesiser)
{
    auto& outer = addModule<ModulatorSynth> (root, "SineSynth", "Outer");
    // The inner synthesiser sits in a nested chain, so a refresh that visited only the root's
    // direct children would leave it at 20.
    auto& inner = addModule<ModulatorSynth> (addModule<Chain> (root, "SynthChain", "Group"), "SineSynth", "Inner");
    outer.setAttribute (ModulatorSynth::VoiceLimit, 64.0f, juce::dontSendNotification);
    inner.setAttribute (ModulatorSynth::VoiceLimit, 40.0f, juce::dontSendNotification);
    const auto softLimits = [&] { return std::pair (outer.getSoftVoiceLimit(), inner.getSoftVoiceLimit()); };
    ASSERT_EQ (softLimits(), std::pair (32, 20));

    // A plain field write, which tells no one. The limits stay at 32 and 20 until the refresh is
    // called.
    controller.getSettingManager().voiceAmountMultiplier = 4;
    EXPECT_EQ (softLimits(), std::pair (32, 20));

    controller.refreshVoiceLimits();
    EXPECT_EQ (softLimits(), std::pair (16, 10));
    // The limit chosen by the user is kept as it was. Only the soft limit derived from it changes,
    // so refreshing again does not divide twice.
    EXPECT_EQ (outer.getAttribute (ModulatorSynth::VoiceLimit), 64.0f);
    EXPECT_EQ (inner.getAttribute (ModulatorSynth::VoiceLimit), 40.0f);
}

TEST_F (Controller, WhatIsNoContainerIsRefused)
{
    addEffect ("Kept");
    controller.loadPresetFromValueTree ({});
    controller.loadPresetFromValueTree (juce::ValueTree ("Processor", { { "Type", "ModulatorSynthChain" } }));
    // A snippet with no child to unwrap. The three loads raise two prompts in total, and the
    // effect added first must survive all of them.
    controller.loadPresetFromValueTree (juce::ValueTree ("extended_snippet"));

    EXPECT_THAT (toVector (controller.testPrompts.titles), ElementsAre ("No valid container", "No valid container"));
    EXPECT_EQ (root.getEffectChain().getNumChildProcessors(), 1);
}

// Destroys one of two controllers while loads may still be queued, once the first and once the
// second, and expects the other to finish its work and play on.
TEST (Controllers, TwoShareAProcessAndDieInAnyOrderWithWorkPending)
{
    const auto project = makeTestProject();

    for (const size_t firstToDie : { 0u, 1u })
    {
        // Threads are declared after controllers and so are destroyed before them, which also
        // holds when an ASSERT leaves the test early.
        std::array<std::unique_ptr<TestController>, 2> controllers;
        std::array<std::unique_ptr<TestAudioThread>, 2> threads;

        for (size_t i = 0; i < 2; ++i)
        {
            auto& controller = *(controllers[i] = std::make_unique<TestController> (project));
            auto& root = *controller.getMainSynthChain();
            registerTestModules (controller.getModuleRegistry());
            addModule (root.getEffectChain(), "SimpleGain", "Gain");
            controller.setBufferSpecifications (48000.0, 64);
            const auto preset = root.exportAsValueTree();
            threads[i] = std::make_unique<TestAudioThread> (controller);

            // Twenty loads in a row beside a running audio thread, so that work is likely to be
            // pending when a controller dies.
            for (int n = 0; n < 20; ++n)
                controller.loadPresetFromValueTree (preset);
        }

        threads[firstToDie]->waitForBlocks (4);
        // The audio thread uses the controller, so it has to go first.
        threads[firstToDie].reset();
        controllers[firstToDie].reset();

        auto& survivor = *controllers[1 - firstToDie];
        ASSERT_TRUE (pumpUntil ([&] { return ! survivor.getKillStateHandler().hasPendingTickets(); }));
        threads[1 - firstToDie]->waitForBlocks (3);
        // Ends the survivor's audio thread before the test renders a block itself, so the two
        // never render at the same time.
        threads[1 - firstToDie].reset();
        EXPECT_EQ (survivor.render (64).getSample (0, 0), 0.5f);
    }
}

TEST (Controllers, ShutDownGoesFromRegisteredObjectsToTheOldestService)
{
    // A local class cannot use its function's automatic variables, so the record shared by the
    // destructors is static.
    static std::string order;

    struct Older
    {
        ~Older() { order += "older "; }
    };

    struct Newer
    {
        // Asking for Older inside this constructor means that Older is complete first. Going down
        // in reverse order, Newer must then be destroyed before it and can rely on it to the end.
        explicit Newer (MainController* controller) { controller->getService<Older>(); }
        ~Newer() { order += "newer "; }
    };

    struct Registered : ControlledObject
    {
        // The flag asks for registration with the controller, which is what brings the shutdown
        // call.
        explicit Registered (MainController* controller) : ControlledObject (controller, true) {}
        void mainControllerShuttingDown() override { order += "object "; }
    };

    auto controller = std::make_unique<TestController>();
    const Registered survivor (controller.get());
    // Registered and destroyed at once. It must have left the list, or "object" would appear twice
    // or a dead object would be called.
    std::make_unique<Registered> (controller.get()).reset();
    // The first call creates both services, and the second has to return the same object.
    EXPECT_EQ (&controller->getService<Newer>(), &controller->getService<Newer>());

    // The string is static, so a repeated run in the same process would otherwise begin with the
    // words of the last one.
    order.clear();
    // The survivor is still alive here and is told first. Its own destructor runs later, when the
    // controller no longer exists.
    controller.reset();
    EXPECT_EQ (order, "object newer older ");
}

// The service is created after shutDown and destroyed with the controller. Its destructor does the
// checking: the setting manager must still exist when services are destroyed, or the weak
// reference would be null.
TEST (Controllers, AServiceMadeAfterShutDownStillFindsTheHandlers)
{
    struct Latecomer
    {
        explicit Latecomer (MainController* owner) : settings (&owner->getSettingManager()) {}
        ~Latecomer() { EXPECT_NE (settings.get(), nullptr); }

        const juce::WeakReference<GlobalSettingManager> settings;
    };

    TestController controller;
    controller.shutDown();
    controller.getService<Latecomer>();
}

TEST (ProjectInfo, TheBuildDateGoesDayMonthYearAlsoForASingleDigitDay)
{
    // The compiler pads a day below 10 with a space.
    for (const auto& [compiled, shown] : { std::pair ("May 14 2024", "14 May 2024"), std::pair ("Jan  4 2027", "4 Jan 2027") })
        EXPECT_EQ (formatBuildDate (compiled), shown) << compiled;

    // Text that is not a date comes back unchanged.
    EXPECT_EQ (formatBuildDate ("unknown"), "unknown");
}

// Writes twice the maximum, so the history has to drop entries. One more message keeps the size at
// the limit and stands at the back, which shows that old entries are the ones to go.
TEST_F (Controller, TheConsoleKeepsABoundedHistory)
{
    auto& console = controller.getConsoleHandler();
    constexpr auto limit = MainController::CodeHandler::maxNumMessages;

    for (int i = 0; i < 2 * limit; ++i)
        console.writeToConsole ("flood");

    EXPECT_EQ (console.getHistory().size(), (size_t) limit);
    console.writeToConsole ("last", MainController::CodeHandler::Level::Error, &root);
    EXPECT_EQ (console.getHistory().size(), (size_t) limit);
    EXPECT_EQ (console.getHistory().back().processor, &root);

    // Nothing is pumped between the request and the next message, so the clear has to take effect
    // before "fresh" is stored, leaving exactly one entry.
    console.requestClear();
    console.writeToConsole ("fresh");
    EXPECT_EQ (console.getHistory().size(), 1u);
}

// Three messages are sent before any delivery. The critical one replaces the waiting one, and the
// later ordinary error cannot replace it, so the listener hears a single text.
TEST_F (Controller, ACriticalOverlayMessageIsFinal)
{
    struct Listener : OverlayMessageBroadcaster::Listener
    {
        void overlayMessageSent (int, const juce::String& message) override { messages.add (message); }
        juce::StringArray messages;
    } listener;

    controller.addOverlayListener (&listener);
    controller.sendOverlayMessage (MainController::CustomInformation, "replaced");
    controller.sendOverlayMessage (MainController::CriticalCustomErrorMessage, "critical");
    controller.sendOverlayMessage (MainController::CustomErrorMessage, "ignored");
    pumpPending();
    EXPECT_THAT (toVector (listener.messages), ElementsAre ("critical"));
}

TEST_F (Controller, AnOverlayListenerDeletedBeforeTheDeliveryLeavesTheOthersToHearIt)
{
    struct Listener : OverlayMessageBroadcaster::Listener
    {
        Listener (juce::String& heardBy, juce::String listenerName) : heard (heardBy), name (std::move (listenerName)) {}
        void overlayMessageSent (int, const juce::String& message) override { heard << name << ":" << message << " "; }

        juce::String& heard;
        const juce::String name;
    };

    juce::String heard;
    // The vector owns the listeners, while the controller is only given their addresses.
    std::vector<std::unique_ptr<Listener>> listeners;

    for (const auto* name : { "a", "b", "c" })
        controller.addOverlayListener (listeners.emplace_back (std::make_unique<Listener> (heard, name)).get());

    controller.sendOverlayMessage (MainController::CustomInformation, "hello");
    // Deleted between sending and delivery without being removed. The delivery must skip it and
    // still go on to "c".
    listeners[1].reset();
    pumpPending();
    EXPECT_EQ (heard, "a:hello c:hello ");
}

// Two changes for the same processor before a pump become one call, and TreeRebuilt is the one
// that remains.
TEST_F (Controller, TreeChangesCoalesceAndHoldTheDispatchBack)
{
    using Handler = MainController::ProcessorChangeHandler;

    struct Listener : Handler::Listener
    {
        void moduleListChanged (Processor* processor, Handler::EventType type) override
        {
            types.push_back (type);
            // Checked inside the callback, because the root dispatcher has to be paused for as
            // long as the listeners are being told.
            EXPECT_EQ (processor->getMainController()->getRootDispatcher().getState(), dispatch::State::paused);
        }

        std::vector<Handler::EventType> types;
    } listener;

    auto& handler = controller.getProcessorChangeHandler();
    handler.addListener (&listener);
    handler.sendChangeMessage (&root, Handler::EventType::ModulesChanged);
    handler.sendChangeMessage (&root, Handler::EventType::TreeRebuilt);
    pumpPending();
    EXPECT_THAT (listener.types, ElementsAre (Handler::EventType::TreeRebuilt));
}

// Covers two things that can upset a delivery: a listener that sends from inside its callback, and
// one that was deleted without being removed.
TEST_F (Controller, AChangeSentDuringADeliveryComesNextAndADeletedListenerIsDropped)
{
    using Handler = MainController::ProcessorChangeHandler;

    struct Listener : Handler::Listener
    {
        explicit Listener (Handler& changes) : handler (changes) {}

        void moduleListChanged (Processor* processor, Handler::EventType type) override
        {
            types.push_back (type);

            // Only the first call sends again. Without this limit every delivery would cause
            // another.
            if (types.size() == 1)
                handler.sendChangeMessage (processor, Handler::EventType::ModulesChanged);
        }

        Handler& handler;
        std::vector<Handler::EventType> types;
    };

    auto& handler = controller.getProcessorChangeHandler();
    Listener listener (handler);
    auto doomed = std::make_unique<Listener> (handler);
    // The doomed listener is added first, so the delivery meets the dead entry before it reaches
    // the live one.
    handler.addListener (doomed.get());
    handler.addListener (&listener);
    doomed.reset();

    handler.sendChangeMessage (&root, Handler::EventType::TreeRebuilt);
    EXPECT_TRUE (pumpUntil ([&] { return listener.types.size() == 2; }));
    // Pumps once more after the second call, so that an unwanted third one would be seen.
    pumpPending();
    EXPECT_THAT (listener.types, ElementsAre (Handler::EventType::TreeRebuilt, Handler::EventType::ModulesChanged));
}

TEST_F (Controller, ALoadedPresetIsAnnouncedAsANewTreeAtOnceOnTheMessageThread)
{
    using Handler = MainController::ProcessorChangeHandler;

    struct Listener : Handler::Listener
    {
        void moduleListChanged (Processor* processor, Handler::EventType type) override { heard.emplace_back (processor, type); }
        std::vector<std::pair<Processor*, Handler::EventType>> heard;
    } listener;

    controller.getProcessorChangeHandler().addListener (&listener);
    addEffect ("Level");
    controller.loadPresetFromValueTree (root.exportAsValueTree());

    // No audio has run, so the load ran here and its announcement came before the call returned.
    using Heard = std::pair<Processor*, Handler::EventType>;
    // Compared before any pumping, which proves that the call came from within the load. It names
    // the root itself as the changed processor.
    EXPECT_THAT (listener.heard, ElementsAre (Heard (&root, Handler::EventType::TreeRebuilt)));
    pumpPending();
    EXPECT_EQ (listener.heard.size(), 1u) << "the reset's change was overtaken by the announcement";
}

// Covers the lookup of embedded scripts, the sharing of external files, and the order, switching
// off and removal of compile listeners.
TEST_F (Controller, ScriptsShareFilesAndCompileListeners)
{
    // In a raw string the backslash is literal. The lookup with a forward slash and {DEVICE} must
    // still find the entry, with {DEVICE} standing for Desktop here.
    controller.setEmbeddedScripts (juce::ValueTree::fromXml (R"(<Scripts><Script FileName="ui\Desktop.js" Content="x"/></Scripts>)"));
    EXPECT_EQ (controller.getEmbeddedScriptContent ("ui/{DEVICE}.js"), "x");
    // The same name gives the same object, so everyone who asks for "a.js" shares one file.
    EXPECT_EQ (controller.getExternalScriptFile ("a.js"), controller.getExternalScriptFile ("a.js"));

    struct Listener : GlobalScriptCompileListener
    {
        Listener (std::string& calls, char letter) : log (calls), name (letter) {}
        void scriptWasCompiled (Processor*) override { log += name; }

        std::string& log;
        char name;
    };

    std::string calls;
    Listener late (calls, 'l'), early (calls, 'e');
    controller.addScriptListener (&late);
    // Adding the same listener again in the same way must not make it hear a compile twice.
    controller.addScriptListener (&late);
    // The flag puts early in front although it is added last, which gives "el" and not "le".
    controller.addScriptListener (&early, true);
    controller.sendScriptCompileMessage (&root);
    EXPECT_EQ (calls, "el");

    // A compile sent while messages are off is dropped, not kept for later: the record is still
    // "el" after they are switched on again.
    controller.setCompileMessagesEnabled (false);
    controller.sendScriptCompileMessage (&root);
    controller.setCompileMessagesEnabled (true);
    EXPECT_EQ (calls, "el");

    {
        // Destroyed at the end of this block without being removed. The later compiles must pass
        // over it, so no "g" may appear.
        Listener gone (calls, 'g');
        controller.addScriptListener (&gone);
    }

    // Adding late to the front as well does not replace its ordinary place. With early removed,
    // one compile therefore calls it twice and gives "ll".
    controller.addScriptListener (&late, true);
    controller.removeScriptListener (&early);
    calls.clear();
    controller.sendScriptCompileMessage (&root);
    EXPECT_EQ (calls, "ll");

    // One removal takes the listener out of both places, so the record does not grow.
    controller.removeScriptListener (&late);
    controller.sendScriptCompileMessage (&root);
    EXPECT_EQ (calls, "ll");
}

// Views are created once per id. The export is then tried with a root outside the product, without
// a platform, and for Windows, where only the last may create a folder.
TEST_F (Controller, WebViewsAreKeptByIdAndOnlyWindowsMakesTheFolderOfTheirExport)
{
    // Supplies what the controller's template needs from a view: construction from a base folder,
    // access to the root directory and reference counting.
    struct View : juce::ReferenceCountedObject
    {
        explicit View (const juce::File& baseFolder) : base (baseFolder) {}
        void setRootDirectory (const juce::File& folder) { root = folder; }
        const juce::File base;
        juce::File getRootDirectory() const { return root; }
        juce::File root;
    };

    const auto first = controller.getOrCreateWebViewData<View> ("first");
    EXPECT_EQ (first, controller.getOrCreateWebViewData<View> ("first"));
    EXPECT_NE (first, controller.getOrCreateWebViewData<View> ("second"));

    TemporaryFolder product;
    const auto exported = product / "Images/exported_webviews/Windows";
    // The two steps up lead out of the product folder, so this root lies beside it. The export has
    // to return an empty resource tree and create nothing.
    first->root = product / "elsewhere/../../outside";
    EXPECT_TRUE (controller.exportWebViewResources (product.get(), "Windows").isEquivalentTo (juce::ValueTree ("WebViewResources")));
    EXPECT_FALSE (exported.exists());

    first->root = product / "Web";
    // The root is now inside the product, but no platform is named, so not even the Images folder
    // may appear.
    controller.exportWebViewResources (product.get(), nullptr);
    EXPECT_FALSE ((product / "Images").exists());
    controller.exportWebViewResources (product.get(), "Windows");
    EXPECT_TRUE (exported.isDirectory());
    // The folder is made although the view has nothing to put in it, so it has to be empty.
    EXPECT_EQ (exported.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // A view made from now on has the root as its base folder too.
    EXPECT_EQ (first->base, juce::File());
    // The root applies to views created afterwards. The first view keeps the empty base folder it
    // was constructed with.
    controller.setWebViewRoot (product / "Pages");
    const auto third = controller.getOrCreateWebViewData<View> ("third");
    EXPECT_EQ (third->base, product / "Pages");
    EXPECT_EQ (third->root, product / "Pages");

    const auto frontendRoot = controller.getExpansionHandler().getCurrentFileHandler().getRootFolder();
    first->root = frontendRoot.getChildFile ("Web");
    // Called without arguments, the export uses the frontend root and the platform it runs on, so
    // the expected folder depends on the build.
    EXPECT_EQ (controller.exportWebViewResources().getType().toString(), "WebViewResources");
#if JUCE_WINDOWS
    EXPECT_TRUE (frontendRoot.getChildFile ("Images/exported_webviews/Windows").isDirectory());
#else
    EXPECT_FALSE (frontendRoot.getChildFile ("Images/exported_webviews").exists());
#endif
}

TEST (ExternalScriptFile, CompilerOutputBecomesRecords)
{
    using Kind = vexa::ExternalScriptFile::RuntimeError::Kind;
    vexa::ExternalScriptFile file ("shader.glsl");
    file.setRuntimeErrors ("0(12) : error C1008: undefined\r\n0(3) : warning : unused\n");

    const auto errors = file.getRuntimeErrors();
    ASSERT_EQ (errors.size(), 3u);
    EXPECT_THAT (errors[0], FieldsAre (Kind::Error, "0", "undefined", 12));
    EXPECT_THAT (errors[1], FieldsAre (Kind::Warning, "0", "unused", 3));
    // The text ends with a line break, and the empty piece after it becomes a third record of kind
    // NoMessage.
    EXPECT_EQ (errors[2].kind, Kind::NoMessage);

    // Empty text gives no records at all, not even one of kind NoMessage.
    file.setRuntimeErrors ({});
    EXPECT_TRUE (file.getRuntimeErrors().empty());
}

// Sets errors once from another thread and once from this one, and compares the thread ids to show
// that the callback runs directly inside the setting call.
TEST (ExternalScriptFile, ItsListenersHearTheRecordsAtOnceOnTheSettingThread)
{
    struct Heard
    {
        std::vector<std::size_t> counts;
        std::vector<std::thread::id> threads;

        // Lets the broadcaster refer to this object weakly.
        JUCE_DECLARE_WEAK_REFERENCEABLE (Heard)
    } heard;

    vexa::ExternalScriptFile file ("shader.glsl");
    file.getRuntimeErrorBroadcaster().addListener (
        heard,
        [] (Heard& h, const vexa::ExternalScriptFile::RuntimeErrors& errors)
        {
            h.counts.push_back (errors.size());
            h.threads.push_back (std::this_thread::get_id());
        },
        false);

    // Joined at once, so the vectors are never touched by two threads at a time and need no lock.
    std::thread ([&] { file.setRuntimeErrors ("0(1) : error : one\n0(2) : error : two"); }).join();
    file.setRuntimeErrors ({});
    // The list starts with 2, the two lines set by the thread, so adding the listener caused no
    // call of its own.
    EXPECT_EQ (heard.counts, (std::vector<std::size_t> { 2, 0 })) << "an empty list is news too";
    ASSERT_EQ (heard.threads.size(), 2u);
    EXPECT_NE (heard.threads[0], std::this_thread::get_id());
    EXPECT_EQ (heard.threads[1], std::this_thread::get_id());
    file.getRuntimeErrorBroadcaster().removeListener (&heard);
}

// Registers two styles of the same family under the names "Text" and "Heavy" and checks that
// lookups prefer them to the system's fonts.
TEST (FontRegistry, TheProductsTypefacesComeFirst)
{
    const auto makeTypeface = [] (const char* style, float width)
    {
        auto* typeface = new juce::CustomTypeface;
        typeface->setCharacteristics ("Family", style, 0.8f, ' ');

        // Covers printable ASCII only, so the accented letter measured below has no glyph. Widths
        // are relative to the font height.
        for (juce::juce_wchar c = ' '; c <= '~'; ++c)
            typeface->addGlyph (c, {}, width);

        return juce::Typeface::Ptr (typeface);
    };

    vexa::FontRegistry fonts;
    const auto regular = makeTypeface ("Regular", 0.5f), bold = makeTypeface ("Bold", 0.75f);
    fonts.addTypeface (regular, "Text");
    fonts.addTypeface (bold, "Heavy");

    EXPECT_EQ (fonts.getFontFromString ("Text", 20.0f).getTypefacePtr(), regular);
    // The bold typeface was registered as "Heavy", yet "Text Bold" finds it, as both share the
    // family name and differ in style.
    EXPECT_EQ (fonts.getFontFromString ("Text Bold", 20.0f).getTypefacePtr(), bold);
    EXPECT_TRUE (fonts.getFontFromString ("Elsewhere Bold Italic", 20.0f).isItalic());
    // Each plain letter is 0.75 * 10 = 7.5 wide, so two give 15. The spacing of 0.1 * 10 = 1
    // counts for all three characters, which makes 18, with no width for the missing glyph itself.
    EXPECT_FLOAT_EQ (fonts.getStringWidth (juce::String::fromUTF8 ("ab\xc3\xa9"), "Heavy", 10.0f, 0.1f), 18.0f);

    // From here "Default" stands for the typeface registered as "Heavy".
    fonts.setGlobalFont ("Heavy");
    EXPECT_EQ (fonts.getFontFromString ("Default", 99.0f).getTypefacePtr(), bold);
}
} // namespace
} // namespace vexa::test
