#pragma once

#include "ui/code_editor/FoldableLineRange.h"

namespace vxed
{
class TokenCollection;

/** What one language brings to the editor: a tokeniser for colour, fold ranges, the titles of the fold map's rows,
    hints painted beside lines and the providers of completion tokens. The editor owns one. Message thread only. */
class LanguageManager
{
public:
    /** A text painted after a column of a line. */
    struct InplaceDebugValue
    {
        int line = 0, column = 0;
        juce::String value;
    };

    virtual ~LanguageManager() = default;

    /** A new tokeniser for colouring, or null for plain text. */
    virtual juce::CodeTokeniser* createCodeTokeniser() = 0;

    /** The top-level ranges with their nested ones. By default, blocks in braces and comments over several lines. */
    virtual FoldableLineRange::List createFoldRanges (const juce::CodeDocument&);

    /** Editors of one language share a token collection under this name. */
    virtual juce::Identifier getLanguageId() const = 0;

    /** True when it filled anything. */
    virtual bool getInlineHints (juce::Array<InplaceDebugValue>&) { return false; }

    /** Rewrites one source line, in place, into the title of the fold range that starts there. */
    virtual void processLineTitle (juce::String& text) = 0;

    virtual void addTokenProviders (TokenCollection*) = 0;

    /** Called once the editor has a document of this language to show. */
    virtual void setupEditor (class TextEditor&) {}

    /** The default fold builder then treats "#" as the start of a comment to the line end. */
    bool hashStartsLineComment = false;
};

/** VexaScript: C-like blocks and comments, coloured by the script tokeniser. */
class VexaScriptLanguageManager : public LanguageManager
{
public:
    juce::CodeTokeniser* createCodeTokeniser() override;
    juce::Identifier getLanguageId() const override { return "VexaScript"; }

    /** The line trimmed, without a trailing brace, and a function declaration shortened to its name and arguments. */
    void processLineTitle (juce::String& text) override;
    void addTokenProviders (TokenCollection*) override {}
};

/** Tag markup: elements that span lines fold, and a row of the fold map names the element and its identity. */
class XmlLanguageManager : public LanguageManager
{
public:
    juce::CodeTokeniser* createCodeTokeniser() override;
    FoldableLineRange::List createFoldRanges (const juce::CodeDocument&) override;
    juce::Identifier getLanguageId() const override { return "XML"; }

    /** "<Tag (identity)>", the identity being the first of the attributes FileName, ID, id, name and file. A line
        that does not parse as an element keeps its text, with an unclosed tag closed. */
    void processLineTitle (juce::String& text) override;
    void addTokenProviders (TokenCollection*) override {}
};
} // namespace vxed
