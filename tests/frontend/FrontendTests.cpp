/*
 * Tests the part of the program that a finished plug-in shows to its host and its user: host
 * parameters bound to script controls, the restoring of states, the plug-in processor with its
 * editor, the message overlay, the sample importer and the dialogs. Most tests build a controller,
 * compile a small script into it and then act as the host or the user. Much of the work is handed
 * to the message thread, so they wait with pumpUntil(), which runs the message loop until a
 * condition holds. The tests about restores add threads of their own, held at chosen points by
 * atomic flags, so that the order of events is the same on each run.
 */
#include "core/controller/files/FrontendHandler.h"
#include "core/services/presets/UserPresetHandler.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "core/support/TestController.h"
#include "frontend/DeactiveOverlay.h"
#include "frontend/FrontendProcessor.h"
#include "frontend/FrontendPrompts.h"
#include "frontend/Registration.h"
#include "frontend/SampleDataImporter.h"
#include "frontend/ScriptedControlAudioParameter.h"
#include "frontend/StateRestorer.h"
#include "scripting/content/components/ScriptPanel.h"
#include "scripting/graphics/ScriptedLookAndFeel.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/ScriptFixture.h"
#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"
#include "support/Painting.h"
#include "support/SampleArchives.h"
#include "support/StubPlugin.h"
#include "support/SyntheticInput.h"
#include "support/TemporaryFolder.h"
#include "support/WaitGuard.h"
#include "ui/controls/GlobalLookAndFeel.h"
#include "ui/style/PathFactory.h"
#include "ui/style/look_and_feel/AlertWindowLookAndFeel.h"
#include "ui/panels/settings/CustomSettingsWindow.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/tiles/ProjectDocDatabaseHolder.h"

#include <gtest/gtest.h>

namespace vexa::test
{
namespace
{
using State = OverlayMessageBroadcaster::State;

/** The label's text, and then those of the buttons that can be seen. */
juce::String read (const juce::Component& overlay)
{
    juce::StringArray texts;

    // Expects labels and buttons as children: whatever isn't a label is read as a button. A child
    // with empty bounds counts as hidden, so the overlay needs a size before it is read.
    for (auto* child : overlay.getChildren())
        if (child->isVisible() && ! child->getBounds().isEmpty())
            texts.add (dynamic_cast<juce::Label*> (child) ? static_cast<juce::Label*> (child)->getText()
                                                          : static_cast<juce::Button*> (child)->getButtonText());

    return texts.joinIntoString ("|");
}

void press (const juce::Component& overlay, const juce::String& text)
{
    // Calls the handler directly, without a mouse event, so its effects have begun by the time
    // this returns. The first button with the text is taken, hidden or not.
    for (auto* child : overlay.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button->onClick();

    FAIL() << "no button " << text;
}

/** Holds the parameters as a host's plug-in would, and hears what they tell the host. */
struct Plugin final : StubPlugin, juce::AudioProcessorListener
{
    // Listens to itself, so that it hears a parameter's notification as a host would, and on the
    // thread that the notification is sent from.
    Plugin() : StubPlugin (false) { addListener (this); }
    ~Plugin() override { removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float value) override
    {
        heard.push_back (value);
        wasOnMessageThread = juce::MessageManager::existsAndIsCurrentThread();

        // Emptied before it is called, so a notification that the function itself causes doesn't
        // run it again.
        if (whileTold != nullptr)
            std::exchange (whileTold, nullptr)();
    }

    void audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&) override {}

    std::vector<float> heard;
    bool wasOnMessageThread = false;
    std::function<void()> whileTold; ///< Runs once, inside the next notification.
};

class Overlay : public testing::Test
{
protected:
    // Gives the labels and buttons room, as read() leaves out those with empty bounds.
    Overlay() { overlay.setSize (600, 300); }

    void post (State state, const juce::String& text = {})
    {
        // Goes through the controller as a message from the engine would, and reaches the overlay
        // later. The flag shows that it has arrived.
        controller.sendOverlayMessage (state, text);
        ASSERT_TRUE (pumpUntil ([&] { return overlay.isStateSet (state); }));
    }

