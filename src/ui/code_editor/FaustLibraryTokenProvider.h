#pragma once

#include "ui/code_editor/TokenCollection.h"

namespace vxed
{
class TextEditor;

/** The vocabulary of the Faust language for completion: the functions of its standard libraries, read from a data
    file compiled into the program, the composition operators and snippets for the interface primitives and the
    iterations. It keeps nothing between rebuilds. Any thread: it touches only the list it is given. */
class FaustLibraryTokenProvider : public TokenCollection::Provider
{
public:
    struct LibraryEntry
    {
        juce::String name, usage, link;
    };

    /** A library function; typed after a library prefix and a dot, only the rest of its name is matched. */
    struct LibraryToken : public TokenCollection::Token
    {
        explicit LibraryToken (const LibraryEntry&);

        bool matches (const juce::String& input, const juce::String& previousToken, int lineNumber) const override;
        juce::String getInsertText (const juce::String& input) const override;

        juce::String insertText;
    };

    /** A composition operator, inserted as an example expression whose operands are the tab stops. */
    struct OperatorToken : public TokenCollection::Token
    {
        OperatorToken (const juce::String& symbol, const juce::String& example, const juce::String& description);

        juce::Array<juce::Range<int>> getArgumentRanges (const juce::String& input) const override;
        juce::String getInsertText (const juce::String& input) const override;

        juce::String insertText;
    };

    /** A primitive with its argument names; QuoteFirst writes the first one as a string (a label). */
    template <int QuoteFirst>
    struct UISnippet : public TokenCollection::Token
    {
        UISnippet (const juce::String& name, const juce::String& description, const juce::StringArray& argumentNames);

        juce::String getInsertText (const juce::String& input) const override;

        juce::StringArray argumentNames;
    };

    void addTokens (TokenCollection::Token::List&) override;

    /** The functions in the order of the data file. Links are paths below the root of the library documentation. */
    static juce::Array<LibraryEntry> createLibraryTable();
};

/** Adds the library vocabulary and the words of the editor's document to the collection, which owns them. */
void addFaustTokenProviders (TextEditor&, TokenCollection*);
} // namespace vxed
