/*
 * Shows check boxes in fixed rows and ties them to the bits of a shared value. A click goes from
 * the button through Listener::rowToggled() to the property component, which writes one bit. A
 * change of the value comes back through valueChanged() to refresh(), which sets the boxes without
 * notifying, so the two do not feed each other.
 */
#include "ui/widgets/controls/ToggleButtonList.h"

#include <bitset>

namespace vexa
{
namespace
{
constexpr int rowHeight = 26, numBits = 64;
} // namespace

ToggleButtonList::ToggleButtonList (const juce::StringArray& names, Listener* listenerToCall) : listener (listenerToCall)
{
    setLookAndFeel (&laf);
    rebuild (names);
}

void ToggleButtonList::rebuild (const juce::StringArray& names)
{
    buttons.clear();

    for (const auto& name : names)
    {
        auto* button = buttons.add (std::make_unique<juce::ToggleButton> (name));
        addAndMakeVisible (button);

        if (listener != nullptr)
            button->onClick = [this, button] { listener->rowToggled (this, buttons.indexOf (button), button->getToggleState()); };
    }

    setSize (getWidth() > 0 ? getWidth() : 250, buttons.size() * rowHeight);
    // setSize() calls resized() only if the size changes. Three names replaced by three others
    // keep the height of 78, and the new buttons would be left without bounds.
    resized();
}

void ToggleButtonList::setValue (int row, bool state, juce::NotificationType notification)
{
    // This is null for a row out of range, which refresh() relies on when it runs through all 64
    // bits.
    if (auto* button = buttons[row])
        button->setToggleState (state, notification);
}

void ToggleButtonList::setTextColourAndFont (juce::Colour colour, const juce::Font& font)
{
    laf.textColour = colour;
    laf.font = font;
    repaint();
}

void ToggleButtonList::resized()
{
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setBounds (0, i * rowHeight, getWidth(), rowHeight);
}

void ToggleButtonList::timerCallback()
{
    if (listener != nullptr)
        listener->periodicCheck (this);
}

ToggleButtonListPropertyComponent::ToggleButtonListPropertyComponent (const juce::String& name, const juce::Value& mask,
                                                                      const juce::StringArray& options)
    : PropertyComponent (name), value (mask), list ({ options.begin(), std::min (options.size(), numBits) }, this)
{
    // The list took its height when it was built: two options need 52 + 4 pixels, and none still
    // gets 30.
    setPreferredHeight (std::max (rowHeight, list.getHeight()) + 4);
    addAndMakeVisible (list);
    value.addListener (this);
    refresh();
}

void ToggleButtonListPropertyComponent::refresh()
{
    const std::bitset<numBits> bits ((juce::uint64) (juce::int64) value.getValue());

    for (int i = 0; i < numBits; ++i)
        list.setValue (i, bits[(size_t) i]);
}

void ToggleButtonListPropertyComponent::rowToggled (ToggleButtonList*, int row, bool state)
{
    // One bit changes, so 5 with row 1 switched on becomes 7, and bits beyond the options are
    // kept.
    value = (juce::int64) std::bitset<numBits> ((juce::uint64) (juce::int64) value.getValue()).set ((size_t) row, state).to_ullong();
}
} // namespace vexa
