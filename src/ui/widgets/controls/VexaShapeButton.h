#pragma once

#include "ui/style/Palette.h"
#include "ui/style/PathFactory.h"

namespace vexa
{
/** An icon that can be clicked. Its colour, and its shape if it has a second one, follow the toggle state. */
class VexaShapeButton : public juce::ShapeButton
{
public:
    /** The name is also that of the icon. */
    VexaShapeButton (const juce::String& name, juce::Button::Listener*, const PathFactory&, const juce::String& offName = {});

    void enableToggleMode() { setClickingTogglesState (true); }

    /** Notifies nobody. */
    void setToggleStateAndUpdateIcon (bool shouldBeOn, bool force = false);

    /** Call this after changing a colour. */
    void refreshButtonColours();

    juce::ModifierKeys getLastClickModifiers() const noexcept { return lastClickModifiers; }

    juce::Colour onColour = palette::accent, offColour = juce::Colours::white;

protected:
    using ShapeButton::clicked;
    void clicked (const juce::ModifierKeys&) override;

private:
    void showToggleState();

    const juce::Path onShape, offShape;
    juce::ModifierKeys lastClickModifiers;
};
} // namespace vexa
