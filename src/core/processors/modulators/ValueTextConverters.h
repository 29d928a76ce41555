#pragma once

#include <juce_core/juce_core.h>

/** Each shows a modulation value from 0 to 1 in the unit of its target. */
namespace vexa
{
juce::String gainTextConverter (float);
juce::String pitchTextConverter (float);
juce::String noteNameTextConverter (float);
juce::String pitchWheelTextConverter (float);
juce::String midiValueTextConverter (float);
} // namespace vexa
