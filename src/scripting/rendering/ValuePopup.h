#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
class FontRegistry;

/** The label that shows a control's value while the user changes it. It follows its text, and is as large as that needs. */
class ValuePopup final : public juce::Component, private juce::Timer
{
public:
    struct Properties
    {
        /** From what the script has given to setValuePopupData(). */
        Properties (const FontRegistry&, const juce::var& data);

        juce::Font font;
        float borderSize, borderRadius, margin;
        juce::Colour outline, top, bottom, text;
    };

    ValuePopup (Properties, std::function<juce::String()> textSource);

    const juce::String& getText() const noexcept { return currentText; }
    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;

    const Properties look;
    const std::function<juce::String()> fetchText;
    juce::String currentText;
    juce::DropShadower shadower { { juce::Colour (0x66000000), 5, {} } };
};
} // namespace vexa
