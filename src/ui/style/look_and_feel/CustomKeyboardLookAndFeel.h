#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
/** How an on-screen keyboard draws its keys: a shaded style and a flat one. A look-and-feel mixes this in.

    The keyboard hands each key the colour that its keyboard state holds for the note (transparent black for none), and
    the colours that JUCE's keyboard would use, which the default drawing leaves aside. Message thread only.
*/
class CustomKeyboardLookAndFeelBase
{
public:
    virtual ~CustomKeyboardLookAndFeelBase() = default;

    /** The edge shadows of the shaded style; nothing in the flat one. */
    virtual void drawKeyboardBackground (juce::Graphics&, juce::Component& keyboard, int width, int height);

    virtual void drawWhiteNote (juce::Colour keyColour, juce::Component& keyboard, int midiNoteNumber, juce::Graphics&, int x, int y, int w,
                                int h, bool isDown, bool isOver, juce::Colour lineColour, juce::Colour textColour);

    virtual void drawBlackNote (juce::Colour keyColour, juce::Component& keyboard, int midiNoteNumber, juce::Graphics&, int x, int y, int w,
                                int h, bool isDown, bool isOver, juce::Colour noteFillColour);

    bool useFlatStyle = false;
    juce::Colour flatWhiteKeyColour { 0xff646464 };
    juce::Colour flatBlackKeyColour { 0xff8b0000 };
    juce::Colour overlayColour { 0x1fff0000 };
    juce::Colour keyDownColour { 0x00000000 };
};

/** The look that a keyboard makes for itself when the window's look cannot draw keys. */
class CustomKeyboardLookAndFeel : public juce::LookAndFeel_V3, public CustomKeyboardLookAndFeelBase
{
};
} // namespace vexa
