#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
/** A toggle button that can be on only while it is held. It ignores the right mouse button. */
class MomentaryToggleButton : public juce::ToggleButton
{
public:
    using ToggleButton::ToggleButton;

    void setIsMomentary (bool shouldBeMomentary) noexcept { momentary = shouldBeMomentary; }

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (! e.mods.isRightButtonDown())
            momentary ? setToggleState (true, juce::sendNotification) : ToggleButton::mouseDown (e);
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        if (! e.mods.isRightButtonDown())
            momentary ? setToggleState (false, juce::sendNotification) : ToggleButton::mouseUp (e);
    }

private:
    bool momentary = false;
};
} // namespace vexa
