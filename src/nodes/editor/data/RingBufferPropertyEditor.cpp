/*
 * Shows a display buffer's properties as a row of labelled combo boxes and writes each pick to the
 * slot's tree. The items are built once, in the constructor, from the property object of the ring
 * buffer in use then; without such an object the row stays empty. The row sets no size of its own,
 * so its owner must.
 */
#include "nodes/editor/data/RingBufferPropertyEditor.h"

#include "data/ring/SimpleRingBuffer.h"
#include "nodes/graph/node/NodeBase.h"
#include "ui/style/Fonts.h"

namespace nodalis::data::ui::pimpl
{
RingBufferPropertyEditor::Item::Item (data::dynamic::displaybuffer& s, const juce::Identifier& propertyId, const juce::StringArray& choices,
                                      const juce::String& value)
    : font (vexa::fonts::regular (13.0f)), id (propertyId), slot (&s)
{
    addAndMakeVisible (comboBox);
    comboBox.addListener (this);
    comboBox.setLookAndFeel (&laf);
    comboBox.addItemList (choices, 1);
    // The listener is already attached, so a notification here would write the value to the tree
    // merely for showing it.
    comboBox.setText (value, juce::dontSendNotification);
    comboBox.setColour (juce::ComboBox::textColourId, juce::Colour (0xffdadada));

    setSize (juce::roundToInt (font.getStringWidthFloat (id.toString())) + 80, 28);
}

RingBufferPropertyEditor::Item::~Item()
{
    comboBox.setLookAndFeel (nullptr);
}

void RingBufferPropertyEditor::Item::resized()
{
    // A name 40 wide makes the item 120 wide in the constructor; the box then starts at x 51 and
    // is 68 wide.
    const auto x0 = juce::jmin (getWidth(), juce::roundToInt (font.getStringWidthFloat (id.toString())) + 10);
    comboBox.setBounds (x0 + 1, 1, juce::jmax (getWidth() - (x0 + 2), 0), juce::jmax (getHeight() - 2, 0));
}

void RingBufferPropertyEditor::Item::paint (juce::Graphics& g)
{
    g.setFont (font);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
    g.drawText (id.toString(), juce::Rectangle<int> (0, 0, juce::jmin (getWidth(), comboBox.getX()), getHeight()), juce::Justification::centred,
                true);
}

void RingBufferPropertyEditor::Item::comboBoxChanged (juce::ComboBox*)
{
    // The slot is held weakly, so a pick made after it is gone does nothing. The value is stored
    // as text, and without a node no undo manager records it.
    auto* s = slot.get();

    if (s == nullptr)
        return;

    auto* node = s->getParentNode();
    s->getSlotTree().setProperty (id, comboBox.getText(), node != nullptr ? node->getNetworkUndoManager (false) : nullptr);
}

RingBufferPropertyEditor::RingBufferPropertyEditor (data::dynamic::displaybuffer& s) : slot (&s)
{
    auto* rb = dynamic_cast<vexa::SimpleRingBuffer*> (s.getCurrentlyUsedData());
    auto properties = rb != nullptr ? rb->getPropertyObject() : nullptr;

    if (properties == nullptr)
        return;

    for (const auto& id : properties->getPropertyIds())
    {
        const auto value = properties->getProperty (id);
        items.push_back (std::make_unique<Item> (s, id, juce::StringArray { "1", "2" }, value.isVoid() ? juce::String() : value.toString()));
        addAndMakeVisible (*items.back());
    }
}

void RingBufferPropertyEditor::resized()
{
    auto area = getLocalBounds();

    // With 200 to share, two items of 120 get 120 and 80, and a third gets nothing.
    for (auto& item : items)
        item->setBounds (area.removeFromLeft (juce::jmin (area.getWidth(), item->getWidth())));
}
} // namespace nodalis::data::ui::pimpl
