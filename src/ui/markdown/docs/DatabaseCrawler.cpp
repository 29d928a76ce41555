/*
 * Collects the text and pictures of all documentation pages into two value trees and writes them
 * out as index, HTML and image files. The trees are either built by walking the database or loaded
 * from cache files; the static export functions take the second way and then write below a given
 * root. The content tree comes first, because pictures are found by parsing the text stored in it.
 * Page and image targets are checked against outputRoot, which has to be set before any of them is
 * written. A file that fails is logged and the work goes on, with the failure kept for the result.
 */
#include "ui/markdown/docs/DatabaseCrawler.h"

#include "base/files/SafeFiles.h"
#include "compression/zstd/ZCompressor.h"
#include "ui/markdown/Markdown2HtmlConverter.h"
#include "ui/markdown/docs/ContentFooter.h"
#include "ui/markdown/docs/MarkdownDatabaseHolder.h"

namespace vexa
{
namespace
{
bool shouldStop() { return MarkdownDatabaseHolder::rebuildShouldStop(); }

// Keeps the earliest failure. Both arguments are evaluated before the call, so later files are
// still written after one has failed.
juce::Result combine (const juce::Result& first, const juce::Result& second) { return first.failed() ? first : second; }
} // namespace

DatabaseCrawler::DatabaseCrawler (MarkdownDatabaseHolder& owner)
    : MarkdownContentProcessor (owner), holder (owner), database (owner.getDatabasePointer()),
      ownedLogger (std::make_unique<Logger>())
{
    // The order counts: the first resolver that returns text wins. loadCacheFiles() appends its
    // own, so cached text is used where the folder has none.
    linkResolvers.push_back (std::make_unique<MarkdownParser::FolderTocCreator> (holder.getPagesRootFolder()));
    linkResolvers.push_back (std::make_unique<MarkdownParser::FileLinkResolver> (holder.getPagesRootFolder()));
    imageProviders.push_back (std::make_unique<MarkdownParser::GlobalPathProvider> (nullptr));
}

DatabaseCrawler::~DatabaseCrawler() = default;

void DatabaseCrawler::setLogger (Logger* logger, bool owned)
{
    // A logger that is not owned is held weakly and works beside the owned one, so messages go to
    // both.
    if (! owned)
        weakLogger = logger;
    else if (logger != ownedLogger.get())
        ownedLogger.reset (logger);
}

void DatabaseCrawler::logMessage (const juce::String& message)
{
    if (ownedLogger != nullptr)
        ownedLogger->logMessage (message);

    if (auto* logger = weakLogger.get())
        logger->logMessage (message);
}

//==============================================================================
void DatabaseCrawler::buildContentTree()
{
    // A tree that was loaded or built before is kept.
    if (contentTree.isValid())
        return;

    // Fetched again, since the holder may have replaced its database after the constructor ran.
    // The shared pointer keeps this one alive during the crawl.
    database = holder.getDatabasePointer();
    total = database->getFlatList().size();
    contentTree = database->rootItem.createValueTree();
    addContentRecursive (contentTree);

    logMessage ("Resolved URLs: " + juce::String (resolvedCount));
    logMessage ("unresolved URLs: " + juce::String (unresolvedCount));
}

// A ValueTree is a handle to shared data, so properties set on this copy appear in contentTree.
void DatabaseCrawler::addContentRecursive (juce::ValueTree node)
{
    if (shouldStop())
        return;

    ++counter;

    if (progress != nullptr && total > 0)
        *progress = (double) counter / (double) total;

    const auto root = holder.getPagesRootFolder();
    const DocLink link (root, node["URL"].toString());

    // An entry with an anchor is a place inside a page whose text is already stored, so it gets no
    // content and its children are not visited.
    if (link.hasAnchorText())
        return;

    // Stored relative and with forward slashes, so the tree does not depend on the folder or the
    // platform it was built on.
    node.setProperty ("FilePath", link.getMarkdownFile (root).getRelativePathFrom (root).replaceCharacter ('\\', '/'), nullptr);

    for (const auto& resolver : linkResolvers)
    {
        if (shouldStop())
            return;

        if (const auto content = resolver->getMarkdownFor (link); content.isNotEmpty())
        {
            node.setProperty ("Content", content, nullptr);
            ++resolvedCount;
            break;
        }
    }

    if (! node.hasProperty ("Content"))
    {
        // An unresolved page is only logged and counted; its children are still crawled.
        logMessage ("Can't resolve URL " + link.toString (DocLink::Format::Full));
        ++unresolvedCount;
    }

    for (auto child : node)
        addContentRecursive (child);
}

void DatabaseCrawler::buildImageTree()
{
    if (imageTree.isValid())
        return;

    imageTree = juce::ValueTree ("Images");

    if (progress != nullptr)
        *progress = 0.0;

    // The text pass has used the same counter, so it starts again for this pass.
    counter = 0;
    addImagesRecursive (contentTree, 1000.0f);
}

void DatabaseCrawler::addImagesFromContent (float width) { addImagesRecursive (contentTree, width); }

void DatabaseCrawler::addImagesRecursive (const juce::ValueTree& node, float width)
{
    if (shouldStop() || ! node.isValid())
        return;

    if (progress != nullptr && total > 0)
        *progress = (double) counter / (double) total;

    ++counter;

    if (const auto text = node["Content"].toString(); text.isNotEmpty())
    {
        // A plain parser: it finds and resolves the pictures without laying out, so it makes no component.
        MarkdownParser parser ({});
        parser.setStyleData (styleData);
        parser.setDatabaseHolder (&holder);

        // Providers are tied to a parser, so each page's parser gets copies of its own.
        for (const auto& provider : imageProviders)
            parser.setImageProvider (provider->createCopyFor (parser));

        parser.setNewText (text);

        for (const auto& found : parser.getImageLinks())
        {
            if (shouldStop())
                return;

            // The key is made after the link has its root, so that different pages naming the same
            // picture arrive at the same key.
            const auto imageLink = found.withRoot (holder.getPagesRootFolder(), true);
            const auto key = imageLink.toString (DocLink::Format::UrlAndAnchor);

            // A picture used on several pages is stored once. One that could not be resolved
            // leaves no entry and is tried again for the next page that names it.
            if (imageTree.getChildWithProperty ("URL", key).isValid())
                continue;

            const auto image = parser.resolveImage (imageLink, width);

            if (! image.isValid())
                continue;

            logMessage ("Writing image " + found.toString (DocLink::Format::UrlAndAnchor));

            juce::ValueTree entry ("Image");
            entry.setProperty ("URL", key, nullptr);

            switch (imageLink.getType())
            {
                case DocLink::Type::Web:
                case DocLink::Type::Icon:
                case DocLink::Type::Image:
                {
                    // Stored as PNG whatever the source format was, from the image as it was
                    // resolved for the given width.
                    juce::MemoryOutputStream png;
                    juce::PNGImageFormat().writeImageToStream (image, png);
                    entry.setProperty ("Data", png.getMemoryBlock(), nullptr);
                    break;
                }
                case DocLink::Type::SvgImage:
                {
                    // The source file is stored unchanged, so the picture stays scalable; the
                    // image resolved above only shows that it can be read.
                    juce::MemoryBlock svg;
                    imageLink.getImageFile().loadFileAsData (svg);
                    entry.setProperty ("Data", svg, nullptr);
                    break;
                }
                default: break;
            }

            imageTree.appendChild (entry, nullptr);
        }
    }

    for (const auto& child : node)
        addImagesRecursive (child, width);
}

void DatabaseCrawler::loadCacheFiles (const juce::File& folder)
{
    if (contentTree.isValid() && imageTree.isValid())
        return;

    zstd::ZCompressor<> compressor;

    for (auto [name, tree] : { std::pair { "content.dat", &contentTree }, std::pair { "images.dat", &imageTree } })
    {
        // A frame that does not expand leaves the tree as it was; one that expands to no tree leaves none.
        if (const auto file = folder.getChildFile (name); file.existsAsFile())
            compressor.expandFileToValueTree (file, *tree);
    }

    // Added after the ones from the constructor, so that for page text the cache is asked last.
    linkResolvers.push_back (std::make_unique<Resolver> (folder));
    imageProviders.push_back (std::make_unique<Provider> (folder, nullptr));
}

//==============================================================================
std::optional<juce::File> DatabaseCrawler::getTargetBelowRoot (const juce::File& candidate, const juce::String& what)
{
    // The root itself does not count as its own child and is refused too. Links come from page
    // text and cache files, so a path with ".." could otherwise point elsewhere.
    if (candidate != juce::File() && candidate.isAChildOf (outputRoot))
        return candidate;

    logMessage ("ERROR: refused to write " + what + " outside " + outputRoot.getFullPathName());
    return std::nullopt;
}

juce::Result DatabaseCrawler::writeIndexFiles (const juce::File& root)
{
    database = holder.getDatabasePointer();
    // In spite of its name the file holds a script that assigns the tree to rootDb, while
    // search.json is plain JSON.
    const auto toc = "var rootDb = " + juce::JSON::toString (database->rootItem.createJSON(), false, 15) + ";\n";
    const auto search = juce::JSON::toString (database->getHtmlSearchDatabaseDump(), false, 15);

    auto result = juce::Result::ok();

    for (auto [path, text] : { std::pair { "template/scripts/toc.json", toc }, std::pair { "template/scripts/search.json", search } })
    {
        const auto file = root.getChildFile (path);

        // Carriage returns are removed so that the files are the same on every platform. If the
        // first file fails, the second is still written.
        if (auto written = replaceFileWithText (file, text.removeCharacters ("\r")); written.failed())
        {
            logMessage ("ERROR: " + file.getFullPathName() + " : " + written.getErrorMessage());
            result = combine (result, written);
        }
    }

    return result;
}

juce::Result DatabaseCrawler::writeHtmlFiles (const juce::File& root)
{
    // Set before the first page, since writeHtmlPage() resolves its links and checks its target
    // against it.
    outputRoot = root;
    database = holder.getDatabasePointer();
    total = database->getFlatList().size();
    counter = 0;
    logMessage ("Create HTML files");

    auto result = juce::Result::ok();

    // Starts with the children, so the root node gets no page of its own. An empty tree writes
    // nothing and counts as success.
    for (const auto& child : contentTree)
        result = combine (result, writeHtmlPage (child));

    return result;
}

juce::Result DatabaseCrawler::writeHtmlPage (const juce::ValueTree& node)
{
    if (progress != nullptr && total > 0)
        *progress = (double) counter / (double) total;

    ++counter;

    MarkdownDataBase::Item item;
    item.loadFromValueTree (node);

    // Places inside a page are written as part of that page, so they and their children are
    // skipped without a failure.
    if (! item.url.isValid() || item.url.hasAnchorText())
        return juce::Result::ok();

    auto pageLink = item.url.withRoot (outputRoot, true);
    // A cache file from elsewhere may name a type this build does not have.
    pageLink.setType ((DocLink::Type) juce::jlimit (0, (int) DocLink::Type::NumLinkTypes - 1, (int) node["LinkType"]));

    auto result = juce::Result::ok();

    if (const auto htmlFile = getTargetBelowRoot (pageLink.getFile (DocLink::FileKind::HtmlFile, outputRoot),
                                                  "the page of " + item.url.toString (DocLink::Format::Full)))
    {
        Markdown2HtmlConverter converter ({}, &holder);

        if (database->appendFooter)
            converter.setFooterFactory (ContentFooter::makeFactory (holder, item.url));

        addResolversTo (converter);
        converter.setNewText (node["Content"].toString());

        // Links that cannot be prepared are logged, but the page is still written and the result
        // stays as it is.
        if (const auto prepared = converter.prepareLinksForExport(); prepared.failed())
            logMessage ("ERROR: " + htmlFile->getFullPathName() + " : " + prepared.getErrorMessage());

        converter.setHeaderFile (outputRoot.getChildFile ("template/header.html"));
        converter.setFooterFile (outputRoot.getChildFile ("template/footer.html"));

        if (const auto written = converter.writeToFile (*htmlFile); written.failed())
        {
            logMessage ("ERROR: " + htmlFile->getFullPathName() + " : " + written.getErrorMessage());
            result = written;
        }
    }
    else
    {
        // Only this page is left out; the pages below it are still tried, and this failure remains
        // the one reported.
        result = juce::Result::fail ("A page would leave the output folder: " + item.url.toString (DocLink::Format::Full));
    }

    for (const auto& child : node)
        result = combine (result, writeHtmlPage (child));

    return result;
}

juce::Result DatabaseCrawler::writeImageFiles (const juce::File& root)
{
    // Set before the build, because the parsers that resolve the pictures take this style.
    styleData = MarkdownStyleData::makeLightStyle();
    // buildImageTree() returns at once when a tree is there, so the loaded one is dropped to have
    // all pictures resolved again in the light style. The content tree must be filled by now.
    imageTree = {};
    buildImageTree();
    outputRoot = root;

    auto result = juce::Result::ok();
    const auto numImages = imageTree.getNumChildren();

    for (int i = 0; i < numImages; ++i)
    {
        if (progress != nullptr)
            *progress = (double) i / (double) numImages;

        const auto entry = imageTree.getChild (i);
        const DocLink link (outputRoot, entry["URL"].toString());
        const auto target = getTargetBelowRoot (link.getImageFile (outputRoot), "the image " + entry["URL"].toString());

        if (! target.has_value())
        {
            result = juce::Result::fail ("An image would leave the output folder: " + entry["URL"].toString());
            continue;
        }

        const auto* data = entry["Data"].getBinaryData();
        juce::MemoryBlock bytes;

        if (link.getType() == DocLink::Type::SvgImage)
        {
            if (data == nullptr)
                continue;

            // An SVG stored without data removes the file of an earlier export instead of leaving
            // an empty one.
            if (data->isEmpty())
            {
                target->deleteFile();
                continue;
            }

            bytes = *data;
        }
        else if (data != nullptr)
        {
            if (const auto image = juce::ImageFileFormat::loadFrom (data->getData(), data->getSize()); image.isValid())
            {
                logMessage ("Writing image file " + target->getFullPathName());
                // The stream writes into bytes and trims it to the written size only when it is
                // destroyed. It has to go out of scope before replaceFile(), or spare capacity
                // could end up in the file.
                juce::MemoryOutputStream png (bytes, false);
                juce::PNGImageFormat().writeImageToStream (image, png);
            }
        }

        if (const auto written = replaceFile (*target, bytes); written.failed())
        {
            logMessage ("ERROR: " + target->getFullPathName() + " : " + written.getErrorMessage());
            result = combine (result, written);
        }
    }

    return result;
}

juce::Result DatabaseCrawler::exportHtml (const juce::File& root, MarkdownDatabaseHolder& holder, Logger* logger, std::atomic<double>* progress)
{
    DatabaseCrawler crawler (holder);
    crawler.setLogger (logger, false);
    crawler.setProgressCounter (progress);
    // The pages written are those of the cached content tree; nothing is crawled here, so without
    // content.dat only the index files are written.
    crawler.loadCacheFiles (holder.getCacheFolder());
    const auto indexes = crawler.writeIndexFiles (root);
    return combine (indexes, crawler.writeHtmlFiles (root));
}

juce::Result DatabaseCrawler::exportImages (const juce::File& root, MarkdownDatabaseHolder& holder, Logger* logger, std::atomic<double>* progress)
{
    DatabaseCrawler crawler (holder);
    crawler.setLogger (logger, false);
    crawler.setProgressCounter (progress);
    // Supplies the page text in which writeImageFiles() looks for pictures, as well as a provider
    // that reads from the cache folder.
    crawler.loadCacheFiles (holder.getCacheFolder());
    return crawler.writeImageFiles (root);
}
} // namespace vexa
