/*
 * Checks that the project's documentation is read from a compressed cache file in the app data
 * folder and not from loose pages beside it. The test installs the holder in a controller,
 * rebuilds it without a cache, writes a small cache and rebuilds it again. It then follows the
 * page through a content processor's link resolvers into a renderer.
 */
#include "compression/zstd/ZCompressor.h"
#include "core/controller/files/ProjectHandler.h"
#include "core/support/TestController.h"
#include "support/TemporaryFolder.h"
#include "ui/markdown/MarkdownContentProcessor.h"
#include "ui/markdown/MarkdownRenderer.h"
#include "ui/markdown/docs/DatabaseCrawler.h"
#include "ui/tiles/ProjectDocDatabaseHolder.h"

#include <gtest/gtest.h>

namespace vexa
{
namespace
{
// Adds nothing to its base: the test needs a plain object to register with the holder and to read
// linkResolvers from.
struct Processor final : public MarkdownContentProcessor
{
    using MarkdownContentProcessor::MarkdownContentProcessor;
};

TEST (ProjectDocumentation, ReadsTheCacheInTheDataFolder)
{
    // Declared before the controller, so it is destroyed after it.
    test::TemporaryHome home;
    test::TestController controller;
    auto& holder = installProjectDocumentation (controller);

    EXPECT_EQ (&holder, controller.getServices().find<ProjectDocDatabaseHolder>());
    EXPECT_EQ (holder.getCacheFolder(),
               ProjectHandler::getAppDataDirectory (controller.getProjectInfo()).getChildFile ("Documentation"));
    EXPECT_FALSE (holder.hasPagesRootFolder());
    EXPECT_TRUE (holder.isCacheFileMissing());

    // Pages in the folder are not read: only the cache is.
    holder.getCacheFolder().getChildFile ("page.md").create();
    // Creating this file also creates the Documentation folder, into which content.dat is written
    // below.
    holder.getCacheFolder().getChildFile ("page.md").replaceWithText ("# Page");
    holder.rebuildDatabase();
    EXPECT_TRUE (holder.getDatabase().rootItem.children.empty());

    // The cache is a tree of items: the root item stands for the database, and its child carries
    // the page's URL, title and text.
    juce::ValueTree root ("Item"), page ("Item");
    page.setProperty ("URL", "/page", nullptr);
    page.setProperty ("LinkType", (int) DocLink::Type::Page, nullptr);
    page.setProperty ("TocString", "Cached page", nullptr);
    page.setProperty ("Content", "# From the cache", nullptr);
    root.appendChild (page, nullptr);
    ASSERT_TRUE (zstd::ZCompressor<>().compressValueTreeToFile (root, holder.getCacheFolder().getChildFile ("content.dat")).wasOk());

    Processor processor (holder);
    // Registered before the rebuild, after which it is expected to hold both resolvers.
    holder.addContentProcessor (&processor);
    holder.rebuildDatabase();
    EXPECT_FALSE (holder.isCacheFileMissing());
    ASSERT_EQ (holder.getDatabase().rootItem.children.size(), 1u);
    EXPECT_EQ (holder.getDatabase().rootItem.children[0].tocString, "Cached page");

    ASSERT_EQ (processor.linkResolvers.size(), 2u);
    EXPECT_EQ (processor.linkResolvers[0]->getTypeId().toString(), "DefaultLinkResolver");
    EXPECT_EQ (processor.linkResolvers[1]->getTypeId().toString(), "CompressedDatabaseResolver");

    // A preview clears its renderer's own resolvers before it takes the processor's: web links must still open.
    MarkdownRenderer renderer ({});
    renderer.clearResolvers();
    processor.addResolversTo (renderer);
    // The text comes from the Content property of the cached item.
    EXPECT_EQ (renderer.resolveLink (DocLink::createWithoutRoot ("/page")), "# From the cache");

    juce::StringArray types;

    for (const auto& resolver : renderer.getLinkResolvers())
        types.add (resolver->getTypeId().toString());

    // The renderer ends up with the two resolvers in the reverse of the processor's order.
    EXPECT_EQ (types.joinIntoString (","), "CompressedDatabaseResolver,DefaultLinkResolver");
}
} // namespace
} // namespace vexa
