/*
 * Serves documentation pages, link types and pictures from two compressed cache files. Each file
 * is expanded into a tree that its readers share; the resolver and the provider keep that tree
 * alive and search it depth first. Pages and link types are looked up by the URL alone, pictures
 * by URL and anchor. A missing or unreadable file gives an invalid tree, so lookups come back
 * empty instead of failing.
 */
#include "compression/zstd/ZCompressor.h"
#include "ui/markdown/docs/DatabaseCrawler.h"

#include <map>
#include <mutex>

namespace vexa
{
namespace
{
/** The trees of the cache files, shared by every reader of the process and keyed by file. A file that has changed
    since it was read (an update replaces it) is read again by the next reader; readers of the old tree keep it.
*/
std::shared_ptr<const juce::ValueTree> getSharedCacheTree (const juce::File& file)
{
    struct Entry
    {
        juce::Time modified;
        juce::int64 size = 0;
        std::weak_ptr<const juce::ValueTree> tree;
    };

    static std::mutex lock;
    static std::map<juce::String, Entry> entries;

    // The lock is held while the file is expanded, so of two readers asking at the same time the
    // second waits and gets the first one's tree.
    const std::scoped_lock guard (lock);

    // Entries hold their tree weakly; one whose last reader has gone is dropped here, which keeps
    // the map from growing with unused paths.
    for (auto it = entries.begin(); it != entries.end();)
        it = it->second.tree.expired() ? entries.erase (it) : std::next (it);

    auto& entry = entries[file.getFullPathName()];
    const auto modified = file.getLastModificationTime();
    const auto size = file.getSize();

    if (auto existing = entry.tree.lock(); existing != nullptr && entry.modified == modified && entry.size == size)
        return existing;

    juce::ValueTree tree;

    if (file.existsAsFile())
        if (zstd::ZCompressor<>().expandFileToValueTree (file, tree).failed())
            tree = {};

    // A failed read is shared as well: its invalid tree is reused until the file's time or size
    // changes or its last reader lets go.
    auto shared = std::make_shared<const juce::ValueTree> (tree);
    entry = { modified, size, shared };
    return shared;
}

juce::String findContent (const juce::ValueTree& node, const juce::String& key)
{
    if (node["URL"].toString() == key)
        return node["Content"].toString();

    // A match with empty content doesn't end the search, so a later node with the same URL can
    // still supply the text.
    for (const auto& child : node)
        if (auto content = findContent (child, key); content.isNotEmpty())
            return content;

    return {};
}

// The first match in depth-first order sets the type. Without a match the link stays untouched, so
// resolveLinkTarget() returns what it was given.
bool findLinkType (const juce::ValueTree& node, DocLink& link, const juce::String& key)
{
    if (node["URL"].toString() == key)
    {
        // A cache file from elsewhere may name a type this build does not have.
        link.setType ((DocLink::Type) juce::jlimit (0, (int) DocLink::Type::NumLinkTypes - 1, (int) node["LinkType"]));
        return true;
    }

    for (const auto& child : node)
        if (findLinkType (child, link, key))
            return true;

    return false;
}

juce::Image findImage (const juce::ValueTree& node, const DocLink& link, const juce::String& key, float width)
{
    if (node["URL"].toString() == key)
    {
        const auto* data = node["Data"].getBinaryData();

        if (link.getType() == DocLink::Type::SvgImage)
        {
            if (data == nullptr)
                return {};

            // Data that doesn't parse as XML falls through to the children below, while XML that
            // gives no drawable returns a null image at once.
            if (auto xml = juce::parseXML (data->toString()))
            {
                auto drawable = juce::Drawable::createFromSVG (*xml);
                return drawable != nullptr ? MarkdownParser::ImageProvider::renderDrawableToWidth (drawable.get(), width)
                                           : juce::Image();
            }
        }
        else
        {
            return data != nullptr ? juce::ImageFileFormat::loadFrom (data->getData(), data->getSize()) : juce::Image();
        }
    }

    for (const auto& child : node)
        if (auto image = findImage (child, link, key, width); image.isValid())
            return image;

    return {};
}
} // namespace

DatabaseCrawler::Resolver::Resolver (const juce::File& cacheFolder)
    : folder (cacheFolder), tree (getSharedCacheTree (cacheFolder.getChildFile ("content.dat")))
{
}

juce::String DatabaseCrawler::Resolver::getMarkdownFor (const DocLink& link)
{
    return findContent (*tree, link.toString (DocLink::Format::UrlOnly));
}

std::unique_ptr<MarkdownParser::LinkResolver> DatabaseCrawler::Resolver::createCopyFor (MarkdownParser&) const
{
    return std::make_unique<Resolver> (folder);
}

DocLink DatabaseCrawler::Resolver::resolveLinkTarget (const DocLink& link)
{
    auto copy = link;
    findLinkType (*tree, copy, link.toString (DocLink::Format::UrlOnly));
    return copy;
}

DatabaseCrawler::Provider::Provider (const juce::File& cacheFolder, MarkdownParser* parserToUse)
    : ImageProvider (parserToUse), folder (cacheFolder), tree (getSharedCacheTree (cacheFolder.getChildFile ("images.dat")))
{
}

juce::Image DatabaseCrawler::Provider::createImageFor (const DocLink& link, float width)
{
    // The link's own size is applied first because an SVG is drawn at this width during the
    // search; pictures loaded from pixel data are scaled afterwards.
    width = applyLinkSize (link, width);
    const auto image = findImage (*tree, link, link.toString (DocLink::Format::UrlAndAnchor), width);
    return scaleImageToWidth (image, width);
}

std::unique_ptr<MarkdownParser::ImageProvider> DatabaseCrawler::Provider::createCopyFor (MarkdownParser& newParser) const
{
    return std::make_unique<Provider> (folder, &newParser);
}
} // namespace vexa
