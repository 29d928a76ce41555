/*
 * Exercises two settings surfaces: the panel created from "CustomSettings" JSON, and the
 * SettingWindows component with its property rows and its Save, Cancel and Undo buttons. Many
 * tests change a real control and then read the controller's managers; others change a setting
 * first, call rebuildEntries and read the control. Prompts are answered and recorded by the
 * fixture, so their titles show which path a click took. Button clicks and closing windows finish
 * through the message queue, which is why those checks pump messages first.
 */
#include "core/controller/SampleManager.h"
#include "core/controller/automation/MidiControllerAutomationHandler.h"
#include "core/controller/files/FrontendHandler.h"
#include "core/services/log/DebugLogger.h"
#include "core/controller/files/ProjectHandler.h"
#include "core/controller/settings/AudioProcessorDriver.h"
#include "core/controller/settings/AutoSaver.h"
#include "support/Painting.h"
#include "support/TemporaryFolder.h"
#include "ui/panels/PanelRegistration.h"
#include "ui/panels/settings/CustomSettingsWindow.h"
#include "ui/panels/settings/SettingWindows.h"
#include "ui/tiles/TileFixture.h"
#include "ui/widgets/controls/FileNameValuePropertyComponent.h"
#include "ui/widgets/controls/ToggleButtonList.h"

namespace vexa::test
{
namespace
{
using Row = CustomSettingsWindow::Row;

// The fixture is itself the scale factor listener, so a test can see what the setting manager
// announces and not just what it stores.
struct Settings : TileFixture, GlobalSettingManager::ScaleFactorListener
{
    Settings()
    {
        registerPanels (controller);
        controller.getSettingManager().addScaleFactorListener (this);
    }

    // The controller belongs to the base fixture and still exists here, so the listener can be
    // taken off before this object goes away.
    ~Settings() override { controller.getSettingManager().removeScaleFactorListener (this); }

    void scaleFactorChanged (float factor) override { heardFactor = factor; }

    // The properties are raw JSON members without braces or a leading comma. Passing
    // "SampleLocation": false, for example, gives { "Type": "CustomSettings", "SampleLocation":
    // false }. The returned panel belongs to the tile, not to the caller.
    CustomSettingsWindowPanel& open (const juce::String& properties = {})
    {
        root.setContent (json (R"({ "Type": "CustomSettings")" + (properties.isEmpty() ? juce::String() : ", " + properties) + " }"));
        return dynamic_cast<CustomSettingsWindowPanel&> (*root.getCurrentFloatingPanel());
    }

    // Only for rows whose control is a combo box: the reference cast throws std::bad_cast for a
    // button row such as ClearMidiCC.
    static juce::ComboBox& box (CustomSettingsWindowPanel& panel, Row row)
    {
        return dynamic_cast<juce::ComboBox&> (panel.getWindow().getControl (row));
    }

