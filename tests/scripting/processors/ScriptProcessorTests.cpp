/*
 * Runs a script module through its life: saving and restoring, compiling, handling notes, controls
 * and timers, following included files, and shutting down. The fixture supplies `controller` and
 * the module `script`; a test fills in callback texts, compiles them, and reads the outcome back
 * by evaluating expressions in the module's engine. Tests that create a TestAudioThread check the
 * work done on other threads, and wait for it by pumping messages or on a WaitableEvent. Queued
 * lambdas capture locals by reference, so that waiting also keeps those locals alive for as long
 * as they are used.
 */
#include "core/controller/CodeHandler.h"
#include "core/controller/settings/AudioProcessorDriver.h"
#include "scripting/content/Content.h"
#include "scripting/content/ScriptComponent.h"
#include "scripting/content/ScriptComponentEditBroadcaster.h"
#include "scripting/content/components/ScriptPanel.h"
#include "scripting/graphics/GraphicsRegistration.h"
#include "scripting/graphics/ScriptedLookAndFeel.h"
#include "scripting/language/runtime/RootObject.h"
#include "scripting/processors/JavascriptThreadPool.h"
#include "scripting/processors/ScriptFixture.h"
#include "support/MessageLoop.h"
#include "support/Painting.h"
#include "support/TemporaryFolder.h"

