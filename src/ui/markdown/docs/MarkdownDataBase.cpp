/*
 * Builds the item tree of a documentation and answers lookups on it. buildDataBase fills rootItem
 * from the cache file or by running the generators in turn; a generator walks folders, and
 * createDatabaseEntries turns one page into an item with children for its headlines. Items hold
 * their children by value and point back at their parent, so whatever copies, moves or adds items
 * must end in adoptChildren. Weights flow down when a child is added, so an item's own weight has
 * to be set first. Link lookup, flat list and search dump read the finished tree.
 */
#include "ui/markdown/docs/MarkdownDataBase.h"

#include "compression/zstd/ZCompressor.h"
#include "ui/markdown/FrontMatter.h"
#include "ui/markdown/MarkdownParser.h"
#include "ui/markdown/MarkdownTextElements.h"

namespace vexa
{
namespace
{
// Reading stops at the first character that is not a digit: " 12px" gives 12, while "-3" and an
// empty text give 0.
int leadingInteger (const juce::String& text)
{
    return text.trimStart().initialSectionContainingOnly ("0123456789").getIntValue();
}

// Both the search text and the searched text pass through here, so "Set Value()" and "setValue"
// meet as "setvalue".
juce::String prepareForSearch (const juce::String& text)
{
    return text.toLowerCase().removeCharacters ("\\/[]()`* ");
}

juce::String relativeLinkPath (const juce::File& root, const juce::File& file)
{
    return file == root ? juce::String ("/") : "/" + file.getRelativePathFrom (root).replaceCharacter ('\\', '/');
}
} // namespace

juce::String toHtmlColourString (juce::Colour colour) { return "#" + colour.toDisplayString (false); }

//==============================================================================
MarkdownDataBase::Item::Item (const juce::File& root, const juce::File& file, const juce::StringArray& keywordsToUse,
                              const juce::String& descriptionToUse)
    : url (root, relativeLinkPath (root, file)), keywords (keywordsToUse), description (descriptionToUse)
{
}

// The copied children still name the other item as their parent until they are adopted. This
// item's own parent is taken over as it stands; the item that stores the copy has to adopt it.
MarkdownDataBase::Item::Item (const Item& other)
    : tocString (other.tocString), url (other.url), keywords (other.keywords), description (other.description),
      isAlwaysOpen (other.isAlwaysOpen), colour (other.colour), icon (other.icon), index (other.index),
      deltaWeight (other.deltaWeight), absoluteWeight (other.absoluteWeight), inheritedWeight (other.inheritedWeight),
      parent (other.parent), children (other.children)
{
    adoptChildren();
}

// The children's storage changes hands, so deeper levels keep valid parents and just the direct
// children need a new one. Being noexcept matters: a growing std::vector would otherwise copy
// whole subtrees instead of moving them.
MarkdownDataBase::Item::Item (Item&& other) noexcept
    : tocString (std::move (other.tocString)), url (std::move (other.url)), keywords (std::move (other.keywords)),
      description (std::move (other.description)), isAlwaysOpen (other.isAlwaysOpen), colour (other.colour),
      icon (std::move (other.icon)), index (other.index), deltaWeight (other.deltaWeight),
      absoluteWeight (other.absoluteWeight), inheritedWeight (other.inheritedWeight), parent (other.parent),
      children (std::move (other.children))
{
    adoptChildren();
}

MarkdownDataBase::Item& MarkdownDataBase::Item::operator= (const Item& other)
{
    // The copy is complete before this item changes, so an item can be assigned from one of its
    // own children.
    if (this != &other)
        *this = Item (other);

    return *this;
}

MarkdownDataBase::Item& MarkdownDataBase::Item::operator= (Item&& other) noexcept
{
    tocString = std::move (other.tocString);
    url = std::move (other.url);
    keywords = std::move (other.keywords);
    description = std::move (other.description);
    isAlwaysOpen = other.isAlwaysOpen;
    colour = other.colour;
    icon = std::move (other.icon);
    index = other.index;
    deltaWeight = other.deltaWeight;
    absoluteWeight = other.absoluteWeight;
    inheritedWeight = other.inheritedWeight;
    parent = other.parent;
    children = std::move (other.children);
    adoptChildren();
    return *this;
}

void MarkdownDataBase::Item::adoptChildren() noexcept
{
    for (auto& child : children)
        child.parent = this;
}

// Children start ten below this item's final weight, not below the inherited one. With 100
// inherited and a delta of 5 the item weighs 105, its children 95 and their children 85; with an
// absolute weight of 20 the children get 10.
void MarkdownDataBase::Item::setInheritedWeightRecursive (int weight)
{
    inheritedWeight = weight;

    for (auto& child : children)
        child.setInheritedWeightRecursive (getWeight() - 10);
}

// The weight is handed down at this moment, through the child's whole subtree. A later change to
// this item's weight does not reach children already added.
void MarkdownDataBase::Item::addChild (Item child)
{
    child.setInheritedWeightRecursive (getWeight() - 10);

    if (child.url.getType() == DocLink::Type::PageOrFolder)
        child.url.setType (url.getType());

    // Growing the vector can move the siblings to new storage, so references and pointers to
    // children do not outlive this call.
    children.push_back (std::move (child));
    adoptChildren();
}

// The first mark found in the order "!", "+", "-" decides, and the rest is ignored: "20!+5" sets
// the absolute weight to 20 and leaves the delta alone. A number without a mark changes nothing.
void MarkdownDataBase::Item::applyWeightString (const juce::String& text)
{
    if (text.contains ("!"))
        absoluteWeight = leadingInteger (text.upToFirstOccurrenceOf ("!", false, false));
    else if (text.contains ("+"))
        deltaWeight = leadingInteger (text.fromFirstOccurrenceOf ("+", false, false));
    else if (text.contains ("-"))
        deltaWeight = -leadingInteger (text.fromFirstOccurrenceOf ("-", false, false));
}

// Without the key the index stays -1, which sorts behind the explicit ones.
void MarkdownDataBase::Item::setIndexFromHeader (const FrontMatter& header)
{
    if (const auto text = header.getKeyValue ("index"); text.isNotEmpty())
        index = leadingInteger (text);
}

void MarkdownDataBase::Item::setWeightFromHeader (const FrontMatter& header)
{
    if (const auto text = header.getKeyValue ("weight"); text.isNotEmpty())
        applyWeightString (text);
}

void MarkdownDataBase::Item::fillMetadataFromUrl()
{
    if (! url.getMarkdownFile().existsAsFile())
        return;

    MarkdownParser parser (url.toString (DocLink::Format::HeaderOnly));
    parser.parse();
    const auto& header = parser.getFrontMatter();

    keywords = header.getKeywords();
    // An empty list yields an empty string here, so a page without keywords has no title.
    tocString = keywords[0];
    description = header.getDescription();
    icon = header.getIcon();

    // A transparent colour means that none was given, so an earlier colour survives.
    if (const auto headerColour = header.getColour(); headerColour.getAlpha() != 0)
        colour = headerColour;

    setIndexFromHeader (header);
    setWeightFromHeader (header);
}

// Passes down the item's own colour once it has one: below a blue root, an uncoloured page in a
// red folder turns red.
void MarkdownDataBase::Item::setDefaultColour (juce::Colour newColour)
{
    if (colour.getAlpha() == 0)
        colour = newColour;

    for (auto& child : children)
        child.setDefaultColour (colour);
}

// Inherited weight and parent are not stored, because addChild derives both again on loading.
juce::ValueTree MarkdownDataBase::Item::createValueTree() const
{
    juce::ValueTree tree ("Item");
    tree.setProperty ("Description", description, nullptr);
    tree.setProperty ("Keywords", keywords.joinIntoString (";"), nullptr);
    tree.setProperty ("URL", url.toString (DocLink::Format::Full), nullptr);
    tree.setProperty ("LinkType", (int) url.getType(), nullptr);
    tree.setProperty ("TocString", tocString, nullptr);
    tree.setProperty ("Colour", juce::String::toHexString ((int) colour.getARGB()), nullptr);
    tree.setProperty ("Icon", icon, nullptr);
    tree.setProperty ("AlwaysOpen", isAlwaysOpen, nullptr);
    tree.setProperty ("Index", index, nullptr);
    tree.setProperty ("DeltaWeight", deltaWeight, nullptr);
    tree.setProperty ("AbsoluteWeight", absoluteWeight, nullptr);

    for (const auto& child : children)
        tree.appendChild (child.createValueTree(), nullptr);

    return tree;
}

void MarkdownDataBase::Item::loadFromValueTree (const juce::ValueTree& tree)
{
    keywords = juce::StringArray::fromTokens (tree["Keywords"].toString(), ";", "");
    description = tree["Description"].toString();
    url = DocLink::createWithoutRoot (tree["URL"].toString());
    // A cache file from elsewhere may name a type this build does not have.
    url.setType ((DocLink::Type) juce::jlimit (0, (int) DocLink::Type::NumLinkTypes - 1, (int) tree.getProperty ("LinkType", 2)));
    tocString = tree["TocString"].toString();
    // The eight hexadecimal digits of an ARGB value are read as 64 bits and then cut to 32. A
    // missing property reads as 0, which counts as no colour.
    colour = juce::Colour ((juce::uint32) tree["Colour"].toString().getHexValue64());
    icon = tree.getProperty ("Icon", "").toString();
    isAlwaysOpen = tree.getProperty ("AlwaysOpen", false);
    deltaWeight = tree.getProperty ("DeltaWeight", 0);
    absoluteWeight = tree.getProperty ("AbsoluteWeight", -1);
    index = tree.getProperty ("Index", -1);

    // The item's own weight and link type must be in place by now, since addChild hands them on.
    // Children are appended to those already there, so the caller starts with an empty item.
    for (const auto& childTree : tree)
    {
        Item child;
        child.loadFromValueTree (childTree);
        // The child's subtree was weighted as if it were a root; adding it recomputes those
        // weights from this item.
        addChild (std::move (child));
    }
}

juce::var MarkdownDataBase::Item::createJSON() const
{
    // The object has no owner until the var at the end takes a reference to it.
    auto object = new juce::DynamicObject();
    object->setProperty ("URL", url.toString (DocLink::Format::HtmlPath));
    object->setProperty ("Title", tocString);
    object->setProperty ("Colour", toHtmlColourString (colour));

    juce::Array<juce::var> childObjects;

    for (const auto& child : children)
        childObjects.add (child.createJSON());

    object->setProperty ("Children", childObjects);
    return juce::var (object);
}

bool MarkdownDataBase::Item::matchesSearch (const juce::String& searchText) const
{
    // The cut to 64 comes after the ignored characters are gone, and the searched text is not cut.
    // A search such as "()" becomes empty and matches like no search at all.
    const auto search = prepareForSearch (searchText).substring (0, 64);

    if (search.isEmpty())
        return true;

    for (const auto& keyword : keywords)
        if (prepareForSearch (keyword).contains (search))
            return true;

    return prepareForSearch (description).contains (search) || prepareForSearch (tocString).contains (search);
}

// The result tells whether a call ended the walk. The function may change the children of the item
// it is given, but not those of an item further up, which are being iterated.
bool MarkdownDataBase::Item::callRecursive (const std::function<bool (Item&)>& function)
{
    if (function (*this))
        return true;

    for (auto& child : children)
        if (child.callRecursive (function))
            return true;

    return false;
}

bool MarkdownDataBase::Item::callRecursive (const std::function<bool (const Item&)>& function) const
{
    if (function (*this))
        return true;

    for (const auto& child : children)
        if (child.callRecursive (function))
            return true;

    return false;
}

// Each entry is a copy with its whole subtree, while its parent still points into the original
// tree. The list is therefore valid just as long as that tree stays unchanged.
void MarkdownDataBase::Item::addToFlatList (juce::Array<Item>& list) const
{
    list.add (*this);

    for (const auto& child : children)
        child.addToFlatList (list);
}

// Sorts one level. Being stable, it keeps items with equal indexes in the order they were added,
// which the sections of a folder page rely on.
void MarkdownDataBase::Item::sortChildren()
{
    std::stable_sort (children.begin(), children.end(),
                      [] (const Item& a, const Item& b) { return compareByIndexAndTitle (a, b) < 0; });
    adoptChildren();
}

// An index of -1 means none. Indexes 2, none ("Page 10"), 0 and none ("Page 9") end up as 0, 2,
// "Page 9", "Page 10". Equal explicit indexes compare as equal without a look at the titles.
int MarkdownDataBase::Item::compareByIndexAndTitle (const Item& a, const Item& b)
{
    if (a.index == -1)
        return b.index == -1 ? a.tocString.compareNatural (b.tocString) : 1;

    if (b.index == -1 || a.index < b.index)
        return -1;

    return a.index == b.index ? 0 : 1;
}

void MarkdownDataBase::sortItemsByWeight (juce::Array<Item>& items, const juce::String&)
{
    std::stable_sort (items.begin(), items.end(), [] (const Item& a, const Item& b) { return a.getWeight() > b.getWeight(); });
}

//==============================================================================
MarkdownDataBase::DirectoryItemGenerator::DirectoryItemGenerator (const juce::File& folder, juce::Colour colourToUse)
    : startDirectory (folder)
{
    colour = colourToUse;
    rootDirectory = folder;
}

MarkdownDataBase::Item MarkdownDataBase::DirectoryItemGenerator::createRootItem (MarkdownDataBase& database)
{
    // Links are relative to the root of the database, which can lie above the start folder, so
    // this replaces the constructor's value before the walk.
    rootDirectory = database.getRoot();

    Item item;
    addFileRecursive (item, startDirectory);

    // A colour in the start folder's own page wins over the generator's; the winner then fills the
    // items that are still transparent.
    if (item.colour.getAlpha() > 0)
        colour = item.colour;
    else
        item.colour = colour;

    for (auto& child : item.children)
        child.setDefaultColour (item.colour);

    return item;
}

// A folder becomes an item with the sections of its own page and its entries below it; any other
// page becomes an item with its headlines. A "Readme.md" met as an entry leaves the item without a
// link, which tells the caller to drop it.
void MarkdownDataBase::DirectoryItemGenerator::addFileRecursive (Item& item, const juce::File& file)
{
    if (file.isDirectory())
    {
        item.url = DocLink (rootDirectory, relativeLinkPath (rootDirectory, file));
        item.fillMetadataFromUrl();

        if (const auto readme = item.url.getMarkdownFile(); readme.existsAsFile())
        {
            Item page;
            createDatabaseEntries (rootDirectory, page, readme, item.colour);

            if (page.url.isValid())
            {
                item.description = page.description;
                item.keywords = page.keywords;

                const auto folderLink = item.url;
                page.callRecursive (
                    [&folderLink] (Item& section)
                    {
                        // Without an index the sections would be sorted by title among the pages.
                        // With 0 they come before unindexed entries and keep their order on the
                        // page.
                        section.index = 0;
                        // The sections were made with links to the page file; they keep their
                        // anchor but move to the folder's link.
                        section.url = folderLink.withAnchor (section.url.toString (DocLink::Format::AnchorWithoutHash));
                        return false;
                    });

                for (auto& section : page.children)
                    item.addChild (section);
            }
        }

        // The file system promises no order, so sorting by path makes equal builds give equal
        // trees, also where the later stable sort finds ties.
        auto entries = file.findChildFiles (juce::File::findFilesAndDirectories, false, "*");
        std::sort (entries.begin(), entries.end(), [] (const juce::File& a, const juce::File& b)
                   { return a.getFullPathName() < b.getFullPathName(); });

        for (const auto& entry : entries)
        {
            if (! entry.isDirectory() && ! entry.hasFileExtension (".md"))
                continue;

            Item child;
            addFileRecursive (child, entry);

            if (child.url.isValid())
                item.addChild (std::move (child));
        }

        item.sortChildren();
    }
    else if (file.getFileName().toLowerCase() != "readme.md")
    {
        createDatabaseEntries (rootDirectory, item, file, colour);
    }
}

//==============================================================================
void MarkdownDataBase::addItemGenerator (std::unique_ptr<ItemGeneratorBase> generator)
{
    itemGenerators.push_back (std::move (generator));
}

// A cache that is missing, unreadable or expands to an invalid tree falls through to the
// generators. After an early stop the tree holds what was finished so far, and nothing reports
// this, so the caller has to ask its stop check again.
void MarkdownDataBase::buildDataBase (bool useCache, const StopCheck& shouldStop)
{
    cachedFlatList.clear();
    rootItem = {};
    rootItem.url = DocLink (rootDirectory, "/");

    if (const auto cacheFile = rootDirectory.getChildFile ("content.dat"); useCache && cacheFile.existsAsFile())
    {
        juce::ValueTree tree;

        if (zstd::ZCompressor<>().expandFileToValueTree (cacheFile, tree).wasOk() && tree.isValid())
        {
            rootItem = {};
            rootItem.loadFromValueTree (tree);
            return;
        }
    }

    const auto numGenerators = (int) itemGenerators.size();

    for (int i = 0; i < numGenerators; ++i)
    {
        // Counts finished generators: with four of them the values are 0, 0.25, 0.5 and 0.75.
        if (progressCounter != nullptr)
            *progressCounter = (double) i / (double) numGenerators;

        if (shouldStop && shouldStop())
            break;

        rootItem.addChild (itemGenerators[(size_t) i]->createRootItem (*this));
    }

    rootItem.sortChildren();
}

// An empty list means not made yet, since a finished one holds at least the root. The first call
// writes without a lock, so it belongs before the database is shared between threads.
const juce::Array<MarkdownDataBase::Item>& MarkdownDataBase::getFlatList()
{
    if (cachedFlatList.isEmpty())
        rootItem.addToFlatList (cachedFlatList);

    return cachedFlatList;
}

// A link whose type is already settled is returned without a search. Otherwise the first item in
// tree order with the same address and anchor supplies the result.
DocLink MarkdownDataBase::getLink (const juce::String& linkText) const
{
    const auto link = DocLink::createWithoutRoot (linkText);

    if (link.getType() != DocLink::Type::PageOrFolder)
        return link;

    const auto key = link.toString (DocLink::Format::UrlAndAnchor);
    DocLink result = link;

    rootItem.callRecursive (
        [&] (const Item& item)
        {
            if (item.url.toString (DocLink::Format::UrlAndAnchor) != key)
                return false;

            result = item.url;
            return true;
        });

    return result;
}

DocLink MarkdownDataBase::findDiscussionLink (const DocLink& page) const
{
    for (const auto& [pageLink, discussion] : discussionLinks)
        if (pageLink == page)
            return discussion;

    return {};
}

juce::var MarkdownDataBase::getHtmlSearchDatabaseDump() const
{
    juce::Array<juce::var> entries;
    const DocLink apiFolder (rootDirectory, "/scripting/scripting-api/");

    rootItem.callRecursive (
        [&] (const Item& item)
        {
            // Answering false skips this item's entries but still visits its children.
            if (item.tocString.isEmpty())
                return false;

            for (const auto& child : item.children)
            {
                if (child.tocString.isEmpty())
                    continue;

                // Selects the form of the key: "Engine.getName()" for an anchored child in the API
                // folder, "Guide: Setup" elsewhere.
                const bool isApiMethod = child.url.isChildOf (apiFolder) && child.url.hasAnchorText();

                auto entry = new juce::DynamicObject();
                entry->setProperty ("key", isApiMethod ? item.tocString + "." + child.tocString + "()"
                                                       : item.tocString + ": " + child.tocString);
                entry->setProperty ("url", child.url.toString (DocLink::Format::HtmlPath));
                entry->setProperty ("weight", child.getWeight());
                entry->setProperty ("color", toHtmlColourString (child.colour));
                entries.add (juce::var (entry));
            }

            return false;
        });

    return entries;
}

void MarkdownDataBase::createDatabaseEntries (const juce::File& root, Item& item, const juce::File& file, juce::Colour colour)
{
    MarkdownParser parser (file.loadFileAsString());
    parser.parse();

    const auto& header = parser.getFrontMatter();
    const auto keywords = header.getKeywords();
    const auto description = header.getDescription();

    // The assignment below replaces the whole item, children included, so a link set by the caller
    // is saved and put back.
    const auto previousLink = item.url;
    item = Item (root, file, keywords, description);

    if (previousLink.isValid())
        item.url = previousLink;

    item.colour = colour;
    item.tocString = keywords[0];
    item.icon = header.getIcon();
    item.setIndexFromHeader (header);
    // Has to precede the headlines, whose weights derive from this one: a page of weight 80 gives
    // sections of 70.
    item.setWeightFromHeader (header);

    for (int i = 0; i < parser.getNumElements(); ++i)
    {
        const auto* headline = dynamic_cast<const MarkdownParser::Headline*> (parser.getElement (i));

        if (headline == nullptr)
            continue;

        const auto title = headline->getTextToCopy().trim();

        // The item itself already stands for the headline that repeats its title.
        if (title == item.tocString)
            continue;

        Item child (root, file, keywords, description);
        child.url = item.url.withAnchor (headline->getAnchorURL());
        child.colour = colour;
        // Headlines of all levels become direct children. Those below level 2 get no title, which
        // keeps them out of the search dump, but getLink still finds their anchors.
        child.tocString = headline->getLevel() > 2 ? juce::String() : title;
        item.addChild (std::move (child));
    }
}
} // namespace vexa
