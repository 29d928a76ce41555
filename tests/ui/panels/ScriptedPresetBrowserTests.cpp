/*
 * Checks that a scripted look-and-feel takes part in drawing the preset browser. The fixture puts
 * one preset on disk and registers the panels before a test sets the tile's content, so a browser
 * made from JSON has a bank, a category and a preset to list. One test lets a script function
 * paint the list items, then asks the same engine what that function was given. The other paints a
 * button outside and inside the panel and compares the pixels.
 */
#include "base/values/Json.h"
#include "core/controller/files/ProjectHandler.h"
#include "core/services/PresetHandler.h"
#include "scripting/graphics/GraphicsRegistration.h"
#include "scripting/graphics/ScriptedLookAndFeel.h"
#include "scripting/language/VexaJavascriptEngine.h"
#include "support/Painting.h"
#include "ui/panels/PanelRegistration.h"
#include "ui/panels/presets/PresetBrowserPanel.h"
#include "ui/tiles/TileFixture.h"

namespace vexa::test
{
namespace
{
/** A script that keeps what its look-and-feel functions were given. */
struct LookScript final : ScriptHost
{
    LookScript() : engine (std::make_unique<VexaJavascriptEngine> (this)) {}

    VexaJavascriptEngine* getScriptEngine() override { return engine.get(); }
    // Tasks are dropped here, so a test can only rely on script work that runs directly through
    // runCode or evaluate.
    void enqueueCallback (Task, Priority) override {}

    // A failed evaluation marks the test as failed, but the value is still returned and the caller
    // carries on.
    juce::var evaluate (const juce::String& expression)
    {
        auto result = juce::Result::ok();
        const auto value = engine->evaluate (expression, &result);
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        return value;
    }

    std::unique_ptr<VexaJavascriptEngine> engine;
};

struct ScriptedPresetBrowser : TileFixture
{
    ScriptedPresetBrowser()
    {
        const auto folder = ProjectHandler::getUserPresetDirectory (controller.getProjectInfo());
        folder.getChildFile ("Bank/Category").createDirectory();
        folder.getChildFile ("Bank/Category/A.preset").replaceWithText ("<Preset/>");
        registerPanels (controller);
        registerScriptGraphics (controller);
        root.setSize (810, 500);
    }

    // The base fixture's controller outlives script, so the look-and-feel built on script is
    // detached before script is destroyed.
    ~ScriptedPresetBrowser() override { controller.setCurrentScriptLookAndFeel (nullptr); }

    LookScript script;
};

TEST_F (ScriptedPresetBrowser, TheRealBrowserDrawsThroughTheGlobalObject)
{
    // seen.items gathers the text of each drawn item, while seen.item is overwritten and ends up
    // as the last object.
    auto result = script.engine->runCode ("var seen = { items: [] };\n"
                                          "function item (g, obj) { seen.items.push (obj.text); seen.item = obj; g.fillAll (0xFFFF0000); }");
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    const ScriptingObjects::ScriptedLookAndFeel::Ptr look (new ScriptingObjects::ScriptedLookAndFeel (&script, &controller, true));
    look->registerFunction ("drawPresetBrowserListItem", script.evaluate ("item"));

    root.setContent (json (R"({ "Type": "PresetBrowser" })"));
    auto& browser = dynamic_cast<PresetBrowserPanel&> (*root.getCurrentFloatingPanel()).getBrowser();
    // The bank comes before the category because category folders lie inside a bank folder.
    browser.selectRow (PresetBrowser::ColumnKind::Banks, 0);
    browser.selectRow (PresetBrowser::ColumnKind::Categories, 0);
    pumpPending();

    const auto image = paintToImage (root);
    savePicture (image, "scripted-preset-browser");

    const auto items = script.evaluate ("seen.items.join (',')").toString();
    EXPECT_TRUE (items.contains ("Bank")) << items;
    // The search is case-sensitive, and neither "Bank" nor "Category" has a capital A, so those
    // two cannot satisfy it.
    EXPECT_TRUE (items.contains ("A")) << items;
    EXPECT_TRUE (script.evaluate ("seen.item").getDynamicObject()->hasProperty ("columnIndex"));
}

TEST_F (ScriptedPresetBrowser, AButtonInTheBrowserIsDrawnAsTheBrowsersOwnWithoutADialogFunction)
{
    const ScriptingObjects::ScriptedLookAndFeel::Ptr object (new ScriptingObjects::ScriptedLookAndFeel (&script, &controller, true));
    ScriptingObjects::ScriptedLookAndFeel::Laf look (&controller);

    root.setContent (json (R"({ "Type": "PresetBrowser" })"));
    auto& panel = dynamic_cast<PresetBrowserPanel&> (*root.getCurrentFloatingPanel());

    juce::TextButton button ("Save");
    button.setLookAndFeel (&look);
    button.setBounds (10, 10, 80, 24);

    // Painted before the button gets a parent, which makes this the picture without a browser
    // around it.
    const auto outside = paintToImage (button);
    panel.addAndMakeVisible (button);
    const auto inside = paintToImage (button);
    savePicture (inside, "preset-browser-button");

    juce::Image expected (juce::Image::ARGB, 80, 24, true);
    {
        juce::Graphics g (expected);
        look.drawPresetBrowserButtonBackground (g, button);
        look.drawPresetBrowserButtonText (g, button, false, false);
    }

    EXPECT_TRUE (haveSamePixels (inside, expected));
    EXPECT_FALSE (haveSamePixels (inside, outside)) << "outside the browser, the dialog button of the alert window";

    // The panel does not own the button, a local of this test, so it is taken out again.
    panel.removeChildComponent (&button);
    button.setLookAndFeel (nullptr);
}
} // namespace
} // namespace vexa::test
