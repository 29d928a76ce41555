#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vexa
{
/** Reads a script's or a stored layout's colour: an integer, a decimal text, "0xAARRGGBB" or the opaque "0xRRGGBB".
    Anything else, a double included, is transparent black.
*/
juce::Colour colourFromVar (const juce::var&);
} // namespace vexa
