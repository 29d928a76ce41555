/*
 * Puts a small markdown documentation on disk and offers a holder that reads it through the real
 * database code. DocsFolder writes its pages and picture when constructed, and a test passes its
 * two folders on to FolderHolder. On a rebuild the holder hands the database a directory
 * generator, and it gives each processor link and image resolvers rooted in the same pages folder.
 */
#pragma once

#include "support/TemporaryFolder.h"
#include "ui/markdown/MarkdownContentProcessor.h"
#include "ui/markdown/MarkdownImageProviders.h"
#include "ui/markdown/MarkdownLinkResolvers.h"
#include "ui/markdown/docs/MarkdownDatabaseHolder.h"

namespace vexa::test
{
/** A small documentation on disk: a readme with two sections, two pages and a folder with one page. */
struct DocsFolder
{
    DocsFolder()
    {
        write ("Readme.md", "---\nkeywords: Start\nsummary: The first page\n---\n# Start\n\n## Setup\n\nText\n\n## Usage\n\nMore");
        // The index runs against the alphabet: beta has 1 and alpha has 2, so a test can tell
        // index order from title order.
        write ("alpha.md", "---\nkeywords: Alpha\nsummary: About alpha\nindex: 2\n---\n# Alpha\n\nSee this:\n\n![pic](/images/dot.png)\n\n"
                           "## First step\n\nSome text\n\n### Detail\n\nx");
        write ("beta.md", "---\nkeywords: Beta\nsummary: About beta\nindex: 1\n---\n# Beta\n\nAlso:\n\n![pic](/images/dot.png)");
        write ("guide/Readme.md", "---\nkeywords: Guide\nsummary: The guide\n---\n# Guide\n\n## Chapter\n\ny");
        write ("guide/page-1.md", "---\nkeywords: Page 1\nsummary: One\n---\n# Page 1\n\nz");

        juce::Image dot (juce::Image::ARGB, 40, 20, true);
        dot.clear (dot.getBounds(), juce::Colours::orange);
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (dot, png);
        (pages / "images/dot.png").getParentDirectory().createDirectory();
        (pages / "images/dot.png").replaceWithData (png.getData(), png.getDataSize());
    }

    // Creates missing parent folders first, so a path such as guide/page-1.md works. Tests also
    // call it later to add a page before a rebuild.
    void write (const juce::String& path, const juce::String& text)
    {
        const auto file = pages / path;
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
    }

    TemporaryFolder pages, cache;
};

/** Reads a folder of pages, or the cache folder when that is forced. */
struct FolderHolder final : public MarkdownDatabaseHolder
{
    FolderHolder (const juce::File& pagesFolder, const juce::File& cacheFolder) : pages (pagesFolder), cache (cacheFolder)
    {
        setForceCacheUse (false);
    }

    juce::File getPagesRootFolder() const override { return pages; }
    juce::File getCacheFolder() const override { return cache; }

    void createItemGenerators (MarkdownDataBase& database) override
    {
        // With the cache forced no generator is added, so a missing cache file leaves the tree
        // empty instead of being hidden by the pages.
        if (! shouldUseCache())
            database.addItemGenerator (std::make_unique<MarkdownDataBase::DirectoryItemGenerator> (pages, juce::Colours::teal));
    }

    void addResolversTo (MarkdownContentProcessor& processor) override
    {
        // Counts calls, not processors: one that is registered twice counts twice in a rebuild.
        ++resolverCalls;
        processor.linkResolvers.push_back (std::make_unique<MarkdownParser::FileLinkResolver> (pages));
        processor.imageProviders.push_back (std::make_unique<MarkdownParser::FileBasedImageProvider> (nullptr, pages));
    }

    juce::File pages, cache;
    int resolverCalls = 0;
};
} // namespace vexa::test
