#pragma once

#include "ui/markdown/DocLink.h"

#include <juce_graphics/juce_graphics.h>

namespace vexa
{
/** A link in a block of text. */
struct HyperLink
{
    bool valid = false;

    /** Where its text is drawn, relative to the element's top left corner; empty until the element is laid out. */
    juce::Rectangle<float> area;

    DocLink url;
    juce::String tooltip, displayString;

    /** The characters of the visible text within the block's text. */
    juce::Range<int> urlRange;
};
} // namespace vexa
