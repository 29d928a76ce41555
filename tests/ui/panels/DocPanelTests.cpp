#include "support/LoopbackServer.h"
#include "support/ProcessThreads.h"
#include "ui/markdown/docs/MarkdownPreview.h"
#include "ui/panels/PanelRegistration.h"
#include "ui/panels/docs/MarkdownPreviewPanel.h"
#include "ui/tiles/ProjectDocDatabaseHolder.h"
#include "ui/tiles/TileFixture.h"

namespace vexa::test
{
namespace
{
struct DocPanels : TileFixture
{
};

TEST_F (DocPanels, TheMarkdownPanelStartsOneUpdateForEachNewServerAddress)
{
    registerPanels (controller);
    LoopbackServer server;
    const ThreadCount threads;
    const auto description = json (R"({ "Type": "MarkdownPanel", "CustomContent": "# Hello", "ServerUpdateURL": ")" + server.getBaseText() + "\" }");

    root.setContent (description);
    root.setContent (description);
    auto& holder = controller.getService<ProjectDocDatabaseHolder>();
    ASSERT_TRUE (pumpUntil ([&] { return ! holder.isUpdating(); }));
    ASSERT_TRUE (threads.isBack());

    auto requests = 0;

    for (const auto& request : server.getRequests())
        requests += request.contains ("hash.json") ? 1 : 0;

    EXPECT_EQ (requests, 1) << server.getRequests().joinIntoString ("\n");
    EXPECT_EQ (holder.getProjectURL().toString (false), server.getBaseText());
}
TEST_F (DocPanels, TheBoldFontTheTocWidthAndTheStartPageAreApplied)
{
    registerPanels (controller);
    root.setSize (600, 400);
    root.setContent (json (R"({ "Type": "MarkdownPanel", "Font": "Sans", "FontSize": 15, "BoldFontName": "Serif Bold",
                                "FixTocWidth": 123, "StartURL": "/getting-started", "ColourData": { "textColour": "0xffeeeeee" } })"));
    auto* panel = dynamic_cast<MarkdownPreviewPanel*> (root.getCurrentFloatingPanel());
    ASSERT_NE (panel, nullptr);
    auto& preview = *panel->getPreview();

    const auto& style = preview.getRenderer().getStyleData();
    EXPECT_TRUE (style.useSpecialBoldFont);
    EXPECT_EQ (style.boldFont.getTypefaceName(), "Serif");
    EXPECT_TRUE (style.boldFont.isBold());
    EXPECT_FLOAT_EQ (style.fontSize, 15.0f);
    EXPECT_FLOAT_EQ (style.boldFont.getHeight(), 15.0f);
    EXPECT_EQ (style.textColour, juce::Colour (0xffeeeeee));

    EXPECT_EQ (preview.getFixedTocWidth(), 123);
    EXPECT_EQ (preview.getRenderer().getLastLink().toString (DocLink::Format::UrlOnly), "/getting-started");

    root.setContent (json (R"({ "Type": "MarkdownPanel", "CustomContent": "# Hello" })"));
    auto& plain = *dynamic_cast<MarkdownPreviewPanel&> (*root.getCurrentFloatingPanel()).getPreview();
    EXPECT_FALSE (plain.getRenderer().getStyleData().useSpecialBoldFont) << "no bold font name, no special bold font";
    EXPECT_EQ (plain.getFixedTocWidth(), -1);
    EXPECT_TRUE (plain.getRenderer().getLastLink().toString (DocLink::Format::UrlOnly).isEmpty()) << "the text is shown, no page";
}
} // namespace
} // namespace vexa::test
