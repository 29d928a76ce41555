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
} // namespace
} // namespace vexa::test
