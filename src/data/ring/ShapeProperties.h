#pragma once

#include "data/ring/SimpleRingBuffer.h"

#include <span>

// The property objects of ring buffers that show a shape rather than a running signal. The writer is asked for it through
// the object's Source interface, on whichever thread delivers the buffer's event.
namespace vexa
{
/** Holds its buffer to one channel of one length. */
class FixedLengthPropertyObject : public SimpleRingBuffer::PropertyObject
{
public:
    int constrainLength (int) const override { return length; }
    int constrainNumChannels (int) const override { return 1; }
    void attachToBuffer (SimpleRingBuffer*) override;

protected:
    FixedLengthPropertyObject (SimpleRingBuffer::WriterBase* bufferWriter, int fixedLength)
        : PropertyObject (bufferWriter), length (fixedLength)
    {
    }

private:
    const int length;
};

/** The buffer holds the settings of an AHDSR envelope, and the path is their graph. */
class AhdsrRingBufferProperties final : public FixedLengthPropertyObject
{
public:
    /** Where each setting lies. Times are in milliseconds, levels in decibels, and curves from 0 to 1. */
    enum Slot
    {
        Attack,
        AttackLevel,
        Hold,
        Decay,
        Sustain,
        Release,
        AttackCurve
    };

    static constexpr int numSlots = 9;

    struct Source
    {
        virtual ~Source() = default;
        virtual std::array<float, numSlots> getDisplayValues() const = 0;
    };

    explicit AhdsrRingBufferProperties (SimpleRingBuffer::WriterBase* bufferWriter) : FixedLengthPropertyObject (bufferWriter, numSlots) {}

    SimpleRingBuffer::DisplayType getTypeIndex() const noexcept override { return SimpleRingBuffer::DisplayType::Ahdsr; }
    void postProcessReadBuffer (juce::AudioBuffer<float>&) override;

    /** Two moves, then one element for each stage. Only the size of the area counts. */
    juce::Path createPath (juce::Range<int>, juce::Range<float>, juce::Rectangle<float> area, double) const override;
};

/** Renders an attack until it settles, and the release after it. */
class AttackReleasePropertyObject final : public FixedLengthPropertyObject
{
public:
    struct Settings
    {
        float attackMs, releaseMs, curve;
    };

    struct Source
    {
        virtual ~Source() = default;
        virtual Settings getDisplaySettings() const = 0;
    };

    explicit AttackReleasePropertyObject (SimpleRingBuffer::WriterBase* bufferWriter) : FixedLengthPropertyObject (bufferWriter, 1024) {}

    SimpleRingBuffer::DisplayType getTypeIndex() const noexcept override { return SimpleRingBuffer::DisplayType::AttackRelease; }
    void postProcessReadBuffer (juce::AudioBuffer<float>&) override;
};

/** Shows a stretch of an oscillator's waveform. */
class OscillatorDisplayObject final : public FixedLengthPropertyObject
{
public:
    struct Source
    {
        virtual ~Source() = default;

        /** At a frequency ratio of 1, one period fills the 256 samples. The gain is left out. */
        virtual void renderDisplayWaveform (std::span<float> samples) = 0;
    };

    explicit OscillatorDisplayObject (SimpleRingBuffer::WriterBase* bufferWriter) : FixedLengthPropertyObject (bufferWriter, 256) {}

    SimpleRingBuffer::DisplayType getTypeIndex() const noexcept override { return SimpleRingBuffer::DisplayType::Oscillator; }
    void postProcessReadBuffer (juce::AudioBuffer<float>&) override;
    juce::Path createPath (juce::Range<int>, juce::Range<float>, juce::Rectangle<float> area, double startValue) const override;

private:
    std::array<float, 256> waveform {}; // outlasts the oscillator
};
} // namespace vexa
