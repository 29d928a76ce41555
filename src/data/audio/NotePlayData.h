#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <span>

namespace vexa
{
/** What MultiChannelAudioBuffer::findXYZSample() found for a note. The samples last as long as the view it was given. */
struct NotePlayData
{
    double rootNote = -1.0;     ///< Where the sample plays at its own speed.
    double noteNumber = 0.0;    ///< With the event's transposition.
    juce::Range<int> loopRange; ///< Within the channels. All of them if the sample has no loop.
    int velocity = 0;
    int rrGroup = 1;                          ///< Set by the caller.
    std::array<std::span<float>, 2> channels; ///< A mono sample is in both.
};
} // namespace vexa
