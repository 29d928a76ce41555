#pragma once

#include "ui/widgets/displays/RingBufferComponentBase.h"

// The three analysers. Each base is mixed into a component, whose paint() calls its drawing function.
namespace vexa
{
class AnalyserBase : public RingBufferComponentBase
{
public:
    void refresh() override { getComponent().repaint(); }

protected:
    juce::Component& getComponent() { return dynamic_cast<juce::Component&> (*this); }
};

class OscilloscopeBase : public AnalyserBase
{
public:
    /** Background, lanes and curve. A frame that meets a resize on another thread is left out. */
    void drawWaveform (juce::Graphics&);

    /** The curve alone: the property object's, over as many samples as the buffer has, from -1 to 1 across the component. */
    void drawPath (juce::Graphics&, const juce::AudioSampleBuffer&);
};

class FFTDisplayBase : public AnalyserBase
{
public:
    virtual double getSampleRate() const = 0;

    void drawSpectrum (juce::Graphics&);
};

class GoniometerBase : public AnalyserBase
{
public:
    /** Each call adds a frame of dots and lets the five before it fade. */
    void drawGonioMeter (juce::Graphics&);

    /** 128 dots from across the buffer, or none unless it has two channels. */
    static juce::RectangleList<float> createDots (const juce::AudioBuffer<float>&, juce::Rectangle<int> area);

    /** Equal channels lie on the vertical axis of a square of that size, and opposite ones on the horizontal. */
    static juce::Point<float> getPointForSample (float left, float right, float size) noexcept;

private:
    std::array<juce::RectangleList<float>, 6> dotHistory;
    size_t historyIndex = 0;
};
} // namespace vexa

namespace nodalis::analyse::ui
{
/** An analyser on its own, white on grey. */
template <typename Base, int width, int height>
struct simple_display : Base, juce::Component, vexa::ComponentWithDefinedSize
{
    juce::Rectangle<int> getFixedBounds() const override { return { width, height }; }

    juce::Colour getColourFor (int colourId) override
    {
        switch (colourId)
        {
            case Base::backgroundColour: return juce::Colour (0xff333333);
            case Base::fillColour: return juce::Colour (0xb2ffffff);
            case Base::lineColour: return juce::Colour (0xffffffff);
            default: return {};
        }
    }
};

struct simple_osc_display final : simple_display<vexa::OscilloscopeBase, 512, 200>
{
    void paint (juce::Graphics& g) override { drawWaveform (g); }
};

struct simple_fft_display final : simple_display<vexa::FFTDisplayBase, 512, 256>
{
    double getSampleRate() const override { return rb != nullptr ? rb->getSamplerate() : 44100.0; }
    void paint (juce::Graphics&) override;
};

struct simple_gon_display final : simple_display<vexa::GoniometerBase, 256, 256>
{
    juce::Colour getColourFor (int colourId) override;
    void paint (juce::Graphics&) override;
};
} // namespace nodalis::analyse::ui
