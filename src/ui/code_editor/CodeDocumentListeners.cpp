#include "ui/code_editor/CodeDocumentListeners.h"

namespace vxed
{
CoallescatedCodeDocumentListener::CoallescatedCodeDocumentListener (juce::CodeDocument& document)
    : doc (document), numLines (document.getNumLines())
{
    doc.addListener (this);
}

CoallescatedCodeDocumentListener::~CoallescatedCodeDocumentListener() { doc.removeListener (this); }

void CoallescatedCodeDocumentListener::codeDocumentTextInserted (const juce::String& text, int insertIndex)
{
    reportLines (insertIndex, true);
    textChanged (true, insertIndex, insertIndex + text.length());
}

void CoallescatedCodeDocumentListener::codeDocumentTextDeleted (int startIndex, int endIndex)
{
    reportLines (startIndex, false);
    textChanged (false, startIndex, endIndex);
}

void CoallescatedCodeDocumentListener::reportLines (int startIndex, bool wasAdded)
{
    // The code document has its lines up to date when it calls: the count before and after tells how many lines
    // the edit added or joined, including the final empty line it keeps after a trailing line break.
    auto before = std::exchange (numLines, doc.getNumLines());
    auto line = juce::CodeDocument::Position (doc, startIndex).getLineNumber();

    if (wasAdded)
        linesChanged ({ line, line + juce::jmax (0, numLines - before) + 1 }, true);
    else
        linesChanged ({ line, line + juce::jmax (0, before - numLines) }, false);
}

void CoallescatedCodeDocumentListener::linesChanged (juce::Range<int>, bool) {}

void CoallescatedCodeDocumentListener::textChanged (bool, int, int) {}

LambdaCodeDocumentListener::LambdaCodeDocumentListener (juce::CodeDocument& document, Function f)
    : CoallescatedCodeDocumentListener (document), onTextChanged (std::move (f))
{
}

LambdaCodeDocumentListener::~LambdaCodeDocumentListener() { onTextChanged = nullptr; }

void LambdaCodeDocumentListener::textChanged (bool wasInserted, int startIndex, int endIndex)
{
    if (onTextChanged)
        onTextChanged (wasInserted, startIndex, endIndex);
}
} // namespace vxed
