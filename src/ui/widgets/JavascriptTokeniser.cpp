/*
 * Turns script text into coloured tokens for the code editor, one per call, moving the iterator
 * past what it read. The plain rules work from the next few characters alone and keep no state.
 * With scoped statements on, readNextToken() first tries the statement rules and falls back on the
 * plain ones; it remembers open statements and the last opening brace between calls, so tokens
 * must be asked for in document order from position 0. The returned type is also the index of its
 * colour in the default scheme.
 */
#include "ui/widgets/JavascriptTokeniser.h"

namespace vexa
{
namespace
{
using Iterator = juce::CodeDocument::Iterator;
using Cpp = juce::CppTokeniserFunctions;

// clang-format off
constexpr std::string_view keywords[] = {
    "if", "in", "do", "or", "for", "reg", "let", "int", "new", "try", "var", "NaN", "void", "this", "true", "JSON", "long", "else",
    "char", "Math", "enum", "case", "goto", "byte", "eval", "null", "with", "Synth", "float", "const", "while", "break", "false",
    "class", "catch", "Array", "trace", "local", "string", "Engine", "return", "delete", "Buffer", "double", "export", "public",
    "static", "switch", "global", "typeof", "inline", "object", "number", "Server", "Console", "Content", "Colours", "default",
    "finally", "Message", "private", "Sampler", "Threads", "continue", "function", "parseInt", "Settings", "FileSystem",
    "namespace", "protected", "undefined", "isDefined"
};

constexpr std::string_view commands[] = {
    "if", "set", "lock", "dump", "noop", "count", "print", "defer", "after", "trace", "before", "bypass", "profile"
};
// clang-format on

bool isOneOf (juce::juce_wchar c, juce::StringRef characters) { return c != 0 && characters.text.indexOf (c) >= 0; }

bool skipIf (Iterator& source, juce::juce_wchar c)
{
    const auto matches = source.peekNextChar() == c;

    if (matches)
        source.skip();

    return matches;
}

Iterator& skipCharacterAndSpace (Iterator& source)
{
    source.skip();
    source.skipWhitespace();
    return source;
}

// When no number is found, parseNumber() puts the iterator back, so the caller can go on with the
// same character.
std::optional<JavascriptTokeniser::TokenType> scanNumber (Iterator& source)
{
    switch (Cpp::parseNumber (source))
    {
        case juce::CPlusPlusCodeTokeniser::tokenType_integer: return JavascriptTokeniser::Integer;
        case juce::CPlusPlusCodeTokeniser::tokenType_float: return JavascriptTokeniser::Float;
        default: return std::nullopt;
    }
}
} // namespace

JavascriptTokeniser::TokenType JavascriptTokeniser::scanWord (Iterator& source, bool commandMode)
{
    std::string word;

    while (Cpp::isIdentifierBody (source.peekNextChar()))
    {
        const auto c = source.nextChar();
        word += c < 128 ? (char) c : '?';
    }

    const auto isIn = [&] (const auto& list) { return std::find (std::begin (list), std::end (list), word) != std::end (list); };

    // This comes before the command test, so after a dot "x" is an Identifier, while "xy" is an
    // Error.
    if (word.size() < 2 || word.size() > 16)
        return Identifier;

    if (commandMode)
        return isIn (commands) ? ScopedStatement : Error;

    return isIn (keywords) ? Keyword : Identifier;
}

JavascriptTokeniser::TokenType JavascriptTokeniser::scanNextToken (Iterator& source)
{
    source.skipWhitespace();
    const auto c = source.peekNextChar();

    if (Cpp::isIdentifierStart (c))
        return scanWord (source, false);

    if (isOneOf (c, "\"'"))
    {
        Cpp::skipQuotedString (source);
        return String;
    }

    if (const auto number = isOneOf (c, ".0123456789") ? scanNumber (source) : std::nullopt)
        return *number;

    // From here on the first character is consumed, so a token moves forward even when it is an
    // Error; at the end of the text there is nothing to skip.
    if (c != 0)
        source.skip();

    // A "#" line stops before a comment, which is read as one, and goes on after a backslash at its end.
    if (c == '#')
    {
        Cpp::skipPreprocessorLine (source);
        return Preprocessor;
    }

    if (c == '/' && skipIf (source, '/'))
    {
        source.skipToEndOfLine();
        return Comment;
    }

    if (c == '/' && skipIf (source, '*'))
    {
        Cpp::skipComment (source);
        return Comment;
    }

    // The minus is already consumed, so "-12" is one Integer; without digits after it, the
    // iterator still stands behind the minus for the tests below.
    if (const auto number = c == '-' ? scanNumber (source) : std::nullopt)
        return *number;

    if (isOneOf (c, "+-"))
    {
        if (! skipIf (source, c))
            skipIf (source, '=');

        return Operator;
    }

    // A doubled character and then an equals sign are taken in turn, which makes "<<=" one
    // Operator.
    if (isOneOf (c, "&<>^|"))
        skipIf (source, c);

    if (isOneOf (c, "&<>^|!%*=/"))
    {
        skipIf (source, '=');
        return Operator;
    }

    return isOneOf (c, "?~") ? Operator : isOneOf (c, "()[]{}") ? Bracket : isOneOf (c, ",:;.") ? Punctuation : Error;
}

// An empty result means that nothing was consumed and the plain rules should read on, as for the
// arguments between the parentheses; the depth may have changed all the same.
std::optional<JavascriptTokeniser::TokenType> JavascriptTokeniser::readStatementPart (Iterator& source, StatementScope& scope)
{
    const auto c = source.peekNextChar();

    if (c == '.' && scope.parenthesisDepth <= 0)
        return scanWord (skipCharacterAndSpace (source), true);

    // Only the outermost parentheses belong to the statement. In "(f(x))" the depth goes 1, 2, 1,
    // 0: the first and last are coloured as part of it, and the inner pair is left to the plain
    // rules.
    if (c == ';')
        scope.active = false;
    else if (! (c == '(' && scope.parenthesisDepth++ == 0) && ! (c == ')' && --scope.parenthesisDepth == 0))
        return std::nullopt;

    skipCharacterAndSpace (source);
    // A colon after the closing parenthesis introduces a further command, and parenthesis, colon
    // and word become one token.
    return c == ')' && source.peekNextChar() == ':' ? scanWord (skipCharacterAndSpace (source), true) : ScopedStatement;
}

int JavascriptTokeniser::readNextToken (Iterator& source)
{
    if (! useScopedStatements)
        return scanNextToken (source);

    if (source.getPosition() == 0)
    {
        scopes.clear();
        afterOpeningBrace = false;
    }

    source.skipWhitespace();
    const auto c = source.peekNextChar();

    if (const auto part = ! scopes.empty() && scopes.back().active ? readStatementPart (source, scopes.back()) : std::nullopt)
        return *part;

    if (c == '}' && ! scopes.empty())
    {
        // Every scope counts down, because an outer one counted the brace that opened an inner
        // one's block. In "{ .lock(a); { .print(b); } }" the first closing brace takes the outer
        // from 1 to 0 and the inner from 0 to -1; the second takes the outer to -1.
        for (auto& scope : scopes)
            --scope.braceDepth;

        // Only the brace that closes the top statement's block is read here; any other is plain text.
        if (scopes.back().braceDepth < 0)
        {
            scopes.pop_back();

            // A dot after a closing brace begins no statement, even when nothing stood between the blocks' braces.
            afterOpeningBrace = false;
            skipCharacterAndSpace (source);
            return Bracket;
        }
    }

    if (c == '{')
    {
        if (! scopes.empty())
            ++scopes.back().braceDepth;

        afterOpeningBrace = true;
        skipCharacterAndSpace (source);
        return Bracket;
    }

    if (c == '.' && afterOpeningBrace)
    {
        scopes.emplace_back();
        return scanWord (skipCharacterAndSpace (source), true);
    }

    const auto type = scanNextToken (source);
    // Comments and preprocessor lines may stand between the brace and the dot; any other token
    // read here ends the chance of a statement.
    afterOpeningBrace &= type == Comment || type == Preprocessor;
    return type;
}

juce::CodeEditorComponent::ColourScheme JavascriptTokeniser::getDefaultColourScheme()
{
    // Keywords, names and strings take hues of their own: in three pale tints of one lavender they read as one colour.
    static constexpr std::pair<const char*, juce::uint32> colours[] = { { "Error", 0xffbb3333 },
                                                                        { "Comment", 0xff77cc77 },
                                                                        { "Keyword", 0xff77aaff },
                                                                        { "Operator", 0xffcccccc },
                                                                        { "Identifier", 0xffdddddd },
                                                                        { "Integer", 0xffddaadd },
                                                                        { "Float", 0xffeeaa00 },
                                                                        { "String", 0xffdd8855 },
                                                                        { "Bracket", 0xffffffff },
                                                                        { "Punctuation", 0xffcccccc },
                                                                        { "Preprocessor Text", 0xffcc7777 },
                                                                        { "ScopedStatement", 0xff88bec5 },
                                                                        { "Preprocessor Deactive", 0xff444444 } };
    juce::CodeEditorComponent::ColourScheme scheme;

    // set() appends a new name, so the table must keep the order of TokenType and no name may
    // occur twice.
    for (const auto& [name, colour] : colours)
        scheme.set (name, juce::Colour (colour));

    return scheme;
}
} // namespace vexa
