/*
 * Runs scripts against the user preset functions of the engine and of the script's preset handler,
 * and checks what comes back as script values, soft errors, files and controller state. The
 * fixture compiles a base script and puts two presets on disk before each test; a test that needs
 * controls or callbacks compiles its own script over it. Loads through the engine wait until a
 * TestAudioThread exists, and their effects arrive later, so the tests pump the message loop
 * before they look. Soft errors are collected apart from the error that stops a script: run()
 * returns the latter, takeSoftErrors() the former.
 */
#include "core/controller/CodeHandler.h"
#include "core/controller/files/ProjectHandler.h"
#include "core/services/presets/UserPresetFiles.h"
#include "core/services/presets/UserPresetHandler.h"
#include "pools/expansions/ExpansionHandler.h"
#include "scripting/processors/ScriptFixture.h"
#include "support/MessageLoop.h"
#include "support/Recompiling.h"

namespace vexa::test
{
namespace
{
/** A compiled script, with the presets A and Bank/B in the presets folder. */
class UserPresets : public ScriptFixture
{
protected:
    // The globals `loaded` and `h` made here are what many tests below rely on. A test that calls
    // compile() again loses them and has to declare its own.
    void SetUp() override
    {
        compile ("Content.makeFrontInterface(600, 400); var loaded = []; var h = Engine.createUserPresetHandler();");
        folder.getChildFile ("Bank").createDirectory();
        PresetHandler::saveUserPresetFile (controller, folder.getChildFile ("A.preset"), false);
        PresetHandler::saveUserPresetFile (controller, folder.getChildFile ("Bank/B.preset"), false);
        // The direct save has written its file by the time it returns, unlike a save from the
        // script, so no pumping is needed here.
        ASSERT_TRUE (folder.getChildFile ("Bank/B.preset").existsAsFile());
    }

    // Initialised from the controller of the base class, which is constructed before this member,
    // so the path is ready when SetUp runs.
    const juce::File folder = ProjectHandler::getUserPresetDirectory (controller.getProjectInfo());
};
} // namespace

TEST_F (UserPresets, AreListedAndLoadedByTheirRelativeNames)
{
    const auto list = evaluate ("Engine.getUserPresetList()");
    // Both orders pass, so the test does not depend on the order in which the folder is read.
    // Names are relative to the preset folder, use a forward slash and have no extension.
    EXPECT_TRUE (list == "[A, Bank/B]" || list == "[Bank/B, A]") << list;
    EXPECT_EQ (evaluate ("Engine.getCurrentUserPresetName()"), "");

    // Before the first block, a plug-in is still starting.
    run ("Engine.loadUserPreset('Bank/B');");
    // Taking the soft errors also empties the list, which is why the check after the successful
    // load can expect none.
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ("Do not load user presets at startup."));

    // Lives until the end of the test, so the loads below count as made after startup. It has to
    // come after the refused load above.
    const TestAudioThread audio (controller);
    run ("Engine.loadUserPreset('Bank/B');");
    // The load finishes later, hence the pumping. The current name is the bare file name: "Bank/B"
    // is loaded, "B" is reported.
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("Engine.getCurrentUserPresetName()") == "B"; }));
    EXPECT_TRUE (takeSoftErrors().isEmpty());

    run ("Engine.loadUserPreset('Nowhere');");
    EXPECT_EQ (takeSoftErrors(),
               juce::StringArray ("User preset " + folder.getChildFile ("Nowhere.preset").getFullPathName() + " doesn't exist"));
    // A number in place of a preset file gives false.
    EXPECT_EQ (evaluate ("Engine.isUserPresetReadOnly(5)"), "false");
}

TEST_F (UserPresets, ASaveByNameStaysInsideTheFolder)
{
    // This is where '../../x' would lead from the preset folder: from /p/q/r, two parents up is
    // /p, and the file would be /p/x.preset.
    const auto outside = folder.getParentDirectory().getParentDirectory().getChildFile ("x.preset");
    run ("Engine.saveUserPreset('../../x');");
    EXPECT_EQ (takeSoftErrors().size(), 1);
    // A save by name is written later on the message thread, so the pending messages must run
    // first. Without this the file would be missing even if the save had been accepted.
    pumpPending();
    EXPECT_FALSE (outside.exists());
}

