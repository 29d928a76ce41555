#pragma once

#include "base/async/LambdaBroadcaster.h"

#include <juce_graphics/juce_graphics.h>

namespace vexa
{
/** Finds fonts by name, with the product's own typefaces ahead of the system's. Any thread but the audio thread. */
class FontRegistry
{
public:
    /** Without an id the typeface goes by its own name. */
    void addTypeface (juce::Typeface::Ptr, const juce::String& id = {});

    /** Null if none of the product's typefaces has that id or name. */
    juce::Typeface::Ptr getTypefaceByName (const juce::String&) const;

    /** Appends the names that the list doesn't hold yet. */
    void getAllFontNames (juce::StringArray&) const;

    /** Understands "Default" for the global font, and names that end in " Bold", " Italic" or both. */
    juce::Font getFontFromString (const juce::String& name, float height) const;

    /** An empty name goes back to the system's sans-serif. */
    void setGlobalFont (const juce::String& name);
    juce::Font getGlobalFont() const;

    /** Sends on the message thread. */
    LambdaBroadcaster<>& getGlobalFontBroadcaster() noexcept { return globalFontBroadcaster; }

    /** A quick measure from a table of the printable ASCII characters. Any other character has no width. */
    float getStringWidth (const juce::Font&, const juce::String& text) const;
    float getStringWidth (const juce::String& text, const juce::String& fontName, float height, float extraKerning) const;

private:
    using WidthTable = std::array<float, 127>;

    struct Entry
    {
        juce::Typeface::Ptr typeface;
        juce::String name;
        WidthTable widths;
    };

    static WidthTable measure (juce::Typeface*);
    const Entry* find (const juce::String& name) const;

    mutable std::recursive_mutex lock;
    std::vector<Entry> entries;
    std::optional<juce::Font> globalFont;
    mutable std::optional<WidthTable> defaultWidths; // measured late: it makes JUCE scan the system's fonts
    LambdaBroadcaster<> globalFontBroadcaster;
};
} // namespace vexa
