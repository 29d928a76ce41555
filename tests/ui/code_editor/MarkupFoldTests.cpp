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
}
} // namespace
} // namespace vxed
