/*
 * Reads the text once, from front to back, with no token list in between. parse() hands the Cursor
 * to parseBlock(), which picks a method by the first character of a block; that method consumes
 * its block and pushes an element. The methods for inline text share currentBlock, currentLinks,
 * currentFont and currentColour: they set these up, let parseInlineLine() and parseLink() fill
 * them, and copy the result into the element, so the reset has to come before the reading. Errors
 * are thrown as juce::String from whatever depth and caught in parse().
 */
#include "ui/markdown/MarkdownParser.h"

#include "ui/markdown/MarkdownElement.h"
#include "ui/markdown/MarkdownImageProviders.h"
#include "ui/markdown/MarkdownLinkResolvers.h"
#include "ui/markdown/MarkdownMediaElements.h"
#include "ui/markdown/MarkdownTable.h"
#include "ui/markdown/MarkdownTextElements.h"
#include "ui/style/Fonts.h"

#include <cwctype>

namespace vexa
{
/** The reading position. It moves by whole characters and counts the newlines it passes. */
class MarkdownParser::Cursor
{
public:
    explicit Cursor (const juce::String& source) : text (source), position (text.getCharPointer()) {}

    juce::juce_wchar current() const noexcept { return *position; }
    const void* getAddress() const noexcept { return position.getAddress(); }

    juce::juce_wchar next() noexcept
    {
        const auto c = *position;

        if (c != 0)
        {
            ++position;
            line += c == '\n' ? 1 : 0;
        }

        return c;
    }

    void skip (int count)
    {
        while (count-- > 0 && next() != 0)
        {
        }
    }

    bool startsWith (const char* prefix) const noexcept
    {
        // Compares on a copy of the position and consumes nothing. The text's terminating null
        // differs from each prefix character, so the loop stops before it could run past the end.
        auto p = position;

        for (; *prefix != 0; ++prefix, ++p)
            if (*p != (juce::juce_wchar) (unsigned char) *prefix)
                return false;

        return true;
    }

    juce::String peek (int count) const
    {
        auto end = position;

        for (int i = 0; i < count && ! end.isEmpty(); ++i)
            ++end;

        return { position, end };
    }

    juce::String getRest() const { return { position }; }

    /** Whether the digits at the cursor are followed by a dot. */
    bool isAtNumberAndDot() const noexcept
    {
        auto p = position;

        while (*p >= '0' && *p <= '9')
            ++p;

        return *p == '.';
    }

    // The returned line includes its newline, which parseFrontMatter() trims off. At the end of
    // the text it is empty, and that is how the loop over an unclosed header ends.
    juce::String readLine()
    {
        const auto start = position;

        for (auto c = next(); c != 0 && c != '\n'; c = next())
        {
        }

        return { start, position };
    }

    void skipMarkerAndSpace()
    {
        next();

        if (current() == ' ')
            next();
    }

    bool matchIf (juce::juce_wchar expected)
    {
        // Zero is refused because current() is 0 at the end of the text: a match there would
        // consume nothing, and a loop on matchIf() would not stop.
        if (current() != expected || expected == 0)
            return false;

        next();
        return true;
    }

    /** Throws the error text when another character follows. */
    bool match (juce::juce_wchar expected)
    {
        const auto actual = next();

        // The end of the text is no error here, so an image or button that is cut off there still
        // yields its element. A wrong character is already consumed when the error is built, so
        // peek() shows what follows it.
        if (actual == 0)
            return false;

        if (actual != expected)
            throw "Line " + juce::String (line + 1) + " - Error at '" + peek (20) + "': Expected: " + juce::String::charToString (expected)
                + ", Actual: " + juce::String::charToString (actual);

        return true;
    }

