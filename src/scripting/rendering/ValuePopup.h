#pragma once

#include "base/values/ObjectWithDefaultProperties.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
class FontRegistry;

/** The label that shows a control's value while the user changes it. It follows its text, and is as large as that needs. */
class ValuePopup final : public juce::Component, private juce::Timer
{
public:
    /** The look of every popup of one interface, from what the script has given to setValuePopupData(). */
    class Properties final : public ObjectWithDefaultProperties, public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<Properties>;

        enum Id
        {
            fontName,
            fontSize,
            borderSize,
            borderRadius,
            margin,
            bgColour,
            itemColour,
            itemColour2,
            textColour
        };

        Properties (const FontRegistry&, const juce::var& data);

        /** Each property from the data or its default, and the font they name. */
        void fromDynamicObject (const juce::var& data) override;

        struct FrameMetrics
        {
            float radius, border, margin;
        };

        FrameMetrics getFrameMetrics() const;
        juce::Colour getColour (Id) const;
        const juce::Font& getFont() const noexcept { return font; }

    private:
        float getNumber (Id) const;

        const FontRegistry& fonts;
        juce::Font font;
    };

    /** The look is asked for each time the popup sizes or paints; without one it does neither. */
    ValuePopup (std::function<Properties::Ptr()> lookSource, std::function<juce::String()> textSource);

    const juce::String& getText() const noexcept { return currentText; }

    /** Takes the text to show now, and the size for it. Also done every 30 ms. */
    void updateText();
    void paint (juce::Graphics&) override;

private:
    void timerCallback() override { updateText(); }

    const std::function<Properties::Ptr()> fetchLook;
    const std::function<juce::String()> fetchText;
    juce::String currentText;
    juce::DropShadower shadower { { juce::Colour (0x66000000), 5, {} } };
};
} // namespace vexa
