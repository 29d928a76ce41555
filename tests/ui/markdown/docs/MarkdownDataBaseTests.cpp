/*
 * Checks the documentation tree from the single item up to the whole database. The item tests
 * build small trees by hand and look at weights, order, search and the two export forms. The
 * database tests then let a generator read the pages of DocsFolder, or a cache file placed in the
 * root, and compare titles, links and the flat list with counts worked out from those pages.
 */
#include "compression/zstd/ZCompressor.h"
#include "ui/markdown/docs/DocsFixture.h"
#include "ui/markdown/docs/MarkdownDataBase.h"

#include <gtest/gtest.h>

namespace vexa
{
namespace
{
using Item = MarkdownDataBase::Item;

// An index of -1 stands for no index; such items sort by title after the indexed ones.
Item titled (const juce::String& title, int index = -1)
{
    Item item;
    item.tocString = title;
    item.index = index;
    return item;
}

juce::StringArray childTitles (const Item& item)
{
    juce::StringArray titles;

    for (const auto& child : item.children)
        titles.add (child.tocString);

    return titles;
}

TEST (DocumentationItem, WeighsByDepthAndHeader)
{
    Item root, fixed, child;
    fixed.absoluteWeight = 40;
    fixed.deltaWeight = 5;
    fixed.addChild (child);

    root.addChild (Item (fixed));
    root.children[0].parent = &root;
    // The absolute weight replaces the inherited one and the delta is added: 40 + 5 = 45. A child
    // inherits ten less than its parent's result, hence 35 below.
    EXPECT_EQ (root.children[0].getWeight(), 45);
    EXPECT_EQ (root.children[0].children[0].inheritedWeight, 35);

    Item nested;
    nested.addChild (Item());
    root.addChild (nested);
    // Without weights of its own an item is ranked by depth alone: 90 one level under the root, 80
    // at two.
    EXPECT_EQ (root.children[1].getWeight(), 90);
    EXPECT_EQ (root.children[1].children[0].getWeight(), 80);
    // The parent must be the copy stored in root, not the local variable it was copied from.
    EXPECT_EQ (root.children[1].children[0].parent, &root.children[1]);

    struct Case
    {
        const char* text;
        int absolute, delta;
    };

    // A trailing "!" sets the absolute weight, a sign sets only the delta, and text that is
    // neither leaves both at their defaults of -1 and 0.
    for (const auto& c : { Case { "20!", 20, 0 }, Case { "+5", -1, 5 }, Case { "-5", -1, -5 }, Case { "abc", -1, 0 } })
    {
        Item item;
        item.applyWeightString (c.text);
        EXPECT_EQ (item.absoluteWeight, c.absolute) << c.text;
        EXPECT_EQ (item.deltaWeight, c.delta) << c.text;
    }
}

TEST (DocumentationItem, SortsIndexedFirstThenNaturalTitles)
{
    Item parent;

    // Added out of order on purpose. Plain text order would put "Item 10" before "Item 9"; natural
    // order compares the numbers.
    for (auto item : { titled ("Item 10"), titled ("Second", 2), titled ("Item 9"), titled ("First", 1) })
        parent.addChild (item);

    parent.sortChildren();
    EXPECT_EQ (childTitles (parent).joinIntoString ("|"), "First|Second|Item 9|Item 10");

    // Sorting moves the items within their container, and their parent pointers have to survive
    // that.
    for (const auto& child : parent.children)
        EXPECT_EQ (child.parent, &parent);
}

TEST (DocumentationItem, MatchesSearchLoosely)
{
    auto item = titled ("Knob setValue");
    item.keywords = { "setValue" };

    // A search of nothing but spaces and brackets has no text left to compare, and counts as a
    // match.
    EXPECT_TRUE (item.matchesSearch ("  [ ( ) ] "));
    // Case, inner spaces and backticks make no difference.
    EXPECT_TRUE (item.matchesSearch ("`Set Value`"));
    EXPECT_FALSE (item.matchesSearch ("slider"));

    auto longTitle = titled (juce::String::repeatedString ("a", 64));
    // The search has 100 characters, 64 of them the title. It matches only because the tail of 36
    // is cut off before comparing.
    EXPECT_TRUE (longTitle.matchesSearch (juce::String::repeatedString ("a", 64) + juce::String::repeatedString ("b", 36)));

    // Only the search text is cut: a word far into a description is still found.
    auto described = titled ("Reverb");
    // The four repeats take 116 characters, so "damping" lies well beyond the length at which a
    // search is cut.
    described.description = juce::String::repeatedString ("The reverb folds the signal. ", 4) + "Its damping softens the tail.";
    EXPECT_TRUE (described.matchesSearch ("damping"));
    EXPECT_TRUE (described.matchesSearch ("Softens the TAIL"));
    EXPECT_FALSE (described.matchesSearch ("dampening"));
}

TEST (DocumentationItem, WritesItsTreeAsJson)
{
    Item root = titled ("Start");
    root.url = DocLink::createWithoutRoot ("/", DocLink::Type::Folder);
    root.colour = juce::Colour (0xff0a0b0c);

    auto guide = titled ("Guide");
    guide.url = DocLink::createWithoutRoot ("/guide", DocLink::Type::Folder);
    guide.colour = juce::Colour (0xffabcdef);
    auto page = titled ("First page");
    page.url = DocLink::createWithoutRoot ("/guide/first-page#intro", DocLink::Type::Page);
    guide.addChild (page);

    root.addChild (guide);
    root.addChild (titled ("Last"));

    const auto json = root.createJSON();
    EXPECT_EQ (json["Title"].toString(), "Start");
    // The colour is written without its alpha, in capitals and with leading zeros kept.
    EXPECT_EQ (json["Colour"].toString(), "#0A0B0C");
    EXPECT_EQ (json["URL"].toString(), root.url.toString (DocLink::Format::HtmlPath));

    const auto* children = json["Children"].getArray();
    ASSERT_NE (children, nullptr);
    ASSERT_EQ (children->size(), 2);
    EXPECT_EQ ((*children)[0]["Title"].toString(), "Guide");
    EXPECT_EQ ((*children)[0]["Colour"].toString(), "#ABCDEF");
    // A folder becomes the index page inside it, while a page gets its extension before the
    // anchor, as in "guide/first-page.html#intro" below. Neither starts with a slash.
    EXPECT_EQ ((*children)[0]["URL"].toString(), "guide/index.html");
    EXPECT_EQ ((*children)[1]["Title"].toString(), "Last");

    const auto& grandchild = (*children)[0]["Children"][0];
    EXPECT_EQ (grandchild["Title"].toString(), "First page");
    EXPECT_EQ (grandchild["URL"].toString(), "guide/first-page.html#intro");
    // A var that holds no array also has size 0, so this accepts an empty list as well as an
    // absent one.
    EXPECT_EQ (grandchild["Children"].size(), 0);
}

TEST (DocumentationItem, SurvivesItsValueTree)
{
    Item root;
    root.url = DocLink::createWithoutRoot ("/", DocLink::Type::Folder);
    auto child = titled ("Child", 3);
    // The anchor holds a colon, to show that the text after it is neither split off nor lost on
    // the way through the tree.
    child.url = DocLink::createWithoutRoot ("/guide/child#part:extra");
    child.keywords = { "Child", "kid" };
    child.colour = juce::Colour (0xff112233);
    child.deltaWeight = 4;
    root.addChild (child);

    const auto tree = root.createValueTree();
    // Unlike the JSON, the value tree keeps the alpha. A colour that was never set is written as
    // "0".
    EXPECT_EQ (tree.getChild (0)["Colour"].toString(), "ff112233");
    EXPECT_EQ (tree["Colour"].toString(), "0");
    EXPECT_EQ (tree.getChild (0)["URL"].toString(), "/guide/child#part:extra");

    Item loaded;
    loaded.loadFromValueTree (tree);
    ASSERT_EQ (loaded.children.size(), 1u);
    const auto& back = loaded.children[0];
    EXPECT_EQ (back.tocString, "Child");
    EXPECT_EQ (back.keywords, child.keywords);
    EXPECT_EQ (back.colour, child.colour);
    EXPECT_EQ (back.index, 3);
    // The inherited weight is worked out again on loading: 90 for the first level plus the stored
    // delta of 4.
    EXPECT_EQ (back.getWeight(), 94);
    EXPECT_EQ (back.parent, &loaded);
    EXPECT_EQ (back.url.toString (DocLink::Format::Full), "/guide/child#part:extra");

    // Without a type a child takes its parent's.
    auto bare = tree.createCopy();
    // A ValueTree refers to shared data, so the property is removed from a deep copy and the first
    // tree stays whole.
    bare.getChild (0).removeProperty ("LinkType", nullptr);
    Item typed;
    typed.loadFromValueTree (bare);
    EXPECT_EQ (typed.children[0].url.getType(), DocLink::Type::Folder);
}

TEST (DocumentationDatabase, BuildsTheTreeOfAFolder)
{
    test::DocsFolder docs;
    MarkdownDataBase database;
    // Root and generator have to be in place before the build, which reads the pages through them.
    database.setRoot (docs.pages.get());
    database.addItemGenerator (std::make_unique<MarkdownDataBase::DirectoryItemGenerator> (docs.pages.get(), juce::Colours::teal));
    database.buildDataBase (false);

    ASSERT_EQ (database.rootItem.children.size(), 1u);
    const auto& start = database.rootItem.children[0];
    EXPECT_EQ (start.tocString, "Start");
    EXPECT_EQ (start.description, "The first page");

    // The readme's sections come first, then the indexed pages, then the rest in title order: the untitled pictures
    // folder before the guide.
    EXPECT_EQ (childTitles (start).joinIntoString ("|"), "Setup|Usage|Beta|Alpha||Guide");
    EXPECT_EQ (start.children[0].url.toString (DocLink::Format::UrlAndAnchor),
               start.url.toString (DocLink::Format::UrlAndAnchor) + "#setup");

    const auto& alpha = start.children[3];
    EXPECT_EQ (alpha.url.getType(), DocLink::Type::Page);
    EXPECT_EQ (alpha.colour, juce::Colours::teal);
    // The bar at the end shows a second child whose title is empty.
    EXPECT_EQ (childTitles (alpha).joinIntoString ("|"), "First step|");
    EXPECT_EQ (alpha.children[0].url.toString (DocLink::Format::AnchorOnly), "#first-step");

    const auto& guide = start.children[5];
    EXPECT_EQ (childTitles (guide).joinIntoString ("|"), "Chapter|Page 1");

    const auto& flat = database.getFlatList();
    // The root, Start, its six children, two under Alpha and two under Guide: 1 + 1 + 6 + 2 + 2 =
    // 12. Parents come before their children, so Start is at position 1.
    EXPECT_EQ (flat.size(), 12);
    EXPECT_EQ (flat[1].tocString, "Start");

    const auto found = database.getLink ("/alpha#first-step");
    EXPECT_EQ (found.getType(), DocLink::Type::Page);
    EXPECT_EQ (found.getRoot(), docs.pages.get());
    // An anchor alone names no page, so the link is not tied to the documentation root.
    EXPECT_FALSE (database.getLink ("#first-step").getRoot().exists());
    EXPECT_EQ (database.getLink ("https://example.invalid/x").getType(), DocLink::Type::Web);
    EXPECT_FALSE (database.findDiscussionLink (found).isValid());
}

TEST (DocumentationDatabase, ReadsTheCacheOrFallsBackToTheGenerators)
{
    test::DocsFolder docs;
    Item cached = titled ("Cached");
    cached.addChild (titled ("Only child"));
    // The cache is a compressed value tree called content.dat in the database's root folder. The
    // generator is registered as well, so the title shows which source was used.
    ASSERT_TRUE (zstd::ZCompressor<>().compressValueTreeToFile (cached.createValueTree(), docs.pages / "content.dat").wasOk());

    MarkdownDataBase database;
    database.setRoot (docs.pages.get());
    database.addItemGenerator (std::make_unique<MarkdownDataBase::DirectoryItemGenerator> (docs.pages.get(), juce::Colours::teal));
    database.buildDataBase (true);
    EXPECT_EQ (database.rootItem.tocString, "Cached");
    EXPECT_EQ (childTitles (database.rootItem).joinIntoString ("|"), "Only child");

    (docs.pages / "content.dat").replaceWithText ("not a frame");
    // The file is still there but can no longer be unpacked, so the build turns to the generator.
    // The single child also shows that nothing of the cached tree remains.
    database.buildDataBase (true);
    ASSERT_EQ (database.rootItem.children.size(), 1u);
    EXPECT_EQ (database.rootItem.children[0].tocString, "Start");
}

TEST (DocumentationDatabase, DumpsTheSearchIndex)
{
    test::TemporaryFolder root;
    (root / "scripting/scripting-api").createDirectory();

    MarkdownDataBase database;
    database.setRoot (root.get());
    auto knob = titled ("Knob");
    knob.url = DocLink (root.get(), "/scripting/scripting-api/knob");
    auto method = titled ("setValue");
    // The anchor decides the form of the key: with it the entry reads as a method call,
    // "Knob.setValue()", and without it as "Knob: setValue".
    method.url = knob.url.withAnchor ("setvalue");
    method.colour = juce::Colour (0xff10a0ff);
    knob.addChild (method);
    auto plain = titled ("setValue");
    plain.url = knob.url;
    knob.addChild (plain);
    knob.addChild (titled (""));
    database.rootItem.addChild (knob);

    const auto dump = database.getHtmlSearchDatabaseDump();
    // Four items were added and two are listed: the untitled one and Knob itself give no entry.
    ASSERT_EQ (dump.size(), 2);
    EXPECT_EQ (dump[0]["key"].toString(), "Knob.setValue()");
    EXPECT_EQ (dump[0]["color"].toString(), "#10A0FF");
    // Two levels below the root: 100 - 10 - 10.
    EXPECT_EQ ((int) dump[0]["weight"], 80);
    EXPECT_EQ (dump[1]["key"].toString(), "Knob: setValue");
}
} // namespace
} // namespace vexa