TEST_F (UserPresets, ASaveByNameIsWrittenOnTheMessageThreadLater)
{
    const auto file = folder.getChildFile ("C.preset");
    ASSERT_EQ (run ("Engine.saveUserPreset('C');"), "");
    // No message has been pumped since the call, so the file can't be there yet; the next line
    // lets the write happen.
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (pumpUntil ([&] { return file.existsAsFile(); }));
    EXPECT_TRUE (takeSoftErrors().isEmpty());
}

TEST_F (UserPresets, TakeTheTextOfEachTagAndIgnoreWhatIsNoList)
{
    auto& tags = controller.getUserPresetHandler().getTagIndex();
    ASSERT_EQ (run ("Engine.setUserPresetTagList(['Warm', 5, 'Dark']);"), "");
    // The number 5 in the list becomes the tag "5" and keeps its place.
    EXPECT_EQ (tags.getTagNames(), juce::StringArray ({ "Warm", "5", "Dark" }));

    // Neither a string nor a number is taken as a list of one. Both calls leave the three earlier
    // tags as they were, without a script error or a soft error.
    ASSERT_EQ (run ("Engine.setUserPresetTagList('Cold'); Engine.setUserPresetTagList(7);"), "");
    EXPECT_EQ (tags.getTagNames(), juce::StringArray ({ "Warm", "5", "Dark" }));
    EXPECT_TRUE (takeSoftErrors().isEmpty());
}

TEST_F (UserPresets, KeepOneRecordForEachModuleAndForgetThemAllOnAnEmptyId)
{
    const auto& modules = controller.getUserPresetHandler().getModuleStateManager();
    // A plain ID and an object with that ID name the same module, so the second call must not add
    // a second record.
    ASSERT_EQ (run ("Engine.addModuleStateToUserPreset('Script'); Engine.addModuleStateToUserPreset({ ID: 'Script' });"), "");
    EXPECT_TRUE (takeSoftErrors().isEmpty());
    EXPECT_EQ (modules.exportAsValueTree().getNumChildren(), 1) << modules.exportAsValueTree().toXmlString();

    ASSERT_EQ (run ("Engine.addModuleStateToUserPreset('');"), "");
    // With no records left, the export is an invalid tree rather than a valid one without
    // children.
    EXPECT_FALSE (modules.exportAsValueTree().isValid());
}

TEST_F (UserPresets, StoreOnlyModulesThatExistAndHaveNoChildren)
{
    run ("Engine.addModuleStateToUserPreset('Nope');");
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ("Can't find processor Nope"));

    // An empty ID inside an object is an error, while an empty string passed directly clears the
    // records. The lookup goes on after "Invalid ID" with the empty name, so a second message
    // follows that ends in a space.
    run ("Engine.addModuleStateToUserPreset({ ID: '' });");
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ({ "Invalid ID", "Can't find processor " }));
}

TEST_F (UserPresets, TheTestReportShowsEachStoredModuleAsAPresetKeepsIt)
{
    run ("Engine.addModuleStateToUserPreset({ ID: 'Script', RemovedProperties: ['Bypassed'] });");
    ASSERT_TRUE (takeSoftErrors().isEmpty());
    // Empties the history, so that the search below can't find a line written before runTest.
    controller.getConsoleHandler().requestClear();
    run ("h.runTest();");

    const auto& history = controller.getConsoleHandler().getHistory();
    const auto report = std::ranges::find_if (history, [] (const auto& line) { return line.text.startsWith ("Module State for Script\n"); });
    ASSERT_NE (report, history.end());

    // The report is a heading line followed by XML. Everything after the first line break is
    // parsed back into a tree.
    const auto state = juce::ValueTree::fromXml (report->text.fromFirstOccurrenceOf ("\n", false, false));
    EXPECT_EQ (state["ID"].toString(), "Script");
    EXPECT_FALSE (state.hasProperty ("Bypassed"));
    // The module itself still exports the property, so its absence above comes from
    // RemovedProperties and not from a module that never had it.
    EXPECT_TRUE (script->exportAsValueTree().hasProperty ("Bypassed"));
}

