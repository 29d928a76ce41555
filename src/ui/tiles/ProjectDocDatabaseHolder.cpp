/*
 * Backs the documentation database with a cache folder, and starts an update when the server
 * address changes. installProjectDocumentation() fetches the holder from the controller and has
 * the database built on first use. addResolversTo() and createItemGenerators() both ask
 * shouldUseCache() where pages come from, so links, images and the page tree agree on one source.
 */
#include "ui/tiles/ProjectDocDatabaseHolder.h"

#include "base/async/Prompts.h"
#include "core/controller/MainController.h"
#include "core/controller/files/ProjectHandler.h"
#include "ui/markdown/MarkdownContentProcessor.h"
#include "ui/markdown/MarkdownImageProviders.h"
#include "ui/markdown/MarkdownLinkResolvers.h"
#include "ui/markdown/docs/DatabaseCrawler.h"
#include "ui/markdown/docs/DocUpdater.h"

namespace vexa
{
ProjectDocDatabaseHolder::ProjectDocDatabaseHolder (MainController* controller) : ControlledObject (controller) {}

juce::File ProjectDocDatabaseHolder::getCacheFolder() const
{
    return ProjectHandler::getAppDataDirectory (getMainController()->getProjectInfo()).getChildFile ("Documentation");
}

void ProjectDocDatabaseHolder::setProjectURL (juce::URL newURL)
{
    // Setting the same address again starts no second update. A new holder starts with an empty
    // URL, so passing an empty one at first does nothing either.
    if (newURL == projectURL)
        return;

    // Both addresses are in place before the updater is made, because it receives this holder by
    // reference and must find the new server there.
    projectURL = newURL;
    setBaseUrl (projectURL);

    // The window deletes itself when its job is done.
    updater = new DocUpdater (*this, true, false, &getMainController()->getPrompts(),
                              createDialogLookAndFeel != nullptr ? createDialogLookAndFeel() : nullptr);
}

void ProjectDocDatabaseHolder::addResolversTo (MarkdownContentProcessor& processor)
{
    // A preview clears its parser's resolvers before it takes these, so web links need their resolver here too.
    processor.linkResolvers.push_back (std::make_unique<MarkdownParser::DefaultLinkResolver>());

    if (shouldUseCache())
    {
        const auto folder = getCacheFolder();
        processor.linkResolvers.push_back (std::make_unique<DatabaseCrawler::Resolver> (folder));
        processor.imageProviders.push_back (std::make_unique<DatabaseCrawler::Provider> (folder, nullptr));
        return;
    }

    const auto root = getPagesRootFolder();
    processor.linkResolvers.push_back (std::make_unique<MarkdownParser::FileLinkResolver> (root));
    processor.imageProviders.push_back (std::make_unique<MarkdownParser::FileBasedImageProvider> (nullptr, root));
    processor.imageProviders.push_back (std::make_unique<MarkdownParser::URLImageProvider> (root.getChildFile ("images/web/"), nullptr));
}

void ProjectDocDatabaseHolder::createItemGenerators (MarkdownDataBase& database)
{
    // A cached database takes no generator, as nothing is crawled for it.
    if (! shouldUseCache())
        database.addItemGenerator (
            std::make_unique<MarkdownDataBase::DirectoryItemGenerator> (getPagesRootFolder(), juce::Colour (0xff8cacd3)));
}

ProjectDocDatabaseHolder& installProjectDocumentation (MainController& controller)
{
    auto& holder = controller.getService<ProjectDocDatabaseHolder>();

    // An empty root means that no database has been read yet. Once a root is set, further calls
    // just return the holder.
    if (holder.getDatabase().getRoot() == juce::File())
        holder.rebuildDatabase();

    return holder;
}
} // namespace vexa
