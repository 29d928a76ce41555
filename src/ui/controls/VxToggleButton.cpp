/*
 * Ties a toggle button to one attribute of a module. updateValue brings the attribute in as the
 * toggle state, and a click goes out through buttonClicked to the macro and, unless it was learnt
 * there, to the attribute with undo.
 */
#include "ui/controls/VxToggleButton.h"

namespace vexa
{
VxToggleButton::VxToggleButton (const juce::String& name)
    : MomentaryToggleButton (name), MacroControlledComponent (static_cast<Component&> (*this))
{
    addListener (this);
    applyControlDefaults();
}

void VxToggleButton::setup (Processor* processor, int parameterIndex, const juce::String& name)
{
    MacroControlledComponent::setup (processor, parameterIndex, name);
    useGlobalLookAndFeel();
}

void VxToggleButton::updateValue (juce::NotificationType)
{
    setEnabled (! isLocked());

    // With dontSendNotification, showing the attribute does not call buttonClicked, so it is not
    // written back.
    if (const auto value = readAttribute())
        setToggleState (*value >= 0.5f, notification);
}

void VxToggleButton::buttonClicked (juce::Button*)
{
    const auto value = getToggleState() ? 1.0f : 0.0f;
    const auto before = readAttribute(); // the macro is about to set it
    sendValueToMacro (value);

    if (! learnIntoActiveMacro())
        setAttributeWithUndo (value, before);
}

void VxToggleButton::mouseDown (const juce::MouseEvent& event)
{
    // JUCE hands presses to disabled components, and a locked button must not take them.
    if (! event.mods.isLeftButtonDown() || ! isEnabled())
        return;

    controlTouched();
    startTouch (event.getPosition());

    // The press can run listeners that delete this button, and popupLayout would go with it.
    const SafePointer<VxToggleButton> self (this);
    MomentaryToggleButton::mouseDown (event);

    if (self != nullptr)
        popupLayout.toggle (*this);
}

void VxToggleButton::mouseUp (const juce::MouseEvent& event)
{
    // Comes before the check, so a hold also ends if the button was locked during the press.
    abortTouch();

    if (isEnabled())
        MomentaryToggleButton::mouseUp (event);
}
} // namespace vexa