    // Holds the last factor heard; zero means that no notification has come yet.
    float heardFactor = 0.0f;
};

TEST_F (Settings, TheCustomPageSetsTheDiskModeAndTheZoom)
{
    root.setSize (400, 600);
    auto& panel = open();
    // There are thirteen rows. Twelve take 40 pixels and the sample location row takes 80, which
    // gives 560, the same as 13 * 40 + 40.
    EXPECT_EQ (panel.getWindow().getHeight(), 13 * 40 + 40);

    auto& streaming = box (panel, Row::StreamingMode);
    // The synchronous notification runs the change handler before setText returns, so the setting
    // can be read on the next line.
    streaming.setText ("Slow - HDD", juce::sendNotificationSync);
    EXPECT_EQ (controller.getSettingManager().diskMode.load(), 1);

    auto& zoom = box (panel, Row::ScaleFactor);
    EXPECT_EQ (zoom.getText(), "100%");
    zoom.setText ("125%", juce::sendNotificationSync);
    EXPECT_EQ (heardFactor, 1.25f) << "the plug-in's window follows the listeners";

    savePicture (paintToImage (panel), "custom-settings");
}

TEST_F (Settings, TheDiskModeIsInTheGeneralSettingsFileAfterTheInstanceCloses)
{
    juce::File file;

    {
        // This test needs a controller that it can close itself. The tile is declared after the
        // instance and is therefore destroyed before it, and both are gone when the file is read
        // below.
        TestController instance;
        registerPanels (instance);
        FloatingTile tile (&instance, nullptr);
        tile.setSize (400, 600);
        tile.setContent (json (R"({ "Type": "CustomSettings" })"));
        auto& panel = dynamic_cast<CustomSettingsWindowPanel&> (*tile.getCurrentFloatingPanel());
        box (panel, Row::StreamingMode).setText ("Slow - HDD", juce::sendNotificationSync);
        // The path is fetched while the instance is alive, since the file is only examined after
        // the block ends.
        file = instance.getSettingManager().getGlobalSettingsFile();
    }

    ASSERT_TRUE (file.existsAsFile());
    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("DISK_MODE"), 1) << xml->toString();
}

TEST_F (Settings, ARowSwitchedOffAndOnShowsAgainAndTheListTakesItsOwnFactors)
{
    // Item indices count from zero, so index 2 is the factor 0.333, shown as a whole percentage.
    auto& panel = open (R"("ClearMidiCC": false, "ScaleFactorList": [1.0, 1.1, 0.333])");
    EXPECT_FALSE (panel.getWindow().getControl (Row::ClearMidiCC).isVisible());
    EXPECT_EQ (box (panel, Row::ScaleFactor).getItemText (2), "33%");

    // 1.1 has no exact binary form, so its float and double values differ slightly. The lookup
    // must still select the 110% entry.
    controller.getSettingManager().setGlobalScaleFactor (1.1);
    panel.getWindow().rebuildEntries();
    EXPECT_EQ (box (panel, Row::ScaleFactor).getText(), "110%") << "1.1 finds its own entry";

    // This JSON names neither the row nor the factor list, so both return to their defaults: the
    // row is visible and the six standard factors are written out.
    panel.fromDynamicObject (json (R"({ "Type": "CustomSettings" })"));
    EXPECT_TRUE (panel.getWindow().getControl (Row::ClearMidiCC).isVisible());

    const auto written = panel.toDynamicObject();
    EXPECT_EQ (juce::JSON::toString (written["ScaleFactorList"], true), "[0.5, 0.75, 1.0, 1.25, 1.5, 2.0]");
    EXPECT_EQ (written["UseOpenGL"], juce::var (true));
}

TEST_F (Settings, TheOpenGlAndVoiceBoxesSetTheirSettings)
{
    auto& panel = open();
    auto& settings = controller.getSettingManager();

    box (panel, Row::UseOpenGL).setText ("Yes", juce::sendNotificationSync);
    EXPECT_TRUE (settings.useOpenGL);
    // The whole list is compared, so switching on must raise exactly one prompt.
    EXPECT_EQ (prompts.titles, juce::StringArray ("Open GL Setting changed"));
    box (panel, Row::UseOpenGL).setText ("No", juce::sendNotificationSync);
    EXPECT_FALSE (settings.useOpenGL);

    // The multiplier divides 256 voices: 256 / 4 = 64, 256 / 8 = 32 and 256 / 1 = 256.
    for (const auto& [text, multiplier] : { std::pair ("64 voices", 4), { "32 voices", 8 }, { "256 voices", 1 } })
    {
        box (panel, Row::VoiceAmountMultiplier).setText (text, juce::sendNotificationSync);
        EXPECT_EQ ((int) settings.voiceAmountMultiplier, multiplier) << text;
    }

    // The other direction: the setting is changed behind the box, so the entries are rebuilt
    // before the text is read. 256 / 2 gives 128 voices.
    settings.voiceAmountMultiplier = 2;
    panel.getWindow().rebuildEntries();
    EXPECT_EQ (box (panel, Row::VoiceAmountMultiplier).getText(), "128 voices");
}

TEST_F (Settings, TheButtonsClearTheMidiLearningMoveTheSamplesAndToggleTheLog)
{
    auto& panel = open();
    auto& window = panel.getWindow();
    // triggerClick only posts a message, so the handler has not run when it returns. The first
    // pump can deliver the click, and the second picks up work that the handler queued in turn.
    const auto press = [&] (Row row)
    {
        dynamic_cast<juce::Button&> (window.getControl (row)).triggerClick();
        pumpPending();
        pumpPending();
    };

    auto& midi = controller.getMidiAutomationHandler();
    // Learning takes two calls: the first names the parameter, the second supplies the controller
    // number and completes the connection that the button must clear.
    midi.activateMidiLearning (controller.getMainSynthChain(), 0, { 0.0, 1.0 });
    midi.assignLearnedController (7);
    ASSERT_EQ (midi.getNumActiveConnections(), 1);
    press (Row::ClearMidiCC);
    EXPECT_EQ (midi.getNumActiveConnections(), 0);

    const TemporaryFolder samples;
    const auto before = controller.getFrontendHandler().getSampleLocation();
    // This path is never created, so the choice is refused: the old location stays, and the
    // selection prompt is the only one recorded.
    prompts.file = samples / "no folder";
    press (Row::SampleLocation);
    EXPECT_EQ (controller.getFrontendHandler().getSampleLocation(), before);
    EXPECT_EQ (prompts.titles, juce::StringArray ("Select new Sample folder"));

    prompts.file = samples.get();
    press (Row::SampleLocation);
    EXPECT_EQ (controller.getFrontendHandler().getSampleLocation(), samples.get());
    // The titles add up over both presses. The relocation message appears once, after the folder
    // that exists.
    EXPECT_EQ (prompts.titles.joinIntoString ("|"), "Select new Sample folder|Select new Sample folder|Sample Folder relocated");

    auto& logger = controller.getDebugLogger();
    // The test compares with the state it found, so it holds whether logging starts on or off.
    const auto wasLogging = logger.isLogging();
    press (Row::DebugMode);
    EXPECT_NE (logger.isLogging(), wasLogging);
    press (Row::DebugMode);
    EXPECT_EQ (logger.isLogging(), wasLogging);
}

TEST_F (Settings, TheCustomPageWritesEveryRowInItsOrderAndLeavesNoGapForAHiddenRow)
{
    auto& panel = open (R"("SampleLocation": false)");
    auto& window = panel.getWindow();
    // With the sample location row hidden, the debug row moves up to sit directly below
    // ClearMidiCC, 40 pixels further down.
    EXPECT_EQ (window.getControl (Row::DebugMode).getY(), window.getControl (Row::ClearMidiCC).getY() + 40);

    panel.fromDynamicObject (json (R"({ "Type": "CustomSettings" })"));
    EXPECT_EQ (window.getControl (Row::DebugMode).getY(), window.getControl (Row::SampleLocation).getY() + 80);

    const juce::StringArray order { "Driver", "Device", "Output", "BufferSize", "SampleRate", "GlobalBPM", "StreamingMode",
                                    "ScaleFactor", "VoiceAmountMultiplier", "ClearMidiCC", "SampleLocation", "DebugMode",
                                    "UseOpenGL", "ScaleFactorList" };
    juce::StringArray written;
    const auto stored = panel.toDynamicObject();

    // Properties outside the expected list, such as Type, are skipped. The rest keep their stored
    // order, so a missing name fails the comparison just as a misplaced one does.
    for (const auto& property : stored.getDynamicObject()->getProperties())
        if (order.contains (property.name.toString()))
            written.add (property.name.toString());

    EXPECT_EQ (written, order);
}

struct SettingsWindow : Settings
{
    // Takes the setting's id, such as "EnableCallstack", whereas row looks up the displayed name,
    // "Enable Callstack".
    juce::var value (const char* id) { return controller.getSettingManager().getSettingsObject().getSetting (id); }