    // Declared before the overlay, which refers to it and so has to be destroyed first.
    TestController controller;
    DeactiveOverlay overlay { controller };
};
} // namespace

TEST (HostParameter, MapsRangesAndTextsBothWays)
{
    TestController controller;
    auto* script = static_cast<JavascriptMidiProcessor*> (controller.getMainSynthChain()->getMidiProcessorChain().getHandler()->add (
        std::make_unique<JavascriptMidiProcessor> (&controller, "S")));

    script->getSnippet (0)->replaceContent (R"(
        const var cutoff = Content.addKnob("Cutoff", 0, 0); cutoff.setRange(20, 20000, 1); cutoff.setMidPoint(1000);
        Content.addComboBox("Mode", 0, 0).set("items", "A\nB\nC");
        Content.addKnob("Mix", 0, 0).set("pluginParameterName", "Dry/Wet");)");

    script->compileScript();
    ASSERT_EQ (script->getLastErrorMessage(), "");

    const auto describe = [&] (int index)
    { return ScriptedControlAudioParameter::describe (*script->getScriptingContent()->getComponentAt (index)); };
    ScriptedControlAudioParameter cutoff (describe (0), *script, 0), mode (describe (1), *script, 1), mix (describe (2), *script, 2);

    // The middle of the host's range is the mid point that the script set, so 0.5 stands for 1000
    // and not for the 10010 halfway between the ends.
    cutoff.setValue (0.5f);
    EXPECT_EQ (script->getAttribute (0), 1000.0f);
    EXPECT_NEAR (cutoff.getValueForText ("1000 Hz"), 0.5f, 1.0e-6f);

    // Three items are two steps: 0.3 * 2 is 0.6, which rounds to step 1. The control counts its
    // items from 1, so its value is 2 and its text "B". Back again, "B" is one step of two, or
    // 0.5.
    mode.setValue (0.3f);
    EXPECT_EQ (script->getAttribute (1), 2.0f);
    EXPECT_EQ (mode.getText (0.3f, 10) + mode.getText (1.0f, 10), "BC");
    EXPECT_EQ (mode.getValueForText ("B"), 0.5f);

    // The name that the script gives for the host replaces the control's id; without one, the id
    // is used.
    EXPECT_EQ (mix.getName (20) + cutoff.getName (20), "Dry/WetCutoff");
    EXPECT_EQ (mix.getNumSteps(), 100);

    // The second write is the host's last one again, but no longer the control's value.
    mix.setValue (0.504f);
    script->setAttribute (2, 0.9f, juce::dontSendNotification);
    mix.setValue (0.504f);
    EXPECT_EQ (script->getAttribute (2), 0.5f);

    // The host keeps its parameters for as long as the plug-in lives, so they outlast the
    // processor. Without it, a write goes nowhere and the value reads 0.
    controller.getMainSynthChain()->getMidiProcessorChain().getHandler()->remove (script);
    mix.setValue (1.0f);
    EXPECT_EQ (mix.getValue(), 0.0f);
}

TEST (HostParameter, TakesItsDefaultFromTheDefaultPresetAndTellsTheHostOfAnotherThreadsChangeFromTheMessageThread)
{
    auto project = makeTestProject();
    project.defaultUserPreset = "Init";
    TestController controller (project);
    auto* script = static_cast<JavascriptMidiProcessor*> (controller.getMainSynthChain()->getMidiProcessorChain().getHandler()->add (
        std::make_unique<JavascriptMidiProcessor> (&controller, "S")));
    script->getSnippet (0)->replaceContent (R"(Content.addKnob ("Gain", 0, 0).setRange (0, 10, 0.1);)");
    script->compileScript();
    ASSERT_EQ (script->getLastErrorMessage(), "");

    Plugin plugin;
    // Belongs to the plug-in once it has been added, as JUCE's processors delete their parameters.
    auto* gain = new ScriptedControlAudioParameter (ScriptedControlAudioParameter::describe (*script->getScriptingContent()->getComponentAt (0)),
                                                    *script, 0);
    plugin.addParameter (gain);
    EXPECT_EQ (gain->getVersionHint(), 0);

    // The preset finds the script processor by its id "S" and the control by "Gain". 4 in a range
    // from 0 to 10 is 0.4 for the host.
    controller.getUserPresetHandler().initDefaultPresetManager (
        juce::ValueTree::fromXml ("<Preset><Content Processor='S'><Control id='Gain' value='4'/></Content></Preset>"));
    EXPECT_FLOAT_EQ (gain->getDefaultValue(), 0.4f);

    // The thread has ended before the check, so the value is certainly queued. It is told when the
    // message loop runs, which is why nothing has been heard yet.
    std::thread ([gain] { gain->queueValueForHost (5.0f); }).join();
    EXPECT_TRUE (plugin.heard.empty()) << "not from the thread that changed it";
    ASSERT_TRUE (pumpUntil ([&] { return ! plugin.heard.empty(); }));
    EXPECT_FLOAT_EQ (plugin.heard.back(), 0.5f);
    EXPECT_TRUE (plugin.wasOnMessageThread);

    controller.getMainSynthChain()->getMidiProcessorChain().getHandler()->remove (script);
    EXPECT_FLOAT_EQ (gain->getDefaultValue(), 0.4f) << "the preset outlives the processor";
}

TEST (HostParameter, WhatTheHostSetsOnceARestoreIsCarriedOutComesAfterWhatItSetWhileTheRestoreWaited)
{
    // The host sets two knobs while a restore waits, and the restorer's thread hands the values over with the restore.
    // That thread is held once it has handed over the first: a host that sets the second again meanwhile, its call
    // ordered after everything it called before, has that value in force, wherever the restorer's thread had got to.
    TestController controller;
    auto* script = static_cast<JavascriptMidiProcessor*> (controller.getMainSynthChain()->getMidiProcessorChain().getHandler()->add (
        std::make_unique<JavascriptMidiProcessor> (&controller, "S")));
    script->getSnippet (0)->replaceContent (R"(Content.addKnob ("A", 0, 0).setRange (0, 1, 0.01);
Content.addKnob ("B", 0, 0).setRange (0, 1, 0.01);)");
    script->compileScript();
    ASSERT_EQ (script->getLastErrorMessage(), "");

    Plugin plugin;
    // One place for each knob, in which a value set during a restore is kept until the restorer
    // hands it over. The last argument of each parameter below is its place.
    RestoredValues values (2);
    StateRestorer restorer;
    ScriptedControlAudioParameter* knobs[2] {};

    for (int index = 0; index < 2; ++index)
    {
        const auto control = ScriptedControlAudioParameter::describe (*script->getScriptingContent()->getComponentAt (index));
        knobs[index] = new ScriptedControlAudioParameter (control, *script, index, &restorer, &values, (size_t) index);
        plugin.addParameter (knobs[index]);
    }

    // These put the two threads in order: the restore has begun, the host has set both knobs, the
    // first value has been handed over, the second may follow.
    std::atomic<bool> applying { false }, valuesSet { false }, handingOver { false }, goOn { false };
    const auto waitFor = [] (const std::atomic<bool>& flag)
    {
        while (! flag)
            std::this_thread::yield();
    };

    restorer.start (
        [&] (const juce::MemoryBlock&)
        {
            // Stays in the restore until both knobs have been set, so the host's values fall into
            // the time in which it is pending. The restored 0.2 and 0.3 are written after them and
            // would win without the hand-over.
            applying = true;
            waitFor (valuesSet);
            script->setAttribute (0, 0.2f, juce::dontSendNotification);
            script->setAttribute (1, 0.3f, juce::dontSendNotification);
        },
        [&] (std::uint64_t restore)
        {
            knobs[0]->takeValueSetDuringRestore (restore);

            // The exchange holds the thread on the first pass alone; a further pass goes straight
            // through. At this point knob 0 has been handed over and knob 1 still has its older
            // value to come.
            if (! handingOver.exchange (true))
                waitFor (goOn);

            knobs[1]->takeValueSetDuringRestore (restore);
        });

    // Whatever fails, the restorer's thread goes on, and ends before the parameters do.
    struct Ending
    {
        // Declared last among the objects that the callbacks use, so it is destroyed first, also
        // when an assertion leaves the test early. The flags come before stop(), as a thread still
        // waiting for one of them could not end.
        ~Ending()
        {
            valuesSet = goOn = true;
            restorer.stop();
        }

        std::atomic<bool>& valuesSet;
        std::atomic<bool>& goOn;
        StateRestorer& restorer;
    } const ending { valuesSet, goOn, restorer };

    // The content doesn't matter, as the function above ignores the state and sets fixed values.
    const char bytes[] = "state";
    restorer.post (bytes, sizeof (bytes));
    ASSERT_TRUE (pumpUntil ([&] { return applying.load(); }));
    knobs[0]->setValue (0.61f);
    knobs[1]->setValue (0.72f);
    valuesSet = true;

    ASSERT_TRUE (pumpUntil ([&] { return handingOver.load(); }));
    EXPECT_TRUE (restorer.isPending()) << "carried out before what the host set was in force";
    // The crucial write: 0.72 is still waiting to be handed over. If the restorer's thread put it
    // in force afterwards, the knob would end on the older value.
    knobs[1]->setValue (0.83f);
    goOn = true;

    ASSERT_TRUE (pumpUntil ([&] { return ! restorer.isPending(); }));
    EXPECT_FLOAT_EQ (script->getAttribute (0), 0.61f);
    EXPECT_FLOAT_EQ (script->getAttribute (1), 0.83f) << "a value set earlier came after it";
    EXPECT_FLOAT_EQ (knobs[1]->getValue(), 0.83f);
}

TEST (HostParameter, WhatAHostsAudioThreadSetsWhileARestoreWaitsTakesNoLockAndComesAfterTheRestoreOrIsLeftOut)
{
    // A host's audio thread sets knobs while restores wait: before its first block, when the plug-in doesn't know it
    // yet, as a host that sends automation ahead of the first block does; between two blocks and inside one, before the
    // block that stamps the restore and after it; and while the restorer's thread makes the hand-over's last pass. None
    // of it may wait or allocate. What it sets after the stamp, or before it has played at all, comes after the restore.
    // What it sets before the stamp was sent with a block that the host began as it asked for the restore, or before,
    // and what comes in the last pass can't be kept without waiting: there the restored value holds. Each restore's state
    // sets every knob to the level that it holds.
    struct Link final : HostLink
    {
        // The controller asks for the play head while it renders, which gives the test a point
        // inside the block, on the thread that renders it. It gets null, as there is no play head
        // to offer.
        juce::AudioPlayHead* getHostPlayHead() override
        {
            if (insideBlock != nullptr)
                std::exchange (insideBlock, nullptr)();

            return nullptr;
        }

        std::function<void()> insideBlock; ///< Runs once, inside the next block that the controller renders.
    };

    /** Runs what it is given on a thread of its own, one call at a time, as a host's audio thread does its work. */
    class HostAudioThread
    {
    public:
        HostAudioThread() : thread ([this] (const std::stop_token& stop) { run (stop); }) {}

        /** Returns once the call has run, or fails where it has not in time. */
        void call (std::function<void()> function)
        {
            // The job is written before the flag is set with release order, and the thread reads
            // the flag with acquire order before it calls the job, so it sees the whole function.
            // Waiting for the flag to fall also keeps calls from overlapping.
            job = std::move (function);
            busy.store (true, std::memory_order_release);
            EXPECT_TRUE (pumpUntil ([this] { return ! busy.load (std::memory_order_acquire); })) << "the audio thread waited";
        }

    private:
        void run (const std::stop_token& stop)
        {
            // Polls, so that the thread is the same one for all calls: the controller tells the
            // audio thread by its identity.
            for (; ! stop.stop_requested(); std::this_thread::yield())
                if (busy.load (std::memory_order_acquire))
                {
                    job();
                    // Cleared after the job, so the caller finds everything that the job wrote
                    // once its wait is over.
                    busy.store (false, std::memory_order_release);
                }
        }

        std::function<void()> job;
        std::atomic<bool> busy { false };
        // Declared last, so the job and the flag exist before the thread starts. On destruction it
        // is the first to go: a jthread asks for the stop and joins.
        std::jthread thread;
    };

    constexpr int numKnobs = 4, blockSize = 256;
    Link link;
    TestController controller;
    controller.setBufferSpecifications (44100.0, blockSize);
    controller.setHost (&link);

    auto* script = static_cast<JavascriptMidiProcessor*> (controller.getMainSynthChain()->getMidiProcessorChain().getHandler()->add (
        std::make_unique<JavascriptMidiProcessor> (&controller, "S")));
    script->getSnippet (0)->replaceContent (R"(for (i = 0; i < 4; i++) Content.addKnob ("K" + i, 0, 0).setRange (0, 1, 0.01);)");
    script->compileScript();
    ASSERT_EQ (script->getLastErrorMessage(), "");

    Plugin plugin;
    RestoredValues values (numKnobs);
    StateRestorer restorer;
    std::array<ScriptedControlAudioParameter*, numKnobs> knobs {};

    for (int index = 0; index < numKnobs; ++index)
    {
        const auto control = ScriptedControlAudioParameter::describe (*script->getScriptingContent()->getComponentAt (index));
        knobs[(size_t) index] = new ScriptedControlAudioParameter (control, *script, index, &restorer, &values, (size_t) index);
        plugin.addParameter (knobs[(size_t) index]);
    }

    // The host plays without a pause, whenever the blocks come.
    restorer.getHostActivity().setClock ([]() noexcept { return HostActivity::Clock::time_point(); });
    restorer.prepare (44100.0, blockSize);

    // The first two hold a restore while its state is applied. The others hold it in the last pass
    // of the hand-over, in the one section that asks for it.
    std::atomic<bool> applying { false }, applyMayEnd { false }, holdLastPass { false }, inLastPass { false }, lastPassMayEnd { false };
    const auto waitFor = [] (const std::atomic<bool>& flag)
    {
        while (! flag)
            std::this_thread::yield();
    };

    restorer.start (
        [&] (const juce::MemoryBlock& state)
        {
            // Tells post() that the restore is under way, then waits until the test has set what
            // it wants to set meanwhile.
            applying = true;
            waitFor (applyMayEnd);

            // The state is a single float, the level that post() sent, and it goes to all knobs.
            for (int index = 0; index < numKnobs; ++index)
                script->setAttribute (index, *static_cast<const float*> (state.getData()), juce::dontSendNotification);
        },
        [&, pass = 0] (std::uint64_t restore) mutable
        {
            for (auto* knob : knobs)
                knob->takeValueSetDuringRestore (restore);

            // The hand-over makes two passes for each restore, and the count runs on from one
            // restore to the next, so an even number is a last pass. It is held after the knobs
            // have been asked, when a value set now finds no further pass.
            if (++pass % 2 == 0 && holdLastPass)
            {
                inLastPass = true;
                waitFor (lastPassMayEnd);
            }
        });

    HostAudioThread audio;

    // Whatever fails, the restorer's thread goes on, and ends before the parameters and the audio thread do.
    struct Ending
    {
        ~Ending()
        {
            applyMayEnd = lastPassMayEnd = true;
            restorer.stop();
        }

        std::atomic<bool>& applyMayEnd;
        std::atomic<bool>& lastPassMayEnd;
        StateRestorer& restorer;
    } const ending { applyMayEnd, lastPassMayEnd, restorer };

    // The controller knows the thread once it has rendered a block on it.
    bool hasPlayed = false;

    const auto set = [&] (int knob, float value)
    {
        // Makes sure that the case is the one meant: before the first block the controller takes
        // this thread for any other, and from then on for the audio thread.
        EXPECT_EQ (controller.getKillStateHandler().isAudioThread(), hasPlayed);
        // Both guards cover the write alone, as the check above and the test's own calls may
        // allocate or wait.
        const AllocationGuard noAllocation;
        const WaitGuard noWaiting;
        knobs[(size_t) knob]->setValue (value);
    };

    const auto setBetweenBlocks = [&] (int knob, float value) { audio.call ([&, knob, value] { set (knob, value); }); };

    // As the plug-in plays a block, and the host sets the knob in it where one is given.
    bool setInside = false;

    const auto playBlock = [&] (int knob = -1, float value = 0.0f)
    {
        if (knob >= 0)
            link.insideBlock = [&, knob, value]
            {
                set (knob, value);
                setInside = true;
            };

        audio.call (
            [&]
            {
                // The order that the plug-in keeps around its rendering. A waiting restore is
                // stamped by the block, so a knob set from inside render() comes after the stamp.
                restorer.beginBlock();
                controller.render (blockSize);
                restorer.endBlock (blockSize);
            });

        hasPlayed = true;

        // Without this check a hook that never ran would leave the knob at the restored value and
        // look like a value left out. The exchange clears the flag for the next block.
        EXPECT_EQ (std::exchange (setInside, false), knob >= 0) << "no block was rendered";
    };

    // Each returns once the restorer's thread has got there.
    const auto post = [&] (float level)
    {
        // Taken back before the post, as the restorer's thread may start at once and would run
        // through flags left from the restore before.
        applying = applyMayEnd = lastPassMayEnd = false;
        restorer.post (&level, sizeof (level));
        return pumpUntil ([&] { return applying.load(); });
    };

    const auto finish = [&]
    {
        applyMayEnd = lastPassMayEnd = true;
        return pumpUntil ([&] { return ! restorer.isPending(); });
    };

    const auto expectKnobs = [&] (std::array<float, numKnobs> expected)
    {
        for (int index = 0; index < numKnobs; ++index)
            EXPECT_FLOAT_EQ (script->getAttribute (index), expected[(size_t) index]) << "knob " << index;
    };

    {
        SCOPED_TRACE ("before the first block");
        ASSERT_TRUE (post (0.1f));
        // No block has been played, so nothing has been stamped, and the value is kept: knob 0
        // ends on 0.61 and the others on the restored 0.1.
        setBetweenBlocks (0, 0.61f);
        ASSERT_TRUE (finish());
        expectKnobs ({ 0.61f, 0.1f, 0.1f, 0.1f });
    }

    {
        SCOPED_TRACE ("between blocks and inside one");
        // Makes the audio thread known to the controller before the restore is posted.
        playBlock();
        ASSERT_TRUE (post (0.2f));
        // Comes before the block that stamps the restore, so the restored 0.2 holds for knob 1.
        setBetweenBlocks (1, 0.62f);
        // This block stamps the second restore as it begins. Knob 2 is set inside it and knob 3
        // after it, so both keep their own values.
        playBlock (2, 0.63f);
        EXPECT_EQ (restorer.getStamp().getLastStamped(), 2u);
        setBetweenBlocks (3, 0.64f);
        ASSERT_TRUE (finish());
        expectKnobs ({ 0.2f, 0.2f, 0.63f, 0.64f });
    }

    // Once the restore is heard, the next one is stamped.
    for (int block = 0; block * blockSize < 2 * 4410 && restorer.getStamp().getLastReleased() < 2; ++block)
        playBlock();

    ASSERT_EQ (restorer.getStamp().getLastReleased(), 2u);

    {
        SCOPED_TRACE ("in the last pass");
        holdLastPass = true;
        ASSERT_TRUE (post (0.3f));
        // Stamps the third restore, so the two writes below would count as later than it. What
        // leaves them out is the last pass alone.
        playBlock();
        ASSERT_EQ (restorer.getStamp().getLastStamped(), 3u);
        applyMayEnd = true;
        ASSERT_TRUE (pumpUntil ([&] { return inLastPass.load(); }));
        // One write between blocks and one inside a block. The knobs have been asked for the last
        // time, so both are dropped without a wait and the restored 0.3 stays.
        setBetweenBlocks (0, 0.65f);
        playBlock (1, 0.66f);
        ASSERT_TRUE (finish());
        expectKnobs ({ 0.3f, 0.3f, 0.3f, 0.3f });
    }
}

TEST (HostParameter, TellsTheHostTheNearestEndOfItsRangeAndNotTheEchoOfItsOwnChange)
{
    /** Passes a control's changes to its host parameter, as the plug-in does. */
    struct Link final : HostLink
    {
        // Closes the circle that the test is about: the host sets the parameter, that changes the
        // control, and the control's change would come back here and be told to the host again.
        void setScriptedPluginParameter (const juce::Identifier&, float value) override
        {
            forwarded.push_back (value);
            parameter->queueValueForHost (value);
        }

        ScriptedControlAudioParameter* parameter = nullptr;
        std::vector<float> forwarded;
    };

    Link link;
    TestController controller;
    auto* script = static_cast<JavascriptMidiProcessor*> (controller.getMainSynthChain()->getMidiProcessorChain().getHandler()->add (
        std::make_unique<JavascriptMidiProcessor> (&controller, "S")));
    script->getSnippet (0)->replaceContent (R"(const var k = Content.addKnob ("Gain", 0, 0);
k.setRange (0, 10, 0.1);
k.set ("isPluginParameter", true);)");
    script->compileScript();
    ASSERT_EQ (script->getLastErrorMessage(), "");

    auto* knob = script->getScriptingContent()->getComponentAt (0).get();
    Plugin plugin;
    link.parameter = new ScriptedControlAudioParameter (ScriptedControlAudioParameter::describe (*knob), *script, 0);
    plugin.addParameter (link.parameter);
    controller.setHost (&link);

    // With a range from 0 to 10, 12 is told as 1, -3 as 0 and 2.5 as 0.25. This is the message
    // thread, so the host hears it within the call, without pumping. The exchange empties the list
    // for the next value.
    for (const auto& [value, told] : { std::pair { 12.0f, 1.0f }, { -3.0f, 0.0f }, { 2.5f, 0.25f } })
    {
        link.parameter->queueValueForHost (value);
        ASSERT_FALSE (plugin.heard.empty()) << value;
        EXPECT_FLOAT_EQ (std::exchange (plugin.heard, {}).back(), told) << value;
    }

    // A host that moves the control again while it is being told: that change stays with the control.
    plugin.whileTold = [&] { script->controlCallback (knob, 7.0); };
    // The host hears 0.4 and, while it is being told, moves the control to 7. That change is its
    // own, so it is neither forwarded nor told to it a second time.
    link.parameter->queueValueForHost (4.0f);
    EXPECT_EQ (plugin.heard, std::vector ({ 0.4f }));
    EXPECT_TRUE (link.forwarded.empty());

    // The same call outside a notification is forwarded and told as 0.6, which shows that the
    // suppression ended with the notification.
    script->controlCallback (knob, 6.0);
    EXPECT_EQ (link.forwarded, std::vector ({ 6.0f }));
    EXPECT_FLOAT_EQ (plugin.heard.back(), 0.6f);

    // Unhooked while the parameter still exists. The plug-in was declared after the controller, so
    // it goes first and takes the parameter with it, and the link would point to nothing.
    controller.setHost (nullptr);
}

TEST (FrontendProcessor, AProductWithoutItsPoolsSaysSoInItsWindow)
{
    // Has the project's information but none of its resource pools, which is what the overlay has
    // to report.
    Product product;
    product.info = makeTestProject();
    FrontendProcessor plugin (product);

    const std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    // The editor's first child is the container that is scaled as a whole; the overlay is one of
    // the layers in it.
    const auto& layers = editor->getChildComponent (0)->getChildren();
    const auto overlay = std::find_if (layers.begin(), layers.end(), [] (auto* layer) { return dynamic_cast<DeactiveOverlay*> (layer); });

    ASSERT_TRUE (overlay != layers.end() && (*overlay)->isVisible());
    // The wildcard stands for the folder, which differs between machines.
    EXPECT_TRUE (read (**overlay).matchesWildcard ("The file *ImageResources.dat can't be found.", false)) << read (**overlay);

    pumpPending();
    savePicture (paintToImage (*editor), "overlay");
}

TEST (FrontendProcessor, ABypassedPluginDelaysItsInputByTheLatencyThatItReports)
{
    Product product;
    product.info = makeTestProject();
    FrontendProcessor plugin (product);
    plugin.prepareToPlay (44100.0, 512);
    plugin.setLatencySamples (100);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    buffer.clear();
    // With a latency of 100 samples, the impulse at 10 comes out at 110, in the same block. The
    // one at 450 belongs at 550, beyond the 512 samples, so the right channel stays silent until
    // sample 38 of the next block.
    buffer.setSample (0, 10, 1.0f);
    buffer.setSample (1, 450, 0.5f);
    plugin.processBlockBypassed (buffer, midi);
    EXPECT_EQ (buffer.getSample (0, 110), 1.0f);
    EXPECT_EQ (buffer.getMagnitude (0, 0, 110), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (1, 0, 512), 0.0f);

    // The next block carries on with what the last one held back.
    buffer.clear();
    plugin.processBlockBypassed (buffer, midi);
    EXPECT_EQ (buffer.getSample (1, 450 + 100 - 512), 0.5f);
    EXPECT_EQ (buffer.getMagnitude (0, 0, 512), 0.0f);
}

namespace
{
// The host's clock stands still unless the test moves it.
std::atomic<std::int64_t> hostTicks { 0 };
// Reads its time from a variable outside the test, which the test moves by hand, so a pause
// doesn't depend on how fast the machine is.
HostActivity::Clock::time_point readHostClock() noexcept
{
    return HostActivity::Clock::time_point (HostActivity::Clock::duration (hostTicks.load()));
}
} // namespace

TEST (FrontendProcessor, TheInterfaceSleepsWhileTheHostPlaysNothingAndWakesWhenItPlaysAgain)
{
    Product product;
    product.info = makeTestProject();
    FrontendProcessor plugin (product);
    // Set before the first block, so that all the times to be compared come from the same clock.
    plugin.getStateRestorer().getHostActivity().setClock (&readHostClock);
    plugin.prepareToPlay (44100.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    const auto play = [&]
    {
        buffer.clear();
        plugin.processBlock (buffer, midi);
    };
    play();

    auto& controller = plugin.getMainController();
    auto* script = static_cast<JavascriptMidiProcessor*> (controller.getMainSynthChain()->getMidiProcessorChain().getHandler()->add (
        std::make_unique<JavascriptMidiProcessor> (&controller, "Interface")));
    // The panel has a timer that should stop while the interface sleeps. The knob makes the
    // callback's argument readable from here: 1 for asleep, 2 for awake, both different from the 0
    // before any call.
    script->getSnippet (0)->replaceContent (R"(
        const var ticking = Content.addPanel('Ticking', 0, 0);
        ticking.setTimerCallback(function() {});
        ticking.startTimer(50);
        const var told = Content.addKnob('Told', 0, 0);
        Content.setSuspendTimerCallback(function(suspended) { told.setValue(suspended ? 1 : 2); });)");
    bool compiled = false;
    // The compilation ends later than this call, so the test waits for its callback before it
    // reads the error or the components.
    script->compileScript ([&] (const auto&) { compiled = true; });
    ASSERT_TRUE (pumpUntil ([&] { return compiled; }));
    ASSERT_EQ (script->getLastErrorMessage(), "");

    auto& content = *script->getScriptingContent();
    auto& panel = dynamic_cast<ScriptPanel&> (*content.getComponentByName ("Ticking"));
    const auto told = [&] { return (int) content.getComponentByName ("Told")->getValue(); };
    const auto& updater = plugin.getSuspendUpdater();
    ASSERT_TRUE (panel.isTimerRunning());

    // A host that plays nothing for a second has paused.
    hostTicks += std::chrono::duration_cast<HostActivity::Clock::duration> (std::chrono::seconds (1)).count();
    // Waits for both, as the updater's state and the script's callback need not change in the same
    // moment.
    ASSERT_TRUE (pumpUntil ([&] { return updater.isSuspended() && told() == 1; }));
    EXPECT_FALSE (panel.isTimerRunning());

    play();
    ASSERT_TRUE (pumpUntil ([&] { return ! updater.isSuspended() && told() == 2; }));
    EXPECT_TRUE (panel.isTimerRunning());

    // So has one that suspends processing while its blocks still come.
    plugin.suspendProcessing (true);
    // Blocks alone don't wake the interface: this one arrives, but processing is suspended.
    play();
    ASSERT_TRUE (pumpUntil ([&] { return updater.isSuspended() && told() == 1; }));
    EXPECT_FALSE (panel.isTimerRunning());

    plugin.suspendProcessing (false);
    play();
    ASSERT_TRUE (pumpUntil ([&] { return ! updater.isSuspended() && told() == 2; }));
    EXPECT_TRUE (panel.isTimerRunning());

    controller.getMainSynthChain()->getMidiProcessorChain().getHandler()->remove (script);
}

TEST (FrontendProcessor, TheSettingsPagesZoomResizesItsWindow)
{
    const TemporaryHome home;
    Product product;
    product.info = makeTestProject();
    FrontendProcessor plugin (product);
    const std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    const auto& container = *editor->getChildComponent (0);

    // Builds the settings page from its JSON description, as a product's interface would, and
    // reaches through its panel to the zoom box.
    FloatingTile tile (&plugin.getMainController(), nullptr);
    tile.setContent (juce::JSON::parse (R"({ "Type": "CustomSettings" })"));
    auto& panel = dynamic_cast<CustomSettingsWindowPanel&> (*tile.getCurrentFloatingPanel());
    auto& zoom = dynamic_cast<juce::ComboBox&> (panel.getWindow().getControl (CustomSettingsWindow::Row::ScaleFactor));

    // The synchronous notification applies the zoom within the call, so the sizes can be checked
    // without pumping.
    zoom.setText ("125%", juce::sendNotificationSync);
    // The container keeps its own size and is scaled by a transform, and the editor grows around
    // it. The host sees the editor's size, so a container of 600 by 400 would need a window of 750
    // by 500.
    EXPECT_EQ (container.getTransform(), juce::AffineTransform::scale (1.25f));
    EXPECT_EQ (editor->getWidth(), juce::roundToInt ((float) container.getWidth() * 1.25f));
    EXPECT_EQ (editor->getHeight(), juce::roundToInt ((float) container.getHeight() * 1.25f));
    // An empty container would satisfy both size checks above with zeros.
    EXPECT_GT (container.getWidth(), 0);

    zoom.setText ("100%", juce::sendNotificationSync);
    EXPECT_EQ (editor->getWidth(), container.getWidth());
}

TEST_F (Overlay, OneClickClearsBothMessagesAndANewOneOutlastsTheFade)
{
    post (State::CustomErrorMessage, "First");
    post (State::CustomInformation, "Second");
    // Two conditions are active at once and the later one is shown. The button reads "Ignore"
    // while the error is among them; for the information alone, further down, it is "OK".
    EXPECT_EQ (read (overlay), "Second|Ignore");

    press (overlay, "Ignore");
    EXPECT_FALSE (controller.getLastOverlayMessage());
    // Set while the overlay is still fading out from the click. The end of that fade must not hide
    // the new message.
    overlay.setStateFlag (State::CustomInformation, true);

    auto fadeTimeHasPassed = false;
    // Waits past the end of the fade, since a fade that hides the overlay by mistake would do so
    // only then.
    juce::Timer::callAfterDelay (400, [&] { fadeTimeHasPassed = true; });
    ASSERT_TRUE (pumpUntil ([&] { return fadeTimeHasPassed; }));
    EXPECT_TRUE (overlay.isVisible());

    press (overlay, "OK");
    EXPECT_TRUE (pumpUntil ([&] { return ! overlay.isVisible(); }));
}

TEST_F (Overlay, AFolderWithTheSamplesEndsBothConditions)
{
    post (State::SamplesNotFound, "The sample a.wav was not found.");
    post (State::SamplesNotInstalled);
    EXPECT_TRUE (read (overlay).matchesWildcard ("Please click below*|Choose Sample Folder|Install Samples", false)) << read (overlay);

    const TemporaryFolder samples;
    controller.testPrompts.agrees = true;
    controller.testPrompts.file = samples.get();
    press (overlay, "Choose Sample Folder");

    // One folder has to clear both flags: had either stayed set, the overlay would still be
    // visible.
    ASSERT_TRUE (pumpUntil ([&] { return ! overlay.isVisible(); }));
    EXPECT_EQ (controller.getFrontendHandler().getSampleLocation(), samples.get());
    // The titles are collected in the order in which they were shown: the question, the chooser
    // and the confirmation.
    EXPECT_EQ (controller.testPrompts.titles.joinIntoString ("|"),
               "Have you installed the samples yet|Select Sample Location|Sample Folder changed");
}

TEST_F (Overlay, IgnoringMissingSamplesMarksThemFoundAndLeavesTheFolder)
{
    auto& frontend = controller.getFrontendHandler();
    const auto location = frontend.getSampleLocation();
    // Starts from the opposite state, so that the check after the click proves a change.
    frontend.setAllSamplesFound (false);
    post (State::SamplesNotFound, "The sample a.wav was not found.");

    press (overlay, "Ignore");
    EXPECT_TRUE (frontend.areAllSamplesFound());
    EXPECT_FALSE (overlay.isStateSet (State::SamplesNotFound));
    EXPECT_EQ (frontend.getSampleLocation(), location);
}

TEST (OverlayPicture, DimsAPictureOfWhatItCoversAndFadesOut)
{
    struct White final : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }
    } parent;

