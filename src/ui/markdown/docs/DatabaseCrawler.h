#pragma once

#include "ui/markdown/MarkdownContentProcessor.h"
#include "ui/style/MarkdownStyleData.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace vexa
{
class MarkdownDatabaseHolder;
class MarkdownDataBase;

/** Turns a documentation into data: a content tree with the markdown of every page, an image tree with every picture
    the pages show (the cache files "content.dat" and "images.dat" hold them), and from these a static HTML site.

    The walks run on a worker thread, may be asked to stop between items, and create no component, so they take no
    lock of the message thread. Nothing is written outside the output root: a target that would leave it is refused
    and logged, and the write that refused it reports failure.
*/
class DatabaseCrawler final : public MarkdownContentProcessor
{
public:
    /** Receives the crawler's lines on the walking thread. */
    struct Logger
    {
        virtual ~Logger() = default;
        virtual void logMessage (const juce::String&) {}

        JUCE_DECLARE_WEAK_REFERENCEABLE (Logger)
    };

    /** Gives pages and link types from the content tree of a cache folder. */
    class Resolver;

    /** Gives pictures from the image tree of a cache folder. */
    class Provider;

    /** The holder must outlive the crawler. */
    explicit DatabaseCrawler (MarkdownDatabaseHolder&);
    ~DatabaseCrawler() override;

    /** An owned logger replaces the owned one; one not owned is held weakly (null clears it). */
    void setLogger (Logger*, bool owned);
    void logMessage (const juce::String&);

    /** Written by the walks, read by a user interface. The double must outlive them. */
    void setProgressCounter (std::atomic<double>* counter) noexcept { progress = counter; }

    /** Once: later calls on a built tree do nothing. */
    void buildContentTree();
    void buildImageTree();
    void addImagesFromContent (float width);

    /** Both trees from "content.dat" and "images.dat", and a resolver and provider on them. */
    void loadCacheFiles (const juce::File& folder);

    /** "template/scripts/toc.json" and "template/scripts/search.json". */
    juce::Result writeIndexFiles (const juce::File& root);

    /** One page for each item of the content tree that has no anchor. */
    juce::Result writeHtmlFiles (const juce::File& root);

    /** Renders the pictures again in the light style and writes them below the root. */
    juce::Result writeImageFiles (const juce::File& root);

    static juce::Result exportHtml (const juce::File& root, MarkdownDatabaseHolder&, Logger*, std::atomic<double>* progress);
    static juce::Result exportImages (const juce::File& root, MarkdownDatabaseHolder&, Logger*, std::atomic<double>* progress);

    const juce::ValueTree& getContentTree() const noexcept { return contentTree; }
    const juce::ValueTree& getImageTree() const noexcept { return imageTree; }
    int getNumResolved() const noexcept { return resolvedCount; }
    int getNumUnresolved() const noexcept { return unresolvedCount; }

    void setStyleData (const MarkdownStyleData& newStyle) { styleData = newStyle; }

private:
    void addContentRecursive (juce::ValueTree);
    void addImagesRecursive (const juce::ValueTree&, float width);
    juce::Result writeHtmlPage (const juce::ValueTree&);

    /** The file below the output root, or nothing (logged) for one that would leave it. */
    std::optional<juce::File> getTargetBelowRoot (const juce::File& candidate, const juce::String& what);

    MarkdownDatabaseHolder& holder;
    std::shared_ptr<MarkdownDataBase> database;
    std::atomic<double>* progress = nullptr;
    int total = 0, counter = 0;
    MarkdownStyleData styleData;
    juce::File outputRoot;
    juce::WeakReference<Logger> weakLogger;
    std::unique_ptr<Logger> ownedLogger;
    juce::ValueTree contentTree, imageTree;
    int resolvedCount = 0, unresolvedCount = 0;
};

class DatabaseCrawler::Resolver final : public MarkdownParser::LinkResolver
{
public:
    explicit Resolver (const juce::File& cacheFolder);

    juce::String getMarkdownFor (const DocLink&) override;
    std::unique_ptr<LinkResolver> createCopyFor (MarkdownParser&) const override;
    juce::Identifier getTypeId() const override { return "CompressedDatabaseResolver"; }
    int getResolverPriority() const override { return 4; }
    DocLink resolveLinkTarget (const DocLink&) override;

private:
    const juce::File folder;
    std::shared_ptr<const juce::ValueTree> tree;
};

class DatabaseCrawler::Provider final : public MarkdownParser::ImageProvider
{
public:
    Provider (const juce::File& cacheFolder, MarkdownParser* parser);

    int getProviderPriority() const override { return 4; }
    juce::Image createImageFor (const DocLink&, float width) override;
    std::unique_ptr<ImageProvider> createCopyFor (MarkdownParser&) const override;
    juce::Identifier getTypeId() const override { return "DatabaseImageProvider"; }

private:
    const juce::File folder;
    std::shared_ptr<const juce::ValueTree> tree;
};
} // namespace vexa
