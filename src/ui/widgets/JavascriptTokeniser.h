#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

namespace vexa
{
/** Colours script text for display. It has nothing to do with compiling. */
class JavascriptTokeniser final : public juce::CodeTokeniser
{
public:
    enum TokenType
    {
        Error = 0,
        Comment,
        Keyword,
        Operator,
        Identifier,
        Integer,
        Float,
        String,
        Bracket,
        Punctuation,
        Preprocessor,
        ScopedStatement,
        InactivePreprocessor
    };

    /** Marks statements such as the one in `{ .lock(x); }`. The document must then be read from its start. */
    void setUseScopedStatements (bool shouldUseThem) noexcept { useScopedStatements = shouldUseThem; }

    int readNextToken (juce::CodeDocument::Iterator&) override;
    juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;

    /** One token by the plain rules, with the white space before it. */
    static TokenType scanNextToken (juce::CodeDocument::Iterator&);

    /** In command mode, a word that is no command is an error. */
    static TokenType scanWord (juce::CodeDocument::Iterator&, bool commandMode);

private:
    /** A scoped statement whose block is still open. */
    struct StatementScope
    {
        bool active = true; ///< Until its semicolon.
        int parenthesisDepth = 0;
        int braceDepth = 0; ///< Braces opened while it was the top, less those closed since it began.
    };

    static std::optional<TokenType> readStatementPart (juce::CodeDocument::Iterator&, StatementScope&);

    std::vector<StatementScope> scopes;
    bool useScopedStatements = false, afterOpeningBrace = false;
};
} // namespace vexa
