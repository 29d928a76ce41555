#pragma once

#include "ui/markdown/DocLink.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <functional>
#include <vector>

namespace vexa
{
struct FrontMatter;

/** The table of contents of a documentation: one item for each folder, page and section, with titles, keywords,
    colours and weights for the tree, the search and the HTML export.

    Filled from the cache file "content.dat" or by generators that read a folder of pages. A database is built on one
    thread and then only read: its holder builds a new one aside and swaps it in on the message thread.
*/
class MarkdownDataBase
{
public:
    /** A value: copies carry their children, whose parents point at the copy. */
    struct Item
    {
        Item() = default;
        Item (const juce::File& root, const juce::File& file, const juce::StringArray& keywords, const juce::String& description);
        Item (const Item&);
        Item (Item&&) noexcept;
        Item& operator= (const Item&);
        Item& operator= (Item&&) noexcept;

        /** Ranks search results: the absolute weight if there is one, else the parent's less ten, plus the delta. */
        int getWeight() const noexcept { return (absoluteWeight != -1 ? absoluteWeight : inheritedWeight) + deltaWeight; }
        void setInheritedWeightRecursive (int weight);

        /** Takes the parent's link type if it has no place of its own. */
        void addChild (Item child);

        /** "20!" sets the absolute weight, "+5" and "-5" the delta. */
        void applyWeightString (const juce::String&);
        void setIndexFromHeader (const FrontMatter&);
        void setWeightFromHeader (const FrontMatter&);

        /** Reads the front matter of the link's own page, if it has one. */
        void fillMetadataFromUrl();

        /** Gives a colour to this item and the items below it that have none. */
        void setDefaultColour (juce::Colour);

        juce::ValueTree createValueTree() const;
        void loadFromValueTree (const juce::ValueTree&);

        /** The object of the HTML table of contents. */
        juce::var createJSON() const;

        /** Ignores case, blanks, slashes, brackets, backticks and asterisks; compares the first 64 characters. */
        bool matchesSearch (const juce::String& searchText) const;

        /** This item first, then its children depth first; stops at the first call that answers true. */
        bool callRecursive (const std::function<bool (Item&)>&);
        bool callRecursive (const std::function<bool (const Item&)>&) const;
        void addToFlatList (juce::Array<Item>&) const;

        void sortChildren();

        /** Explicit indexes first in ascending order, then natural title order. */
        static int compareByIndexAndTitle (const Item& a, const Item& b);

        juce::String tocString;
        DocLink url;
        juce::StringArray keywords;
        juce::String description;
        bool isAlwaysOpen = false;
        juce::Colour colour { 0x00000000 };
        juce::String icon;
        int index = -1;
        int deltaWeight = 0;
        int absoluteWeight = -1;
        int inheritedWeight = 100;
        Item* parent = nullptr;
        std::vector<Item> children;

    private:
        void adoptChildren() noexcept;
    };

    /** Descending weight; the search text takes no part in the order. */
    static void sortItemsByWeight (juce::Array<Item>&, const juce::String& searchText);

    /** Makes the tree of one part of the documentation. */
    struct ItemGeneratorBase
    {
        virtual ~ItemGeneratorBase() = default;
        virtual Item createRootItem (MarkdownDataBase&) = 0;

        juce::Colour colour { 0x00000000 };
        juce::File rootDirectory;
    };

    /** A folder of pages: a folder's "Readme.md" gives its title and its sections, then come its pages and folders. */
    struct DirectoryItemGenerator final : public ItemGeneratorBase
    {
        DirectoryItemGenerator (const juce::File& folder, juce::Colour colour);

        Item createRootItem (MarkdownDataBase&) override;
        void addFileRecursive (Item&, const juce::File&);

        juce::File startDirectory;
    };

    /** Answers true when a build should end early. */
    using StopCheck = std::function<bool()>;

    MarkdownDataBase() = default;

    void setRoot (const juce::File& folder) { rootDirectory = folder; }
    const juce::File& getRoot() const noexcept { return rootDirectory; }

    void addItemGenerator (std::unique_ptr<ItemGeneratorBase>);

    /** From "content.dat" in the root folder when asked to and it can be read, else from the generators. */
    void buildDataBase (bool useCache, const StopCheck& shouldStop = {});

    /** Every item, the root first, each followed by its children. Made once and kept. */
    const juce::Array<Item>& getFlatList();

    /** The database's own copy of a page or folder link, with its root and type; else the link as parsed. */
    DocLink getLink (const juce::String& linkText) const;
    DocLink findDiscussionLink (const DocLink& page) const;

    /** The index of the HTML export's search, one entry for each titled child of a titled item. */
    juce::var getHtmlSearchDatabaseDump() const;

    /** Fills an item and one child for each of its headlines from a page. A page that fails to parse keeps what it gave. */
    static void createDatabaseEntries (const juce::File& root, Item&, const juce::File& file, juce::Colour);

    Item rootItem;
    bool appendFooter = true;
    juce::Array<std::pair<DocLink, DocLink>> discussionLinks;
    std::atomic<double>* progressCounter = nullptr;

private:
    juce::Array<Item> cachedFlatList;
    juce::File rootDirectory;
    std::vector<std::unique_ptr<ItemGeneratorBase>> itemGenerators;

    JUCE_DECLARE_NON_COPYABLE (MarkdownDataBase)
};

/** "#" and six upper-case digits, RRGGBB. */
juce::String toHtmlColourString (juce::Colour);
} // namespace vexa
