#include "dsp/DelayLine.h"

#include <algorithm>
#include <bit>
#include <mutex>

namespace vexa
{
DelayLine::DelayLine (int size) : buffer (std::bit_ceil ((size_t) size)) {}

void DelayLine::setFadeTimeSamples (int numSamples) noexcept
{
    const std::scoped_lock guard (lock);
    fadeLength = std::max (0, numSamples);

    // A fade already past the new length ends here: it would never reach its end, and its weight would grow past 1.
    if (fadeCounter >= fadeLength)
        finishFade();
}

void DelayLine::setDelayTimeSamples (int numSamples) noexcept
{
    const std::scoped_lock guard (lock);

    // A negative delay is 0, as it read ahead of the writer; a pending delay is optional, so a 0 asked in a fade is not lost.
    const auto newDelay = std::clamp (numSamples, 0, (int) buffer.size() - 1);

    if (fadeCounter > 0)
        pendingDelay = newDelay;
    else
        startFadeTo (newDelay);
}

void DelayLine::setDelayTimeSeconds (double seconds) noexcept
{
    const auto numSamples = seconds * sampleRate;

    // Limited before the cast: a product beyond the range of an int, or a NaN, would give an undefined delay.
    setDelayTimeSamples (numSamples > 0.0 ? (int) std::min (numSamples, (double) buffer.size()) : 0);
}

void DelayLine::clear() noexcept
{
    const std::scoped_lock guard (lock);
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    finishFade();
    fadeCounter = notFading;
}

void DelayLine::startFadeTo (int newDelay) noexcept
{
    // A fade that has not begun to sound is redirected: it still starts from what is being heard.
    if (fadeCounter == notFading)
        previousDelay = delay;

    delay = newDelay;
    fadeCounter = fadeLength > 0 ? 0 : notFading;
}

void DelayLine::finishFade() noexcept
{
    fadeCounter = notFading;

    if (pendingDelay)
        startFadeTo (*pendingDelay);

    pendingDelay.reset();
}

float DelayLine::getNextDelayedSample() noexcept
{
    const std::scoped_lock guard (lock);
    const auto mask = (int) buffer.size() - 1;
    return delay == 0 ? 0.0f : buffer[(size_t) ((writeIndex - delay) & mask)];
}

float DelayLine::processSample (float input) noexcept
{
    processBlock ({ &input, 1 });
    return input;
}

void DelayLine::processBlock (std::span<float> samples) noexcept
{
    const std::scoped_lock guard (lock);
    const auto mask = (int) buffer.size() - 1;
    const auto tap = [&] (int samplesAgo) { return buffer[(size_t) ((writeIndex - samplesAgo) & mask)]; };

    for (auto& sample : samples)
    {
        buffer[(size_t) writeIndex] = sample;
        sample = tap (delay);

        if (fadeCounter != notFading)
        {
            const auto progress = (float) fadeCounter / (float) fadeLength;
            sample = (1.0f - progress) * tap (previousDelay) + progress * sample;

            if (++fadeCounter >= fadeLength)
                finishFade();
        }

        writeIndex = (writeIndex + 1) & mask;
    }
}
} // namespace vexa
