#pragma once

#include "ui/controls/MacroControlledComponent.h"
#include "ui/controls/OwnedLookAndFeel.h"
#include "ui/tiles/FloatingTilePopup.h"
#include "ui/widgets/controls/MomentaryToggleButton.h"
#include "ui/widgets/controls/TouchAndHoldComponent.h"

namespace vexa
{
/** An on/off button for one attribute of a module. It is on from 0.5 upwards. */
class VxToggleButton : public MomentaryToggleButton,
                       public MacroControlledComponent,
                       public TouchAndHoldComponent,
                       private juce::Button::Listener
{
public:
    explicit VxToggleButton (const juce::String& name);

    /** A layout of tiles that each press opens or closes. */
    void setPopupLayout (const juce::var& description, juce::Rectangle<int> area) { popupLayout.set (description, area); }

    /** How the button's listeners hear of a state that comes from the attribute. At first they don't. */
    void setNotificationType (juce::NotificationType type) noexcept { notification = type; }

    /** Null goes back to the parents' look-and-feel. */
    void setLookAndFeelOwned (std::unique_ptr<juce::LookAndFeel> laf) { ownedLookAndFeel.reset (std::move (laf)); }

    void setup (Processor*, int parameterIndex, const juce::String& name) override;
    void updateValue (juce::NotificationType) override;
    juce::NormalisableRange<double> getValueRange() const override { return { 0.0, 1.0, 1.0 }; }
    void touchAndHold (juce::Point<int>) override {}

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override;
    void resized() override { getNumberTag().setBounds (getLocalBounds()); }

private:
    void buttonClicked (juce::Button*) override;

    PopupLayout popupLayout;
    juce::NotificationType notification = juce::dontSendNotification;
    OwnedLookAndFeel ownedLookAndFeel { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VxToggleButton)
};
} // namespace vexa
