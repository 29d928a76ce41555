/*
 * Collects the distinct words of a document as tokens. The text is copied into a snapshot behind a
 * lock, and addTokens() scans its own copy of that, so a scan on another thread does not touch the
 * live document. An edit starts a timer, which refreshes the snapshot and asks for a rebuild.
 */
#include "ui/code_editor/SimpleDocumentTokenProvider.h"

namespace vxed
{
void addDocumentWords (TokenCollection::Token::List& tokens, const juce::String& text)
{
    juce::StringArray taken;
    juce::String word;
    int count = 0, line = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        auto c = p.getAndAdvance();

        if (juce::CharacterFunctions::isLetter (c) || c == '_'
            || (count > 0 && juce::CharacterFunctions::isLetterOrDigit (c)))
        {
            word << juce::String::charToString (c);
            ++count;
            continue;
        }

        // A word is looked at when a character that cannot belong to it follows. The comparison is
        // case-sensitive, so "Gain" and "gain" give two tokens.
        if (count >= 3 && count < 60 && ! taken.contains (word))
        {
            taken.add (word);
            auto* token = new TokenCollection::Token (word);
            token->priority = TokenCollection::Token::localPriority;
            token->colour = juce::Colour (0xff808080);
            token->helpText = "local token, first occurrence at `Line " + juce::String (line + 1) + "`";
            tokens.add (token);
        }

        word.clear();
        count = 0;

        // Counted after the word is stored, so a word ended by this line feed is given its own
        // line.
        if (c == '\n')
            ++line;
    }
}

void addDocumentWords (TokenCollection::Token::List& tokens, const juce::CodeDocument& doc)
{
    addDocumentWords (tokens, doc.getAllContent());
}

SimpleDocumentTokenProvider::SimpleDocumentTokenProvider (juce::CodeDocument& d) : CoallescatedCodeDocumentListener (d)
{
    takeSnapshot();
}

SimpleDocumentTokenProvider::~SimpleDocumentTokenProvider() { stopTimer(); }

void SimpleDocumentTokenProvider::takeSnapshot()
{
    auto text = doc.getAllContent();
    // The text is fetched before locking, so a reader waits only for the assignment.
    const juce::ScopedLock sl (snapshotLock);
    snapshot = text;
}

void SimpleDocumentTokenProvider::addTokens (TokenCollection::Token::List& tokens)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        takeSnapshot();

    juce::String text;

    {
        const juce::ScopedLock sl (snapshotLock);
        text = snapshot;
    }

    addDocumentWords (tokens, text);
}

void SimpleDocumentTokenProvider::textChanged (bool, int, int) { startTimer (5000); }

void SimpleDocumentTokenProvider::timerCallback()
{
    takeSnapshot();
    requestRebuild();
    stopTimer();
}
} // namespace vxed
