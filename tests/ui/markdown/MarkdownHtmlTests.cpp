/*
 * Checks the HTML made from markdown, from single runs of text up to pages written to disk. Text
 * is turned into tags run by run, and links first appear as numbered placeholders that are
 * replaced by their targets afterwards. For an export, links are resolved against a folder of
 * pages before the HTML is made; without such a folder they stay as written. Expected strings are
 * compared in full in most places, so the newline after a closing tag is part of the format.
 */
#include "support/TemporaryFolder.h"
#include "ui/markdown/CodeBlockHtml.h"
#include "ui/markdown/Markdown2HtmlConverter.h"
#include "ui/markdown/MarkdownDatabaseSource.h"
#include "ui/markdown/MarkdownElement.h"

#include <gtest/gtest.h>

namespace vexa
{
namespace
{
using Html = Markdown2HtmlConverter;

/** Pages live below a folder; every other link is left as it is. */
struct Pages final : MarkdownDatabaseSource
{
    juce::File getPagesRootFolder() const override { return folder.get(); }
    DocLink getLink (const juce::String& urlAndAnchor) const override { return DocLink (folder.get(), urlAndAnchor); }

    test::TemporaryFolder folder;
};

// No source of pages is passed, so a link target comes out as it stands in the markdown.
juce::String toHtml (const juce::String& markdown)
{
    Html converter (markdown);
    return converter.toHtml();
}

TEST (Markdown2HtmlConverter, WrapsAndNumbersRuns)
{
    EXPECT_EQ (Html::wrapInTag ("x", "p"), "<p>x</p>\n");
    EXPECT_EQ (Html::wrapInTag ("x", "p", "class=\"c\""), "<p class=\"c\">x</p>\n");

    MarkdownText text;
    const auto font = juce::Font (14.0f);
    text.append ("a\n\nb", font, {}, MarkdownText::plain);
    // Each newline becomes a break of its own, so an empty line gives two.
    EXPECT_EQ (Html::getRunText (text, 0), "a<br><br>b");

    for (const auto* link : { "one", "two", "three" })
    {
        // "two" is a link and code at once. The link wins and no code tag is written, as the last
        // check shows. The plain spaces keep the links apart as runs of their own.
        text.append (link, font, {}, MarkdownText::link | (juce::String (link) == "two" ? MarkdownText::code : 0));
        text.append (" ", font, {}, MarkdownText::plain);
    }

    auto counter = 0;
    const auto html = Html::textToHtml (text, counter);
    // The counter is passed by reference and gives the placeholders their numbers. It is left at
    // 3, the number of the next one, so numbering can go on across several texts.
    EXPECT_EQ (counter, 3);
    EXPECT_TRUE (html.contains ("<a href=\"{LINK0}\">one</a>\n <a href=\"{LINK1}\">two</a>\n <a href=\"{LINK2}\">three</a>\n"));
    EXPECT_FALSE (html.contains ("<code>"));
}

TEST (Markdown2HtmlConverter, TagsARunByItsStrongestStyle)
{
    struct Case
    {
        int flags;
        const char* html;
    };

    // A run gets one tag at most: bold goes before italic, and italic before code. Plain text gets
    // neither a tag nor a newline.
    const Case cases[] = {
        { MarkdownText::italic, "<i>x</i>\n" },
        { MarkdownText::italic | MarkdownText::code, "<i>x</i>\n" },
        { MarkdownText::bold | MarkdownText::code, "<b>x</b>\n" },
        { MarkdownText::bold | MarkdownText::italic, "<b>x</b>\n" },
        { MarkdownText::code, "<code>x</code>\n" },
        { MarkdownText::plain, "x" },
    };

    for (const auto& c : cases)
    {
        MarkdownText text;
        text.append ("x", juce::Font (14.0f), {}, c.flags);
        auto counter = 0;
        EXPECT_EQ (Html::textToHtml (text, counter), c.html) << c.flags;
        EXPECT_EQ (counter, 0);
    }

    EXPECT_EQ (toHtml ("a *soft* word"), "<p>a <i>soft</i>\n word</p>\n");
}

TEST (Markdown2HtmlConverter, EscapesWhatComesFromThePage)
{
    // The tags that the converter writes stay intact while those in the page's text are escaped,
    // even inside a bold run.
    const auto paragraph = toHtml ("a <script>alert(\"x\") & **<b>**");
    EXPECT_EQ (paragraph, "<p>a &lt;script&gt;alert(&quot;x&quot;) &amp; <b>&lt;b&gt;</b>\n</p>\n");

    EXPECT_EQ (toHtml ("```xml\n<tree a=\"1\"/>\n```"),
               "<pre><code class=\"language-xml line-numbers\">&lt;tree a=&quot;1&quot;/&gt;</code></pre>\n");

    // A bare quote in the target would end the href attribute early and turn the rest into further
    // attributes.
    Html link ("[x](https://a.org/\"onclick=\"b)");
    EXPECT_EQ (link.toHtml(), "<p><a href=\"https://a.org/&quot;onclick=&quot;b\">x</a>\n</p>\n");
}

TEST (Markdown2HtmlConverter, WritesEveryKindOfElement)
{
    // A headline's text is in the bold face, and says so.
    EXPECT_EQ (toHtml ("## One two three"), "<h2 id=\"one-two-three\"><b>One two three</b>\n</h2>\n");
    // As on screen: the text after a link is regular although "**" is still open.
    EXPECT_EQ (toHtml ("**a [l](x) b**"), "<p><b>a </b>\n<a href=\"x\">l</a>\n b</p>\n");
    EXPECT_EQ (toHtml ("- a\n- b\n- c\n"), "<ul><li>a</li>\n<li>b</li>\n<li>c</li>\n</ul>\n");
    EXPECT_EQ (toHtml ("1. a\n2. b\n"), "<ol><li>a</li>\n<li>b</li>\n</ol>\n");
    EXPECT_EQ (toHtml ("> quoted"), "<p class=\"comment\">quoted</p>\n");
    // A rule has no HTML of its own, so it drops out of the page.
    EXPECT_EQ (toHtml ("---\n"), "");
    // The id is made from the words alone and the image adds nothing to it. The image's path loses
    // its leading slash and gains ".png".
    EXPECT_EQ (toHtml ("# ![i](/images/icon_x) Title"), "<h1 id=\"title\"><img src=\"images/icon_x.png\"></img>\n<b> Title</b>\n</h1>\n");

    EXPECT_EQ (toHtml ("| a |\n| --- |\n| ![p](pic.png) |\n"),
               "<table><thead><td><b>a </b>\n</td>\n</thead>\n<tr><td><img src=\"pic.png\"></img>\n</td>\n</tr>\n</table>\n");
}

TEST (Markdown2HtmlConverter, SizesImages)
{
    struct Case
    {
        const char* markdown;
        const char* html;
    };

    // The size follows a colon after the file name and is cut from the src in all of these cases.
    // A plain fraction becomes a percentage, 0.25 giving 25%, and a pixel size is kept.
    for (const auto& c :
         { Case { "![x](a.png)", "<img src=\"a.png\"></img>\n" },
           Case { "![x](a.png:50%)", "<img style=\"max-width:1000px;\" src=\"a.png\"></img>\n" },
           Case { "![x](a.png:0.25)", "<img style=\"max-width:25%;\" src=\"a.png\"></img>\n" },
           Case { "![x](a.png:300px)", "<img style=\"max-width:300px;\" src=\"a.png\"></img>\n" },
           // A size that is no number is no size.
           Case { "![x](a.png:nan)", "<img src=\"a.png\"></img>\n" }, Case { "![x](a.png:nanpx)", "<img src=\"a.png\"></img>\n" },
           Case { "![x](a.png:-nan%)", "<img src=\"a.png\"></img>\n" } })
        EXPECT_EQ (toHtml (c.markdown), c.html) << c.markdown;
}

TEST (CodeBlockHtml, PicksTheLanguageClass)
{
    using Type = MarkdownParser::SyntaxType;
    // Empty code still gives a complete block, and a block without a language is marked as
    // Javascript.
    EXPECT_EQ (createCodeBlockHtml (Type::javascript, {}), "<pre><code class=\"language-javascript line-numbers\"></code></pre>\n");
    EXPECT_TRUE (createCodeBlockHtml (Type::none, "x").contains ("language-javascript"));
    EXPECT_TRUE (createCodeBlockHtml (Type::cpp, "x").contains ("language-clike"));
    EXPECT_EQ (createCodeBlockHtml (Type::floatingTile, "{\"Type\": \"Keyboard\"}"), "<p><img src=\"\"></img>\n</p>\n");

    for (const auto c : juce::String ("\")}]>"))
        EXPECT_TRUE (isClosingCharacter (c));

    EXPECT_FALSE (isClosingCharacter ('('));
}

TEST (Markdown2HtmlConverter, ResolvesLinksForExport)
{
    Pages pages;
    // The file has to exist before the links are resolved: "intro" is matched with intro.md on
    // disk, and a name without a file is an error, as "nowhere" shows below.
    pages.folder.get().getChildFile ("intro.md").replaceWithText ("# Intro");

    Html page ("See [intro](intro#start) and [twice](intro).", &pages);
    // Must come before toHtml, which writes the targets resolved here. The extension goes in front
    // of the anchor, so "intro#start" becomes "intro.html#start".
    ASSERT_TRUE (page.prepareLinksForExport().wasOk());
    EXPECT_EQ (page.toHtml(), "<p>See <a href=\"intro.html#start\">intro</a>\n and <a href=\"intro.html\">twice</a>\n.</p>\n");

    // A table that was never laid out still finds the link of each of its cells.
    Html table ("| a | b |\n| --- | --- |\n| [one](intro) | [two](intro#end) |\n", &pages);
    ASSERT_TRUE (table.prepareLinksForExport().wasOk());
    const auto tableHtml = table.toHtml();
    EXPECT_TRUE (tableHtml.contains ("<a href=\"intro.html\">one</a>")) << tableHtml;
    EXPECT_TRUE (tableHtml.contains ("<a href=\"intro.html#end\">two</a>")) << tableHtml;
    EXPECT_FALSE (tableHtml.contains ("{LINK")) << tableHtml;

    Html missing ("[gone](nowhere)", &pages);
    EXPECT_EQ (missing.prepareLinksForExport().getErrorMessage(), "Can't resolve link `/nowhere`");

    page.setHeader ("<html>");
    page.setFooter ("</html>");
    // Nothing here creates the folder "out", so writing the file has to do it.
    const auto target = pages.folder.get().getChildFile ("out/intro.html");
    ASSERT_TRUE (page.writeToFile (target).wasOk());
    EXPECT_TRUE (target.loadFileAsString().startsWith ("<html><p>See"));
    EXPECT_TRUE (target.loadFileAsString().endsWith ("</html>"));

    // intro.md is a file and cannot be a parent folder. The failure comes back as a result and not
    // as an exception.
    EXPECT_TRUE (page.writeToFile (pages.folder.get().getChildFile ("intro.md/inside.html")).failed());
}

TEST (MarkdownElement, ReplacesEveryPlaceholder)
{
    struct Twice final : MarkdownParser::Element
    {
        using Element::Element;

        void draw (juce::Graphics&, juce::Rectangle<float>) override {}
        float getHeightForWidth (float) override { return 0.0f; }
        float getTopMargin() const override { return 0.0f; }
        juce::String getTextToCopy() const override { return {}; }
        // One placeholder appears twice, so replacing just its first occurrence would show.
        juce::String generateHtml() const override { return "{LINK0}|{LINK1}|{LINK0}"; }
    };

    MarkdownParser parser ({});
    Twice element (parser, 0);

    for (const auto* target : { "https://a.org/{LINK1}", "https://b.org" })
        element.hyperLinks.push_back ({ true, {}, DocLink::createWithoutRoot (target), {}, {}, {} });

    EXPECT_EQ (element.getHtmlWithResolvedLinks(), "https://a.org/{LINK1}|https://b.org|https://a.org/{LINK1}");
}

TEST (MarkdownElement, FindsSearchHitsWithoutOverlap)
{
    using Ranges = std::vector<juce::Range<int>>;
    using Element = MarkdownParser::Element;

    EXPECT_EQ (Element::findSearchRanges ("abab", "ab", false), (Ranges { { 0, 2 }, { 2, 4 } }));
    // The search goes on behind a hit: after 0 to 2 a single "a" is left, which is too short for
    // another.
    EXPECT_EQ (Element::findSearchRanges ("aaa", "aa", false), (Ranges { { 0, 2 } }));
    // The last argument decides whether line breaks count in the positions: the second hit starts
    // at 2 without them and at 3 with them. The end of a range is exclusive.
    EXPECT_EQ (Element::findSearchRanges ("ab\nab", "ab", false), (Ranges { { 0, 2 }, { 2, 4 } }));
    EXPECT_EQ (Element::findSearchRanges ("ab\nab", "ab", true), (Ranges { { 0, 2 }, { 3, 5 } }));
    // A search of one character finds nothing, however often it occurs.
    EXPECT_TRUE (Element::findSearchRanges ("aaa", "a", false).empty());
}
} // namespace
} // namespace vexa
