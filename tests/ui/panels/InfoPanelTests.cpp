/*
 * Opens the information panels from JSON and checks the text, layout and colours they derive from
 * their properties. Each test goes through open(), which sets the root's content and returns the
 * new panel under its own type. The last test needs no panel and works on a keyboard directly.
 */
#include "support/Painting.h"
#include "ui/panels/PanelRegistration.h"
#include "ui/panels/info/AboutPagePanel.h"
#include "ui/panels/info/InfoPanels.h"
#include "ui/panels/keyboards/CustomKeyboard.h"
#include "ui/tiles/TileFixture.h"

namespace vexa::test
{
namespace
{
struct InfoPanels : TileFixture
{
    InfoPanels() { registerPanels (controller); }

    // The new content takes the place of the former panel, so a reference from an earlier call
    // must not be used afterwards. A panel of another type throws in the cast.
    template <typename Panel>
    Panel& open (const juce::String& properties)
    {
        root.setContent (json (properties));
        return dynamic_cast<Panel&> (*root.getCurrentFloatingPanel());
    }
};

TEST_F (InfoPanels, TheAboutPageShowsWhatItsFlagsAsk)
{
    auto& full = open<AboutPagePanel> (R"({ "Type": "AboutPagePanel" })");
    const auto text = full.getText().getText();
    EXPECT_TRUE (text.startsWith (controller.getProjectInfo().productName + "\n")) << text;
    EXPECT_TRUE (text.contains ("Version: 1.0.0")) << text;
    EXPECT_TRUE (text.contains ("Built with Vexa Version 3.6.2")) << text;
    EXPECT_TRUE (text.contains ("Build Time: ")) << text;

    auto& short_ = open<AboutPagePanel> (R"({ "Type": "AboutPagePanel", "ShowVersion": false, "BuildDate": false, "WebsiteURL": "x.org" })");
    // The colon matters: the "Built with" line has the word "Version" too, but not followed by a
    // colon.
    EXPECT_FALSE (short_.getText().getText().contains ("Version: "));
    EXPECT_FALSE (short_.getText().getText().contains ("Build Time"));
    EXPECT_TRUE (short_.getText().getText().endsWith ("x.org\n"));

    root.setSize (300, 100);
    auto& imaged = open<AboutPagePanel> (R"({ "Type": "AboutPagePanel", "UseCustomImage": true })");
    EXPECT_EQ (imaged.getTextArea(), juce::Rectangle<int> (10, 10, 280, 80));
    root.setSize (300, 400);
    // The same panel after a resize. In a height of 100 the text fills everything but a margin of
    // 10 pixels. In a height of 400 it takes the lowest 130 pixels, from 260 to 390, and the
    // margin stays.
    EXPECT_EQ (imaged.getTextArea(), juce::Rectangle<int> (10, 260, 280, 130));
}

TEST_F (InfoPanels, ANoteKeepsItsTextAndThePerformanceLabelItsBlank)
{
    auto& note = open<Note> (R"({ "Type": "Note", "Text": "Remember the reverb" })");
    EXPECT_EQ (note.getEditor().getText(), "Remember the reverb");
    EXPECT_EQ (note.toDynamicObject()["Text"].toString(), "Remember the reverb");
    // An empty note leaves the property out instead of writing an empty string.
    EXPECT_FALSE (open<Note> (R"({ "Type": "Note" })").toDynamicObject().hasProperty ("Text"));

    const auto figures = open<PerformanceLabelPanel> (R"({ "Type": "PerformanceLabel" })").createText();
    // The blank before the first comma belongs to the expected text.
    EXPECT_TRUE (figures.startsWith ("CPU: 0%, RAM: 0.0MB , Voices: 0")) << figures;
}

TEST_F (InfoPanels, TheTooltipBarTakesThePanelsColoursAndAFixedHeightWithoutATitleBar)
{
    // The first case gives no colours and so shows the defaults, the second sets all three.
    // Colours are compared as ARGB with their alpha, as two of the defaults are translucent.
    const struct
    {
        const char* properties;
        juce::uint32 background, icon, text;
    } cases[] = {
        { R"({ "Type": "TooltipPanel" })", 0xff383838, 0x33ffffff, 0xccffffff },
        { R"({ "Type": "TooltipPanel", "ColourData": { "bgColour": "0xff102030", "itemColour1": "0xffff0000", "textColour": "0xff00ff00" } })",
          0xff102030, 0xffff0000, 0xff00ff00 },
    };

    for (const auto& c : cases)
    {
        auto& panel = open<TooltipPanel> (c.properties);
        ASSERT_EQ (panel.getNumChildComponents(), 1);
        auto* bar = dynamic_cast<TooltipBar*> (panel.getChildComponent (0));
        ASSERT_NE (bar, nullptr);
        EXPECT_EQ (bar->findColour (TooltipBar::backgroundColourId).getARGB(), c.background) << c.properties;
        EXPECT_EQ (bar->findColour (TooltipBar::iconColourId).getARGB(), c.icon) << c.properties;
        EXPECT_EQ (bar->findColour (TooltipBar::textColourId).getARGB(), c.text) << c.properties;
        EXPECT_EQ (panel.getFixedHeight(), 30);
        EXPECT_EQ (panel.getFixedWidth(), 0);
        EXPECT_FALSE (panel.wantsTitleBar());
    }
}

TEST_F (InfoPanels, AKeySkinWithoutItsImagesFallsBackToVectorKeys)
{
    CustomKeyboard keys (controller);
    keys.setUseCustomGraphics (true);
    // The call is only a request: no key images are available here, so the keyboard stays with its
    // drawn keys.
    EXPECT_FALSE (keys.isUsingCustomGraphics());
}
} // namespace
} // namespace vexa::test
