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

    /** The end index of an insertion counts the inserted text in code points. */
    virtual void textChanged (bool wasInserted, int startIndex, int endIndex);

protected:
    juce::CodeDocument& doc;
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
