/*
 * Derives nested fold ranges from tag markup and from markdown, each in two passes. The first pass
 * reduces the text to a flat list, of tags or of headings and fence markers; the second walks that
 * list and keeps the enclosing range in a parent pointer. Both attach new ranges through
 * addRange(), which hands them to the tree that owns them.
 */
#include "ui/code_editor/MarkupFoldRanges.h"

namespace vxed
{
namespace
{
/** Into the current parent when it lives, else at the top; the current parent is the caller's business. */
void addRange (FoldableLineRange::List& result, FoldableLineRange::WeakPtr parent, FoldableLineRange* range)
{
    if (auto* p = parent.get())
    {
        p->getChildren().add (range);
        range->setParent (p);
    }
    else
        result.add (range);
}

// One tag, placed at the line of its opening bracket. A self-closing tag has both flags set, so
// isSelfClosing must be tested first.
struct TagRecord
{
    juce::String name;
    bool isClosing = false, isSelfClosing = false;
    int line = 0;
};

/** Lines are counted by the document, so that a line that ends in a lone carriage return counts as one. */
juce::Array<TagRecord> scanTags (const juce::CodeDocument& doc)
{
    juce::Array<TagRecord> records;
    TagRecord current;
    bool inName = false, declaration = false;
    juce::CodeDocument::Iterator p (doc);

    while (! p.isEOF())
    {
        auto c = p.nextChar();

        // Quoted values are passed over whole, so a bracket or slash inside one does not affect
        // the tag.
        if (c == '"' || c == '\'')
        {
            while (! p.isEOF() && p.nextChar() != c)
            {
            }
        }
        else if (c == '<')
        {
            current = {};
            current.line = p.getLine();
            inName = true;
            declaration = p.peekNextChar() == '?';
        }
        else if (c == '/')
        {
            current.isClosing = true;
            // A slash before the name marks "</a>", one after it marks "<a/>".
            current.isSelfClosing = current.name.isNotEmpty();
        }
        else if (c == '>')
        {
            inName = false;

            // A tag that starts with "<?" has no closing partner and is left out.
            if (! declaration)
                records.add (current);
        }
        else if (c == ' ' || c == '\t')
            inName = false;
        else if (inName && std::iswalnum ((wint_t) (c & 0xffff)) != 0)
            current.name << juce::String::charToString (c);
    }

    return records;
}
} // namespace

FoldableLineRange::List buildXmlFoldRanges (const juce::CodeDocument& doc)
{
    FoldableLineRange::List result;
    FoldableLineRange::WeakPtr parent;
    auto records = scanTags (doc);

    for (int i = 0; i < records.size(); ++i)
    {
        auto& r = records.getReference (i);

        if (r.isSelfClosing)
        {
            if (i == records.size() - 1)
                continue;

            auto last = juce::jmax (r.line, records[i + 1].line - 1);

            if (last != r.line && parent != nullptr)
                addRange (result, parent, new FoldableLineRange (doc, { r.line, last }));
        }
        else if (r.isClosing)
        {
            // Steps out of the innermost range without comparing names; a closing tag with no open
            // range does nothing.
            if (auto* p = parent.get())
                parent = p->getParent();
        }
        else
        {
            // Counts nested elements of the same name to find the partner: for "<a><a></a></a>"
            // the depth goes 1, 2, 1, 0. An opening tag without a partner gets no range and leaves
            // the parent alone.
            int depth = 1;

            for (int j = i + 1; j < records.size(); ++j)
            {
                auto& other = records.getReference (j);

                if (other.isSelfClosing || other.name != r.name)
                    continue;

                depth += other.isClosing ? -1 : 1;

                if (depth == 0)
                {
                    // An element on a single line gets a range too, because its closing tag will
                    // step out of one.
                    auto* range = new FoldableLineRange (doc, { r.line, juce::jmax (r.line, other.line) });
                    addRange (result, parent, range);
                    parent = range;
                    break;
                }
            }
        }
    }

    return result;
}

FoldableLineRange::List buildMarkdownFoldRanges (const juce::CodeDocument& doc)
{
    // Larger than any level handled below, so a fence marker never ends a heading's section.
    constexpr int marker = 9000;
    juce::Array<std::pair<int, int>> entries;
    bool fenced = false;
    auto numLines = doc.getNumLines();

    for (int line = 0; line < numLines; ++line)
    {
        auto text = doc.getLine (line);
        int i = 0;

        auto pairAt = [&text] (int index) {
            auto c = text[index];
            return (c == '-' || c == '`') && text[index + 1] == c;
        };

        // Two equal characters make one marker, so "```cpp" gives one and its third backtick ends
        // the loop. "````" gives two, which opens and shuts the fence on the same line.
        while (i < text.length())
        {
            auto c = text[i];

            if (c == '#' && ! fenced)
            {
                int count = 0;

                // Stops at the end of the text as well, where indexing yields the null terminator.
                while (text[i] == '#')
                    ++count, ++i;

                if (pairAt (i))
                {
                    entries.add ({ line, marker });
                    fenced = ! fenced;
                }

                entries.add ({ line, count });
                break;
            }

            if (c == '-' || c == '`' || (c == '#' && fenced))
            {
                if (text[i + 1] == c)
                {
                    entries.add ({ line, marker });
                    fenced = ! fenced;
                    i += 2;
                    continue;
                }
            }

            break;
        }
    }

    FoldableLineRange::List result;
    FoldableLineRange::WeakPtr parent;
    // Set between the two markers of a fence, so that the second one closes it and does not open
    // another.
    bool skip = false;
    auto lastLine = juce::jmax (0, numLines - 1);

    // Ranges don't store their level, so it is looked up by their first line. The -1 for an
    // unknown line ends the climb below.
    auto levelOf = [&entries] (const FoldableLineRange* r) {
        auto start = r->getLineRange().getStart();

        for (auto& e : entries)
            if (e.first == start)
                return e.second;

        return -1;
    };

    for (int i = 0; i < entries.size(); ++i)
    {
        auto [line, level] = entries[i];

        if (level == marker)
        {
            if (skip)
            {
                skip = false;
                continue;
            }

            if (i + 1 < entries.size() && entries[i + 1].second == marker)
                addRange (result, parent, new FoldableLineRange (doc, { line, juce::jmax (line, entries[i + 1].first) }));

            skip = true;
            continue;
        }

        if (level < 1 || level > 3)
            continue;

        int end = -1;

        for (int j = i + 1; j < entries.size(); ++j)
        {
            if (entries[j].second <= level)
            {
                end = entries[j].first;
                break;
            }
        }

        auto lines = end > line ? juce::Range<int> (line, end - 1) : juce::Range<int> (juce::jmin (line, lastLine), lastLine);

        // Climbs out of sections of equal or deeper level: a level 2 after a level 3 leaves that
        // one and its level 2, and lands in the level 1.
        while (parent != nullptr && levelOf (parent.get()) >= level)
            parent = parent->getParent();

        auto* range = new FoldableLineRange (doc, lines);
        addRange (result, parent, range);
        parent = range;
    }

    return result;
}
} // namespace vxed
