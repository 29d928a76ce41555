/*
 * Shows a slot's samples above a combo box of the pool's sample maps, and keeps the box and the
 * slot in step both ways. A choice goes through comboBoxChanged to the slot, as the provider's
 * prefix plus the map's name. A load or change of the slot comes back through the buffer listener
 * to updateComboBoxItem, which sets the text without a notification, so that the two directions do
 * not feed each other.
 */
#include "ui/controls/XYZSampleMapProviderEditor.h"

#include "base/async/SafeAsyncCall.h"
#include "core/controller/MainController.h"
#include "pools/PoolCollection.h"
#include "pools/SharedPoolBase.h"
#include "pools/expansions/ExpansionHandler.h"

namespace vexa
{
XYZSampleMapProviderEditor::XYZSampleMapProviderEditor()
{
    comboBox.setColour (juce::ComboBox::textColourId, juce::Colour (0xffaaaaaa));
    comboBox.setLookAndFeel (&comboBoxLookAndFeel);
    comboBox.addListener (this);

    addAndMakeVisible (mapDisplay);
    addAndMakeVisible (comboBox);
}

XYZSampleMapProviderEditor::~XYZSampleMapProviderEditor()
{
    if (buffer != nullptr)
        buffer->removeListener (this);

    comboBox.removeListener (this);
    comboBox.setLookAndFeel (nullptr);
}

void XYZSampleMapProviderEditor::setEditedObject (ComplexDataUIBase* object)
{
    // The former slot is left first, or its changes would still reach this editor.
    if (buffer != nullptr)
        buffer->removeListener (this);

    buffer = dynamic_cast<MultiChannelAudioBuffer*> (object);
    // Reset before the new slot is looked at, so that one with another kind of provider leaves an
    // empty chooser that changes nothing.
    provider = nullptr;
    comboBox.clear (juce::dontSendNotification);

    if (buffer != nullptr)
    {
        buffer->addListener (this);

        if (auto* own = dynamic_cast<XYZSampleMapProvider*> (buffer->getXYZProvider().get()))
        {
            provider = own;
            const auto& handler = own->getMainController()->getExpansionHandler().getCurrentFileHandler();
            // Every map of the pool, loaded or not: those that the product embeds are loaded only once chosen.
            juce::StringArray names;

            for (const auto& reference : handler.getPools().getSampleMapPool().collectReferences())
                names.add (reference.getReferenceString());

            // Item ids start at 1, because a combo box keeps 0 for "nothing selected".
            comboBox.addItemList (names, 1);
        }
    }

    mapDisplay.setEditedObject (object);
    updateComboBoxItem();
}

void XYZSampleMapProviderEditor::updateComboBoxItem()
{
    auto* live = provider.get();

    if (live == nullptr || buffer == nullptr)
        return;

    const auto name = XYZSampleMapProvider::removePrefix (buffer->toBase64String(), live->getReferencePrefix());

    // The name is captured by value, since the call may run after this method has returned. An
    // empty name leaves the box's text as it was.
    if (name.isNotEmpty())
        SafeAsyncCall::callAsync (comboBox, [name] (juce::ComboBox& box) { box.setText (name, juce::dontSendNotification); });
}

void XYZSampleMapProviderEditor::comboBoxChanged (juce::ComboBox*)
{
    if (auto* live = provider.get(); live != nullptr && buffer != nullptr)
        buffer->fromBase64String (live->getReferencePrefix() + comboBox.getText());
}

void XYZSampleMapProviderEditor::resized()
{
    // The 48 units kept free are 10 above the map, 28 for the box and a gap of 10 between them.
    mapDisplay.setBounds (0, 10, getWidth(), std::max (0, getHeight() - 48));
    comboBox.setBounds (getLocalBounds().removeFromBottom (28).withWidth (std::max (0, getWidth() - 10)));
}
} // namespace vexa