    int line = 0;

private:
    const juce::String text;
    juce::CharPointer_UTF8 position;
};

namespace
{
bool isDigit (juce::juce_wchar c) { return c >= '0' && c <= '9'; }

// Decides from a line's first character whether it goes on with the paragraph. Asterisk, dollar
// sign and backtick are absent, so a line that begins with one is read on as text; after a blank
// line parseBlock() sees it instead.
bool endsParagraph (juce::juce_wchar c) { return c == 0 || juce::String ("#|!>-\n").containsChar (c) || isDigit (c); }

bool isLineEnd (juce::juce_wchar c) { return c == 0 || c == '\n' || c == '\r'; }

juce::String normaliseLineEnds (const juce::String& text)
{
    // With a newline present, carriage returns count as half of a pair and are dropped; with none,
    // each is a line end itself. Both "a\r\nb" and "a\rb" become two lines.
    if (! text.containsChar ('\r'))
        return text;

    return text.containsChar ('\n') ? text.removeCharacters ("\r") : text.replaceCharacter ('\r', '\n');
}

constexpr std::pair<const char*, MarkdownParser::SyntaxType> syntaxTags[] = {
    { "cpp", MarkdownParser::SyntaxType::cpp },
    { "javascript", MarkdownParser::SyntaxType::javascript },
    { "!javascript", MarkdownParser::SyntaxType::scriptNoRun },
    { "!!javascript", MarkdownParser::SyntaxType::scriptSilent },
    { "floating-tile", MarkdownParser::SyntaxType::floatingTile },
    { "xml", MarkdownParser::SyntaxType::xml },
    { "snippet", MarkdownParser::SyntaxType::snippet },
    { "scriptcontent", MarkdownParser::SyntaxType::scriptContent },
};
} // namespace

MarkdownParser::MarkdownParser (const juce::String& text, StringWidthFunction measure)
    : markdownCode (text.replace ("\r\n", "\n")),
      cursor (std::make_unique<Cursor> (markdownCode)),
      stringWidthFunction (measure ? std::move (measure)
                                   : [] (const juce::Font& font, const juce::String& s) { return font.getStringWidthFloat (s); })
{
    setImageProvider (std::make_unique<ImageProvider> (this));
    setLinkResolver (std::make_unique<DefaultLinkResolver> (*this));
}

MarkdownParser::~MarkdownParser()
{
    // Elements are constructed with this parser and are its first data member, so left alone they
    // would be destroyed after the others. Cleared here, they go while the parser's fields and the
    // weak references to it still work.
    elements.clear();
    masterReference.clear();
}

void MarkdownParser::setNewText (const juce::String& text)
{
    clearCurrentBlock();
    elements.clear();
    // Cleared with the elements that hold the links: a parse that resumes at the end keeps the ones it has.
    hasLinks = false;
    footerAppended = false;
    markdownCode = normaliseLineEnds (text);
    cursor = std::make_unique<Cursor> (markdownCode);
    parse();
}

int MarkdownParser::getCurrentFlags() const noexcept
{
    // Bold and italic are what the font shows: a headline is bold without markers, and text after a link is
    // regular although "**" is open. The code face has neither, so inside a span they are what held outside it.
    const auto bold = isCode ? boldOutsideCode : currentFont.isBold();
    const auto italic = isCode ? italicOutsideCode : currentFont.isItalic();
    return (bold ? MarkdownText::bold : 0) | (italic ? MarkdownText::italic : 0) | (isCode ? MarkdownText::code : 0);
}

void MarkdownParser::clearCurrentBlock()
{
    currentBlock = {};
    currentLinks.clear();
}

void MarkdownParser::resetForNewBlock()
{
    currentFont = getRegularFont();
    currentColour = styleData.textColour;
    clearCurrentBlock();
}

void MarkdownParser::append (juce::juce_wchar c)
{
    currentBlock.append (juce::String::charToString (c), currentFont, currentColour, getCurrentFlags());
}

void MarkdownParser::parse()
{
    // Each parse starts plain: a marker left open would otherwise flip the text's formatting at every restyle.
    isBold = isItalic = isCode = boldOutsideCode = italicOutsideCode = false;

    try
    {
        if (cursor->startsWith ("---"))
            parseFrontMatter (*cursor);

        while (cursor->current() != 0)
        {
            // A block method that consumes nothing would repeat this loop for ever, so an unmoved
            // address becomes an error.
            const auto* before = cursor->getAddress();
            parseBlock (*cursor);

            if (cursor->getAddress() == before)
                throw "Line " + juce::String (cursor->line + 1) + " - the text could not be read";
        }

        // Reached when the whole text was read; an error above skips it. If the factory returns
        // null, footerAppended stays false and the next parse() asks again.
        if (footerFactory != nullptr && ! footerAppended)
            if (auto footer = footerFactory (*this, cursor->line))
            {
                elements.push_back (std::move (footer));
                footerAppended = true;
            }

        parseResult = juce::Result::ok();
    }
    catch (const juce::String& error)
    {
        parseResult = juce::Result::fail (error);
    }
}

void MarkdownParser::parseFrontMatter (Cursor& c)
{
    c.skip (3);
    c.match ('\n');

    juce::StringArray lines;

    while (! c.startsWith ("---"))
    {
        const auto line = c.readLine().trim();

        if (line.isEmpty())
            break;

        lines.add (line);
    }

    frontMatter = {};

    for (const auto& line : lines)
    {
        // A line with a colon opens an entry; one that starts with a dash adds to the last entry,
        // even with a colon in it. "tags:" followed by "- a" and "- b" gives one entry with the
        // values a and b. The first colon splits, so "title: A: B" keeps the value "A: B".
        if (line.containsChar (':') && ! line.startsWithChar ('-'))
        {
            FrontMatter::Entry entry { line.upToFirstOccurrenceOf (":", false, false).trim(), {} };

            if (const auto value = line.fromFirstOccurrenceOf (":", false, false).trim(); value.isNotEmpty())
                entry.values.add (value);

            frontMatter.entries.add (entry);
            continue;
        }

        const auto value = line.fromFirstOccurrenceOf ("-", false, false).trim();

        if (value.isEmpty())
            throw juce::String ("Error at YAML Header parsing: no value");

        if (frontMatter.entries.isEmpty())
            throw juce::String ("Error at YAML Header parsing: no item for list");

        frontMatter.entries.getReference (frontMatter.entries.size() - 1).values.add (value);
    }

    for (const auto expected : { '-', '-', '-', '\n' })
        c.match ((juce::juce_wchar) expected);

    // The title becomes a headline of its own: at a font size of 18 its height is 18 * 1.5 + 21 =
    // 48. With it in the list, elements is no longer empty, so parseHeadline() does not treat a
    // later "#" line as the first.
    if (const auto title = frontMatter.getFirstKeyword(); title.isNotEmpty())
    {
        MarkdownText text;
        text.append (title, styleData.getBoldFont().withHeight (styleData.fontSize * 1.5f + 21.0f), styleData.headlineColour,
                     MarkdownText::bold);
        elements.push_back (std::make_unique<Headline> (*this, c.line, 1, frontMatter.getKeyValue ("icon"), text, true));
    }
}

void MarkdownParser::parseBlock (Cursor& c)
{
    // Elements take the links of the current block: those of the block before are not theirs.
    clearCurrentBlock();
    const auto first = c.current();

    // Tested before the switch, where a dash would start a bullet list. The rest of the line is
    // dropped.
    if ((first == '*' || first == '-' || first == '_') && (c.startsWith ("---") || c.startsWith ("___") || c.startsWith ("***")))
    {
        c.readLine();
        elements.push_back (std::make_unique<HorizontalRuler> (*this, c.line));
        return;
    }

    switch (first)
    {
        case '\n': c.match ('\n'); return;
        case '!':
            if (c.startsWith ("!["))
                elements.push_back (parseImage (c));
            else
                parseParagraph (c);
            return;
        case '#': parseHeadline (c); return;
        case '$': parseButton (c); return;
        case '-': parseBulletList (c); return;
        case '>': parseComment (c); return;
        case '`':
            if (c.startsWith ("```"))
                parseCodeBlock (c);
            else
                parseParagraph (c);
            return;
        case '|': parseTable (c); return;
        default: break;
    }

    if (first >= '1' && first <= '9')
        parseEnumeration (c);
    else
        parseParagraph (c);
}

void MarkdownParser::parseParagraph (Cursor& c)
{
    resetForNewBlock();
    currentColour = styleData.textColour.withAlpha ((juce::uint8) 0xcc);
    const auto line = c.line;

    // The first line is read untested, because parseBlock() and parseEnumeration() also send lines
    // here that begin with "!" or a digit. A test up front would consume nothing, and parse()
    // would fail.
    do
        parseInlineLine (c);
    while (! endsParagraph (c.current()));

    elements.push_back (std::make_unique<TextBlock> (*this, line, currentBlock));
}

void MarkdownParser::parseInlineLine (Cursor& c)
{
    // Reads to the line end or, outside code, to a bar, and consumes that character, so the caller
    // stands on what comes after it.
    for (auto character = c.next(); ! isLineEnd (character); character = c.next())
    {
        switch (character)
        {
            case ' ':
                if (c.matchIf (' '))
                    append ('\n');
                else
                    append (' ');
                break;

            case '*':
                if (isCode)
                    append ('*');
                else if (c.matchIf ('*'))
                {
                    isBold = ! isBold;
                    // The height is carried over so that bold text within a headline keeps the
                    // headline's size.
                    currentFont = (isBold ? styleData.getBoldFont() : getRegularFont()).withHeight (currentFont.getHeight());
                }
                else
                {
                    isItalic = ! isItalic;
                    currentFont = isItalic ? makeItalicFont (currentFont) : makePlainFont (currentFont);
                }
                break;

            case '[':
                if (isCode)
                    append ('[');
                else
                    parseLink (c);
                break;

            case '`':
            {
                // The weight and slant come from the font, not from the markers: a headline is bold without
                // "**", and text after a link is regular although "**" is open. The code face has a bold cut but
                // no italic one, so what held outside the span is kept for the text after it.
                const auto height = currentFont.getHeight();
                const auto underlined = currentFont.isUnderlined();
                isCode = ! isCode;

                if (isCode)
                {
                    boldOutsideCode = currentFont.isBold();
                    italicOutsideCode = currentFont.isItalic();
                }

                // The face is built anew at each backtick. Closing a span takes weight and slant
                // from the two flags saved when it opened, while height and underline come from
                // the font in use.
                auto font = isCode ? getCodeFont() : getRegularFont();
                font = font.withHeight (height);

                // Slanted first: the code face has no italic cut, and slanting it gives its regular one.
                if (italicOutsideCode)
                    font = makeItalicFont (font);

                if (boldOutsideCode)
                    font = fonts::boldFace (font);

                font.setUnderline (underlined);
                currentFont = font;
                currentColour = isCode ? styleData.textColour : styleData.textColour.withAlpha ((juce::uint8) 0xcc);
                break;
            }

            case '|':
                if (! isCode)
                    return;

                append ('|');
                break;

            default: append (character);
        }
    }
}

// Called with the opening bracket consumed. A label with no target is ordinary text, so matchIf()
// is used where match() would throw: "[a] b" appends "[a]", and parseInlineLine() reads on from
// the blank. A text that ends inside the label or the target takes the same path.
void MarkdownParser::parseLink (Cursor& c)
{
    juce::String linkText, target;
    auto isCodeLink = false, valid = true;

    for (;;)
    {
        const auto character = c.next();

        if (character == 0)
        {
            valid = false;
            break;
        }

        if (character == ']')
            break;

        if (character == '`')
            isCodeLink = true;
        else
            linkText += juce::String::charToString (character);
    }

    valid = valid && c.matchIf ('(');

    while (valid)
    {
        const auto character = c.next();

        if (character == 0)
        {
            valid = false;
            target.clear();
        }
        else if (character == ')')
            break;
        else
            target += juce::String::charToString (character);
    }

    if (linkText.toLowerCase().startsWith ("button: "))
        linkText = linkText.fromFirstOccurrenceOf ("Button: ", false, true);

    if (! valid)
    {
        // At a block's start the text's own font and colour, not the default ones, which drew black on the dark page.
        const auto& previous =
            currentBlock.runs.empty() ? MarkdownText::Run { {}, currentFont, currentColour, getCurrentFlags() } : currentBlock.runs.back();
        // previous is a copy whose life the reference extends, since one branch of the conditional
        // makes a temporary. append() may therefore grow runs.
        currentBlock.append ("[" + linkText + "]", previous.font, previous.colour, previous.flags);
        return;
    }

    auto linkFont = isCodeLink ? getCodeFont() : getRegularFont();
    linkFont.setUnderline (true);

    // Taken before the append, so that the range covers the label as it stands in the block: "See
    // [docs](x)" gives a start of 4 and a urlRange from 4 to 8.
    const auto start = currentBlock.length();
    currentBlock.append (linkText, linkFont, juce::Colour (0xff90ffb1),
                         MarkdownText::link | (isCodeLink ? MarkdownText::code : 0) | (getCurrentFlags() & ~MarkdownText::code));
    currentFont = isCode ? getCodeFont() : getRegularFont();

    HyperLink link;
    link.valid = true;
    link.url = DocLink (getLinkRoot(), target);
    link.displayString = linkText;
    link.urlRange = { start, start + linkText.length() };
    currentLinks.push_back (link);
    hasLinks = true;
}

void MarkdownParser::parseHeadline (Cursor& c)
{
    clearCurrentBlock();
    const auto line = c.line;
    currentColour = juce::Colour (0xff90ffb1);

    auto level = 0;

    while (c.matchIf ('#'))
        ++level;

    // Five or more "#" count as level 4, so that the index level - 1 stays within 0 to 3.
    level = juce::jlimit (1, 4, level);

    const auto font = styleData.useSpecialBoldFont ? styleData.getBoldFont() : makeBoldFont (getRegularFont());
    currentFont = font.withHeight (styleData.fontSize * styleData.headlineSizeFactors[(size_t) level - 1]);

    while (c.current() != 0 && std::iswspace ((wint_t) c.current()))
        c.next();

    juce::String imageLink;

    // An image directly after the marks belongs to the headline: "# ![x](y) Title" keeps y as the
    // image link and drops x. An exclamation mark with no bracket behind it is an error and ends
    // the parse.
    if (c.current() == '!')
    {
        c.match ('!');
        c.match ('[');

        for (auto character = c.next(); character != 0 && character != ']'; character = c.next())
        {
        }

        c.match ('(');

        for (auto character = c.next(); character != 0 && character != ')'; character = c.next())
            imageLink += juce::String::charToString (character);
    }

    parseInlineLine (c);
    isBold = false;

    const auto isFirst = elements.empty();
    elements.push_back (std::make_unique<Headline> (*this, line, level, imageLink, currentBlock, isFirst));
}

void MarkdownParser::parseBulletList (Cursor& c)
{
    const auto line = c.line;
    std::vector<BulletPointList::Row> rows;

    // Each line is one row, and a line without a dash ends the list, whereas an enumeration item
    // can go on over further lines. The row copies the block and its links, which the next reset
    // clears.
    while (c.current() == '-')
    {
        c.skipMarkerAndSpace();
        resetForNewBlock();
        parseInlineLine (c);
        rows.push_back ({ currentBlock, currentLinks, {} });
    }

    elements.push_back (std::make_unique<BulletPointList> (*this, line, std::move (rows)));
}

void MarkdownParser::parseEnumeration (Cursor& c)
{
    const auto line = c.line;
    std::vector<BulletPointList::Row> rows;
    auto continuesAsParagraph = false;

    while (isDigit (c.current()))
    {
        // The digits are not consumed yet, so parseParagraph() gets them whole. "1. a" and then
        // "2024 was" gives a list of one row and a paragraph; "2024 was" alone gives no list.
        if (! c.isAtNumberAndDot())
        {
            // "2024 was a good year" is no item.
            continuesAsParagraph = true;
            break;
        }

        while (isDigit (c.current()))
            c.next();

        c.skipMarkerAndSpace();
        resetForNewBlock();

        while (! endsParagraph (c.current()))
            parseInlineLine (c);

        rows.push_back ({ currentBlock, currentLinks, {} });
    }

    if (! rows.empty())
        elements.push_back (std::make_unique<EnumerationList> (*this, line, std::move (rows)));

    currentFont = getRegularFont();

    if (continuesAsParagraph)
        parseParagraph (c);
}

// Takes a single line, so consecutive ">" lines become separate elements.
void MarkdownParser::parseComment (Cursor& c)
{
    resetForNewBlock();
    c.skipMarkerAndSpace();
    const auto line = c.line;
    parseInlineLine (c);
    elements.push_back (std::make_unique<Comment> (*this, line, currentBlock));
}

std::unique_ptr<MarkdownParser::ImageElement> MarkdownParser::parseImage (Cursor& c)
{
    c.match ('!');
    c.match ('[');

    // Without a closing bracket, alt is the rest of the text. skip() then reaches the end, where
    // the calls to match() return false and target is empty.
    const auto alt = c.getRest().upToFirstOccurrenceOf ("]", false, false);
    c.skip (alt.length());
    c.match (']');
    c.match ('(');

    const auto target = c.getRest().upToFirstOccurrenceOf (")", false, false);
    c.skip (target.length());
    c.match (')');

    return std::make_unique<ImageElement> (*this, c.line, alt, target);
}

void MarkdownParser::parseButton (Cursor& c)
{
    c.match ('$');
    c.match ('[');

    juce::String label, target;

    for (auto character = c.next(); character != 0 && character != ']'; character = c.next())
        label += juce::String::charToString (character);

    c.match ('(');

    for (auto character = c.next(); character != 0 && character != ')'; character = c.next())
        target += juce::String::charToString (character);

    elements.push_back (std::make_unique<ActionButton> (*this, c.line, label, target));
}

void MarkdownParser::parseCodeBlock (Cursor& c)
{
    const auto line = c.line;

    for (int i = 0; i < 3; ++i)
        c.match ('`');

    juce::String collected;
    auto backticks = 0;

    // Counts backticks in a row, so one or two within the code do not end it. The closing three
    // are in collected too and are cut off below.
    for (auto character = c.next(); character != 0; character = c.next())
    {
        collected += juce::String::charToString (character);
        backticks = character == '`' ? backticks + 1 : 0;

        if (backticks == 3)
            break;
    }

    if (backticks < 3)
        throw juce::String ("end tag ``` missing");

    auto code = collected.dropLastCharacters (3);
    auto syntax = SyntaxType::none;

    // Tested on the text right behind the fence: a newline there matches no tag, and the syntax
    // stays none.
    for (const auto& [tag, type] : syntaxTags)
        if (code.startsWith (tag))
        {
            syntax = type;
            code = code.substring ((int) std::strlen (tag));
            break;
        }

    elements.push_back (std::make_unique<CodeBlock> (*this, line, code.trim(), syntax));
}

void MarkdownParser::parseTable (Cursor& c)
{
    using Cell = MarkdownTable::Cell;
    const auto line = c.line;

    // The bar that ends a cell is read with it, so only a blank stands before the next one.
    const auto readRow = [&] (bool isHeader)
    {
        // Stops on the line end without consuming it, and the caller skips it. Each line needs a
        // bar at its end: otherwise parseInlineLine() takes the newline, and the next line's cells
        // join this row.
        std::vector<Cell> cells;

        for (auto first = true; ! isLineEnd (c.current()); first = false)
        {
            if (first)
                c.skipMarkerAndSpace();
            else
                c.matchIf (' ');

            if (first && isHeader && (c.current() == '-' || c.current() == '='))
                break;

            if (isLineEnd (c.current()))
                break;

            resetForNewBlock();
            Cell cell;

            if (c.startsWith ("!["))
                cell.imageURL = parseImage (c)->getImageURL();
            else
            {
                parseInlineLine (c);

                if (isHeader)
                    currentBlock.setFont (styleData.getBoldFont(), MarkdownText::bold);
                else
                    cell.links = currentLinks;

                cell.content = currentBlock;
            }

            // parseImage() stops before the bar that closes its cell, so the next turn reads an
            // empty text there. It is dropped here, or an image would be followed by a blank cell.
            if (cell.imageURL.isValid() || ! cell.content.isEmpty())
                cells.push_back (std::move (cell));
        }

        return cells;
    };

    auto header = readRow (true);

    c.skip (1);

    if (c.current() == 0)
        throw juce::String ("Table lines needed");

    std::vector<int> columnLengths;

    // Each turn reads up to one bar. The bar that opens the line gives an empty text with the
    // value 0, which is not stored: "|--|----|" gives 0, 2 and 4, and so the lengths 2 and 4.
    while (! isLineEnd (c.current()))
    {
        clearCurrentBlock();
        parseInlineLine (c);

        const auto cellText = currentBlock.getText();
        const auto trimmed = cellText.trim();
        auto value = 0;

        if (trimmed.containsChar (':'))
            value = cellText.fromFirstOccurrenceOf (":", false, false).getIntValue() + MarkdownTable::fixedWidthOffset;
        else if (trimmed.containsOnly ("-=_ "))
            value = trimmed.length();
        else
            throw "Table lines illegal text: " + cellText;

        if (value != 0)
            columnLengths.push_back (value);
    }

    c.skip (1);

    // Just the end of the text is an error; a blank line here gives a table without rows.
    if (c.current() == 0)
        throw juce::String ("No table rows defined");

    std::vector<std::vector<Cell>> rows;

    // skip (1) passes the newline that readRow() left. At the end of the text it does nothing, and
    // current() is 0, which ends the loop.
    while (c.current() == '|')
    {
        rows.push_back (readRow (false));
        c.skip (1);
    }

    elements.push_back (std::make_unique<MarkdownTable> (*this, line, std::move (header), columnLengths, std::move (rows)));
}

} // namespace vexa
