#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vexa
{
/** What stands in for an image that could not be found. */
juce::Image createMissingImage (int width, int height);
} // namespace vexa
