#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
/** The five colours that the framework's controls carry besides JUCE's. */
enum VexaColourId : int
{
    areaFillColourId = (int) 0xff123532,
    boxTopColourId = (int) 0xff123533,
    boxBottomColourId = (int) 0xff123534,
    boxOutlineColourId = (int) 0xff123535,
    boxTextColourId = (int) 0xff123536
};

namespace palette
{
inline const juce::Colour accent { 0xff90ffb1 };

inline juce::Colour white (juce::uint8 alpha) noexcept { return juce::Colour (0xffffffff).withAlpha (alpha); }
inline juce::Colour black (juce::uint8 alpha) noexcept { return juce::Colour (0xff000000).withAlpha (alpha); }
inline juce::Colour lightGrey (juce::uint8 alpha) noexcept { return juce::Colour (0xffd3d3d3).withAlpha (alpha); }

juce::Colour getDefault (VexaColourId) noexcept;

/** The component's own colour, else that of its nearest parent or its look-and-feel, else the default. */
juce::Colour findInherited (const juce::Component&, VexaColourId);

/** The component's own colour, else its look-and-feel's, else the fallback. Unlike Component::findColour(), it never asserts. */
juce::Colour find (const juce::Component&, int colourId, juce::Colour fallback = {});
} // namespace palette
} // namespace vexa
