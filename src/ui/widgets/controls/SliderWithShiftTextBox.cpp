/*
 * Turns a mouse press into an action by matching it against a table of flag masks.
 * performModifierAction() picks the action and perform() carries it out; for text input,
 * showTextBox() lays an editor over the slider, and commitTextBox() ends it. The class must be
 * mixed into a juce::Slider, as getSlider() casts to one and throws otherwise.
 */
#include "ui/widgets/controls/SliderWithShiftTextBox.h"

#include "ui/style/Palette.h"

namespace vexa
{
bool SliderWithShiftTextBox::performModifierAction (const juce::MouseEvent& e, bool isDoubleClick)
{
    const auto flags =
        (juce::uint64) e.mods.getRawFlags() | (isDoubleClick ? doubleClickFlag : 0) | (e.mods.isAnyModifierKeyDown() ? 0 : noKeyFlag);
    const auto allows = [flags] (juce::uint64 mask) { return mask == 0 || (flags & mask) != 0; };

    // The first match decides, even if its action returns false. With the default table, Alt and a
    // double-click match FineTune before ResetToDefault, so the slider gets the press. A first
    // mask of 0 turns an action off.
    for (size_t i = 0; i < modifierTable.size(); ++i)
        if (const auto& masks = modifierTable[i]; masks[0] != 0 && std::all_of (masks.begin(), masks.end(), allows))
            return perform ((Action) i);

    return false;
}

bool SliderWithShiftTextBox::perform (Action action)
{
    if (action == Action::TextInput)
        return showTextBox();

    if (auto& slider = getSlider(); action == Action::ResetToDefault && slider.isDoubleClickReturnEnabled())
    {
        slider.setValue (slider.getDoubleClickReturnValue(), juce::sendNotificationSync);
        return true;
    }

    // ContextMenu uses up the press without doing more here. FineTune, or a reset with no
    // double-click value enabled, leaves it to the slider.
    return action == Action::ContextMenu;
}

bool SliderWithShiftTextBox::showTextBox()
{
    using Editor = juce::TextEditor;
    auto& slider = getSlider();

    if (! textBoxEnabled || slider.getWidth() < 26)
        return false;

    textBox = std::make_unique<Editor>();
    textBox->setColour (Editor::backgroundColourId, palette::black (0x99));
    textBox->setColour (Editor::textColourId, palette::white (0xcc));
    textBox->setColour (Editor::highlightedTextColourId, juce::Colours::black);
    textBox->setColour (Editor::highlightColourId, palette::white (0x80));
    textBox->setColour (Editor::focusedOutlineColourId, palette::accent);
    textBox->setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    textBox->setFont (juce::Font (14.0f));
    textBox->setIndents (0, 0);
    textBox->setJustification (juce::Justification::centred);
    textBox->setText (slider.getTextFromValue (slider.getValue()), false);
    textBox->selectAll();
    textBox->onReturnKey = textBox->onFocusLost = [this] { commitTextBox (true); };
    textBox->onEscapeKey = [this] { commitTextBox (false); };

    slider.addAndMakeVisible (*textBox);
    textBox->setSize (slider.getWidth(), 20);

    if (textBox->isShowing())
        textBox->grabKeyboardFocus();

    return true;
}

void SliderWithShiftTextBox::commitTextBox (bool apply)
{
    // The member is emptied first, so a focus loss during the commit finds no box and stops.
    const auto box = std::move (textBox);

    if (box == nullptr || ! apply)
        return;

    auto& slider = getSlider();

    // The value is not clamped: on a slider from 0 to 10, typing 12 changes nothing.
    if (const auto value = slider.getValueFromText (box->getText()); value >= slider.getMinimum() && value <= slider.getMaximum())
        onTextValueChange (value);
}
} // namespace vexa
