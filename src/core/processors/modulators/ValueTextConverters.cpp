/*
 * Formats modulation values as text for display.
 */
#include "core/processors/modulators/ValueTextConverters.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vexa
{
// 0.5 gives "-6.0 dB"; 0 gives JUCE's floor, "-100.0 dB".
juce::String gainTextConverter (float value) { return juce::String (juce::Decibels::gainToDecibels (value), 1) + " dB"; }
// Takes 1 as an octave: 0.5 gives "6.00 st".
juce::String pitchTextConverter (float value) { return juce::String (value * 12.0f, 2) + " st"; }

juce::String noteNameTextConverter (float value)
{
    // Octaves are numbered so that note 60 is C3.
    return juce::MidiMessage::getMidiNoteName (juce::roundToInt (value * 127.0f), true, true, 3);
}

// The centre, 0.5, gives 0; the ends give -8192 and 8192.
juce::String pitchWheelTextConverter (float value) { return juce::String (juce::roundToInt (value * 16384.0f - 8192.0f)); }
juce::String midiValueTextConverter (float value) { return juce::String (juce::roundToInt (value * 127.0f)); }
} // namespace vexa
