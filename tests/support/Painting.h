#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa::test
{
/** Paints a component and its children onto a transparent image. */
juce::Image paintToImage (juce::Component&, float scale = 1.0f);

/** Writes NAME.png into the folder that the variable VEXA_PICTURES names, if it is set, for a person to look at. */
void savePicture (const juce::Image&, const juce::String& name);

/** How many pixels of an area have a colour, give or take a tolerance on each channel. */
int countPixels (const juce::Image&, juce::Rectangle<int> area, juce::Colour, int tolerance = 8);

bool haveSamePixels (const juce::Image&, const juce::Image&);
} // namespace vexa::test
