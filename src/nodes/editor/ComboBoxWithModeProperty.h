#pragma once

#include "nodes/runtime/properties/NodeProperty.h"
#include "ui/style/look_and_feel/NodalisComboBoxLookAndFeel.h"

namespace nodalis
{
class NodeBase;

/** A combo box that shows and edits one text property of a node. Bound once; the box follows the tree later, on the
    message thread.
*/
class ComboBoxWithModeProperty final : public juce::ComboBox, private juce::ComboBox::Listener
{
public:
    ComboBoxWithModeProperty (const juce::String& defaultMode, const juce::Identifier& propertyId);
    ~ComboBoxWithModeProperty() override;

    /** Only the first call fills and binds the box. */
    void fillAndBindModes (const juce::StringArray& modes, NodeBase& node);

    bool isBound() const noexcept { return initialised; }

private:
    void valueTreeCallback (const juce::Identifier&, const juce::var& newValue);
    void comboBoxChanged (juce::ComboBox*) override;

    bool initialised = false;
    juce::UndoManager* undoManager = nullptr;
    NodePropertyT<juce::String> mode;
    vexa::NodalisComboBoxLookAndFeel laf;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ComboBoxWithModeProperty)
};
} // namespace nodalis
