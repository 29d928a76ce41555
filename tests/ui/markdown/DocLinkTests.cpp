/*
 * Checks how link text in markdown pages becomes a typed, normalised link, how that link prints as
 * a URL, path or anchor, and how it finds files below a root folder. Links without a root are
 * judged by their text alone, while those with a root are looked up in a temporary folder that
 * each test fills first. Further tests cover the header block of a page, which supplies a title,
 * keywords and a colour, and the creation of a placeholder page.
 */
#include "support/TemporaryFolder.h"
#include "ui/markdown/DocLink.h"
#include "ui/markdown/FrontMatter.h"

#include <gtest/gtest.h>

namespace vexa
{
namespace
{
using Type = DocLink::Type;
using Format = DocLink::Format;

TEST (DocLink, ClassifiesAndNormalisesWithoutARoot)
{
    struct Case
    {
        const char* text;
        Type type;
        const char* url;
        const char* anchor;
        const char* extra;
    };

    // "Getting Started.md#Setup" shows the page rules together: the extension goes, letters become
    // lower case, spaces become hyphens and a slash leads. "02 Tutorial" also loses its number. A
    // colon before a size splits off the extra text, while the one before port 8080 stays in the
    // URL.
    for (const auto& c : { Case { "", Type::Invalid, "", "", "" }, Case { "#intro", Type::Anchor, "", "#intro", "" },
                           Case { "https://example.com/a.png", Type::Web, "https://example.com/a.png", "", "" },
                           Case { "http://example.com:8080/x.png:50%", Type::Web, "http://example.com:8080/x.png", "", "50%" },
                           Case { "http://example.com/a.png:64px", Type::Web, "http://example.com/a.png", "", "64px" },
                           Case { "/images/icon_warning:64px", Type::Icon, "/images/icon_warning", "", "64px" },
                           Case { "Getting Started.md#Setup", Type::PageOrFolder, "/getting-started", "#setup", "" },
                           Case { "02 Tutorial", Type::PageOrFolder, "/tutorial", "", "" },
                           Case { "Pic.PNG", Type::Image, "/pic.png", "", "" }, Case { "pic.Png:50%", Type::Image, "/pic.png", "", "50%" },
                           Case { "a.svg", Type::SvgImage, "/a.svg", "", "" }, Case { "pic.SVG", Type::PageOrFolder, "/pic.svg", "", "" },
                           Case { "getting-started/", Type::PageOrFolder, "/getting-started", "", "" } })
    {
        // Without a root there is no folder to look in, so a page and a folder cannot be told
        // apart and both give PageOrFolder.
        const auto link = DocLink::createWithoutRoot (c.text);
        EXPECT_EQ (link.getType(), c.type) << c.text;
        EXPECT_EQ (link.toString (Format::UrlOnly), c.url) << c.text;
        EXPECT_EQ (link.toString (Format::AnchorOnly), c.anchor) << c.text;
        EXPECT_EQ (link.getExtraString(), c.extra) << c.text;
    }
}

TEST (DocLink, PrintsItsFormats)
{
    EXPECT_EQ (DocLink::createWithoutRoot ("#intro").toString (Format::HtmlPath), "intro");
    EXPECT_EQ (DocLink::createWithoutRoot ("https://a.org/b.png").toString (Format::HtmlPath), "https://a.org/b.png");
    // The sub path drops the host and the query; an address with nothing after its host gives an
    // empty one.
    EXPECT_EQ (DocLink::createWithoutRoot ("https://a.org/x/b.png?q=1").toString (Format::WebSubPath), "x/b.png");
    EXPECT_EQ (DocLink::createWithoutRoot ("https://a.org").toString (Format::WebSubPath), "");

    const auto icon = DocLink::createWithoutRoot ("/images/icon_warning:64px");
    EXPECT_EQ (icon.toString (Format::IconId), "warning");
    EXPECT_EQ (icon.toString (Format::Full), "/images/icon_warning:64px");
    // As a path the icon loses its leading slash and its size and gains .png, while the full
    // format above keeps the text as written.
    EXPECT_EQ (icon.toString (Format::HtmlPath), "images/icon_warning.png");
    EXPECT_EQ (parseLinkSize (icon.getExtraString()), 64.0);

    EXPECT_EQ (DocLink::createWithoutRoot ("/a/b-c").toString (Format::LastUrlPart), "b-c");
    EXPECT_EQ (DocLink::createWithoutRoot ("/a/b-c").getPrettyName(), "B C");
    EXPECT_FALSE (DocLink::createWithoutRoot ("page").hasAnchorText());
    // A lone "#" counts as no anchor.
    EXPECT_FALSE (DocLink::createWithoutRoot ("page").withAnchor ("#").hasAnchorText());
    EXPECT_TRUE (DocLink::createWithoutRoot ("page#x").hasAnchorText());
}

TEST (DocLink, DerivesNewLinks)
{
    const auto page = DocLink::createWithoutRoot ("page");
    EXPECT_EQ (page.withAnchor ("setup").toString (Format::AnchorOnly), "#setup");
    // An empty anchor removes the one set before instead of leaving a "#" behind.
    EXPECT_EQ (page.withAnchor ("setup").withAnchor ("").toString (Format::AnchorOnly), "");
    EXPECT_EQ (page.withExtraString (":50%").getExtraString(), "50%");
    // The sign carries the unit: 50% gives -0.5, a negative fraction, while 64px above gives the
    // positive number 64.
    EXPECT_EQ (parseLinkSize ("50%"), -0.5);

    EXPECT_FALSE (DocLink::createWithoutRoot ("/a/bc").isChildOf (DocLink::createWithoutRoot ("/a/b", Type::Page)));
    EXPECT_TRUE (DocLink::createWithoutRoot ("/a/bc").isChildOf (DocLink::createWithoutRoot ("/a/b")));
    // A type that is passed in wins over the one the text would give, which for a plain name is
    // PageOrFolder.
    EXPECT_EQ (DocLink::createWithoutRoot ("x", Type::Folder).getType(), Type::Folder);
    // The child's name is normalised like any link text before it is joined to the parent's URL.
    EXPECT_EQ (page.getChildLink ("Sub Page").toString (Format::UrlOnly), "/page/sub-page");
    EXPECT_EQ (page, DocLink::createWithoutRoot ("/page"));
}

TEST (DocLink, FindsPagesAndFoldersBelowItsRoot)
{
    test::TemporaryFolder folder;
    const auto root = folder.get();
    root.getChildFile ("scripting/api").createDirectory();
    // A folder's own text comes from its Readme.md. The header in it supplies the title, and what
    // follows the second line of dashes is the content.
    root.getChildFile ("scripting/api/Readme.md").replaceWithText ("---\nkeywords: The API\n---\nBody");
    root.getChildFile ("intro.md").replaceWithText ("Hello\r\nthere");

    const DocLink folderLink (root, "scripting/api");
    EXPECT_EQ (folderLink.getType(), Type::Folder);
    EXPECT_EQ (folderLink.toString (Format::HtmlPath), "scripting/api/index.html");
    EXPECT_EQ (folderLink.getMarkdownFile(), root.getChildFile ("scripting/api/Readme.md"));
    EXPECT_EQ (folderLink.getTitle(), "The API");
    EXPECT_EQ (folderLink.toString (Format::ContentWithoutHeader), "Body");

    // The name is put in lower case before the lookup, which is how "Intro" finds intro.md.
    const DocLink page (root, "Intro");
    EXPECT_EQ (page.getType(), Type::Page);
    EXPECT_EQ (page.toString (Format::HtmlPath), "intro.html");
    // The line break written as a carriage return and a line feed is read back as a line feed
    // alone.
    EXPECT_EQ (page.toString (Format::FileContent), "Hello\nthere");
    EXPECT_EQ (DocLink (root, "missing").getType(), Type::PageOrFolder);

    // The root folder's page is its index, with no doubled slash; each kind of file lies below the root.
    const DocLink top (root, "/");
    ASSERT_EQ (top.getType(), Type::Folder);
    EXPECT_EQ (top.toString (Format::HtmlPath), "index.html");
    EXPECT_EQ (top.getFile (DocLink::FileKind::HtmlFile), root.getChildFile ("index.html"));
    // The anchor names a place within the page, so it leaves the file unchanged.
    EXPECT_EQ (folderLink.withAnchor ("part").getFile (DocLink::FileKind::HtmlFile), root.getChildFile ("scripting/api/index.html"));
    EXPECT_EQ (folderLink.getDirectory(), root.getChildFile ("scripting/api"));
    // An icon URL has no extension and gains .png here; the picture below already has one and
    // keeps it.
    EXPECT_EQ (DocLink (root, "/images/icon_warning").getImageFile(), root.getChildFile ("images/icon_warning.png"));
    EXPECT_EQ (DocLink (root, "pics/a.png").getImageFile(), root.getChildFile ("pics/a.png"));

    // A rootless link finds its page once it is given the root and read again.
    const auto rootless = DocLink::createWithoutRoot ("scripting/api");
    EXPECT_EQ (rootless.getType(), Type::PageOrFolder);
    // Passing true looks the link up again below the new root and finds the folder. Passing false
    // keeps the type the link already had.
    EXPECT_EQ (rootless.withRoot (root, true).getType(), Type::Folder);
    EXPECT_EQ (rootless.withRoot (root, false).getType(), Type::PageOrFolder);
    EXPECT_EQ (DocLink (root, "scripting").getChildLinkReparsed ("api").getType(), Type::Folder);
}

TEST (DocLink, ResolvesNothingOutsideItsRoot)
{
    test::TemporaryFolder folder;
    // The root lies one level below the temporary folder, so that a real file can stand beside it.
    const auto root = folder.get().getChildFile ("docs");
    root.createDirectory();
    // This file must exist: without it the lookups below would fail anyway and prove nothing about
    // the root's limit.
    folder.get().getChildFile ("secret.md").replaceWithText ("secret");

    // The third text enters "a" and then climbs twice, which ends one level above the root, the
    // same place as "../secret".
    for (const auto* text : { "../secret", "//secret", "a/../../secret" })
    {
        const DocLink link (root, text);
        EXPECT_NE (link.getType(), Type::Page) << text;
        EXPECT_FALSE (link.fileExists()) << text;
        EXPECT_EQ (link.toString (Format::FileContent), "") << text;
        // The file may be empty or lie inside the root; it must not lie in the temporary folder
        // outside the root.
        EXPECT_FALSE (link.getMarkdownFile().isAChildOf (folder.get()) && ! link.getMarkdownFile().isAChildOf (root)) << text;
        // A refused lookup is reported as an empty juce::File, so callers have to check for that.
        EXPECT_EQ (resolveLinkFile (root, "/../secret", LinkFileMode::Page), juce::File());
    }
}

TEST (FrontMatter, AnswersItsQueries)
{
    FrontMatter header;
    // The same key appears in two entries on purpose, to show which of them the queries answer
    // from.
    header.entries.add ({ "keywords", { "Getting Started", "intro" } });
    header.entries.add ({ "colour", { "#FF336699" } });
    header.entries.add ({ "keywords", { "second" } });

    EXPECT_EQ (header.getFirstKeyword(), "Getting Started");
    // The two entries hold three keywords in total, so an answer of 2 means that their values are
    // not pooled.
    EXPECT_EQ (header.getKeywords().size(), 2);
    EXPECT_EQ (header.getColour(), juce::Colour (0xff336699));
    EXPECT_TRUE (FrontMatter().getColour().isTransparent());

    // Entry 1 is the colour, changed in place. Six digits leave the alpha at 0, so a colour has to
    // be written with all eight to be visible.
    header.entries.getReference (1).values = { "#336699" };
    EXPECT_EQ (header.getColour().getAlpha(), 0);
}

TEST (FrontMatter, SplitsAtTheEndOfTheLeadingBlock)
{
    // The third line of dashes belongs to the body. The header ends at the second one, and the two
    // functions cut there without losing a character between them.
    const juce::String page = "---\nkeywords: A\n---\nabove\n---\nbelow\n";
    EXPECT_EQ (extractFrontMatter (page), "---\nkeywords: A\n---\n");
    EXPECT_EQ (stripFrontMatter (page), "above\n---\nbelow\n");
    // A page that does not begin with dashes has no header, so it comes back whole.
    EXPECT_EQ (stripFrontMatter ("plain\n---\nrest"), "plain\n---\nrest");
    EXPECT_EQ (extractFrontMatter ("plain\n---\nrest"), "");
}

TEST (FrontMatter, WritesAPlaceholderPageOnce)
{
    test::TemporaryFolder folder;
    const auto parent = folder.get().getChildFile ("getting-started");

    // The parent folder is not created by the test. Its name "getting-started" becomes the keyword
    // "Getting Started", and the empty third argument leaves the summary placeholder in place.
    const auto file = createMarkdownTemplateFile (parent, "readme", {}, "Somebody");
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("---\nkeywords: Getting Started\nsummary:  [Enter summary]\nauthor:   Somebody\n"));
    EXPECT_TRUE (text.contains ("![warning](/images/icon_warning:64px)  \n"));

    file.replaceWithText ("changed");
    // A second call returns the existing file untouched, so text someone has written is not
    // replaced by the template.
    EXPECT_EQ (createMarkdownTemplateFile (parent, "readme", {}, {}).loadFileAsString(), "changed");
    // A name that leads out of the parent folder gives an empty file instead of a page.
    EXPECT_EQ (createMarkdownTemplateFile (parent, "../outside", {}, {}), juce::File());
}
} // namespace
} // namespace vexa