    TestController controller;
    DeactiveOverlay overlay (controller);
    parent.setSize (600, 400);
    // Added hidden. The overlay shows itself when a flag is set and takes its picture of the white
    // parent beneath it.
    parent.addChildComponent (overlay);
    overlay.setBounds (parent.getLocalBounds());

    const auto greyAt = [&] (int x, int y) { return juce::roundToInt (test::paintToImage (overlay).getPixelAt (x, y).getBrightness() * 255.0f); };

    // 0.66 black over white, give or take the noise, away from the text and the button.
    overlay.setStateFlag (State::CustomInformation, true);
    // 0.34 of white is left, and 0.34 * 255 is 87. The wait is for the fade-in, and the second
    // point shows that the whole area is covered.
    ASSERT_TRUE (pumpUntil ([&] { return std::abs (greyAt (20, 20) - 87) <= 12; })) << greyAt (20, 20);
    EXPECT_LE (std::abs (greyAt (580, 380) - 87), 12) << greyAt (580, 380);

    // Fading out, a tenth of that.
    overlay.setStateFlag (State::CustomInformation, false);
    // Measured at once, before the fade has moved on: a tenth of 0.66 is 0.066 black, which leaves
    // 0.934 * 255, or 238.
    EXPECT_LE (std::abs (greyAt (20, 20) - 238), 12) << greyAt (20, 20);
    EXPECT_TRUE (pumpUntil ([&] { return ! overlay.isVisible(); }));
}