TEST_F (UserPresets, TheHandlerComparesVersionsAndGuardsItsSlots)
{
    // A version counts as old when it is strictly lower: 0.9.9 is, while 1.0.0 and 1.0.1 are not.
    // No slots exist yet, so a lookup gives -1 and setting slot 0 is refused.
    expectAfterRunning ({ { "[h.isOldVersion('0.9.9'), h.isOldVersion('1.0.0'), h.isOldVersion('1.0.1')]", "[true, false, false]" },
                          { "h.getAutomationIndex('none')", "-1" },
                          { "h.setAutomationValue(0, 0.5)", "false" },
                          { "h.isInternalPresetLoad()", "false" },
                          { "h.getSecondsSinceLastPresetLoad() >= 0", "true" } });

    run ("h.setUseCustomUserPresetModel(function(o) { loaded.push(o); }, function(name) { return { saved: name }; }, false);"
         "h.setCustomAutomation([{ ID: 'Gain', min: 0.0, max: 1.0 }]);");

    // One slot was installed, so index 0 is valid and index 1 is the first one past the end.
    expectAfterRunning ({ { "h.getAutomationIndex('Gain')", "0" },
                          { "h.setAutomationValue(1, 0.5)", "false" },
                          { "h.setAutomationValue(0, 0.5)", "true" } });
}

TEST_F (UserPresets, ATargetThatCantBeFoundStopsTheScriptOnceTheSlotsAreInstalled)
{
    run ("h.setUseCustomUserPresetModel(function(o) {}, function(name) { return {}; }, false);");

    struct Case
    {
        // The text placed between the brackets of slot B's `connections` list; empty means no
        // connections.
        const char* connections;
        // The message the script is expected to stop with; empty means it runs through.
        const char* error;
    };

    // Slots are resolved in list order. B can connect to A, which comes before it, but not to C,
    // which comes after it in the same list.
    for (const auto& [connections, error] :
         { Case { "", "" },
           Case { "{ automationId: 'A' }", "" },
           Case { "{ processorId: 'Nowhere', parameterId: 'Gain' }", "Can't find processor / parameter with ID Nowhere.Gain" },
           Case { "{ automationId: 'C' }", "Can't find automation ID for meta automation: C" } })
    {
        const auto code = juce::String ("h.setCustomAutomation([{ ID: 'A' }, { ID: 'B', connections: [") + connections + "] }, { ID: 'C' }]);";
        EXPECT_EQ (run (code), juce::String (error)) << connections;
        // C answers with index 2 even after a case that stopped the script, because the slots are
        // in place before a failed connection is reported.
        EXPECT_EQ (evaluate ("h.getAutomationIndex('C')"), "2") << connections;
    }

    EXPECT_EQ (run ("h.setCustomAutomation([{ connections: [] }]);"), "No ID");
}

TEST_F (UserPresets, ACustomDataModelComesBackOnTheNextLoad)
{
    // The second function supplies the data when a preset is saved, and the first receives it when
    // one is loaded. Here 42 has to travel through the file C.preset to reach `loaded`.
    run ("h.setUseCustomUserPresetModel(function(o) { loaded.push(o); }, function(name) { return { saved: 42 }; }, false);");
    PresetHandler::saveUserPresetFile (controller, folder.getChildFile ("C.preset"), false);

    const TestAudioThread audio (controller);
    run ("Engine.loadUserPreset('C');");
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("loaded.length") == "1"; }));
    EXPECT_EQ (evaluate ("loaded[0].saved"), "42");
}

