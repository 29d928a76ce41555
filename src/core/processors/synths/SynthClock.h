#pragma once

#include "base/events/VexaEventBuffer.h"

namespace vexa
{
/** Turns the host's transport into start, stop and song-position events. */
class SynthClock
{
public:
    static constexpr int off = 4095;

    struct Transport
    {
        bool isPlaying;
        double ppqPosition, bpm;
    };

    /** A quarter note has 2 to the power of this many ticks. Any thread. */
    void setSpeed (int newExponent) noexcept { exponent = newExponent; }

    void addEvents (VexaEventBuffer&, Transport, double sampleRate, int numSamples) noexcept;

private:
    std::atomic<int> exponent { off };
    bool wasPlaying = false;
};
} // namespace vexa