TEST (SampleDataImporter, InstallsAnArchiveAndReportsABrokenOne)
{
    const TemporaryHome home;
    TestController controller;
    const auto archive =
        ArchiveBuilder().monolith ("Piano.ch1", encodeAudio (juce::FlacAudioFormat(), makeNote (2, 5000))).writeTo (home / "download");
    int numInstalled = 0;

    const auto install = [&] (const juce::String& expectedTitle)
    {
        // The dialog deletes itself when it is done, and the safe pointer then turns null.
        // Together with the message's title that marks the end, for success and failure alike.
        const juce::Component::SafePointer dialog (new SampleDataImporter (controller, [&] { ++numInstalled; }));
        dialog->archiveChooser.setCurrentFile (archive, false, juce::dontSendNotification);
        dialog->folderChooser.setCurrentFile (home / "samples", false, juce::dontSendNotification);
        dialog->getButton ("OK")->triggerClick();
        EXPECT_TRUE (pumpUntil ([&] { return dialog == nullptr && controller.testPrompts.titles.contains (expectedTitle); }));
    };

    install ("Samples successfully exported");
    EXPECT_TRUE ((home / "samples/Piano.ch1").existsAsFile());
    EXPECT_EQ (controller.getFrontendHandler().getSampleLocation(), home / "samples");

    // The same path now holds plain text, so the second run fails while it reads the archive. The
    // count staying at 1 shows that the callback runs for a successful installation alone.
    archive.replaceWithText ("no archive");
    install ("Export Error");
    EXPECT_EQ (numInstalled, 1);
}
TEST (FrontendPrompts, EachInstancesDialogsTakeThatInstancesLook)
{
    struct Scripted final : juce::LookAndFeel_V4
    {
    };

    struct Held final : juce::ReferenceCountedObject
    {
    };

    TestController scripted, plain;

    // Both controllers could make a scripted look. What sets them apart is that one of them has a
    // current look object, so a choice kept in common for all instances would fail one of the two
    // checks.
    for (auto* controller : { &scripted, &plain })
        controller->getService<ScriptLookAndFeelMaker>().create = [] (MainController&) { return std::make_unique<Scripted>(); };

    scripted.setCurrentScriptLookAndFeel (new Held());

    const auto showAndRead = [] (MainController& controller)
    {
        FrontendPrompts prompts (controller);
        juce::Component window;
        window.setSize (400, 300);
        showInWindow (window);
        prompts.setWindow (&window);
        prompts.showMessage ("Title", "Text", Prompts::Severity::Info);

        juce::AlertWindow* alert = nullptr;

        for (auto* child : window.getChildren())
            if (auto* found = dynamic_cast<juce::AlertWindow*> (child))
                alert = found;

        const auto isScripted = alert != nullptr && dynamic_cast<Scripted*> (&alert->getLookAndFeel()) != nullptr;

        // Closes the dialog as a button would, and the pumping below lets its end be dealt with
        // while the window still exists.
        if (alert != nullptr)
            alert->exitModalState (1);

        pumpPending();
        return isScripted;
    };

    EXPECT_TRUE (showAndRead (scripted));
    EXPECT_FALSE (showAndRead (plain));
    scripted.setCurrentScriptLookAndFeel (nullptr);
}