TEST_F (UserPresets, APersistentCustomModelKeepsItsStateThroughARecompilationAndARestore)
{
    for (const auto* persistent : { "false", "true" })
    {
        // `made` starts at 0 in each compilation, so the first state that a given script hands out
        // is { saved: 1 }.
        const auto onInit = juce::String ("Content.makeFrontInterface(600, 400); var loaded = []; var h = Engine.createUserPresetHandler();"
                                          "var made = 0; h.setUseCustomUserPresetModel(function(o) { loaded.push(o); },"
                                          "function(name) { return { saved: ++made }; }, ")
                            + persistent + ");";
        compile (onInit);
        // The second compilation is the one under test: its predecessor is then a script with this
        // same model and mode, not the one from SetUp or from the previous pass of the loop.
        compile (onInit);
        // Lets pending calls arrive, so that an empty list in the "false" pass does not merely
        // mean that it was read too early.
        pumpPending();

        // The script's last state before the compilation is handed to the new one, where the model keeps one.
        const auto keeps = juce::String (persistent) == "true";
        EXPECT_EQ (evaluate ("loaded"), keeps ? "[{saved: 1}]" : "[]") << persistent;

        // So is the state of a restored module.
        juce::ValueTree state ("Processor");
        // Asks the current script for its state. Its own `made` goes from 0 to 1, so the restored
        // entry is { saved: 1 } again and not { saved: 2 }.
        controller.getUserPresetHandler().saveStateManagers (state, PresetStateIds::customJson);
        script->restoreContent (state);
        pumpPending();
        EXPECT_EQ (evaluate ("loaded"), keeps ? "[{saved: 1}, {saved: 1}]" : "[]") << persistent;
    }
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (UserPresets, UpdateSlotsByValueObjectOrUndoStep)
{
    run ("h.setUseCustomUserPresetModel(function(o) {}, function(name) { return {}; }, false);"
         "h.setCustomAutomation([{ ID: 'A', min: 0.0, max: 1.0 }, { ID: 'B', min: 0.0, max: 1.0 }]);"
         "var heard = []; h.attachAutomationCallback('B', function(index, value) { heard.push([index, value]); }, SyncNotification);");

    // A plain number goes to both slots, and a list of objects changes the slots it names. After
    // these two steps A holds 0.5 and B still holds 0.25, which is the value the undo below
    // returns to.
    expectAfterRunning (
        { { "h.updateAutomationValues(0.25, SyncNotification, false); h.createObjectForAutomationValues()",
            "[{id: A, value: 0.25}, {id: B, value: 0.25}]" },
          { "h.updateAutomationValues([{ id: 'A', value: 0.5 }], SyncNotification, false); h.createObjectForAutomationValues()[0].value",
            "0.5" } });

    // The third form maps slot names to values; the unknown name does not keep B from being set.
    // The last argument makes the change undoable.
    run ("h.updateAutomationValues({ B: 0.75, Nope: 1.0 }, SyncNotification, true);");
    EXPECT_EQ (evaluate ("h.createObjectForAutomationValues()[1].value"), "0.75");
    // The callback may also have heard the 0.25 from before, so the last entry is checked rather
    // than the number of calls.
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("heard.length > 0 && heard[heard.length - 1][1] == 0.75") == "true"; }));

    controller.getControlUndoManager()->undo();
    EXPECT_EQ (evaluate ("h.createObjectForAutomationValues()[1].value"), "0.25");

    // `heard` is emptied as well, since it still holds the earlier calls. The pumping that follows
    // gives a late call the chance to show up.
    run ("h.clearAttachedCallbacks(); heard = []; h.setAutomationValue(1, 0.5);");
    pumpPending();
    EXPECT_EQ (evaluate ("heard.length"), "0");
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (UserPresets, GiveAndTakeTheSavedControlsAsObjects)
{
    compile ("Content.makeFrontInterface(600, 400); const knob = Content.addKnob('Knob', 0, 0);"
             "var h = Engine.createUserPresetHandler();");

    // The order of the two steps matters: the second one changes and hands back the `saved` list
    // that the first one declared.
    expectAfterRunning (
        { { "knob.setValue(0.25); const saved = h.createObjectForSaveInPresetComponents(); [saved.length, saved[0].id, saved[0].value]",
            "[1, Knob, 0.25]" },
          { "saved[0].value = 0.75; h.updateSaveInPresetComponents(saved); knob.getValue()", "0.75" } });
}

