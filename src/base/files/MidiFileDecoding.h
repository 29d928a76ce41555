#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vexa
{
/** Reads a standard MIDI file from outside. JUCE's own reader asserts on escaped events and keeps data bytes of 128 and
    more, which every later use of the note or value then asserts on. So each track is first rewritten: escaped events
    are dropped (their delay goes to the next event), data bytes keep their low seven bits, and a track ends at the first
    event that is cut short or has no place in a file. False, with the file cleared, for whatever JUCE would refuse.
*/
bool readMidiFile (juce::InputStream&, juce::MidiFile&);
} // namespace vexa
