#pragma once

#include "base/threads/SpinLock.h"

#include <optional>
#include <span>
#include <vector>

namespace vexa
{
/** Delays one channel by whole samples, and crossfades when the delay changes. Any thread may set it while it runs. */
class DelayLine
{
public:
    /** The size is a power of two; the longest delay is one less. */
    explicit DelayLine (int size = 65536);

    /** The rate is only for setDelayTimeSeconds(). */
    void prepare (double newSampleRate) noexcept { sampleRate = newSampleRate; }

    /** 1024 at first. With 0 a change takes effect at the next sample. */
    void setFadeTimeSamples (int numSamples) noexcept;

    /** A change during a crossfade waits for its end, and the last one wins. */
    void setDelayTimeSamples (int numSamples) noexcept;
    void setDelayTimeSeconds (double seconds) noexcept;

    /** Silences the line, and goes straight to the delay that was last asked for. */
    void clear() noexcept;

    /** What processSample() will return next, before any crossfade: for feeding the output back into the input. */
    float getNextDelayedSample() noexcept;

    float processSample (float input) noexcept;
    void processBlock (std::span<float>) noexcept;

private:
    static constexpr int notFading = -1;

    void startFadeTo (int newDelay) noexcept;
    void finishFade() noexcept;

    SpinLock lock;
    std::vector<float> buffer;
    std::atomic<double> sampleRate { 44100.0 };
    std::optional<int> pendingDelay;
    int delay = 0, previousDelay = 0, writeIndex = 0, fadeCounter = notFading, fadeLength = 1024;
};
} // namespace vexa
