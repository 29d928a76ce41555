#pragma once

#include "assets/Layout.h"

namespace assets
{
juce::Image drawBackground();

/** The knob's frames from top to bottom. JPEG has no transparency, so each lies on its own patch of the background. */
juce::Image drawFilmstrip (const layout::Knob&, const juce::Image& background);

juce::MemoryBlock encodeJpeg (const juce::Image&);
} // namespace assets