    juce::BooleanPropertyComponent& row (SettingWindows& window, const juce::String& name)
    {
        return find<juce::BooleanPropertyComponent> (window.getPropertyPanel(), name);
    }

    // Parent for the windows opened by SettingWindows::show. Tests take an empty child list as the
    // sign that a window has closed.
    juce::Component host;
};

TEST_F (SettingsWindow, CancelLeavesTheValueSaveKeepsItAndAutosaveStarts)
{
    host.setSize (800, 600);
    EXPECT_FALSE (controller.getAutoSaver().isTimerRunning());

    {
        auto& window = SettingWindows::show (controller, host);
        savePicture (paintToImage (window), "setting-windows");
        row (window, "Enable Autosave").setState (true);
        // The edit works at once, before Save is pressed, so Cancel has to put the old value back
        // and not merely skip storing the new one.
        EXPECT_TRUE (controller.getAutoSaver().isTimerRunning());
        click (window.getButton ("Cancel"));
        // The window leaves the host some time after the click. The block ends here too, so its
        // reference cannot be used for the second window.
        ASSERT_TRUE (pumpUntil ([&] { return host.getNumChildComponents() == 0; }));
    }

    EXPECT_EQ (value ("EnableAutosave"), juce::var (false));

    auto& window = SettingWindows::show (controller, host);
    row (window, "Enable Callstack").setState (true);
    click (window.getButton ("Save"));
    ASSERT_TRUE (pumpUntil ([&] { return host.getNumChildComponents() == 0; }));
    EXPECT_EQ (value ("EnableCallstack"), juce::var (true));
}

TEST_F (SettingsWindow, EachTabShowsItsCategoryAndUndoTakesBackOneEdit)
{
    SettingWindows window (controller);
    EXPECT_TRUE (window.getPropertyPanel().getSectionNames().contains ("Other Settings"));
    window.setCurrentTab (2);
    EXPECT_TRUE (window.getPropertyPanel().getSectionNames().contains ("Midi Settings"));
    // Rows are looked up in the property panel being shown, so the first tab is selected again
    // before editing.
    window.setCurrentTab (0);

    row (window, "Enable Callstack").setState (true);
    row (window, "Enable Optimizations").setState (true);
    // The two edits must be separate undo steps: one Undo resets the later one, Optimizations, and
    // leaves Callstack on.
    click (window.getButton ("Undo"));
    EXPECT_EQ (value ("EnableOptimizations"), juce::var (false));
    EXPECT_EQ (value ("EnableCallstack"), juce::var (true));
}

TEST_F (SettingsWindow, ChangingTheOptimisationInTheWindowCompilesEachScriptOnce)
{
    // Counts both recompile and reloadScript, so a change that reached the module by both routes
    // would add two and fail the test.
    struct Scripted : GainEffect
    {
        using GainEffect::GainEffect;

        bool hasScript() const override { return true; }
        void recompile() override { ++compilations; }
        void reloadScript() override { ++compilations; }

        int compilations = 0;
    };

    // The chain takes ownership of the module. The static cast is valid because add hands back the
    // object just passed in.
    auto& script = static_cast<Scripted&> (
        *controller.getMainSynthChain()->getEffectChain().getHandler()->add (std::make_unique<Scripted> (&controller, "Script")));

    EXPECT_EQ (script.compilations, 1) << "a scripted module compiles as it joins its chain";

    SettingWindows window (controller);
    row (window, "Enable Optimizations").setState (true);
    // One compilation from joining the chain plus one for the edit makes two; the undo below adds
    // the third.
    EXPECT_EQ (script.compilations, 2);
    click (window.getButton ("Undo"));
    EXPECT_EQ (script.compilations, 3) << "the undo changes it back";
}
} // namespace
} // namespace vexa::test

