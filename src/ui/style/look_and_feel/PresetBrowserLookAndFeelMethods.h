/*
 * Declares the drawing hooks of a preset browser. The virtual methods can be overridden one by
 * one, while the two button methods are not virtual, so an override elsewhere has no effect on
 * calls made through this class. The colours and the font are public state that a look-and-feel
 * can set without overriding a method.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
/** How the preset browser is drawn. A look-and-feel mixes this in and overrides what it wants to change. */
class PresetBrowserLookAndFeelMethods
{
public:
    using Area = juce::Rectangle<int>;

    virtual ~PresetBrowserLookAndFeelMethods() = default;

    /** Knows "searchIcon", "favorite_on" and "favorite_off". */
    virtual juce::Path createPresetBrowserIcons (const juce::String& id);

    virtual void drawPresetBrowserBackground (juce::Graphics&, juce::Component& browser);
    virtual void drawPresetBrowserColumnBackground (juce::Graphics&, int columnIndex, Area listArea, const juce::String& emptyText);
    virtual void drawPresetBrowserTag (juce::Graphics&, bool blinking, bool active, bool selected, const juce::String& name, Area);
    virtual void drawPresetBrowserDialog (juce::Graphics&, Area, Area labelArea, const juce::String& title, const juce::String& text);
    virtual void drawPresetBrowserListItem (juce::Graphics&, int columnIndex, int rowIndex, const juce::String& name, Area, bool selected,
                                            bool deleteMode, bool hover);
    virtual void drawPresetBrowserSearchBar (juce::Graphics&, Area);

    void drawPresetBrowserButtonBackground (juce::Graphics&, const juce::Button&) const;
    void drawPresetBrowserButtonText (juce::Graphics&, const juce::Button&, bool isMouseOver, bool isDown) const;

    // Values are ARGB: 0xe6 makes the text white at about 90% opacity, and 0xb2 makes the modal
    // background black at about 70%. backgroundColour has no initialiser, so it is transparent
    // until it is set.
    juce::Colour backgroundColour, highlightColour { 0xffffa8a8 }, textColour { 0xe6ffffff }, modalBackgroundColour { 0xb2000000 };
    juce::Font font;

private:
    void fillButtonHighlight (juce::Graphics&, const juce::Button&) const;
};
} // namespace vexa
