#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

namespace vxed
{
/** Turns the code document's insert and delete callbacks into one: text changed between two character indices.
    Registers itself for its lifetime, so it must not outlive its document. Message thread only. */
class CoallescatedCodeDocumentListener : public juce::CodeDocument::Listener
{
public:
    explicit CoallescatedCodeDocumentListener (juce::CodeDocument&);
    ~CoallescatedCodeDocumentListener() override;

    void codeDocumentTextInserted (const juce::String& text, int insertIndex) override;
    void codeDocumentTextDeleted (int startIndex, int endIndex) override;

    /** The lines an edit touched, heard once the document has updated its lines and before textChanged() of the
        same edit. A removal gives the line where it starts and the lines it joined to that one (an empty range at
        that line when it stays within it); an insertion gives the line where it starts and the lines it added.
        Does nothing by default: a listener keeping per-line state overrides it. */
    virtual void linesChanged (juce::Range<int> lines, bool wasAdded);

    /** The end index of an insertion counts the inserted text in code points. */
    virtual void textChanged (bool wasInserted, int startIndex, int endIndex);

protected:
    juce::CodeDocument& doc;

private:
    void reportLines (int startIndex, bool wasAdded);

    // The document's line count after the last edit heard, from which the next one's lines are worked out.
    int numLines = 0;
};

/** Hands the coalesced callback to a function; without one, edits are ignored. */
class LambdaCodeDocumentListener : public CoallescatedCodeDocumentListener
{
public:
    using Function = std::function<void (bool wasInserted, int startIndex, int endIndex)>;

    explicit LambdaCodeDocumentListener (juce::CodeDocument&, Function = {});
    ~LambdaCodeDocumentListener() override;

    void textChanged (bool wasInserted, int startIndex, int endIndex) override;

    Function onTextChanged;
};
} // namespace vxed
