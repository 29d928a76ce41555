#pragma once

#include <atomic>
#include <span>

namespace vexa
{
/** A one-pole low pass for control signals. Any thread may set its time while the audio thread smooths. */
class Smoother
{
public:
    void prepareToPlay (double newSampleRate) noexcept;

    /** 0 switches it off, and values pass through. */
    void setSmoothingTime (float milliseconds) noexcept;

    /** Whether a time other than 0 was given: a record that is not leaves its values alone, and keeps its output. */
    bool isActive() const noexcept { return smoothingTimeMs.load() != 0.0f; }

    void resetToValue (float value) noexcept { lastValue = value; }
    float getCurrentValue() const noexcept { return lastValue; }

    float smoothValue (float input) noexcept;
    void smoothBuffer (std::span<float>) noexcept;

private:
    std::atomic<float> sampleRate { 0.0f }, smoothingTimeMs { 0.0f }, pole { 0.0f };
    float lastValue = 0.0f;
};
} // namespace vexa