using ScriptDialogs = ScriptFixture;

TEST_F (ScriptDialogs, AQuestionIsAnsweredByTheButtonOrKeyThatClosesItAndAMessageHasOnlyOk)
{
    FrontendPrompts prompts (controller);
    juce::Component window;
    window.setSize (400, 300);
    showInWindow (window);
    prompts.setWindow (&window);
    controller.setPrompts (&prompts);
    // The array collects the answers of all cases, so each expected text repeats the earlier ones.
    // An answer given twice, or by the wrong dialog, would show in it.
    compile ("var answers = [];");

    // Takes a modal window alone, so a dialog that has been answered but not yet deleted isn't
    // mistaken for an open one.
    const auto findAlert = [&window]() -> juce::AlertWindow*
    {
        for (auto* child : window.getChildren())
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (child); alert != nullptr && alert->isCurrentlyModal())
                return alert;

        return nullptr;
    };

    const auto clickButton = [] (juce::AlertWindow& alert, const juce::String& name)
    {
        juce::Button* button = nullptr;

        for (auto* child : alert.getChildren())
            if (auto* found = dynamic_cast<juce::TextButton*> (child); found != nullptr && found->getButtonText() == name)
                button = found;

        ASSERT_NE (button, nullptr) << name;
        // A real click in the middle of the button, sent through the window, so it fails if
        // something covers the button or the dialog can't be reached.
        WindowMouse (*button).click (button->getLocalBounds().getCentre().toFloat());
    };

    struct Case
    {
        const char* how;
        std::function<void (juce::AlertWindow&)> answer;
        const char* answers;
    };

    const Case cases[] = {
        { "Return", [] (juce::AlertWindow& a) { pressKey (a, juce::KeyPress::returnKey); }, "[true]" },
        { "Escape", [] (juce::AlertWindow& a) { pressKey (a, juce::KeyPress::escapeKey); }, "[true, false]" },
        { "OK", [&] (juce::AlertWindow& a) { clickButton (a, "OK"); }, "[true, false, true]" },
        { "Cancel", [&] (juce::AlertWindow& a) { clickButton (a, "Cancel"); }, "[true, false, true, false]" },
    };

    for (const auto& [how, answer, answers] : cases)
    {
        ASSERT_EQ (run ("Engine.showYesNoWindow('Sure?', 'Really', function(ok) { answers.push(ok); });"), "") << how;
        ASSERT_TRUE (pumpUntil ([&] { return findAlert() != nullptr; })) << how;
        auto* alert = findAlert();
        EXPECT_EQ (alert->getNumButtons(), 2) << how;
        answer (*alert);
        // The script's callback runs later than the click or key, so the test waits for the answer
        // to reach the array.
        ASSERT_TRUE (pumpUntil ([&] { return evaluate ("answers") == answers; })) << how << ": " << evaluate ("answers");
        EXPECT_EQ (findAlert(), nullptr) << how;
    }

    ASSERT_EQ (run ("Engine.showMessageBox('Note', 'Text', 1);"), "");
    ASSERT_TRUE (pumpUntil ([&] { return findAlert() != nullptr; }));
    auto* message = findAlert();
    ASSERT_EQ (message->getNumButtons(), 1);
    clickButton (*message, "OK");
    ASSERT_TRUE (pumpUntil ([&] { return findAlert() == nullptr; }));

    // With the plug-in's window closed, a question is declined at once.
    prompts.setWindow (nullptr);
    ASSERT_EQ (run ("Engine.showYesNoWindow('Sure?', 'Really', function(ok) { answers.push(ok); });"), "");
    EXPECT_TRUE (pumpUntil ([&] { return evaluate ("answers") == "[true, false, true, false, false]"; }));

    // The controller goes back to its own prompts before the local ones are destroyed, and what is
    // still queued runs while they exist.
    controller.setPrompts (&controller.testPrompts);
    pumpPending();
}

