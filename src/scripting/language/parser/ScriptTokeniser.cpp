/*
 * Cuts a script's text into tokens by moving a view, rest, forward over the UTF-8 bytes of
 * location.program. advance() skips blanks and comments, notes where the token starts, and lets
 * readToken() pick a reader by the first characters. Afterwards location is at the current token
 * while rest is already behind it. Identifiers and literals also set currentValue; keywords and
 * operators leave the old value there.
 */
#include "scripting/language/parser/ScriptTokeniser.h"

namespace vexa::script
{
namespace
{
using Characters = juce::CharacterFunctions;

bool isDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }
bool startsWord (juce::juce_wchar c) noexcept { return Characters::isLetter (c) || c == '_'; }
juce::String toString (std::string_view text) { return juce::String::fromUTF8 (text.data(), (int) text.size()); }

const char* skipDigits (const char* text) noexcept
{
    while (isDigit (*text))
        ++text;

    return text;
}
} // namespace

// The view must be taken from location.program, as positions are computed as the distance between
// the two. This relies on location being declared before rest. The first token is read at once, so
// construction can raise an error.
ScriptTokeniser::ScriptTokeniser (const juce::String& program, const juce::String& externalFile)
    : location { program, externalFile, 0 }, rest (location.program.toRawUTF8())
{
    advance();
}

void ScriptTokeniser::advance()
{
    skipWhitespaceAndComments();
    currentType = readToken();
}

void ScriptTokeniser::expect (TokenType expected)
{
    if (! acceptIf (expected))
        location.raise ("Found " + tokenName (currentType) + " when expecting " + tokenName (expected));
}

bool ScriptTokeniser::acceptIf (TokenType type)
{
    if (! isAt (type))
        return false;

    advance();
    return true;
}

juce::Identifier ScriptTokeniser::readIdentifier()
{
    // Copied before expect() moves on, because the next token may overwrite the value.
    const auto name = currentValue.toString();
    expect ("$identifier");
    return name;
}

void ScriptTokeniser::skipTypeAnnotation()
{
    if (acceptIf (":"))
        readIdentifier();
}

// Both positions count bytes, as characterIndex does, so a two-byte letter counts as 2.
juce::String ScriptTokeniser::getTextBetween (int start, int end) const
{
    return juce::String::fromUTF8 (location.program.toRawUTF8() + start, end - start);
}

juce::String ScriptTokeniser::tokenName (TokenType type)
{
    const auto text = type.getText();
    return text.starts_with ('$') ? toString (text.substr (1)) : "'" + toString (text) + "'";
}

void ScriptTokeniser::skipWhitespaceAndComments()
{
    for (;;)
    {
        // If only blanks are left, the search returns npos, which must be cut down to the
        // remaining size.
        rest.remove_prefix (std::min (rest.find_first_not_of (" \t\n\v\f\r"), rest.size()));
        // Set before a comment is skipped, so that an unterminated one is reported where it
        // starts.
        location.characterIndex = (int) (rest.data() - location.program.toRawUTF8());

        if (rest.starts_with ("//"))
            rest.remove_prefix (std::min (rest.find ('\n'), rest.size()));
        else if (rest.starts_with ("/*"))
            skipBlockComment();
        else
            return;
    }
}

void ScriptTokeniser::skipBlockComment()
{
    const auto end = rest.find ("*/", 2);

    if (end == rest.npos)
        location.raise ("Unterminated '/*' comment");

    const auto comment = rest.substr (0, end);
    const auto marker = comment.find ("/**");
    documentation = marker != comment.npos ? toString (comment.substr (marker + 3)).trim() : juce::String();
    rest.remove_prefix (end + 2);
}

TokenType ScriptTokeniser::readToken()
{
    if (rest.empty())
        return "$eof";

    const auto first = *juce::CharPointer_UTF8 (rest.data());

    if (startsWord (first))
        return readWord();

    if (first == '"' || first == '\'')
    {
        readString();
        return "$literal";
    }

    // These come before plain integers, or "0x10" would give 0 and a word, and before the
    // operators, or ".5" would start with a point.
    if (readHexadecimal() || readFloatingPoint())
        return "$literal";

    if (isDigit (first))
    {
        readInteger();
        return "$literal";
    }

    // The first match wins, which is why the order of the table matters. Tokens are compared by
    // address, so this has to be a reference to the table's element, not a copy.
    for (const auto& symbol : TokenType::operators)
    {
        if (rest.starts_with (symbol))
        {
            rest.remove_prefix (symbol.size());
            return TokenType (&symbol);
        }
    }

    location.raise ("Unexpected character '" + juce::String::charToString (first) + "' in source");
}

