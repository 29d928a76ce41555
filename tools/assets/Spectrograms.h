#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_audio_basics/juce_audio_basics.h>

namespace assets
{
/** The left channel's levels over time, from 110 Hz at the foot to the top of the band, with the response's name, and
    the octaves at 125 Hz, 1 kHz and 8 kHz marked at the left edge.
*/
void drawSpectrogram (juce::Graphics&, juce::Rectangle<int> area, const juce::AudioBuffer<float>& impulse, const juce::String& name);
} // namespace assets