TEST (FrontendPrompts, TypingInTheNameDialogReplacesTheSuggestedName)
{
    TestController controller;
    FrontendPrompts prompts (controller);
    juce::Component window;
    window.setSize (400, 300);
    showInWindow (window);
    prompts.setWindow (&window);

    std::optional<juce::String> answer;
    prompts.askForText ("Enter name for Effect", "Which name?", "Effect", [&] (std::optional<juce::String> name) { answer = name; });
    pumpPending();

    // The dialog has to put the focus into its text field by itself, as the test types without
    // clicking first.
    auto* editor = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getName(), "Name");

    // Typing replaces the suggestion because the dialog has it selected; otherwise the answer
    // would hold "Effect" as well.
    typeText (*editor, "Reverb");
    pressKey (*editor, juce::KeyPress::returnKey);
    ASSERT_TRUE (pumpUntil ([&] { return answer.has_value(); }));
    EXPECT_EQ (*answer, "Reverb");
}

TEST (Registration, ModulatorsShowTheChainBarsIconOfTheirFamily)
{
    TemporaryHome home;
    TestController controller;
    registerRuntime (controller);

    auto& chain = controller.getMainSynthChain()->getGainChain();
    auto& factory = chain.getFactoryType()->getTypeNames();
    const ChainBarPathFactory icons;

    // One modulator of each family: started with the voice, running over time, and an envelope.
    // All three are made by the gain chain's own factory, whose index for the type has to be valid
    // before it is used.
    for (const auto& [type, name] : { std::pair { "Velocity", "voice-start-modulator" }, std::pair { "LFO", "time-variant-modulator" },
                                      std::pair { "SimpleEnvelope", "envelope" } })
    {
        const auto index = chain.getFactoryType()->getProcessorTypeIndex (type);
        ASSERT_TRUE (juce::isPositiveAndBelow (index, (int) factory.size())) << type;
        auto* added = chain.getHandler()->add (chain.getFactoryType()->createProcessor (index, type));
        ASSERT_NE (added, nullptr) << type;
        // Compares the outlines themselves, so a modulator passes if its symbol is drawn from the
        // same path as the chain bar's icon.
        EXPECT_TRUE (added->getSymbol() == icons.createPath (name)) << type;
    }
}