namespace vexa::test
{
namespace
{
using Script = JavascriptMidiProcessor;
using Event = VexaEvent::Type;
using Task = JavascriptThreadPool::Task::Type;
using ScriptProcessor = ScriptFixture;

// The empty bodies that a text needs before it can be split into callbacks. What stands in front
// of them becomes onInit: "var a = 7;" + emptyCallbacks gives an onInit of "var a = 7;". The order
// matters too, as KeepsATextThatItCannotSplit shows.
const juce::String emptyCallbacks = "function onNoteOn(){}function onNoteOff(){}function onController(){}function onTimer(){}"
                                    "function onControl(number, value){}";

// Builds a saved module with one slider, Knob, that appears twice: under Content with its value
// 0.25, and under UIData as part of the layout. The layout entry is what lets a script find Knob
// with Content.getComponent without adding it first.
juce::ValueTree makeState (const juce::String& text)
{
    auto state = juce::ValueTree::fromXml (R"(<Processor Type="ScriptProcessor" ID="Script">
        <Content><Control type="ScriptSlider" id="Knob" value="0.25"/></Content>
        <UIData><ContentProperties DeviceType="Desktop"><Component type="ScriptSlider" id="Knob"/></ContentProperties></UIData>
    </Processor>)");

    // The script goes in as a property after the XML is parsed, so its quotes and brackets need no
    // escaping.
    return state.setProperty ("Script", text, nullptr);
}
} // namespace

TEST_F (ScriptProcessor, SavesItsScriptAndValuesBeforeAndAfterItCompilesOnItsThread)
{
    // A script can only pause on the thread of the scripts. The parser drops an expression that starts with the console.
    struct PauseListener : JavascriptSleepListener
    {
        // Latches: once a pause has been seen, the flag stays true after the script resumes, so a
        // poll that comes late can't miss it.
        void sleepStateChanged (const juce::Identifier&, int, bool isSleeping) override { paused = paused || isSleeping; }
        bool paused = false;
    };

    // While the controller counts as building modules, the restore leaves the script uncompiled.
    // The first expectSaved therefore checks a module that has its text and values but has not run
    // yet.
    controller.setBuildingModules (true);
    script->restoreFromValueTree (
        makeState ("const var paused = true && Console.stop(true); const var knob = Content.getComponent('Knob');" + emptyCallbacks));
    controller.setBuildingModules (false);

    const auto expectSaved = [&]
    {
        const auto saved = script->exportAsValueTree();
        EXPECT_TRUE (saved["Script"].toString().startsWith (
            "const var paused = true && Console.stop(true); const var knob = Content.getComponent('Knob');function onNoteOn()"));
        EXPECT_EQ ((double) saved.getChildWithName ("Content").getChild (0)["value"], 0.25);
    };

    expectSaved();

    PauseListener listener;
    auto& pool = script->getThreadPool();
    pool.addSleepListener (&listener);
    // The audio thread lives only in the block below. The last compilation, after the block, is
    // checked straight away without waiting.
    bool compiled = false;

    {
        const TestAudioThread audio (controller);
        script->compileScript ([&] (const auto&) { compiled = true; });
        // The order matters: the script stands still inside onInit until resume(), so `compiled`
        // can't turn true before the pause was seen and ended.
        EXPECT_TRUE (pumpUntil ([&] { return listener.paused; }));
        pool.resume();
        EXPECT_TRUE (pumpUntil ([&] { return compiled; }));
    }

    pool.removeSleepListener (&listener);
    expectSaved();

    // Attribute 0 is the first component, Knob. Its 0.5 has to survive the next compilation,
    // rather than fall back to the 0.25 of the restored state.
    script->setAttribute (0, 0.5f, juce::dontSendNotification);
    script->compileScript();
    EXPECT_EQ (evaluate ("knob.getValue()"), "0.5");
}

// What registerAtParent gives is the processor's reference to the slot, which is the data the component shows.
TEST_F (ScriptProcessor, ARegisteredComponentsReferenceChangesWhatTheComponentShows)
{
    // The argument 1 picks the slot, which the pack then reports as its SliderPackIndex. A write
    // through `ref` must turn up in the pack itself.
    compile ("const var pack = Content.addSliderPack ('Pack', 0, 0); const var ref = pack.registerAtParent (1);");

    EXPECT_EQ (evaluate ("pack.get ('SliderPackIndex')"), "1");
    ASSERT_EQ (run ("ref.setValue (0, 0.25);"), "");
    EXPECT_EQ (evaluate ("pack.getSliderValueAt (0)"), "0.25");
}

// Restoring values after a compilation calls onControl for each knob. The call for `a` fails in
// missing() before it reaches the assignment, the call for `b` still runs, and so `seen` ends as
// 0.75 while both knobs have their values back.
TEST_F (ScriptProcessor, AControlThatFailsToRestoreIsReportedAndTheOthersAreRestored)
{
    setCallback (Script::onControl, "if (number == a) missing(); seen = value;");
    script->getSnippet (Script::onInit)
        ->replaceContent ("var seen = 0; const var a = Content.addKnob('A', 0, 0); const var b = Content.addKnob('B', 0, 0);");
    script->compileScript();

    script->setAttribute (0, 0.25f, juce::dontSendNotification);
    script->setAttribute (1, 0.75f, juce::dontSendNotification);
    // Clears what the first compilation logged, so that the onControl() line found at the end
    // comes from the second one.
    controller.getConsoleHandler().requestClear();
    script->compileScript();

    // Two separate states: the compilation itself succeeded, while a callback that ran after it
    // failed.
    EXPECT_TRUE (script->wasLastCompileOk() && script->hasFailed());
    EXPECT_EQ (evaluate ("[a.getValue(), b.getValue(), seen]"), "[0.25, 0.75, 0.75]");

    const auto& history = controller.getConsoleHandler().getHistory();
    EXPECT_TRUE (std::ranges::any_of (history, [] (const auto& line) { return line.text.startsWith ("onControl()"); }));
}

TEST_F (ScriptProcessor, AComponentThatTheLayoutLacksTakesItsRestoredValueWhenTheScriptAddsIt)
{
    auto state = makeState ("var seen = Content.addKnob('Fresh', 0, 0).getValue();" + emptyCallbacks);
    // A value without a layout entry: UIData lists only Knob, so Fresh doesn't exist until onInit
    // adds it, and its 0.5 has to be kept until then.
    state.getChildWithName ("Content").appendChild ({ "Control", { { "type", "ScriptSlider" }, { "id", "Fresh" }, { "value", 0.5 } } }, nullptr);
    script->restoreFromValueTree (state);

    // Seen within onInit, before the values of every component are restored after it.
    EXPECT_EQ (evaluate ("seen"), "0.5");
    EXPECT_EQ (evaluate ("Content.getComponent('Fresh').getValue()"), "0.5");
}

// A text that can't be split is still exported unaltered, so saving the module again loses
// nothing, while the callbacks keep what they held before.
TEST_F (ScriptProcessor, KeepsATextThatItCannotSplit)
{
    // The first text has none of the callbacks. The second has all five, but onTimer stands first
    // instead of fourth, so it is refused for its order alone.
    for (const auto& text : { juce::String ("var a = 1;"), "function onTimer(){}" + emptyCallbacks.replace ("function onTimer(){}", "") })
    {
        // Compiled anew for each text, so that the check of onInit starts from known content both
        // times.
        compile ("var before = 1;");
        script->restoreFromValueTree (makeState (text));

        EXPECT_EQ (script->exportAsValueTree()["Script"].toString(), text);
        EXPECT_EQ (script->getSnippet (Script::onInit)->getSnippetAsFunction(), "var before = 1;");
    }

    // The prompt is awaited by pumping messages, and one with this title is enough for both texts.
    EXPECT_TRUE (pumpUntil ([&] { return controller.testPrompts.titles.contains ("Invalid script"); }));
}

TEST_F (ScriptProcessor, AnEmptyTextLacksEveryCallbackAndChangesNone)
{
    compile ("var before = 1;");
    setCallback (Script::onTimer, "before = 2;");

    EXPECT_FALSE (script->parseSnippetsFromString (""));
    // onInit has no function header, so its text can be compared whole; the body of onTimer is
    // looked for inside its function.
    EXPECT_EQ (script->getSnippet (Script::onInit)->getSnippetAsFunction(), "var before = 1;");
    EXPECT_TRUE (script->getSnippet (Script::onTimer)->getSnippetAsFunction().contains ("before = 2;"));
}

// The state holds only a reference, "{EXTERNAL_SCRIPT}" and the file name. The text is fetched
// from the embedded scripts, and saving writes the reference again instead of the fetched text.
TEST_F (ScriptProcessor, AConnectedScriptIsStoredByName)
{
    controller.setEmbeddedScripts (
        { "ExternalScripts", {}, { { "Script", { { "FileName", "A.js" }, { "Content", "var a = 7;" + emptyCallbacks } } } } });
    script->restoreFromValueTree (makeState ("{EXTERNAL_SCRIPT}A.js"));

    EXPECT_EQ (evaluate ("a"), "7");
    EXPECT_EQ (script->exportAsValueTree()["Script"].toString(), "{EXTERNAL_SCRIPT}A.js");

    // Replacing the embedded file changes nothing in the running engine by itself; the new text
    // counts from the recompilation on.
    controller.setEmbeddedScripts (
        { "ExternalScripts", {}, { { "Script", { { "FileName", "A.js" }, { "Content", "var a = 8;" + emptyCallbacks } } } } });
    controller.recompileAllScripts();
    EXPECT_EQ (evaluate ("a"), "8") << "the file is read again before it compiles";

    // No embedded script has this name. The connection fails without disturbing the engine, so `a`
    // keeps its 8.
    script->setConnectedFile ("Missing.js");
    EXPECT_EQ (evaluate ("a"), "8");
}

// Covers both sources of an include: Kept.js comes from the embedded scripts, Broken.js from the
// disk by its full path. A watcher must exist for each one, even though the compilation fails in
// the second.
TEST_F (ScriptProcessor, TheWatchersOfAnIncludedFileGetItsTextAndTheErrorThatNamesIt)
{
    const TemporaryFolder folder;
    const auto path = (folder / "Broken.js").getFullPathName();
    ASSERT_TRUE (juce::File (path).replaceWithText ("var broken = ;"));
    controller.setEmbeddedScripts (
        { "ExternalScripts", {}, { { "Script", { { "FileName", "Kept.js" }, { "Content", "var kept = 1;" } } } } });

    script->getSnippet (Script::onInit)->replaceContent ("include(\"Kept.js\"); include(\"" + path + "\");");
    // Empty until the callback has come, which tells "not finished yet" from a finished
    // compilation that failed.
    std::optional<JavascriptProcessor::SnippetResult> outcome;
    script->compileScript ([&] (const auto& result) { outcome = result; });
    ASSERT_TRUE (pumpUntil ([&] { return outcome.has_value(); }));

    ASSERT_EQ (script->getNumWatchedFiles(), 2);
    // The watchers stand in the order of the include statements: 0 is Kept.js and 1 is Broken.js.
    const auto kept = script->getWatchedFile (0), broken = script->getWatchedFile (1);
    EXPECT_EQ (kept->getFileDocument().getAllContent(), "var kept = 1;");
    EXPECT_EQ (broken->getFileDocument().getAllContent(), "var broken = ;");
    EXPECT_TRUE (outcome->result.failed());
    // The error of the whole compilation is also stored with the file that caused it, and the file
    // that parsed keeps a good result.
    EXPECT_EQ (broken->compileResult.getErrorMessage(), outcome->result.getErrorMessage());
    EXPECT_TRUE (kept->compileResult.wasOk());

    // The watcher is picked by its path, so only the document of Broken.js takes the new text.
    script->setWatcherText (path, "var mended = 1;");
    EXPECT_EQ (broken->getFileDocument().getAllContent(), "var mended = 1;");
    EXPECT_EQ (kept->getFileDocument().getAllContent(), "var kept = 1;");
}

TEST_F (ScriptProcessor, AChangeToAnIncludedFileRecompilesTheModule)
{
    const TemporaryFolder folder;
    const auto file = folder / "Values.js";
    ASSERT_TRUE (file.replaceWithText ("var v = 1;"));
    compile ("include(\"" + file.getFullPathName() + "\");");
    ASSERT_TRUE (pumpUntil ([&] { return script->getNumWatchedFiles() == 1; }));
    EXPECT_EQ (evaluate ("v"), "1");

    ASSERT_TRUE (file.replaceWithText ("var v = 2;"));
    // Two writes in quick succession can end up with the same modification time. Moving it on by a
    // minute makes the second write recognisable as a change.
    ASSERT_TRUE (file.setLastModificationTime (file.getLastModificationTime() + juce::RelativeTime::minutes (1)));
    // Nothing here asks for a compilation: the value can only become 2 once the module has noticed
    // the new file by itself.
    EXPECT_TRUE (pumpUntil ([&] { return evaluate ("v") == "2"; }));
}

// A compilation gives the module a new engine, and a hit in that engine must still reach the
// module and its listeners. Hence the notification is repeated after each of two compilations.
TEST_F (ScriptProcessor, EachEngineTellsTheModuleOfTheBreakpointThatItHits)
{
    struct Listener final : VexaJavascriptEngine::Breakpoint::Listener, SafeChangeListener
    {
        void onBreakpointHit (int index) override { hits.push_back (index); }
        // Repaints arrive as change messages, so their count is awaited below, while the hits are
        // compared directly.
        void changeListenerCallback (SafeChangeBroadcaster*) override { ++repaints; }

        std::vector<int> hits;
        int repaints = 0;
    } listener;

    script->addBreakpointListener (&listener);
    script->getRepaintUpdater().addChangeListener (&listener);
    // Two breakpoints give the checks an index that is hit, 1, and one that must stay unmarked, 0.
    for (const auto line : { 1, 2 })
    {
        VexaJavascriptEngine::Breakpoint place;
        place.line = line;
        script->addBreakpoint (place);
    }

    for (const auto* text : { "var a = 1;", "var b = 2;" })
    {
        compile (text);
        script->getScriptEngine()->notifyBreakpointHit (1);
        EXPECT_TRUE (script->isBreakpointHit (1) && ! script->isBreakpointHit (0));
    }

    EXPECT_TRUE (pumpUntil ([&] { return listener.repaints > 0; }));

    // An index of -1 takes the mark off both breakpoints, and is passed on to the listeners like a
    // real hit, which makes the list 1, 1, -1.
    script->breakpointWasHit (-1);
    EXPECT_FALSE (script->isBreakpointHit (0) || script->isBreakpointHit (1));
    EXPECT_EQ (listener.hits, (std::vector { 1, 1, -1 }));
}

TEST_F (ScriptProcessor, AConnectedCompressedScriptIsInflatedAndSplit)
{
    const auto compress = [] (const juce::String& text)
    {
        juce::MemoryOutputStream bytes;

        {
            // The compressor writes its last bytes when it is destroyed. The inner block ends its
            // life before `bytes` is read; without it the data would be cut short.
            juce::GZIPCompressorOutputStream zlib (bytes);
            // Written as UTF-8 without a byte order mark, and with the line endings left as they
            // are.
            zlib.writeText (text, false, false, nullptr);
        }

        return bytes.getMemoryBlock().toBase64Encoding();
    };

    controller.setEmbeddedScripts ({ "ExternalScripts",
                                     {},
                                     { { "Script", { { "FileName", "A.cjs" }, { "Content", compress ("var a = 7;" + emptyCallbacks) } } },
                                       { "Script", { { "FileName", "Bad.cjs" }, { "Content", "12.not compressed" } } } } });

    script->setConnectedFile ("A.cjs");
    EXPECT_EQ (evaluate ("a"), "7");
    EXPECT_EQ (script->getSnippet (Script::onInit)->getSnippetAsFunction(), "var a = 7;");

    // Fails in two places: the first text can't be inflated, and the second inflates but lacks the
    // callbacks, so it can't be split. Neither may touch the running script, where `a` stays 7.
    EXPECT_FALSE (script->parseCompressedScript ("12.not compressed"));
    EXPECT_FALSE (script->parseCompressedScript (compress ("var a = 8;")));
    EXPECT_EQ (evaluate ("a"), "7");
}

// A.js and B.js include each other, so inlining without a record of what was already inlined would
// never end.
TEST_F (ScriptProcessor, IncludedFilesAreInlinedOnceBetweenTheirMarkers)
{
    const TemporaryFolder folder;
    ASSERT_TRUE ((folder / "A.js").replaceWithText ("var a = 1;include(\"{GLOBAL_SCRIPT_FOLDER}B.js\");"));
    ASSERT_TRUE ((folder / "B.js").replaceWithText ("var b = 2;include(\"{GLOBAL_SCRIPT_FOLDER}A.js\");"));
    // The placeholder in the include paths resolves to this setting, so it must be set before the
    // script is merged.
    controller.getSettingManager().getSettingsObject().setSetting ("GlobalScriptPath", folder.get().getFullPathName());

    // B includes A again, which is inlined already; a file that can't be read is inlined empty.
    script->getSnippet (Script::onInit)->replaceContent ("include(\"{GLOBAL_SCRIPT_FOLDER}A.js\");x;include(\"Missing.js\");");
    const juce::String global ("{GLOBAL_SCRIPT_FOLDER}");
    // B's own include of A leaves nothing behind, not even its semicolon: "var b = 2;" is followed
    // directly by the end marker.
    const auto inlinedB = "\n//{BEGIN}" + global + "B.js\nvar b = 2;\n//{END}" + global + "B.js\n";
    const auto inlinedA = "\n//{BEGIN}" + global + "A.js\nvar a = 1;" + inlinedB + "\n//{END}" + global + "A.js\n";
    const auto missing = juce::String ("\n//{BEGIN}Missing.js\n\n//{END}Missing.js\n");
    // Merging with "\n" puts onInit first and the other callbacks after it. onInit is a single
    // line here, so cutting through the first line break leaves just the others, to be appended to
    // the expected text.
    const auto otherCallbacks = script->mergeCallbacksToScript ("\n").fromFirstOccurrenceOf ("\n", false, false);

    EXPECT_EQ (script->getMergedScriptWithIncludes(), inlinedA + "x;" + missing + "\n" + otherCallbacks);
}

TEST_F (ScriptProcessor, AnEngineThatHoldsTheContentResetsItsComponentsAsItGoes)
{
    registerScriptGraphics (controller);
    compile ("const var laf = Content.createLocalLookAndFeel(); const var knob = Content.addKnob ('Knob', 0, 0);"
             "knob.setLocalLookAndFeel (laf);"
             "const var panel = Content.addPanel ('Panel', 0, 0); panel.setTimerCallback (function() {}); panel.startTimer (500);");
    const auto& components = script->getScriptingContent()->getComponents();
    // Components are listed in the order in which the script added them: 0 is the knob and 1 the
    // panel.
    auto& knob = *components[0];
    auto& panel = dynamic_cast<ScriptPanel&> (*components[1]);
    // Used as a probe: it gives an object while the knob has a local look, and null once that look
    // has been reset.
    ASSERT_NE (knob.createLocalLookAndFeel(), nullptr);
    ASSERT_TRUE (panel.isTimerRunning());

    // An engine of the module that does not hold its content leaves the components alone.
    std::make_unique<VexaJavascriptEngine> (script).reset();
    EXPECT_NE (knob.createLocalLookAndFeel(), nullptr);
    EXPECT_TRUE (panel.isTimerRunning());

    auto holder = std::make_unique<VexaJavascriptEngine> (script);
    // Registering the content as a native object is what makes this engine its holder. Destroying
    // the engine then resets the knob's look and stops the panel's timer, although the module's
    // own engine is still there.
    holder->addNativeObject ("Content", script->getScriptingContent());
    holder.reset();
    EXPECT_EQ (knob.createLocalLookAndFeel(), nullptr);
    EXPECT_FALSE (panel.isTimerRunning());
}

// The first job holds the script thread until a change to 0.75 is queued behind it, then restores
// Knob to 0.25. The waiting callback still carries 0.75; if it ran after the restore, `seen` would
// end as 0.75.
TEST_F (ScriptProcessor, ARestoreOutdatesTheCallbacksThatWait)
{
    setCallback (Script::onControl, "seen = value;");
    compile ("var seen; Content.addKnob('Knob', 0, 0);");

    const TestAudioThread audio (controller);
    juce::WaitableEvent changeIsQueued, served;

    // The comma operator runs the job, which returns nothing, and then supplies the Result that
    // the queue expects from a callback.
    const auto enqueue = [&] (std::function<void()> job)
    { script->enqueueCallback ([job] { return job(), juce::Result::ok(); }, ScriptHost::Priority::High); };

    enqueue (
        [&]
        {
            changeIsQueued.wait();
            script->restoreScriptContent (makeState ({}).getChildWithName ("Content"));
        });

    script->setAttribute (0, 0.75f, juce::dontSendNotification);
    // Queued at the same priority behind the restore and the outdated change, so its signal means
    // that both have had their turn, and that `changeIsQueued` is no longer in use by a job.
    enqueue ([&] { served.signal(); });
    changeIsQueued.signal();
    served.wait();

    EXPECT_EQ (evaluate ("seen"), "0.25");
}

// The role of interface is given up only by a compilation that succeeds without asking for it, as
// RecompilesOnItsThreadWhileAudioRunsAndNotesArrive shows. A syntax error must not take it away.
TEST_F (ScriptProcessor, StaysTheInterfaceThroughACompilationThatFails)
{
    compile ("Content.makeFrontInterface(100, 100);");
    script->getSnippet (Script::onInit)->replaceContent ("var = ;");
    script->compileScript();

    EXPECT_TRUE (script->hasFailed() && script->isFrontInterface());
}

TEST_F (ScriptProcessor, TheInterfacesBeingEditedAreLetGoByACompilationAndByTheModulesEnd)
{
    compile ("Content.addKnob('Knob', 0, 0);");

    // As the plug-in is set up: nothing here asks for the editing state before the editors do.
    auto* editing = controller.getServices().find<ScriptComponentEditBroadcaster>();
    ASSERT_NE (editing, nullptr);

    const auto select = [&]
    {
        // The component is looked up anew at each call, because a compilation lies between the two
        // selections.
        editing->setSelection (script->getScriptingContent()->getComponentAt (0).get());
        ASSERT_EQ (editing->getSelection().size(), 1u);
    };

    select();
    compile ("Content.addKnob('Knob', 0, 0);");
    EXPECT_TRUE (editing->getSelection().empty()) << "after a compilation";

    select();
    // Removing the module from its chain ends it, so the fixture's pointer is cleared at once.
    // `editing` is one of the controller's services and can still be asked afterwards.
    chain().getMidiProcessorChain().getHandler()->remove (script);
    script = nullptr;
    EXPECT_TRUE (editing->getSelection().empty()) << "after the module's end";
}

TEST_F (ScriptProcessor, ARecompilationForgetsTheCallablesOfTheScriptBefore)
{
    // Globals outlives the compilation and keeps the first broadcaster alive. The list must
    // therefore be emptied by the recompilation itself, and can't rely on the object's
    // destruction.
    compile ("Globals.kept = Engine.createBroadcaster({ id: 'Kept', args: ['a'] });");
    ASSERT_EQ (script->getRegisteredCallableObjects().size(), 1u);

    compile ("var fresh = Engine.createBroadcaster({ id: 'Fresh', args: ['a'] });");
    const auto callables = script->getRegisteredCallableObjects();

    ASSERT_EQ (evaluate ("Globals.kept != undefined"), "true") << "the shared object still holds the earlier one";
    ASSERT_EQ (callables.size(), 1u);
    // The engine is called directly here, instead of through the fixture's evaluate, so the script
    // lock is taken by hand and held for the whole comparison.
    const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
    EXPECT_EQ (callables.front()->asScriptValue(), script->getScriptEngine()->evaluate ("fresh"));
}

TEST_F (ScriptProcessor, ALockOrDeferBlockHoldsTheControllersLockOrPausesItsDispatchOnlyWhileItRuns)
{
    using LockHelpers::Type;
    compile ("");
    int heard = 0;
    // Listens for the same number, 4, that the probe sends. Both sides are synchronous, so `heard`
    // has already grown when the send returns, unless a block defers it.
    dispatch::library::ProcessorHandler::OtherChangeListener other ([&] (auto*) { ++heard; }, 4);
    other.listenTo (script->getDispatcher(), dispatch::DispatchType::sync);

    // Each probe sends a change to the script's own module, and notes which locks this thread holds and what was heard.
    juce::StringArray seen;
    // The function belongs to the engine that exists now, so it is added after the compilation.
    script->getScriptEngine()->getRoot().setMethod ("probe",
                                                     [&] (const juce::var::NativeFunctionArgs&)
                                                     {
                                                         script->getDispatcher().sendOtherChangeMessage (4, dispatch::DispatchType::sync);
                                                         juce::String held;

                                                         for (const auto type : { Type::ScriptLock, Type::SampleLock, Type::AudioLock })
                                                             held << (LockHelpers::isLockedByCurrentThread (&controller, type) ? "1" : "0");

                                                         seen.add (held + " " + juce::String (heard));
                                                         return juce::var();
                                                     });

    // The run holds the script lock already: a block that asks for it takes nothing, and gives nothing back.
    EXPECT_EQ (run ("{ .lock (2) probe(); { .lock (4) probe(); } } probe(); { .lock (1) probe(); } probe();"), "");
    // The digits stand for the script, sample and audio lock, and the number behind them is
    // `heard`. Inside .lock (2) the sample lock joins the script lock, .lock (4) adds the audio
    // lock, and after both blocks only the script lock is left: "100 3". The .lock (1) block
    // changes nothing, not even as it ends.
    EXPECT_EQ (seen, juce::StringArray ({ "110 1", "111 2", "100 3", "100 4", "100 5" }));

    seen.clear();
    // Taking the sample lock while holding the audio lock is the reverse of the order above, and
    // is refused. The probe inside never runs, and the next one reports "100 6": `heard` went from
    // 5 to 6 by that probe alone, and the audio lock was given back despite the error.
    EXPECT_EQ (run ("{ .lock (4) { .lock (2) probe(); } }"), "Error at acquiring SampleLock: PossibleDeadlock");
    EXPECT_EQ (run ("probe();"), "");
    EXPECT_EQ (seen, juce::StringArray ({ "100 6" }));

    // What the module sends inside a deferring block reaches its listener as the block ends, and not before.
    seen.clear();
    EXPECT_EQ (run ("{ .defer (\"*.Script.*.*\") probe(); probe(); } probe();"), "");
    // Both probes inside the block still see 6. As the block ends, their two changes arrive as a
    // single one, 7, and the probe after the block adds its own, 8.
    EXPECT_EQ (seen, juce::StringArray ({ "100 6", "100 6", "100 8" }));
}

TEST_F (ScriptProcessor, ReportsTheCallbackThatFailedToCompile)
{
    setCallback (Script::onNoteOff, "var = ;");
    std::optional<JavascriptProcessor::SnippetResult> outcome;
    script->compileScript ([&] (const auto& result) { outcome = result; });

    ASSERT_TRUE (pumpUntil ([&] { return outcome.has_value(); }));
    EXPECT_TRUE (outcome->result.failed());
    // Callbacks are counted from onInit as 0 and onNoteOn as 1, so 2 is onNoteOff.
    EXPECT_EQ (outcome->callbackIndex, 2);
    EXPECT_FALSE (script->wasLastCompileOk());
}

// onControl is empty here, so moving the knob runs no script and must not replace or clear the
// error that onNoteOn left.
TEST_F (ScriptProcessor, AControlWithoutACallbackLeavesAFailureStanding)
{
    setCallback (Script::onNoteOn, "missing();");
    compile ("Content.addKnob('Knob', 0, 0); const var self = Synth.getMidiProcessor('Script');");

    // Queued from the message thread, and at once from a script.
    for (const auto& moveKnob :
         std::initializer_list<std::function<void()>> { [&] { script->setAttribute (0, 0.5f, juce::dontSendNotification); },
                                                        [&] { evaluate ("self.setAttribute(0, 1)"); } })
    {
        // Fails again before each kind of move, so that each is checked against a fresh error.
        VexaEvent note (Event::NoteOn, 60, 100);
        script->processVexaEvent (note);
        ASSERT_TRUE (script->hasFailed());

        moveKnob();
        EXPECT_TRUE (script->hasFailed());
        EXPECT_TRUE (script->getLastErrorMessage().startsWith ("onNoteOn()"));
    }
}

TEST_F (ScriptProcessor, CallbacksReadAndChangeEvents)
{
    setCallback (Script::onNoteOn, "Message.setNoteNumber(Message.getNoteNumber() + 12); Message.setGain(-120); Message.makeArtificial();");
    setCallback (Script::onNoteOff, "Message.setNoteNumber(Message.getNoteNumber() + 12); Message.makeArtificial();");
    setCallback (Script::onController, "seen = [Message.getControllerNumber(), Message.getControllerValue()]; Message.makeArtificial();");
    compile ("var seen;");

    // Takes the event by value and returns it as the script left it, so each check compares its
    // own copy.
    const auto process = [&] (VexaEvent event)
    {
        script->processVexaEvent (event);
        return event;
    };

    const auto noteOn = process ({ Event::NoteOn, 60, 100 });
    // 60 + 12 gives 72, and the gain of -120 stops at the lower limit of -100. The key that counts
    // as held is still the played one, 60, and not 72.
    EXPECT_EQ (noteOn.getNoteNumber(), 72);
    EXPECT_EQ (noteOn.getGain(), -100);
    EXPECT_EQ (evaluate ("Synth.isKeyDown(60)"), "true");

    const auto noteOff = process ({ Event::NoteOff, 60, 0 });
    EXPECT_TRUE (noteOff.isArtificial() && ! noteOff.isIgnored());
    // The note-off for 60 is paired with the artificial note-on and takes over its id. The one for
    // 61 has no such note-on, so it is ignored.
    EXPECT_EQ (noteOff.getEventId(), noteOn.getEventId());
    EXPECT_TRUE (process ({ Event::NoteOff, 61, 0 }).isIgnored());

    // A pitch bend reaches onController as controller 128 with a 14-bit value: 0 + 64 * 128 =
    // 8192.
    process ({ Event::PitchBend, 0, 64 });
    expectInOrder ({ { "seen", "[128, 8192]" }, { "Message.getControllerNumber()", "128" }, { "Message.makeArtificial()", "0" } });
}

TEST_F (ScriptProcessor, ItsOwnTimerRunsUntilItFails)
{
    setCallback (Script::onTimer, "if (++ticks == 2) missing();");
    compile ("var ticks = 0;");
    script->setTimerIndex (1);

    // The event for slot 0 belongs to another timer and passes through. Those for slot 1 are all
    // consumed, including the last, but only two run the script: the second raises `ticks` to 2
    // and fails, and the third leaves it there.
    for (const auto slot : { 0, 1, 1, 1 })
    {
        auto event = VexaEvent::makeTimerEvent (slot, 0);
        script->processVexaEvent (event);
        EXPECT_EQ (event.isIgnored(), slot == 1);
    }

    EXPECT_EQ (evaluate ("ticks"), "2");
    EXPECT_TRUE (script->hasFailed());
}

// A deferred callback runs later and elsewhere, when the event has already gone on. The note
// number stays 60 for the caller, and the script reads 60 as well, even after its attempt to set
// 1.
TEST_F (ScriptProcessor, DeferredCallbacksCannotChangeTheEvent)
{
    setCallback (Script::onNoteOn, "Message.setNoteNumber(1); seen = Message.getNoteNumber();");
    compile ("var seen = 0;");
    script->setDeferred (true);
    const TestAudioThread audio (controller);

    VexaEvent event (Event::NoteOn, 60, 100);
    script->processVexaEvent (event);

    EXPECT_EQ (event.getNoteNumber(), 60);
    EXPECT_TRUE (pumpUntil ([&] { return evaluate ("seen") == "60"; }));
}

TEST_F (ScriptProcessor, RecompilesOnItsThreadWhileAudioRunsAndNotesArrive)
{
    auto* feeder = add<NoteFeeder> (chain().getMidiProcessorChain(), "Feeder");
    auto* counter = add<GainedNoteCounter> (chain().getMidiProcessorChain(), "Counter");
    setCallback (Script::onNoteOn, "Message.setGain(-6);");
    compile ("Content.makeFrontInterface(100, 100); Globals.count = 0;");
    EXPECT_TRUE (script->isFrontInterface());

    const TestAudioThread audio (controller);
    feeder->playsEveryBlock = true;
    // Globals keeps its count from one compilation to the next, so a result of 5 shows that each
    // of the five requests really ran onInit.
    script->getSnippet (Script::onInit)->replaceContent ("Globals.count += 1;");
    int numDone = 0;

    for (int i = 0; i < 5; ++i)
        script->compileScript ([&] (const auto&) { ++numDone; });

    ASSERT_TRUE (pumpUntil ([&] { return numDone == 5; }));
    EXPECT_EQ (evaluate ("Globals.count"), "5");
    // The new onInit no longer calls makeFrontInterface, so the successful compilation takes the
    // role away.
    EXPECT_FALSE (script->isFrontInterface());
    EXPECT_TRUE (pumpUntil ([&] { return controller.getKillStateHandler().isAudioRunning(); }));

    // The notes go on through the last engine.
    const auto numChanged = counter->count.load();
    EXPECT_TRUE (pumpUntil ([&] { return counter->count > numChanged + 3; }));
}

// "first" holds the script thread while the rest is queued. After it come the urgent tasks,
// "failure" and then "urgent", which runs although its script has just failed. The failure costs
// that script its low priority task "dropped", while "last" belongs to the other script and still
// runs.
TEST_F (ScriptProcessor, AFailureCostsOnlyThatScriptItsLesserTasks)
{
    auto* other = add<Script> (chain().getMidiProcessorChain(), "Other");
    const TestAudioThread audio (controller);
    auto& pool = script->getThreadPool();
    // Only the script thread adds to this list, and the test reads it after `done` is signalled,
    // so it needs no lock.
    juce::StringArray ran;
    juce::WaitableEvent started, released, done;

    const auto enqueue = [&] (Task type, Script* owner, const juce::String& name)
    {
        pool.enqueueTask (type, owner,
                          [&, name]
                          {
                              if (name == "first")
                                  started.signal(), released.wait();

                              ran.add (name == "first" ? juce::Thread::getCurrentThread()->getThreadName() : name);

                              if (name == "last")
                                  done.signal();

                              return name == "failure" ? juce::Result::fail (name) : juce::Result::ok();
                          });
    };

    enqueue (Task::HighPriorityCallback, other, "first");
    started.wait();
    enqueue (Task::LowPriorityCallback, script, "dropped");
    // Queued after "dropped" at the same priority, so once it has run, "dropped" would have run
    // too, had it been kept.
    enqueue (Task::LowPriorityCallback, other, "last");
    enqueue (Task::HighPriorityCallback, script, "failure");
    enqueue (Task::HighPriorityCallback, script, "urgent");
    released.signal();
    done.wait();

    EXPECT_EQ (ran.joinIntoString (", "), "Javascript Thread, failure, urgent, last");
}

TEST_F (ScriptProcessor, AModulationTargetTakesItsControlsValueInPlaceOfTheScript)
{
    setCallback (Script::onControl, "values.push(value);");
    compile ("var values = []; Content.addKnob('Knob', 0, 0);");
    auto* knob = script->getScriptingContent()->getComponentByName ("Knob").get();
    ASSERT_NE (knob, nullptr);

    // What the compilation gave the knob has been heard once a task queued after it has run.
    std::atomic<bool> caughtUp { false };
    script->enqueueCallback ([&caughtUp] { return caughtUp = true, juce::Result::ok(); }, ScriptHost::Priority::High);
    ASSERT_TRUE (pumpUntil ([&caughtUp] { return caughtUp.load(); }));
    ASSERT_EQ (run ("values = [];"), "");

    std::vector<double> forwarded;
    MacroControlledComponent::ModulationPopupData::Ptr target (new MacroControlledComponent::ModulationPopupData());
    target->valueFunction = [&forwarded] (double value) { forwarded.push_back (value); };
    knob->setModulationData (target);
    // While the modulation data is set, 0.5 goes to its valueFunction and onControl doesn't run,
    // so `values` stays empty.
    script->controlCallback (knob, 0.5);

    // Queued after the first, this one runs the script: had the first done so too, it would be seen first.
    knob->setModulationData (nullptr);
    script->controlCallback (knob, 0.25);
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("values.length") != "0"; }));
    EXPECT_EQ (evaluate ("values"), "[0.25]");
    EXPECT_EQ (forwarded, std::vector { 0.5 });
}

