#pragma once

#include "data/ring/SimpleRingBuffer.h"
#include "dsp/analysis/SpectrumMath.h"

// The property objects of ring buffers that show a running signal.
namespace vexa
{
/** One channel of modulation values, a power of two from 4096 to 131072 long. */
class ModPlotterPropertyObject final : public SimpleRingBuffer::PropertyObject
{
public:
    using Transform = std::function<void (float* samples, int numSamples)>;

    explicit ModPlotterPropertyObject (SimpleRingBuffer::WriterBase* = nullptr);

    /** Applied to the values before they are drawn. */
    void setTransformFunction (Transform);

    SimpleRingBuffer::DisplayType getTypeIndex() const noexcept override { return SimpleRingBuffer::DisplayType::ModPlotter; }
    int constrainLength (int numSamples) const override;
    int constrainNumChannels (int) const override { return 1; }
    void postProcessReadBuffer (juce::AudioBuffer<float>&) override;

private:
    Transform transformFunction;
};
} // namespace vexa

namespace nodalis::analyse::Helpers
{
/** Turns the read buffer into a smoothed magnitude spectrum, with bin k at index k, and draws it over 20 Hz to 20 kHz. */
class FFT final : public vexa::SimpleRingBuffer::PropertyObject
{
public:
    /** Each is a property, set and read by name. */
    struct Settings
    {
        int fftSize = 8192; ///< "BufferLength". The ring is longer than this by the overlap.
        vexa::SpectrumMath::WindowType windowType = vexa::SpectrumMath::WindowType::BlackmanHarris;
        float overlap = 0.0f, yGamma = 1.0f, decay = 0.7f;
        juce::Range<float> decibelRange { -100.0f, 0.0f };
        bool usePeakDecay = false, useDecibelScale = true, useLogarithmicFreqAxis = true;
    };

    explicit FFT (vexa::SimpleRingBuffer::WriterBase* = nullptr);

    Settings getSettings() const;

    vexa::SimpleRingBuffer::DisplayType getTypeIndex() const noexcept override { return vexa::SimpleRingBuffer::DisplayType::Spectrum; }
    int constrainLength (int numSamples) const override;
    int constrainNumChannels (int) const override { return 1; }
    void attachToBuffer (vexa::SimpleRingBuffer*) override;
    juce::var getProperty (const juce::Identifier&) const override;
    void setProperty (const juce::Identifier&, const juce::var& value) override;
    void postProcessReadBuffer (juce::AudioBuffer<float>&) override;
    juce::Path createPath (juce::Range<int>, juce::Range<float>, juce::Rectangle<float> area, double) const override;

private:
    void resizeBuffer();

    Settings settings;

    // Under the read-buffer lock.
    std::vector<float> smoothed, window;
    vexa::SpectrumMath::WindowType windowInUse {};
};

/** Draws one channel, or two above each other. */
class Oscilloscope final : public vexa::SimpleRingBuffer::PropertyObject
{
public:
    explicit Oscilloscope (vexa::SimpleRingBuffer::WriterBase* = nullptr);

    vexa::SimpleRingBuffer::DisplayType getTypeIndex() const noexcept override { return vexa::SimpleRingBuffer::DisplayType::Oscilloscope; }
    int constrainLength (int numSamples) const override { return juce::jlimit (128, 65536, numSamples); }
    juce::Path createPath (juce::Range<int>, juce::Range<float>, juce::Rectangle<float> area, double) const override;

    /** Where very many samples share a pixel, this is their outline. */
    juce::Path createChannelPath (int channel, juce::Rectangle<float> area) const;
};

class GonioMeter final : public vexa::SimpleRingBuffer::PropertyObject
{
public:
    using PropertyObject::PropertyObject;

    vexa::SimpleRingBuffer::DisplayType getTypeIndex() const noexcept override { return vexa::SimpleRingBuffer::DisplayType::Goniometer; }
    int constrainLength (int numSamples) const override { return juce::jlimit (512, 32768, numSamples); }
    int constrainNumChannels (int) const override { return 2; }
};
} // namespace nodalis::analyse::Helpers
