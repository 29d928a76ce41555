#include "ui/controls/VxComboBox.h"

#include "ui/style/Palette.h"

namespace vexa
{
VxComboBox::VxComboBox (const juce::String& name) : SubmenuComboBox (name), MacroControlledComponent (static_cast<Component&> (*this))
{
    addListener (this);
    applyControlDefaults();
    setColour (boxTextColourId, juce::Colours::white);
}

void VxComboBox::setup (Processor* processor, int parameterIndex, const juce::String& name)
{
    MacroControlledComponent::setup (processor, parameterIndex, name);
    useGlobalLookAndFeel();
}

void VxComboBox::updateValue (juce::NotificationType)
{
    setEnabled (! isLocked());

    if (const auto value = readAttribute())
        setSelectedId (juce::roundToInt (*value), juce::dontSendNotification);
}

// At least two ids: a box of one item would give an empty range, and a macro would read NaN from it.
juce::NormalisableRange<double> VxComboBox::getValueRange() const { return { 1.0, (double) std::max (2, getNumItems()), 1.0 }; }

void VxComboBox::comboBoxChanged (juce::ComboBox*)
{
    const auto id = getSelectedId();

    if (id == 0)
        return;

    const auto before = readAttribute(); // the macro is about to set it
    sendValueToMacro (id);

    if (! learnIntoActiveMacro())
        setAttributeWithUndo ((float) id, before);
}

void VxComboBox::mouseDown (const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown())
        return;

    controlTouched();
    startTouch (event.getPosition());
    SubmenuComboBox::mouseDown (event);
}

void VxComboBox::mouseUp (const juce::MouseEvent& event)
{
    abortTouch();
    SubmenuComboBox::mouseUp (event);
}

void VxComboBox::resized()
{
    SubmenuComboBox::resized();
    getNumberTag().setBounds (getLocalBounds());
}
} // namespace vexa
