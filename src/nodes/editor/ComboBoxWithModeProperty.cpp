/*
 * Ties a combo box to one text property of a node in both directions: a choice is stored with the
 * undo manager, and a change of the property sets the box's text without a notification, so it is
 * not stored a second time.
 */
#include "nodes/editor/ComboBoxWithModeProperty.h"

#include "base/async/SafeAsyncCall.h"
#include "nodes/graph/network/DspNetwork.h"

namespace nodalis
{
ComboBoxWithModeProperty::ComboBoxWithModeProperty (const juce::String& defaultMode, const juce::Identifier& propertyId)
    : mode (propertyId, defaultMode)
{
    addListener (this);
    setLookAndFeel (&laf);
    setColour (juce::ComboBox::textColourId, juce::Colour (0xffaaaaaa));
}

ComboBoxWithModeProperty::~ComboBoxWithModeProperty()
{
    // The callback captures this, so it is cleared before the members go.
    mode.setChangeCallback (nullptr);
    removeListener (this);
    // laf is a member and dies before the ComboBox base, which must not keep a pointer to it.
    setLookAndFeel (nullptr);
}

void ComboBoxWithModeProperty::fillAndBindModes (const juce::StringArray& modes, NodeBase& node)
{
    if (initialised)
        return;

    clear (juce::dontSendNotification);
    // The item IDs start at 1 because JUCE keeps 0 for "nothing selected".
    addItemList (modes, 1);

    auto* network = node.getRootNetwork();
    undoManager = network != nullptr ? network->getUndoManager (false) : nullptr;

    mode.initialise (node);
    mode.setChangeCallback ([this] (const juce::Identifier& id, const juce::var& value) { valueTreeCallback (id, value); });
    valueTreeCallback ("Value", mode.getValue());
    initialised = true;
}

void ComboBoxWithModeProperty::valueTreeCallback (const juce::Identifier&, const juce::var& newValue)
{
    // Any thread may change the tree; the box follows on the message thread.
    vexa::SafeAsyncCall::callAsync (*this, [text = newValue.toString()] (ComboBoxWithModeProperty& box)
                                    { box.setText (text, juce::dontSendNotification); });
}

void ComboBoxWithModeProperty::comboBoxChanged (juce::ComboBox*)
{
    if (! initialised)
        return;

    // Each choice becomes an undo step of its own.
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    mode.storeValue (getText(), undoManager);
}
} // namespace nodalis