TEST_F (ScriptProcessor, TasksFromTheAudioThreadAndTasksThatACompilationFindsWaitingNeverRun)
{
    /** Queues a task for the pool from the audio thread, once it is asked to. */
    struct Enqueuer : Plain<MidiProcessor>
    {
        Enqueuer (MainController* controller, const juce::String& id) : Plain ("Enqueuer", controller, id) {}

        // Asks for the buffer pass, because preprocessBuffer is where this module queues its task
        // on the audio thread.
        bool wantsBufferPass() const override { return true; }
        void processVexaEvent (VexaEvent&) override {}

        void preprocessBuffer (VexaEventBuffer&, int) override
        {
            // The acquire pairs with the release store in the test: once `armed` reads true, the
            // pool, target and task set before it are visible here. `enqueued` limits the attempt
            // to one block.
            if (armed.load (std::memory_order_acquire) && ! enqueued)
            {
                pool->enqueueTask (Task::HighPriorityCallback, target, task);
                enqueued = true;
            }
        }

        JavascriptThreadPool* pool = nullptr;
        JavascriptProcessor* target = nullptr;
        JavascriptThreadPool::Task::Function task;
        std::atomic<bool> armed { false }, enqueued { false }; // armed once the members above are set, for the audio thread
    };

    auto& pool = script->getThreadPool();
    auto* enqueuer = add<Enqueuer> (chain().getMidiProcessorChain(), "Enqueuer");
    const TestAudioThread audio (controller);

    // Needed because the test looks into `ran` while the script thread may still be adding to it.
    std::mutex ranLock;
    juce::StringArray ran;
    juce::WaitableEvent started, released, done;

    const auto makeTask = [&] (const juce::String& name) -> JavascriptThreadPool::Task::Function
    {
        return [&, name]
        {
            if (name == "first")
                started.signal(), released.wait();

            {
                const std::lock_guard lock (ranLock);
                ran.add (name);
            }

            if (name == "last")
                done.signal();

            return juce::Result::ok();
        };
    };

    // The audio thread may not queue: its task is dropped, and one queued after it here runs.
    enqueuer->pool = &pool;
    enqueuer->target = script;
    enqueuer->task = makeTask ("from the audio thread");
    enqueuer->armed.store (true, std::memory_order_release);
    // Waits for the attempt itself, so that the refused task would stand ahead of "first" if it
    // had been accepted.
    ASSERT_TRUE (pumpUntil ([&] { return enqueuer->enqueued.load(); }));

    // A compilation drops the callbacks that it finds waiting for the old script.
    pool.enqueueTask (Task::HighPriorityCallback, script, makeTask ("first"));
    started.wait();
    pool.enqueueTask (Task::LowPriorityCallback, script, makeTask ("low"));
    pool.enqueueTask (Task::HighPriorityCallback, script, makeTask ("high"));
    pool.enqueueTask (Task::Compilation, script, makeTask ("compilation"));
    released.signal();

    // "last" must be queued only after the compilation has run; before that, it would be dropped
    // with the other waiting callbacks, and `done` would never be signalled.
    ASSERT_TRUE (pumpUntil ([&] { const std::lock_guard lock (ranLock); return ran.contains ("compilation"); }));
    pool.enqueueTask (Task::HighPriorityCallback, script, makeTask ("last"));
    ASSERT_TRUE (done.wait (60000));

    const std::lock_guard lock (ranLock);
    // Both "low" and "high" are missing: the priority of a waiting callback doesn't save it from a
    // compilation.
    EXPECT_EQ (ran.joinIntoString (", "), "first, compilation, last");
}

