/*
 * Checks user presets from saving to loading: files, notes and tags, stepping with undo,
 * collecting into one tree, stored modules, macros, automation slots and the dialogs. The fixture
 * adds an interface with one knob and a gain effect to the tree and listens to the preset handler,
 * so a preset's effect shows in the knob, the gain and a string of notifications. Loads and
 * prompts can finish later on the message thread; tests therefore pump messages until the
 * notification or value they need has arrived.
 */
#include "core/controller/automation/MPEData.h"
#include "core/controller/automation/MacroControlBroadcaster.h"
#include "core/controller/automation/MacroManager.h"
#include "core/controller/files/ProjectHandler.h"
#include "core/processors/TreeFixture.h"
#include "core/services/PresetHandler.h"
#include "core/services/presets/ModuleStateManager.h"
#include "core/services/presets/UserPresetFiles.h"
#include "core/services/presets/UserPresetHandler.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"

namespace vexa::test
{
namespace
{
/** An interface with one control. */
struct Interface final : Plain<MidiProcessor>
{
    // Its attribute goes by the id of a network's parameter, as while a network takes the controls.
    explicit Interface (MainController* controller) : Plain ("ScriptProcessor", controller, "Interface") { addParameterIds ({ "Gain" }); }

    void processVexaEvent (VexaEvent&) override {}
    bool isFrontInterface() const override { return true; }
    // The same control goes by two names: "Knob" as a script component and "Gain" as a parameter.
    // An index other than 0 has no component and gives a null identifier.
    juce::Identifier getScriptComponentId (int index) const override { return index == 0 ? "Knob" : juce::Identifier(); }
    juce::ValueTree exportScriptContent() const override
    {
        return { "Content", {}, { { "Control", { { "id", "Knob" }, { "value", knob.load() } } } } };
    }
    void restoreScriptContent (const juce::ValueTree& content) override
    {
        // Content without a control sets the knob to 0, because an invalid juce::ValueTree gives a
        // void value.
        knob = content.getChild (0)["value"];

        // Lets a test act in the middle of a load, right after the content has been restored.
        if (restored)
            restored();
    }

    std::atomic<int> knob { 0 };
    std::function<void()> restored;
};

struct UserPresets : TreeFixture, MainController::UserPresetHandler::Listener
{
    UserPresets()
    {
        // The chain takes ownership of the interface that the member initialiser created; the
        // reference stays usable while it is in the tree.
        root.getMidiProcessorChain().getHandler()->add (std::unique_ptr<Processor> (&interface), nullptr);
        handler.addListener (this);
    }

    void presetLoaded (const juce::File& file) override { heard << "loaded " << file.getFileNameWithoutExtension() << " "; }
    void presetSaved (const juce::File& file) override { heard << "saved " << file.getFileNameWithoutExtension() << " "; }
    void presetListRebuilt() override {}
    juce::var createCustomState (const juce::String&) override { return customState; }
    void restoreCustomState (const juce::var& state) override { customState = state; }

    // Sets the live knob as well, and it keeps that value even if the save is refused or fails.
    // The file is returned in either case, so a test has to check for itself whether it was
    // written.
    juce::File save (const juce::String& name, int knob)
    {
        const auto file = folder.getChildFile (name + ".preset");
        interface.knob = knob;
        PresetHandler::saveUserPresetFile (controller, file);
        pumpPending();
        return file;
    }

    CustomAutomationData& addSlot (const char* json)
    {
        // The slot gets its own index, as size() is evaluated before the list grows. It reads its
        // connections while it is being constructed, so another slot that it refers to must
        // already be in the list. A slot with an error is added too.
        return *slots.add (new CustomAutomationData (slots, controller, slots.size(),
                                                     juce::JSON::parse (juce::String (json).replaceCharacter ('\'', '"'))));
    }

