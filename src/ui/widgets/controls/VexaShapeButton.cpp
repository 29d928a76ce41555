/*
 * Gives a juce::ShapeButton a shape and a set of colours for each toggle state. showToggleState()
 * applies both, after a toggling click or a change through setToggleStateAndUpdateIcon().
 */
#include "ui/widgets/controls/VexaShapeButton.h"

namespace vexa
{
VexaShapeButton::VexaShapeButton (const juce::String& name, Listener* listener, const PathFactory& factory, const juce::String& offName)
    : ShapeButton (name, {}, {}, {}),
      onShape (factory.createPath (name)),
      offShape (offName.isEmpty() ? onShape : factory.createPath (offName))
{
    if (listener != nullptr)
        addListener (listener);

    showToggleState();
}

void VexaShapeButton::setToggleStateAndUpdateIcon (bool shouldBeOn, bool force)
{
    // Forcing renews the look for an unchanged state, for instance after a direct call of
    // setToggleState().
    if (! force && shouldBeOn == getToggleState())
        return;

    setToggleState (shouldBeOn, juce::dontSendNotification);
    showToggleState();
}

void VexaShapeButton::refreshButtonColours()
{
    if (getToggleState())
        setColours (onColour.withAlpha (0.8f), onColour, onColour);
    else
        setColours (offColour.withMultipliedAlpha (0.5f), offColour.withMultipliedAlpha (0.8f), offColour);

    repaint();
}

void VexaShapeButton::clicked (const juce::ModifierKeys& modifiers)
{
    // Stored first, so that an overridden clicked() and the listeners, which are told after it,
    // can read them. In toggle mode the state has already been switched by now.
    lastClickModifiers = modifiers;

    if (getClickingTogglesState())
        showToggleState();

    clicked();
}

void VexaShapeButton::showToggleState()
{
    setShape (getToggleState() ? onShape : offShape, false, true, true);
    refreshButtonColours();
}
} // namespace vexa
