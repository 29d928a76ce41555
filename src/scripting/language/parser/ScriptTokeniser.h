#pragma once

#include "scripting/language/parser/TokenType.h"
#include "scripting/language/runtime/Error.h"

namespace vexa::script
{
/** Reads a text one token ahead. Whatever it cannot read, or does not expect, raises an Error at the current token. */
class ScriptTokeniser
{
public:
    ScriptTokeniser (const juce::String& program, const juce::String& externalFile);

    void advance();
    void expect (TokenType);
    bool acceptIf (TokenType);
    bool isAt (TokenType type) const noexcept { return currentType == type; }

    juce::Identifier readIdentifier();

    /** Passes a ": type", if there is one. */
    void skipTypeAnnotation();

    /** The text of the last block comment, if that began with two asterisks. Forgets it. */
    juce::String takeDocumentation() { return std::exchange (documentation, {}); }

    /** The program's text between those two character indexes. */
    juce::String getTextBetween (int start, int end) const;

    /** As in "identifier", or "';'". */
    static juce::String tokenName (TokenType);

    /** The start of the current token. */
    SourceLocation location;
    TokenType currentType = "$eof";

    /** Of the last identifier or literal. */
    juce::var currentValue;

private:
    void skipWhitespaceAndComments();
    void skipBlockComment();
    TokenType readToken();
    TokenType readWord();
    bool readHexadecimal();
    bool readFloatingPoint();
    void readInteger();
    void readString();
    juce::juce_wchar readEscape (juce::CharPointer_UTF8&) const;

    /** What is left to read. A zero follows it. */
    std::string_view rest;
    juce::String documentation;
};
} // namespace vexa::script
