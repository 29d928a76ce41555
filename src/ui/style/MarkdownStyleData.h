#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vexa
{
/** The fonts and colours of rendered markdown. */
struct MarkdownStyleData
{
    struct Margins
    {
        int elementKind = 0;
        float top = 0.0f, bottom = 0.0f;
    };

    /** For exported images and the preview's day mode. */
    static MarkdownStyleData makeLightStyle();

    juce::Font getFont() const { return font.withHeight (fontSize); }
    juce::Font getBoldFont() const;

    juce::var toDynamicObject() const;

    /** What the object does not name stays as it is. The loader turns a typeface name into a font. Always true. */
    bool fromDynamicObject (const juce::var& object, const std::function<juce::Font (const juce::String&)>& loadFont);

    juce::Font font { 13.0f }, boldFont;
    float fontSize = 18.0f;

    juce::Colour codeBgColour { 0x33888888 }, linkBgColour { 0x008888ff }, textColour { 0xffffffff }, codeColour { 0xffffffff },
        linkColour { 0xffaaaaff }, headlineColour { 0xff90ffb1 }, bgColour { 0xff333333 }, tableBgColour { 0x33808080 },
        tableHeaderBgColour { 0x33808080 }, tableLineColour { 0x33808080 };

    bool useSpecialBoldFont = false;
    std::array<float, 4> headlineSizeFactors { 2.375f, 1.9375f, 1.5f, 1.2f };
    std::array<Margins, 8> marginTable {};
};
} // namespace vexa