TEST_F (UserPresets, ConnectedControlsTakeTheValuesTheirModulesHoldWhenAsked)
{
    compile ("Content.makeFrontInterface(600, 400); var h = Engine.createUserPresetHandler();"
             "const knob = Content.addKnob('Knob', 0, 0); knob.set('processorId', '" + chain().getId() + "'); knob.set('parameterId', 'Gain');"
             "const free = Content.addKnob('Free', 0, 0);");
    run ("free.setValue(0.75);");
    // Sets the module without a notification, so the knob stays at 0.0 while the module holds 0.5.
    // The next line checks this difference, without which the update would have nothing to prove.
    chain().setAttribute (ModulatorSynth::Gain, 0.5f, juce::dontSendNotification);
    ASSERT_EQ (evaluate ("[knob.getValue(), free.getValue()]"), "[0.0, 0.75]");

    run ("h.updateConnectedComponentsFromModuleState();");
    EXPECT_EQ (evaluate ("[knob.getValue(), free.getValue()]"), "[0.5, 0.75]") << "a control connected to nothing keeps its value";
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (UserPresets, APreprocessingPreCallbackChangesWhatIsRestored)
{
    compile ("Content.makeFrontInterface(600, 400); const knob = Content.addKnob('Knob', 0, 0);"
             "var h = Engine.createUserPresetHandler(); var seen = [];");
    run ("knob.setValue(0.25);");
    // Saved before the pre-callback exists, with the knob at 0.25, so the file holds the untouched
    // value.
    PresetHandler::saveUserPresetFile (controller, folder.getChildFile ("K.preset"), false);

    // The callback gets the saved controls as objects and edits them in place. The knob is set to
    // 0.0 first, so it can reach 0.5 only through the load: 0.25 in the file, 0.25 in `seen`, 0.5
    // on the knob.
    run ("h.setEnableUserPresetPreprocessing(true, false);"
         "h.setPreCallback(function(controls) { seen.push(controls[0].value); controls[0].value = 0.5; });"
         "knob.setValue(0.0);");

    const TestAudioThread audio (controller);
    run ("Engine.loadUserPreset('K');");
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("knob.getValue()") == "0.5"; }));
    EXPECT_EQ (evaluate ("seen"), "[0.25]");
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (UserPresets, TellTheScriptAroundALoadAndASave)
{
    compile ("Content.makeFrontInterface(600, 400); const knob = Content.addKnob('Knob', 0, 0);"
             "var h = Engine.createUserPresetHandler(); var during = []; var after = []; var saved = [];"
             "h.setUseCustomUserPresetModel(function(state) { during.push(h.isCurrentlyLoadingPreset()); },"
             "                              function(name) { return {}; }, false);"
             "h.setPostCallback(function(file) { after.push(file.toString(3)); });"
             "h.setPostSaveCallback(function(file) { saved.push(file.toString(3)); });");
    PresetHandler::saveUserPresetFile (controller, folder.getChildFile ("K.preset"), true);
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("saved.length") == "1"; }));
    EXPECT_EQ (evaluate ("saved"), "[K.preset]");

    const TestAudioThread audio (controller);
    run ("Engine.loadUserPreset('K');");
    // The post callback runs after the custom state has been restored, so once `after` has its
    // entry, `during` is filled too.
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("after.length") == "1"; }));

    // Only the thread that loads the preset, which restores the custom state, is loading it.
    EXPECT_EQ (evaluate ("[during, after, h.isCurrentlyLoadingPreset()]"), "[[true], [K.preset], false]");

    // Without a default preset, a reset does nothing.
    run ("h.resetToDefaultUserPreset();");
    // Gives a load that the reset might have queued time to reach the post callback, which would
    // raise the count to 2.
    pumpPending();
    EXPECT_EQ (evaluate ("after.length"), "1");
    EXPECT_TRUE (takeSoftErrors().isEmpty());
}
} // namespace vexa::test

namespace vexa::test
{
// A handler that the script keeps in its globals outlives the engine that made its functions, which a compilation ends
// on the scripting thread while the message thread tells the handler of loads and saves, and offers it a preset.
TEST_F (UserPresets, AHandlerThatOutlivesItsEngineIsToldOfPresetsWhileTheScriptRecompiles)
{
    compile ("Globals.h = Engine.createUserPresetHandler(); Globals.h.setPostCallback(function(f) {});"
             "Globals.h.setPostSaveCallback(function(f) {}); Globals.h.setPreCallback(function(f) {});");
    // Renders a block first, so that the controller is no longer starting up.
    controller.render (64);
    auto& presets = controller.getUserPresetHandler();
    const juce::ValueTree preset ("Preset");
    // The new onInit creates no handler, so the one in Globals keeps the callbacks that belong to
    // the engine being replaced.
    script->getSnippet (JavascriptMidiProcessor::onInit)->replaceContent ("var calls = 0;");

    tellWhileRecompiling (*script,
                          [&]
                          {
                              for (int i = 0; i < 20; ++i)
                              {
                                  presets.postPresetLoad();
                                  presets.postPresetSave();
                                  // Trees are equal when they share the same underlying data, so
                                  // this expects the very preset that was passed in, not a copy.
                                  EXPECT_EQ (presets.preprocess (preset), preset);
                              }
                          });

    EXPECT_EQ (script->getLastErrorMessage(), "");
    // A compilation does not clear Globals, so the test lets go of the handler itself.
    EXPECT_EQ (run ("Globals.h = undefined;"), "");
}
} // namespace vexa::test
