#include "ui/code_editor/CodeDocumentListeners.h"

namespace vxed
{
CoallescatedCodeDocumentListener::CoallescatedCodeDocumentListener (juce::CodeDocument& document) : doc (document)
{
    doc.addListener (this);
}

CoallescatedCodeDocumentListener::~CoallescatedCodeDocumentListener() { doc.removeListener (this); }

void CoallescatedCodeDocumentListener::codeDocumentTextInserted (const juce::String& text, int insertIndex)
{
    textChanged (true, insertIndex, insertIndex + text.length());
}

void CoallescatedCodeDocumentListener::codeDocumentTextDeleted (int startIndex, int endIndex)
{
    textChanged (false, startIndex, endIndex);
}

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