    MainController::UserPresetHandler& handler = controller.getUserPresetHandler();
    Interface& interface = *new Interface (&controller);
    GainEffect& effect = addGain ("Level");
    const juce::File folder = ProjectHandler::getUserPresetDirectory (controller.getProjectInfo());
    CustomAutomationData::List slots;
    juce::String heard;
    juce::var customState;
};
} // namespace

TEST_F (UserPresets, SaveChangeLoadBringsEverythingBackWhileAudioRuns)
{
    auto& automation = controller.getMidiAutomationHandler();
    const auto learnt = juce::ValueTree::fromXml (
        "<MidiAutomation><Controller Controller='7' Processor='Level' Attribute='Gain' MacroIndex='-1'/></MidiAutomation>");
    automation.restoreFromValueTree (learnt);
    automation.getMPEData().restoreFromValueTree (juce::ValueTree::fromXml ("<MPEData Enabled='1'/>"));
    // Only modules that are added here have their state stored in presets; without this the gain
    // would not come back.
    handler.getModuleStateManager().addModule ({ "Level", effect });
    effect.gain = 0.25f;

    const auto file = save ("Bank/Hall", 3);
    const auto saved = createUserPreset (controller).toXmlString();
    // Makes sure that the automation is in the preset at all. Otherwise the comparison at the end
    // could succeed with two texts that both lack it.
    ASSERT_TRUE (saved.contains ("Controller=\"7\"") && saved.contains ("<MPEData Enabled=\"1\"")) << saved;

    // From here to the audio settings everything that was saved is changed, so that only the load
    // can bring it back.
    interface.knob = 9;
    effect.gain = 1.0f;
    automation.resetPresetState();
    automation.getMPEData().resetPresetState();
    controller.setBufferSpecifications (44100.0, 64);

    const TestAudioThread audio (controller);
    handler.loadUserPresetFile (file);
    ASSERT_TRUE (pumpUntil ([&] { return heard.contains ("loaded"); }));
    EXPECT_EQ (heard, "saved Hall loaded Hall ");
    // Comparing the whole text covers the knob, the gain, the learnt controller and the MPE state
    // at once.
    EXPECT_EQ (createUserPreset (controller).toXmlString(), saved);
}

TEST_F (UserPresets, APresetHoldsAndRestoresTheMacrosOnlyWhileTheEndUserIsOfferedThem)
{
    auto& macros = controller.getMacroManager();
    auto& macro = *root.getMacroControlData (0);
    macros.setMacrosNamedByScript (true);

    for (const auto offered : { false, true })
    {
        macros.setEnableMacrosOnFrontend (offered);
        macro.setValue (64.0f);
        const auto preset = createUserPreset (controller);
        EXPECT_EQ (preset.getChildWithName ("macro_controls").isValid(), offered);

        macro.setValue (0.0f);
        // The text from the first round still contains "loaded" and would end the wait below at
        // once.
        heard.clear();
        // With `false` as the last argument the load is not over when the call returns, so the
        // test waits for the notification. Tests that leave the argument out check the result
        // straight away.
        handler.loadUserPresetFromValueTree (preset.createCopy(), {}, {}, false);
        ASSERT_TRUE (pumpUntil ([&] { return heard.contains ("loaded"); }));
        // Without the macros in the preset the load leaves the macro alone, so it keeps the 0 set
        // just above and does not return to 64.
        EXPECT_EQ (macro.getCurrentValue(), offered ? 64.0f : 0.0f);
    }
}

TEST_F (UserPresets, RefreshesPutOffDuringALoadRunAtItsEndOrAtTheEndOfTheLoadAroundIt)
{
    // An effect that is also a client of the sample manager. It refreshes at once, or only notes
    // the wish while preloading is deferred, and counts its refreshes so that a lost or doubled
    // one shows.
    struct Streamer : GainEffect, MainController::SampleManager::Client
    {
        using GainEffect::GainEffect;

        void requestRefresh()
        {
            if (getMainController()->getSampleManager().isPreloadDeferred())
                pending = true;
            else
                refreshPreloadSizes();
        }

        bool hasPendingPreloadRefresh() const override { return pending; }
        bool refreshPreloadSizes() override
        {
            // Cleared before the refresh is counted, so a client that has been refreshed no longer
            // reports a pending one.
            pending = false;
            return ++numRefreshes > 0;
        }
        void setPreloadMultiplier (int) override {}

        std::atomic<bool> pending { false };
        std::atomic<int> numRefreshes { 0 };
    };

    auto& streamer =
        static_cast<Streamer&> (*root.getEffectChain().getHandler()->add (std::make_unique<Streamer> (&controller, "Streamer")));
    auto& samples = controller.getSampleManager();
    auto& killState = controller.getKillStateHandler();
    // Asks for a refresh while the load is still restoring the content, which is when preloading
    // is deferred.
    interface.restored = [&] { streamer.requestRefresh(); };
    const auto preset = createUserPreset (controller);

    const auto load = [&]
    {
        heard.clear();
        handler.loadUserPresetFromValueTree (preset.createCopy(), {}, {}, false);
        // The notification alone is not enough: preloading and the suspension of the audio must be
        // over too, or the next load would overlap with this one.
        return pumpUntil ([&] { return heard.contains ("loaded") && ! samples.isPreloading() && ! killState.hasPendingTickets(); });
    };

    ASSERT_TRUE (load());
    ASSERT_TRUE (pumpUntil ([&] { return streamer.numRefreshes == 1; }));
    EXPECT_FALSE (samples.isPreloadDeferred());

    // Inside a whole-preset load, the refresh waits for that load's own pass.
    samples.setPreloadDeferred (true);
    ASSERT_TRUE (load());
    // The load must leave the flag as it found it. Had it cleared the flag, the refresh would have
    // run here, and the count would be 2 before the surrounding load was done.
    EXPECT_TRUE (samples.isPreloadDeferred());
    EXPECT_EQ (streamer.numRefreshes, 1);
    EXPECT_TRUE (streamer.hasPendingPreloadRefresh());

    samples.preloadEverything();
    EXPECT_TRUE (pumpUntil ([&] { return streamer.numRefreshes == 2; }));
    // The hook refers to locals of this body, so it has to go before they do.
    interface.restored = nullptr;
}

TEST_F (UserPresets, OverwritingAsksFirstAndKeepsNotesAndTags)
{
    const auto file = save ("Hall", 1);
    ASSERT_TRUE (writePresetNotes (file, "For vocals").wasOk() && writePresetTags (file, { "Big", "R&B" }).wasOk());

    for (const auto agrees : { false, true })
    {
        controller.testPrompts.agrees = agrees;
        save ("Hall", 2);
        // The live knob is 2 in both rounds, so only the file shows whether the answer was
        // respected: it keeps 1 after a no and gets 2 after a yes.
        EXPECT_EQ ((int) readPresetFile (file).getChild (0).getChild (0)["value"], agrees ? 2 : 1);
    }

    // Two saves are reported for three attempts: the first one and the one that was agreed to.
    EXPECT_EQ (heard, "saved Hall saved Hall ");
    EXPECT_EQ (readPresetNotes (file), "For vocals");

    // The tags are read back from the files through the index, which also shows that the "&" in
    // "R&B" survives being stored.
    handler.getTagIndex().setRootDirectory (folder);
    handler.getTagIndex().rebuildIfNeeded();
    EXPECT_EQ (handler.getTagIndex().getEntries().at (0).tags, (juce::Array<juce::Identifier> { "Big", "R&B" }));
}

TEST_F (UserPresets, AFailedWriteOrACorruptPresetLosesNothing)
{
    const auto file = save ("Hall", 1);
    // Hall.preset is a file, so no folder of that name can be made for "Inside", and the write
    // fails.
    save ("Hall.preset/Inside", 2);
    EXPECT_EQ (controller.testPrompts.titles, juce::StringArray ("The preset was not saved"));

    // The texts include XML that is never closed and XML that is well formed but has a foreign
    // root.
    for (const auto* text : { "<Preset><Content Processor='Interface'>", "<html/>", "" })
    {
        ASSERT_TRUE (replaceFileWithText (folder.getChildFile ("Bad.preset"), text).wasOk());
        handler.loadUserPresetFile (folder.getChildFile ("Bad.preset"));
    }

    EXPECT_EQ (heard, "saved Hall ");
    EXPECT_EQ (handler.getCurrentlyLoadedFile(), file);
    // The 2 comes from the failed save, which had set the live knob. Neither the failure nor the
    // corrupt files changed it or the current file.
    EXPECT_EQ (interface.knob, 2);
}

TEST_F (UserPresets, SteppingWrapsAndUndoGoesBack)
{
    // The folder has no presets yet and the current file does not exist; stepping has to cope with
    // both.
    handler.setCurrentlyLoadedFile (folder.getChildFile ("Gone.preset"));
    handler.stepUserPreset (true, false);

    save ("A/One", 1);
    save ("A/Two", 2);
    const auto last = save ("B/Three", 3);
    handler.setUseUndoForPresetLoad (true);

    // Stepping starts at B/Three, the file saved last. Staying in B, its only preset wraps to
    // itself (3). Leaving the folder wraps from the last preset to A/One (1). Going back within A
    // wraps to A/Two (2), and the next one after that is B/Three again (3).
    for (const auto& [next, stay, expected] : { std::tuple (true, true, 3), { true, false, 1 }, { false, true, 2 }, { true, false, 3 } })
    {
        handler.stepUserPreset (next, stay);
        EXPECT_EQ (interface.knob, expected);
    }

    // An unsaved value: the undo must bring back this 7, the state just before the step, and not
    // the 3 stored in B/Three.
    interface.knob = 7;
    handler.stepUserPreset (true, false);
    ASSERT_TRUE (controller.getControlUndoManager()->undo());
    EXPECT_EQ (interface.knob, 7);
    EXPECT_EQ (handler.getCurrentlyLoadedFile(), last);

    // A bare name is saved beside the current preset, so the file appears in folder B.
    handler.savePreset ("Four");
    EXPECT_TRUE (pumpUntil ([&] { return last.getSiblingFile ("Four.preset").exists(); }));
}

TEST_F (UserPresets, AFolderIsCollectedAndExtractedButNotBeyondItsRoot)
{
    // Presets are collected from the root and up to two folders down, without hidden files, so X
    // and .Hidden stay out. The dot in "Vol. 1" must not be taken for the start of an extension.
    for (const auto* name : { "Top", "Vol. 1/InBank", "Vol. 1/Halls/Big", "Vol. 1/Halls/TooDeep/X", ".Hidden" })
        save (name, 1);

    auto collection = collectUserPresets (folder);
    // Put into the folder "Vol. 1", the name leads from Presets/Vol. 1 up to the parent of
    // Presets, one step beyond the root of the extraction.
    collection.getChild (0).appendChild (collection.getChild (1).createCopy().setProperty ("FileName", "../../Escaped", nullptr), nullptr);

    const TemporaryFolder target;
    EXPECT_TRUE (extractUserPresets (collection, target / "Presets").failed());

    juce::StringArray written;

    // Searches the whole temporary folder and not only Presets, so an escaped file would show up
    // in the list. The call reports a failure, yet the regular presets are all written.
    for (const auto& file : findPresetFiles (target.get()))
        written.add (file.getRelativePathFrom (target / "Presets"));

    EXPECT_EQ (written, juce::StringArray ({ "Top.preset", "Vol. 1/Halls/Big.preset", "Vol. 1/InBank.preset" }));
    EXPECT_TRUE ((target / "Presets/Top.preset").hasIdenticalContentTo (folder.getChildFile ("Top.preset")));
}

TEST_F (UserPresets, ExcludedPiecesOfAModuleKeepTheValuesTheyHadWhenItWasAdded)
{
    const auto description =
        R"({ "ID": "Level", "RemovedProperties": ["Gain", "ID"], "RemovedChildElements": ["RoutingMatrix", "Missing"] })";
    // The gain is 0.5 at this moment. As it is excluded from the stored state, this is the value
    // that a load gives it.
    handler.getModuleStateManager().addModule ({ juce::JSON::parse (description), effect });
    // Changed after the module was added and not excluded, so it has to travel with the preset.
    effect.setBypassed (true);

    const auto preset = createUserPreset (controller);
    const auto state = preset.getChildWithName ("Modules").getChild (0);
    // EditorStates is left out as well, although the description does not name it.
    EXPECT_FALSE (state.hasProperty ("Gain") || state.getChildWithName ("RoutingMatrix").isValid()
                  || state.getChildWithName ("EditorStates").isValid());

    effect.gain = 1.0f;
    effect.setBypassed (false);
    handler.loadUserPresetFromValueTree (preset, {}, {});
    EXPECT_TRUE (effect.isBypassed());
    // Neither the 1.0 from before the load nor a value from the preset, but the 0.5 the effect had
    // when it was added.
    EXPECT_EQ (effect.gain, 0.5f);
}

TEST_F (UserPresets, AStoredPropertyLeavesEveryTreeOfItsTypeAtItsDepthWhateverLiesBetween)
{
    const ModuleStateManager::StoredModuleData module (juce::JSON::parse (R"({ "ID": "Level", "RemovedProperties": ["Bypassed"] })"), effect);

    // Per depth below the root, how many trees of type "Processor" hold "Bypassed".
    const std::function<void (const juce::ValueTree&, int, std::map<int, int>&)> count =
        [&] (const juce::ValueTree& tree, int depth, std::map<int, int>& found)
    {
        // Keeps the depths apart, so a test can show that nested processors are reached and not
        // only the root.
        if (tree.hasType ("Processor") && tree.hasProperty ("Bypassed"))
            ++found[depth];

        for (const auto& child : tree)
            count (child, depth + 1, found);
    };
    const auto bypassedAt = [&] (const juce::ValueTree& tree)
    {
        std::map<int, int> found;
        count (tree, 0, found);
        return found;
    };

    auto state = effect.exportAsValueTree();
    // The effect's own state holds processors two levels down. Without them, the check after
    // stripping would say nothing about nested trees.
    ASSERT_GT (bypassedAt (state)[2], 0);
    module.stripValueTree (state);
    EXPECT_TRUE (bypassedAt (state).empty());

    // Here the effect lies at depth 2 below two trees of other types. It still loses the property,
    // while the root keeps its own "Bypassed" because its type is not "Processor".
    juce::ValueTree other ("Other", { { "Bypassed", true } });
    juce::ValueTree between ("Between");
    between.appendChild (effect.exportAsValueTree(), nullptr);
    other.appendChild (between, nullptr);
    module.stripValueTree (other);
    EXPECT_TRUE (other.hasProperty ("Bypassed"));
    EXPECT_FALSE (other.getChild (0).getChild (0).hasProperty ("Bypassed"));
}

TEST_F (UserPresets, TheCustomDataModelStoresTheListenersObject)
{
    // The call itself switches to the custom data model, even with `false`: the preset made below
    // has no Content child, but holds what createCustomState returns.
    handler.setUseCustomDataModel (false);
    customState = juce::JSON::parse (R"({"size": 3})");
    const auto preset = createUserPreset (controller);
    EXPECT_FALSE (preset.getChildWithName ("Content").isValid());

    customState = juce::var();
    handler.loadUserPresetFromValueTree (preset, {}, {});
    EXPECT_EQ ((int) customState["size"], 3);
}

TEST_F (UserPresets, ASlotDrivesAnAttributeAndAnotherSlotClampedAndSnapped)
{
    auto& inner = addSlot ("{'ID': 'Inner', 'max': 2, 'stepSize': 0.5, 'connections': [{'processorId': 'Level', 'parameterId': 'Gain'}]}");
    auto& outer = addSlot ("{'ID': 'Outer', 'min': 0.6, 'max': 10, 'connections': [{'automationId': 'Inner'}]}");
    // The slots are refused until the custom data model is in use; the same list is accepted right
    // after the switch.
    EXPECT_FALSE (handler.setCustomAutomationData (slots));
    handler.setUseCustomDataModel (false);
    ASSERT_TRUE (handler.setCustomAutomationData (slots));

    // 1.4 stays within Outer's range and snaps to 1.5 in Inner. 50 is clamped to 10 and then to
    // Inner's maximum of 2. NaN becomes Outer's minimum of 0.6, which snaps to 0.5. The gain
    // always gets Inner's value, not Outer's.
    for (const auto& [sent, kept, attribute] : { std::tuple (1.4f, 1.4f, 1.5f), { 50.0f, 10.0f, 2.0f }, { std::nanf (""), 0.6f, 0.5f } })
    {
        controller.getUserPresetModel().setCustomAutomationValue (handler.getCustomAutomationIndex ("Outer"), sent);
        EXPECT_EQ (std::tuple (outer.getValue(), inner.getValue(), effect.gain.load()), std::tuple (kept, attribute, attribute));
    }

    EXPECT_EQ (inner.getConnections()[0]->getConnectionName(), "Level::Gain");

    // B names itself but cannot be found, since a slot joins the list only after it has been
    // constructed.
    for (const auto& [json, error] :
         { std::pair ("{'ID': 'A'}", "No connections"),
           { "{'connections': [{}]}", "No ID" },
           { "{'ID': 'B', 'connections': [{'automationId': 'B'}]}", "Can't find automation ID for meta automation: B" },
           { "{'ID': 'C', 'connections': [{'processorId': 'X', 'parameterId': 'Y'}]}", "Can't find processor / parameter with ID X.Y" } })
        EXPECT_EQ (addSlot (json).getResult().getErrorMessage(), error);
}

TEST_F (UserPresets, MacrosAndLearntControllersDriveTheSlotsAndASlotPastTheEndHearsNothing)
{
    auto& slot = addSlot ("{'ID': 'Size', 'max': 10, 'connections': [{'processorId': 'Level', 'parameterId': 'Gain'}]}");
    handler.setUseCustomDataModel (false);
    ASSERT_TRUE (handler.setCustomAutomationData (slots));

    auto& macros = *controller.getMainSynthChain();
    // Once slots are set, an attribute index of the interface means the slot at that index. Index
    // 0 is Size; index 1, used by the second macro, has no slot.
    macros.getMacroControlData (0)->addParameter (&interface, 0, "Size", { 0.0, 10.0 }, true, true);
    macros.getMacroControlData (1)->addParameter (&interface, 1, "Gone", { 0.0, 10.0 }, true, true);

    // A quarter of the macro's 127 steps gives a quarter of the range from 0 to 10, which is 2.5.
    macros.setMacroControl (0, 127.0f * 0.25f);
    EXPECT_EQ (std::pair (slot.getValue(), effect.gain.load()), std::pair (2.5f, 2.5f));

    macros.setMacroControl (1, 127.0f);
    EXPECT_EQ (std::pair (slot.getValue(), effect.gain.load()), std::pair (2.5f, 2.5f)) << "no slot at index 1";

    auto& learnt = controller.getMidiAutomationHandler();
    // The order matters: the parameter is armed first, then a controller number is assigned to it,
    // and only then does a message of that controller move it. The value 127 is the top of the
    // range, hence 10.
    learnt.activateMidiLearning (&interface, 0, { 0.0, 10.0 });
    learnt.assignLearnedController (7);
    learnt.handleControllerMessage ({ VexaEvent::Type::Controller, 7, 127 });
    EXPECT_EQ (std::pair (slot.getValue(), effect.gain.load()), std::pair (10.0f, 10.0f));
}

TEST_F (UserPresets, AStoredModuleThatIsRestoredHasTheSlotsReadTheirValuesAgainAndAStrangerChangesNothing)
{
    auto& slot = addSlot ("{'ID': 'Size', 'max': 10, 'connections': [{'processorId': 'Level', 'parameterId': 'Gain'}]}");
    handler.setUseCustomDataModel (false);
    ASSERT_TRUE (handler.setCustomAutomationData (slots));
    auto& modules = handler.getModuleStateManager();
    modules.addModule ({ "Level", effect });

    effect.gain = 4.0f;
    const auto stored = modules.exportAsValueTree();
    ASSERT_EQ (stored.getChild (0)["ID"].toString(), "Level");
    auto stranger = stored.createCopy();
    // The state is intact but carries an ID that was not added, so restoring it must change
    // neither the gain nor the slot.
    stranger.getChild (0).setProperty ("ID", "Other", nullptr);

    // Written past the slot; the 2 set through the slot then shows that it drives the gain.
    effect.gain = 7.0f;
    slot.setValue (2.0f, dispatch::DispatchType::sync);
    EXPECT_EQ (effect.gain.load(), 2.0f);
    modules.restoreFromValueTree (stranger);
    EXPECT_EQ (std::pair (effect.gain.load(), slot.getValue()), std::pair (2.0f, 2.0f));

    modules.restoreFromValueTree (stored);
    // The slot last held 2. It shows 4 because it reads its connected attribute again after the
    // module has been restored.
    EXPECT_EQ (std::pair (effect.gain.load(), slot.getValue()), std::pair (4.0f, 4.0f));
}

TEST (DefaultPreset, IsLoadedOnlyIfTheProjectNamesOne)
{
    for (const auto* name : { "", "Init" })
    {
        auto project = makeTestProject();
        // Set before the controller is built, as the controller receives the project in its
        // constructor.
        project.defaultUserPreset = name;
        TestController controller (project);
        auto* interface = new Interface (&controller);
        controller.getMainSynthChain()->getMidiProcessorChain().getHandler()->add (std::unique_ptr<Processor> (interface), nullptr);

        auto& handler = controller.getUserPresetHandler();
        handler.initDefaultPresetManager (
            juce::ValueTree::fromXml ("<Preset><Content Processor='Interface'><Control id='Knob' value='4'/></Content></Preset>"));
        // Checked without pumping: the default preset is applied before the call returns.
        EXPECT_EQ (interface->knob, *name != 0 ? 4 : 0);
        EXPECT_EQ (handler.getDefaultControlValue (0), *name != 0 ? std::optional (4.0f) : std::nullopt);
        // The interface has a single control, so index 1 has no default value in either round.
        EXPECT_TRUE (handler.getDefaultValue (1).isVoid());
    }
}

TEST_F (UserPresets, ABackgroundThreadWaitsForItsAnswerWithoutHoldingTheMessageThreadUp)
{
    controller.testPrompts.agrees = true;
    std::atomic<bool> answer { false };
    // Takes `answer` by reference and is declared after it, so the thread is joined before the
    // variable goes.
    const std::jthread asker ([&] { answer = PresetHandler::waitForYesNo (controller, "Delete", "Really?"); });
    // The asking thread waits while this one goes on dispatching messages. If the question blocked
    // the message thread, the prompt could never be answered.
    EXPECT_TRUE (pumpUntil ([&] { return answer.load(); }));
}

TEST_F (UserPresets, TheNameDialogSaysWhatItWantsAndACancelGivesAnEmptyName)
{
    struct NamePrompts : Prompts
    {
        void askForText (const juce::String& title, const juce::String& text, const juce::String& suggestion,
                         Reply<std::optional<juce::String>> reply) override
        {
            asked.add (title + "|" + text + "|" + suggestion);
            // Replies at once. An optional without a value stands for a cancelled dialog, which is
            // the case until the test sets an answer.
            reply (answer);
        }

        juce::StringArray asked;
        std::optional<juce::String> answer;
    } prompts;

    controller.setPrompts (&prompts);
    juce::StringArray names;
    const auto keep = [&] (const juce::String& name) { names.add (name); };

    // Without a text of its own the dialog gets the title "Enter name for Sampler" and a standard
    // hint; with one, the title is "Enter Sampler". The type name is the suggestion in both.
    PresetHandler::getCustomName (controller, "Sampler", {}, keep);
    EXPECT_TRUE (pumpUntil ([&] { return names.size() == 1; }));
    prompts.answer = "Bass";
    PresetHandler::getCustomName (controller, "Sampler", "How shall it be called?", keep);
    EXPECT_TRUE (pumpUntil ([&] { return names.size() == 2; }));
    // Puts the fixture's prompts back before the local ones are destroyed, since the controller
    // lives longer than this body.
    controller.setPrompts (&controller.testPrompts);

    EXPECT_EQ (prompts.asked, juce::StringArray ("Enter name for Sampler|Enter the unique Name for the Sampler.\nCamelCase is recommended.|Sampler",
                                                 "Enter Sampler|How shall it be called?|Sampler"));
    EXPECT_EQ (names, juce::StringArray ("", "Bass")) << "a cancelled dialog names nothing";
}
} // namespace vexa::test
