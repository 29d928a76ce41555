/*
 * Finds the full editor that belongs to a component, and reads or writes through its selections.
 * The other two functions start from findTargetEditor(), so a null component ends as an empty text
 * or false.
 */
#include "ui/code_editor/EditorLookup.h"

#include "ui/code_editor/FullEditor.h"

namespace vxed
{
FullEditor* findTargetEditor (juce::Component* c)
{
    if (c == nullptr)
        return nullptr;

    if (auto* full = dynamic_cast<FullEditor*> (c))
        return full;

    if (auto* full = c->findParentComponentOfClass<FullEditor>())
        return full;

    for (auto* child : c->getChildren())
        if (auto* full = dynamic_cast<FullEditor*> (child))
            return full;

    return nullptr;
}

juce::String getTargetEditorSelection (juce::Component* c)
{
    auto* full = findTargetEditor (c);

    if (full == nullptr)
        return {};

    auto& doc = full->editor.getTextDocument();
    // Without a selection a default one stands in, so index 0 is not read from an empty list.
    return doc.getTextInSelection (doc.getNumSelections() > 0 ? doc.getSelection (0) : Selection());
}

bool insertIntoTargetEditor (juce::Component* c, const juce::String& text)
{
    if (auto* full = findTargetEditor (c))
        return full->editor.insert (text);

    return false;
}
} // namespace vxed