TEST (FrontendPrompts, TheDocumentationUpdateWindowTakesItsInstancesLook)
{
    struct Held final : juce::ReferenceCountedObject
    {
    };

    TemporaryHome home;
    TestController scripted, plain;

    for (auto* controller : { &scripted, &plain })
        registerRuntime (*controller);

    scripted.setCurrentScriptLookAndFeel (new Held());

    // Which look the update window takes: 1 scripted, 0 the plain alert look, -1 neither or no window.
    const auto lookOfUpdate = [] (MainController& controller)
    {
        auto& holder = controller.getService<ProjectDocDatabaseHolder>();

        // Nothing listens there, so the quiet update ends at once.
        holder.setProjectURL (juce::URL ("http://127.0.0.1:1/docs"));
        // Read straight after the update was started, while its window still exists.
        auto* window = holder.getUpdateWindow();
        auto* look = window != nullptr ? &window->getLookAndFeel() : nullptr;
        const auto kind = dynamic_cast<ScriptingObjects::ScriptedLookAndFeel::Laf*> (look) != nullptr ? 1
                          : dynamic_cast<AlertWindowLookAndFeel*> (look) != nullptr                   ? 0
                                                                                                      : -1;
        // The update has to end before the next controller is looked at and before this one is
        // destroyed. The look was read above, as the window may be gone by now.
        EXPECT_TRUE (pumpUntil ([&] { return ! holder.isUpdating(); }));
        return kind;
    };

    EXPECT_EQ (lookOfUpdate (scripted), 1);
    EXPECT_EQ (lookOfUpdate (plain), 0);
    scripted.setCurrentScriptLookAndFeel (nullptr);
}
} // namespace vexa::test
