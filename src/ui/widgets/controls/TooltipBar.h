#pragma once

#include "ui/style/Fonts.h"
#include "ui/widgets/ComponentTree.h"

namespace vexa
{
/** A strip that shows the tooltip of whatever the mouse is over in its ModalBaseWindow, and fades it out afterwards. */
class TooltipBar : public juce::Component, public juce::Timer
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x100,
        iconColourId = 0x001,
        textColourId = 0x010
    };

    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;

        /** The alpha starts at 3, so the colours hold for a while before they fade. */
        virtual void drawTooltipBar (juce::Graphics&, TooltipBar&, float alpha, const juce::String& text);
    };

    TooltipBar();
    ~TooltipBar() override { setLookAndFeel (nullptr); }

    void setFont (const juce::Font&);
    void setShowInfoIcon (bool shouldShow) noexcept { showInfoIcon = shouldShow; }

    void setNewText (const juce::String&);

    /** One step of the fade. */
    void clearText();

    void paint (juce::Graphics&) override;
    void timerCallback() override;

private:
    LookAndFeelWith<juce::LookAndFeel_V3, LookAndFeelMethods> ownLookAndFeel;
    juce::Font font = fonts::bold();
    juce::String currentText;
    float alpha = 0.0f;
    bool showInfoIcon = true, fading = false;
};
} // namespace vexa
