/*
 * Builds fold ranges from source text and turns source lines into short titles. The brace scanner
 * makes one forward pass over the document, with the innermost open range as its state: a new
 * range goes under it, an opening brace makes the new range current, and a closing brace steps
 * back to the parent. Script titles come from stripping prefixes, markup titles from parsing the
 * line as an element.
 */
#include "ui/code_editor/LanguageManager.h"

#include "ui/code_editor/MarkupFoldRanges.h"
#include "ui/widgets/JavascriptTokeniser.h"

namespace vxed
{
namespace
{
bool isBlank (juce::juce_wchar c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

/** Braces open and close ranges; block comments over several lines become ranges that never hold the caret. */
struct BraceScanner
{
    BraceScanner (const juce::CodeDocument& d, bool hashComments) : doc (d), it (d), hashStartsLineComment (hashComments) {}

    FoldableLineRange::List run()
    {
        while (! it.isEOF())
        {
            // The iterator gives a null character when it has run out of lines.
            auto c = it.nextChar();

            if (c == 0)
                break;

            // False for characters that can't leave the scanner at a line's start, whatever came
            // before them.
            bool counts = true;

            if (isBlank (c))
            {
            }
            else if (c == '#' && hashStartsLineComment)
            {
                skipLine();
                counts = false;
            }
            else if (c == '/' || c == '#')
            {
                // Text that ends inside a comment stops the scan; the ranges found so far are
                // still returned.
                if (! readComments())
                    break;

                counts = false;
            }
            else if (c == '.')
            {
                // Blanks and comments leave afterOpen set, so the dot may follow the brace after
                // either.
                if (current != nullptr && afterOpen)
                    current->setOpensWithDot (true);

                afterOpen = false;
            }
            else if (c == '{')
            {
                openBrace();
                counts = false;
                atLineStart = false;
                continue;
            }
            else if (c == '}')
            {
                // A closing brace without an open range is ignored. A range that is never closed
                // keeps the single line it was made with.
                if (auto* r = current.get())
                {
                    r->setEnd (it.getPosition());
                    current = r->getParent();
                }

                afterOpen = false;
            }
            else
            {
                afterOpen = false;
            }

            // Stays true through indentation, so a brace counts as first on its line when only
            // blanks stand between it and the line feed.
            if (counts)
                atLineStart = c == '\n' || (atLineStart && isBlank (c));
            else
                atLineStart = false;
        }

        return roots;
    }

    /** Up to the start of the next line: a line comment's line feed does not count as the one before a line's start. */
    void skipLine()
    {
        while (! it.isEOF() && it.nextChar() != '\n')
        {
        }
    }

    /** After a slash: a block comment, then maybe a line comment. False when the text ends inside a comment. */
    bool readComments()
    {
        if (it.peekNextChar() == '*')
        {
            it.skip();
            auto firstLine = it.getLine();

            for (;;)
            {
                if (it.isEOF())
                    return false;

                if (it.nextChar() == '*' && it.peekNextChar() == '/')
                    break;
            }

            // Read before the slash is skipped: when the comment ends the text, that skip already
            // moves the iterator to the next line.
            auto lastLine = it.getLine();
            it.skip();

            if (lastLine > firstLine)
            {
                FoldableLineRange::Ptr comment (new FoldableLineRange (doc, { firstLine, lastLine }));
                add (comment);
            }
        }

        if (it.peekNextChar() == '/')
            skipLine();

        return true;
    }

    void openBrace()
    {
        auto line = it.getLine();

        // Eating the blanks also eats the line feed, so a second brace alone on the next line
        // starts there and not on the outer brace's line.
        while (! it.isEOF() && isBlank (it.peekNextChar()))
            it.skip();

        auto first = atLineStart ? juce::jmax (0, line - 1) : line;
        FoldableLineRange::Ptr r (new FoldableLineRange (doc, { first, first }));
        // Must come before current changes, since add() takes current as the parent.
        add (r);
        current = r.get();
        afterOpen = true;
    }

    void add (FoldableLineRange::Ptr r)
    {
        if (auto* parent = current.get())
            parent->addChild (r);
        else
            roots.add (r);
    }

    const juce::CodeDocument& doc;
    juce::CodeDocument::Iterator it;
    bool hashStartsLineComment;
    // Weak, because the tree under roots owns the ranges.
    FoldableLineRange::WeakPtr current;
    bool afterOpen = false, atLineStart = false;
    FoldableLineRange::List roots;
};
} // namespace

FoldableLineRange::List LanguageManager::createFoldRanges (const juce::CodeDocument& doc)
{
    return BraceScanner (doc, hashStartsLineComment).run();
}

juce::CodeTokeniser* VexaScriptLanguageManager::createCodeTokeniser() { return new vexa::JavascriptTokeniser(); }

// The order matters, as each prefix is only looked for at the start: "inline function foo (a) {"
// loses its brace, then "inline ", then "function ", and ends as "foo (a)".
void VexaScriptLanguageManager::processLineTitle (juce::String& text)
{
    text = text.trim();

    if (text.endsWithChar ('{'))
        text = text.dropLastCharacters (1).trimEnd();

    if (text.startsWith ("inline "))
        text = text.substring (7).trimStart();

    if (text.startsWith ("function "))
        text = text.substring (9).trimStart();
}

juce::CodeTokeniser* XmlLanguageManager::createCodeTokeniser() { return new juce::XmlTokeniser(); }

FoldableLineRange::List XmlLanguageManager::createFoldRanges (const juce::CodeDocument& doc) { return buildXmlFoldRanges (doc); }

void XmlLanguageManager::processLineTitle (juce::String& text)
{
    // An opening tag alone on its line parses once it is closed.
    if (! text.trim().endsWith ("/>"))
        text = text.replace (">", "/>");

    auto element = juce::parseXML (text);

    if (element == nullptr)
        return;

    auto title = "<" + element->getTagName();

    // The order of the list decides, not that of the attributes: name="a" ID="b" gives "(b)".
    for (auto* name : { "FileName", "ID", "id", "name", "file" })
    {
        if (element->hasAttribute (name))
        {
            title << " (" << element->getStringAttribute (name) << ")";
            break;
        }
    }

    text = title + ">";
}
} // namespace vxed
