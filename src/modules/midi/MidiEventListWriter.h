#pragma once

#include "modules/midi/VexaMidiSequence.h"

namespace vexa
{
/** Makes a list of events the current track of a sequence: the one place where sample times become ticks.

    The list is brought in line as it is written: channel 0 becomes 1, and a note-off takes the transpose amount of its
    note-on. Times beyond the sequence's length end at its last tick. Nothing happens without a sequence. Not for the
    audio thread.
*/
void writeEventListToSequence (VexaMidiSequence::Ptr, juce::Array<VexaEvent>& events, double bpm, double sampleRate,
                               VexaMidiSequence::TimestampFormat);
} // namespace vexa