TEST_F (ScriptProcessor, ATaskWhoseProcessorIsGoneReportsThat)
{
    auto& pool = script->getThreadPool();
    std::atomic<bool> hasRun { false };
    controller.getConsoleHandler().requestClear();

    const TestAudioThread audio (controller);
    controller.getKillStateHandler().deferToThread (
        script,
        [&] (Processor*)
        {
            // The task has no owner. It is refused with "Processor deleted" in the console, and
            // its function isn't called.
            pool.enqueueTask (Task::HighPriorityCallback, nullptr, [&] { return hasRun = true, juce::Result::ok(); });
            return SafeFunctionCall::Status::OK;
        },
        TargetThread::SampleLoadingThread);

    const auto reported = [&]
    {
        for (const auto& line : controller.getConsoleHandler().getHistory())
            if (line.level == MainController::CodeHandler::Level::Error && line.text == "Processor deleted")
                return true;

        return false;
    };

    ASSERT_TRUE (pumpUntil (reported));
    EXPECT_FALSE (hasRun);
}

TEST_F (ScriptProcessor, ATaskThatTheLoadingThreadRunsAtOnceReportsItsFailure)
{
    auto& pool = script->getThreadPool();
    std::atomic<bool> hasRun { false };
    controller.getConsoleHandler().requestClear();

    const TestAudioThread audio (controller);
    controller.getKillStateHandler().deferToThread (
        script,
        [&] (Processor*)
        {
            // Tasks queued from the loading thread run within the call, so the errors appear in
            // the order of these lines. The empty function is reported as "invalid function", and
            // the task that succeeds adds nothing.
            pool.enqueueTask (Task::HighPriorityCallback, script, [] { return juce::Result::fail ("Urgent failed"); });
            pool.enqueueTask (Task::Compilation, script, {});
            pool.enqueueTask (Task::HighPriorityCallback, script, [] { return juce::Result::ok(); });
            script->enqueueCallback ([] { return juce::Result::fail ("Control failed"); }, ScriptHost::Priority::High);
            hasRun = true;
            return SafeFunctionCall::Status::OK;
        },
        TargetThread::SampleLoadingThread);
    // The flag is set after the four calls, so once it reads true the console history holds all
    // that they reported.
    ASSERT_TRUE (pumpUntil ([&] { return hasRun.load(); }));

    juce::StringArray reported;

    for (const auto& line : controller.getConsoleHandler().getHistory())
        if (line.level == MainController::CodeHandler::Level::Error && line.processor == script)
            reported.add (line.text);

    EXPECT_EQ (reported.joinIntoString (", "), "Urgent failed, invalid function, Control failed");
    EXPECT_EQ (script->getLastErrorMessage(), "Control failed");
}