TokenType ScriptTokeniser::readWord()
{
    juce::CharPointer_UTF8 end (rest.data());

    while (startsWord (*end) || isDigit (*end))
        ++end;

    const auto word = rest.substr (0, (size_t) (end.getAddress() - rest.data()));
    rest.remove_prefix (word.size());

    for (const auto& keyword : TokenType::keywords)
        if (keyword == word)
            return TokenType (&keyword);

    currentValue = toString (word);
    return "$identifier";
}

bool ScriptTokeniser::readHexadecimal()
{
    const auto digitAt = [this] (size_t index) { return Characters::getHexDigitValue ((juce::uint8) rest.data()[index]); };

    // Without a digit behind the prefix nothing is taken, and "0x" is read as the integer 0 and
    // the word x. Looking ahead is covered by the zero after the text.
    if (! (rest.starts_with ("0x") || rest.starts_with ("0X")) || digitAt (2) < 0)
        return false;

    juce::uint64 value = 0;

    // "0x1F" gives 1 * 16 + 15 = 31. Beyond 64 bits the upper digits are lost.
    for (rest.remove_prefix (2); digitAt (0) >= 0; rest.remove_prefix (1))
        value = value * 16 + (juce::uint64) digitAt (0);

    currentValue = (juce::int64) value;
    return true;
}

bool ScriptTokeniser::readFloatingPoint()
{
    const auto* const start = rest.data();
    const auto* end = skipDigits (start);
    const auto hasPoint = *end == '.';

    if (hasPoint)
        end = skipDigits (end + 1);

    // No digits at all, so a lone point is left to the operators, while "5." and ".5" pass.
    if (end - start == (hasPoint ? 1 : 0))
        return false;

    if (*end == 'e' || *end == 'E')
    {
        const auto* exponent = end + (end[1] == '+' || end[1] == '-' ? 2 : 1);

        // On failure rest is unchanged, so "1e" is then read as the integer 1 and the word e.
        if (! isDigit (*exponent))
            return false;

        end = skipDigits (exponent);
    }
    else if (! hasPoint)
        return false;

    currentValue = toString ({ start, end }).getDoubleValue();
    rest.remove_prefix ((size_t) (end - start));
    return true;
}

void ScriptTokeniser::readInteger()
{
    // A leading zero means octal: "017" gives 1 * 8 + 7 = 15, and "08" raises an error.
    const juce::uint64 base = rest.starts_with ('0') ? 8 : 10;
    juce::uint64 value = 0;

    for (; ! rest.empty() && isDigit (rest.front()); rest.remove_prefix (1))
    {
        const auto digit = (juce::uint64) (rest.front() - '0');

        if (digit >= base)
            location.raise ("Decimal digit in octal constant");

        value = value * base + digit;
    }

    currentValue = (juce::int64) value;
}

void ScriptTokeniser::readString()
{
    juce::CharPointer_UTF8 text (rest.data());
    const auto quote = text.getAndAdvance();
    juce::MemoryOutputStream characters;

    for (auto c = text.getAndAdvance(); c != quote; c = text.getAndAdvance())
    {
        // A backslash at the very end is caught here, before readEscape() would read past the
        // text.
        if (c == 0 || (c == '\\' && text.isEmpty()))
            location.raise ("Unexpected EOF in string constant");

        characters.appendUTF8Char (c == '\\' ? readEscape (text) : c);
    }

    characters.writeByte (0);
    currentValue = juce::String (juce::CharPointer_UTF8 (static_cast<const char*> (characters.getData())));
    rest.remove_prefix (std::min ((size_t) (text.getAddress() - rest.data()), rest.size()));
}

juce::juce_wchar ScriptTokeniser::readEscape (juce::CharPointer_UTF8& text) const
{
    switch (const auto c = text.getAndAdvance())
    {
        case 'a': return '\a';
        case 'b': return '\b';
        case 'f': return '\f';
        case 'n': return '\n';
        case 'r': return '\r';
        case 't': return '\t';
        case 'u': break;
        default: return c;
    }

    juce::juce_wchar codePoint = 0;

    for (int i = 0; i < 4; ++i)
    {
        const auto digit = Characters::getHexDigitValue (text.getAndAdvance());

        if (digit < 0)
            location.raise ("Syntax error in unicode escape sequence");

        codePoint = codePoint * 16 + (juce::juce_wchar) digit;
    }

    return codePoint;
}
} // namespace vexa::script
