#include "ui/code_editor/LanguageManager.h"
#include "ui/code_editor/MarkupFoldRanges.h"

#include <gtest/gtest.h>

namespace vxed
{
namespace
{
/** Ranges as "(first,last)" with their children in brackets. */
juce::String describe (const FoldableLineRange::List& list)
{
    juce::StringArray parts;

    for (auto* r : list)
    {
        auto lines = r->getLineRange();
        auto s = "(" + juce::String (lines.getStart()) + "," + juce::String (lines.getEnd() - 1) + ")";

        if (! r->getChildren().isEmpty())
            s << "[" << describe (r->getChildren()) << "]";

        parts.add (s);
    }

    return parts.joinIntoString (" ");
}

juce::String xml (const char* text)
{
    juce::CodeDocument doc;
    doc.replaceAllContent (text);
    return describe (buildXmlFoldRanges (doc));
}

juce::String markdown (const char* text)
{
    juce::CodeDocument doc;
    doc.replaceAllContent (text);
    return describe (buildMarkdownFoldRanges (doc));
}

TEST (MarkupFoldRanges, TagsNestByElement)
{
    EXPECT_EQ (xml ("<a>\n<b/>\n</a>"), "(0,2)");
    EXPECT_EQ (xml ("<a>\n<b x=\"1\"\n y=\"2\"/>\n<c/>\n</a>"), "(0,4)[(1,2)]");
    EXPECT_EQ (xml ("<b x=\"1\"\n y=\"2\"/>\n<c/>"), "");
    EXPECT_EQ (xml ("<?xml version=\"1.0\"?>\n<a>\n</a>"), "(1,2)");
    EXPECT_EQ (xml ("<a><b></b>\n<c>\n</c>\n</a>"), "(0,3)[(0,0) (1,2)]");
    EXPECT_EQ (xml ("<a>it's\n<b>\n</b>'\n</a>"), "(0,3)");
    EXPECT_EQ (xml ("<a>\n<open>\n</a>"), "(0,2)");

    // Lines are the document's own, whichever line ends it has.
    EXPECT_EQ (xml ("<a>\r<b x='1\r2'>\r</b>\r</a>"), "(0,4)[(1,3)]");
    EXPECT_EQ (xml ("<a>\r\n<b x='1\r\n2'>\r\n</b>\r\n</a>"), "(0,4)[(1,3)]");
}

TEST (MarkupFoldRanges, XmlRowsAreTitledByTagAndIdentity)
{
    XmlLanguageManager xml;
    ASSERT_EQ (xml.getLanguageId(), juce::Identifier ("XML"));

    struct Case
    {
        const char *line, *title;
    };

    for (auto c : { Case { "<Processor Type=\"Reverb\" ID=\"Hall\">", "<Processor (Hall)>" },
                    Case { "  <Processor ID=\"Hall\" name=\"Big\"/>", "<Processor (Hall)>" },
                    Case { "<Sample FileName=\"a.wav\" ID=\"x\">", "<Sample (a.wav)>" },
                    Case { "<Empty>", "<Empty>" },
                    Case { "not markup > here", "not markup /> here" },
                    Case { "plain text", "plain text" } })
    {
        juce::String text (c.line);
        xml.processLineTitle (text);
        EXPECT_EQ (text, c.title) << c.line;
    }
}

TEST (MarkupFoldRanges, HeadingsNestByLevelAndFencesStandAlone)
{
    EXPECT_EQ (markdown ("# A\n\n## B\n\n# C\n"), "(0,3)[(2,3)] (4,5)");
    EXPECT_EQ (markdown ("# A\n\n## B\ntext\n"), "(0,4)[(2,4)]");
    EXPECT_EQ (markdown ("# A\n\n```\ncode\n```\n#### deep\n"), "(0,6)[(2,4)]");
    EXPECT_EQ (markdown (" # not a heading\n"), "");
    EXPECT_EQ (markdown ("```\ncode\n```\n# After\n"), "(0,2) (3,4)");

    // Two "#" inside a fence count as a fence marker of their own.
    EXPECT_EQ (markdown ("```\n## inside\n```\n# After\n"), "(0,1)");

    struct Case
    {
        const char *text, *ranges;
    };

    for (auto c : { // A pair right after the "#" opens a fence before the heading begins its section.
                    Case { "#```\ncode\n```\n# B\n", "(0,2) (3,4)" },
                    // Further on in a heading's line, a pair is only text.
                    Case { "# A ``` b\n```\nx\n```\n", "(0,4)[(1,3)]" },
                    // A fence left open gives no range, and hides the headings after it.
                    Case { "# A\n```\ncode\n# B\n", "(0,4)" },
                    // The last line ends a section that nothing else ends, even one of its own.
                    Case { "# A\n## B", "(0,1)[(1,1)]" },
                    Case { "# A", "(0,0)" },
                    Case { "```\nx\n```", "(0,2)" },
                    // Four "-" are two markers on one line.
                    Case { "----\ntext\n", "(0,0)" },
                    Case { "", "" } })
        EXPECT_EQ (markdown (c.text), c.ranges) << c.text;
}
} // namespace
} // namespace vxed
