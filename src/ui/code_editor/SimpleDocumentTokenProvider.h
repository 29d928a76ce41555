#pragma once

#include "ui/code_editor/CodeDocumentListeners.h"
#include "ui/code_editor/TokenCollection.h"

namespace vxed
{
/** Appends one local token per distinct word of the text (3 to 59 letters, digits or underscores, not starting
    with a digit), in order of first occurrence. A word that ends the text without any character after it is left
    out. Any thread: it reads only the text it is given. */
void addDocumentWords (TokenCollection::Token::List& tokens, const juce::String& text);

/** The same over a code document. Message thread. */
void addDocumentWords (TokenCollection::Token::List& tokens, const juce::CodeDocument&);

/** Offers the words of a document and asks for a rebuild five seconds after the last edit of a burst.
    The rebuild thread scans a copy of the text taken on the message thread, never the live document. */
class SimpleDocumentTokenProvider : public TokenCollection::Provider,
                                    public CoallescatedCodeDocumentListener,
                                    public juce::Timer
{
public:
    explicit SimpleDocumentTokenProvider (juce::CodeDocument&);
    ~SimpleDocumentTokenProvider() override;

    void addTokens (TokenCollection::Token::List&) override;
    void textChanged (bool wasInserted, int startIndex, int endIndex) override;
    void timerCallback() override;

private:
    void takeSnapshot();

    juce::CriticalSection snapshotLock;
    juce::String snapshot;
};
} // namespace vxed
