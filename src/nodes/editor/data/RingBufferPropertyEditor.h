#pragma once

#include "nodes/graph/data/DynamicDataSlot.h"
#include "ui/style/look_and_feel/NodalisComboBoxLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nodalis::data::ui::pimpl
{
/** A row of combo boxes, one for each property of a display buffer's property object, that write into the slot's tree;
    the slot passes each value on to the property object.
*/
class RingBufferPropertyEditor : public juce::Component
{
public:
    class Item : public juce::Component, private juce::ComboBox::Listener
    {
    public:
        Item (data::dynamic::displaybuffer&, const juce::Identifier& id, const juce::StringArray& choices, const juce::String& value);
        ~Item() override;

        juce::ComboBox& getComboBox() noexcept { return comboBox; }

        void paint (juce::Graphics&) override;
        void resized() override;

    private:
        void comboBoxChanged (juce::ComboBox*) override;

        juce::Font font;
        juce::Identifier id;
        vexa::NodalisComboBoxLookAndFeel laf;
        juce::ComboBox comboBox;
        juce::WeakReference<data::pimpl::dynamic_base> slot;
    };

    explicit RingBufferPropertyEditor (data::dynamic::displaybuffer&);

    int getNumItems() const noexcept { return (int) items.size(); }
    Item& getItem (int index) const { return *items[(size_t) index]; }

    void resized() override;

private:
    juce::WeakReference<data::pimpl::dynamic_base> slot;
    std::vector<std::unique_ptr<Item>> items;
};
} // namespace nodalis::data::ui::pimpl