TEST_F (ScriptProcessor, ShutsDownUnderAScriptThatNeverEnds)
{
    // The script first pauses and then loops for ever, so the shutdown has to get past a callback
    // that doesn't return by itself.
    setCallback (Script::onControl, "Console.stop(true); while (true) {}");
    // Keeps the knob out of the values restored after a compilation; restoring it would call the
    // endless onControl before the test has begun.
    compile ("Content.addKnob('Knob', 0, 0).set('saveInPreset', false);");

    {
        const TestAudioThread audio (controller);

        for (const auto value : { 0.1f, 0.2f, 0.3f })
            script->setAttribute (0, value, juce::dontSendNotification);

        // The shutdown must meet a script that is already running, and not just a queue of waiting
        // changes.
        ASSERT_TRUE (pumpUntil ([&] { return script->getThreadPool().isBusy(); }));
    }

    controller.shutDown();
    EXPECT_EQ (controller.getScriptTaskQueue(), nullptr);
}
TEST_F (ScriptProcessor, ControlsPaintThroughItsGlobalLookWhileItRecompilesOnItsThread)
{
    registerScriptGraphics (controller);
    // The paint function reads `colour` from the script that registered it, so a green pixel shows
    // that the current engine did the drawing.
    compile ("var colour = 0xFF00FF00;\nconst var look = Engine.createGlobalScriptLookAndFeel();\n"
             "look.registerFunction ('drawToggleButton', function (g, obj) { g.fillAll (colour); });");

    ScriptingObjects::ScriptedLookAndFeel::Laf look (&controller);
    juce::ToggleButton button;
    button.setSize (20, 20);
    button.setLookAndFeel (&look);
    EXPECT_EQ (paintToImage (button).getPixelAt (2, 2), juce::Colour (0xff00ff00));

    {
        const TestAudioThread audio (controller);
        int compiled = 0;

        for (int i = 0; i < 10; ++i)
        {
            bool done = false;
            script->compileScript ([&] (const auto&) { done = true; });

            // Paints again and again while the script thread compiles. The images aren't examined
            // here, as a paint may fall between two engines. pumpPending delivers the callback
            // that sets `done`; without it the loop would not end.
            while (! done)
            {
                paintToImage (button);
                pumpPending();
            }

            ++compiled;
        }

        EXPECT_EQ (compiled, 10);
    }

    EXPECT_EQ (paintToImage (button).getPixelAt (2, 2), juce::Colour (0xff00ff00));
    // A component doesn't own its look, so the pointer is taken back before `look` is destroyed.
    button.setLookAndFeel (nullptr);
}

} // namespace vexa::test
