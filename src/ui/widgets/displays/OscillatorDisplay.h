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

private:
    juce::Rectangle<float> getDrawingArea() const
    {
        return getLocalBounds().withSizeKeepingCentre (180, std::max (0, getHeight() - 6)).toFloat();
    }

    juce::Path waveform;
};
} // namespace vexa
