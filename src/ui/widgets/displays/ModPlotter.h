#pragma once

#include "ui/widgets/displays/RingBufferComponentBase.h"

namespace vexa
{
/** Plots the recent peaks of a modulation signal. */
class ModPlotter : public RingBufferComponentBase, public juce::Component, public ComponentWithDefinedSize
{
public:
    enum ColourIds
    {
        backgroundColourId = 0,
        pathColourId = 1,
        outlineColourId = 2
    };

    ModPlotter();

    int getSamplesPerColumn (float columnWidth) const;

    /** The plot again, as one rectangle for each column. */
    const juce::RectangleList<float>& getPlotRectangles() const noexcept { return plotRectangles; }

    void refresh() override;
    juce::Colour getColourFor (int colourId) override;
    juce::Rectangle<int> getFixedBounds() const override { return { 256, 80 }; }

    void paint (juce::Graphics&) override;
    void resized() override { refresh(); }

private:
    juce::Path plotPath;
    juce::RectangleList<float> plotRectangles;
};
} // namespace vexa
