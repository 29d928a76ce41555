#pragma once

#include "scripting/language/objects/ApiHelpers.h"

#include <juce_graphics/juce_graphics.h>

/** How the drawing objects read what a script hands them. Short arrays and values of the wrong kind read as 0 or false. */
namespace vexa::GraphicsArguments
{
/** Infinite, NaN and denormal values become 0. */
float sanitised (float);

/** Element i of an array, or void where there is none. */
juce::var element (const juce::var& array, int index);

inline float elementAsFloat (const juce::var& array, int index) { return sanitised ((float) element (array, index)); }
/** A NaN is 0 and the rest is held within the int range. */
inline int elementAsInt (const juce::var& array, int index) { return ApiHelpers::toSafeInt (element (array, index)); }
inline bool elementAsBool (const juce::var& array, int index) { return (bool) element (array, index); }

/** [x, y]. */
inline juce::Point<float> pointFromArray (const juce::var& point) { return { elementAsFloat (point, 0), elementAsFloat (point, 1) }; }

/** The map that takes the bounds onto the area, without keeping proportions. The bounds must not be empty. */
juce::AffineTransform fitInto (juce::Rectangle<float> bounds, juce::Rectangle<float> area);
} // namespace vexa::GraphicsArguments