namespace vexa::test
{
namespace
{
TEST_F (SettingsWindow, EachSettingGetsTheRowItsKindAsksAndSavingSpellsOutYesAndNo)
{
    SettingWindows window (controller);
    juce::OwnedArray<juce::PropertyComponent> owned;
    // createPropertyComponent hands out raw pointers, which owned takes over. The newest row is
    // then also owned.getLast(), and the checks below use that to inspect a row again without
    // making another.
    const auto rowFor = [&] (const char* id, const juce::var& value) {
        juce::Array<juce::PropertyComponent*> rows;
        window.createPropertyComponent (juce::ValueTree (id, { { "value", value } }), rows);
        EXPECT_EQ (rows.size(), 1) << id;
        owned.add (rows.getFirst());
        return rows.getFirst();
    };

    using Mode = FileNameValuePropertyComponent::Mode;
    ASSERT_NE (dynamic_cast<FileNameValuePropertyComponent*> (rowFor ("ExternalEditorPath", "")), nullptr);
    EXPECT_EQ (dynamic_cast<FileNameValuePropertyComponent*> (owned.getLast())->getMode(), Mode::Files);
    EXPECT_EQ (dynamic_cast<FileNameValuePropertyComponent*> (rowFor ("GlobalSamplePath", ""))->getMode(), Mode::Folders);
    EXPECT_NE (dynamic_cast<ToggleButtonListPropertyComponent*> (rowFor ("MidiInput", "")), nullptr);
    EXPECT_NE (dynamic_cast<juce::BooleanPropertyComponent*> (rowFor ("EnableCallstack", false)), nullptr);
    EXPECT_NE (dynamic_cast<juce::ChoicePropertyComponent*> (rowFor ("MidiChannels", "All channels")), nullptr);
    EXPECT_NE (dynamic_cast<juce::TextPropertyComponent*> (rowFor ("SomeText", "abc")), nullptr);
    EXPECT_EQ (owned.getLast()->getName(), VexaSettings::getSettingDisplayName ("SomeText"));
    EXPECT_FALSE (dynamic_cast<juce::TextPropertyComponent*> (owned.getLast())->isTextEditorMultiLine());
    ASSERT_TRUE (VexaSettings::getSettingDisplayName ("ExtraDefinitions").contains ("Extra"));
    EXPECT_TRUE (dynamic_cast<juce::TextPropertyComponent*> (rowFor ("ExtraDefinitions", ""))->isTextEditorMultiLine());

    // A category that reaches the conversion: true becomes "Yes", a real line break between the words is no match.
    auto root = controller.getSettingManager().getSettingsObject().getRoot();
    juce::ValueTree project ("ProjectSettings");
    // In a C++ string the &#10; stays as five plain characters; it is not turned into a line
    // break.
    project.appendChild (juce::ValueTree ("Flag", { { "value", true }, { "options", "Yes&#10;No" } }), nullptr);
    project.appendChild (juce::ValueTree ("Other", { { "value", true }, { "options", "Yes\nNo" } }), nullptr);
    root.appendChild (project, nullptr);

    window.saveCategory ("ProjectSettings");
    EXPECT_EQ (project.getChild (0)["value"], juce::var ("Yes"));
    EXPECT_EQ (project.getChild (1)["value"], juce::var (true));
    window.saveCategory ("ProjectSettings");
    EXPECT_EQ (project.getChild (0)["value"], juce::var ("Yes")) << "a second save keeps it";
    // The category was added for this test alone, so it leaves the live settings before the
    // fixture is torn down.
    root.removeChild (project, nullptr);
}
} // namespace
} // namespace vexa::test
