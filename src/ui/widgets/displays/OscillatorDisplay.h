#pragma once

#include "ui/widgets/displays/RingBufferComponentBase.h"

namespace vexa
{
/** One stretch of an oscillator's waveform, in a frame of fixed width. */
class OscillatorDisplay final : public RingBufferComponentBase, public juce::Component, public ComponentWithDefinedSize
{
public:
    juce::Rectangle<int> getFixedBounds() const override { return { 300, 60 }; }

    void refresh() override
    {
        waveform = createBufferPath ({ -1.0f, 1.0f }, getDrawingArea());
        repaint();
    }

    void resized() override { refresh(); }

    void paint (juce::Graphics& g) override
    {
        juce::Path frame;
        frame.addRectangle (getDrawingArea());

        getMethods().drawAnalyserBackground (g, *this, getDrawingArea().expanded (3.0f));
        getMethods().drawAnalyserGrid (g, *this, frame);

        if (! waveform.getBounds().isEmpty())
            getMethods().drawAnalyserPath (g, *this, waveform);
    }

    /** 180 pixels wide in the middle, 3 from the top and bottom; a display too narrow for it keeps it at -80. */
    static juce::Rectangle<float> getDrawingArea (int width, int height)
    {
        const auto x = width >= 21 ? (width - 200) / 2 + 10 : -80;
        const auto y = height >= 7 ? 3 : height / 2;
        return juce::Rectangle<int> (x, y, 180, std::max (0, height - 6)).toFloat();
    }

private:
    juce::Rectangle<float> getDrawingArea() const { return getDrawingArea (getWidth(), getHeight()); }

    juce::Path waveform;
};
} // namespace vexa
