/*
 * Checks the footer that a markdown renderer puts after a page, as a component, as HTML and as
 * copied text. The fixture ties one renderer to a database holder over a docs folder, opens pages
 * by link and takes the footer from the end of the element list. What a footer shows comes from
 * the holder, so a test changes pages or the discussion address before it opens a page.
 */
#include "support/MessageLoop.h"
#include "ui/markdown/MarkdownRenderer.h"
#include "ui/markdown/docs/ContentFooter.h"
#include "ui/markdown/docs/DocsFixture.h"

#include <gtest/gtest.h>

namespace vexa
{
namespace
{
struct FooterFixture : testing::Test
{
    FooterFixture()
    {
        renderer.setDatabaseHolder (&holder);
        renderer.setFooterFactory (ContentFooter::makeFactory (holder));
        holder.addContentProcessor (&processor);
        processor.addResolversTo (renderer);
    }

    ContentFooter* open (const juce::String& url)
    {
        renderer.gotoLink (DocLink (docs.pages.get(), url));
        // The cast gives null when the last element is of another type. EXPECT does not leave the
        // caller, so each test asserts the pointer again before using it.
        auto* footer = dynamic_cast<ContentFooter*> (renderer.getElement (renderer.getNumElements() - 1));
        EXPECT_NE (footer, nullptr) << url;
        return footer;
    }

    struct Processor final : MarkdownContentProcessor
    {
        using MarkdownContentProcessor::MarkdownContentProcessor;
    };

    test::DocsFolder docs;
    test::FolderHolder holder { docs.pages.get(), docs.cache.get() };
    Processor processor { holder };
    // Declared last and so destroyed first, before the processor and the holder that it was given.
    MarkdownRenderer renderer { {} };
};

TEST_F (FooterFixture, LeadsToTheNextPageOfTheDatabase)
{
    auto* footer = open ("/beta");
    ASSERT_NE (footer, nullptr);

    const auto navigation = footer->getNavigation();
    EXPECT_EQ (navigation.nextTitle, "Alpha");
    EXPECT_EQ (navigation.nextLink.toString (DocLink::Format::UrlAndAnchor), "/alpha");
    EXPECT_FALSE (navigation.discussionLink.isValid());

    EXPECT_FLOAT_EQ (footer->getHeightForWidth (600.0f), 144.0f);
    auto* content = dynamic_cast<ContentFooter::Content*> (footer->createComponent (600));
    ASSERT_NE (content, nullptr);
    content->resized();
    EXPECT_EQ (content->getHeight(), 144);
    // No discussion address is set, so this button is disabled yet keeps its place at the left,
    // while the next button ends at the full width of 600.
    EXPECT_EQ (content->getDiscussionButton().getBounds(), juce::Rectangle<int> (0, 0, 150, 36));
    EXPECT_EQ (content->getNextButton().getHeight(), 36);
    EXPECT_EQ (content->getNextButton().getRight(), 600);
    EXPECT_FALSE (content->getDiscussionButton().isEnabled());
    EXPECT_TRUE (content->getNextButton().isEnabled());

    content->getNextButton().triggerClick();
    // triggerClick only posts a message, so the link changes once the pending messages have run.
    test::pumpPending();
    EXPECT_EQ (renderer.getLastLink().toString (DocLink::Format::UrlAndAnchor), "/alpha");
}

TEST_F (FooterFixture, TheLastPageHasNoNextTitleAndItsHtmlKeepsTheMetadata)
{
    holder.setDiscussionBaseUrl ("https://forum.example.invalid/");
    auto* footer = open ("/guide/page-1");
    ASSERT_NE (footer, nullptr);
    EXPECT_EQ (footer->getNavigation().nextTitle, "");

    const auto html = footer->generateHtml();
    EXPECT_TRUE (html.contains ("<p class=\"content-footer-metadata\"><br><br></p>")) << html;
    EXPECT_TRUE (html.contains ("href=\"https://forum.example.invalid/\"")) << html;
    EXPECT_TRUE (html.startsWith ("<div class=\"content-footer\">")) << html;
    EXPECT_EQ (footer->getTextToCopy(), "Author: \nModified: ");
}

TEST_F (FooterFixture, ItsHtmlLeadsToTheNextPageAndEscapesThePageText)
{
    // The indexes put Beta before Alpha, and the next title is taken from the keywords, not from
    // the heading. The rebuild is needed for the database to see the rewritten files.
    docs.write ("beta.md", "---\nkeywords: Beta\nindex: 1\nauthor: A & <B>\nmodified: 1 < 2\n---\n# Beta\n\nText");
    docs.write ("alpha.md", "---\nkeywords: Alpha <&> Omega\nindex: 2\n---\n# Alpha\n\nText");
    holder.rebuildDatabase();

    auto* footer = open ("/beta");
    ASSERT_NE (footer, nullptr);
    const auto html = footer->generateHtml();

    EXPECT_TRUE (html.contains ("<span class=\"content-footer-right\">Next: <a href=\"alpha.html\">Alpha &lt;&amp;&gt; Omega</a>\n</span>"))
        << html;
    EXPECT_TRUE (html.contains ("<p class=\"content-footer-metadata\">A &amp; &lt;B&gt;<br>1 &lt; 2<br></p>")) << html;
    EXPECT_EQ (footer->getTextToCopy(), "Author: A & <B>\nModified: 1 < 2");
}
} // namespace
} // namespace vexa
