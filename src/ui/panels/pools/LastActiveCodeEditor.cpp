#include "ui/panels/pools/LastActiveCodeEditor.h"

#include "ui/code_editor/FullEditor.h"
#include "ui/tiles/FloatingTile.h"

namespace vexa
{
LastActiveCodeEditor::LastActiveCodeEditor (MainController* owner) : controller (owner)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);

    // An editor that holds the focus already is the last active one.
    globalFocusChanged (juce::Component::getCurrentlyFocusedComponent());
}

LastActiveCodeEditor::~LastActiveCodeEditor() { juce::Desktop::getInstance().removeFocusChangeListener (this); }

void LastActiveCodeEditor::globalFocusChanged (juce::Component* focused)
{
    if (focused == nullptr)
        return;

    auto* full = dynamic_cast<vxed::FullEditor*> (focused);

    if (full == nullptr)
        full = focused->findParentComponentOfClass<vxed::FullEditor>();

    if (full == nullptr)
        return;

    if (auto* tile = full->findParentComponentOfClass<FloatingTile>(); tile != nullptr && tile->getMainController() != controller)
        return;

    editor = full;
}
} // namespace vexa
