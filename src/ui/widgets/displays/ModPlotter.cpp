/*
 * Turns the samples of a ring buffer into one peak per pixel column and plots them. refresh() does
 * all the work under the read lock and stores the result both as a path and as rectangles, so
 * paint() needs no access to the buffer. A resize refreshes as well, because the number of columns
 * follows the width.
 */
#include "ui/widgets/displays/ModPlotter.h"

#include "ui/style/Palette.h"

namespace vexa
{
ModPlotter::ModPlotter()
{
    setColour (backgroundColourId, palette::black (0x4c));
    setColour (pathColourId, juce::Colour (0xff999999));
    setColour (outlineColourId, palette::black (0x4c));
    setInterceptsMouseClicks (false, false);
    // Not opaque: the default background is translucent, and a flag would leave what lies beneath it undrawn.
}

int ModPlotter::getSamplesPerColumn (float columnWidth) const
{
    // The 4 is the margin of 2 on both sides. A width of 256 gives 252 columns, so 1024 samples
    // make 4 per column; fewer samples than columns make 0, which refresh() handles.
    return rb != nullptr ? rb->getNumSamples() / std::max (1, (int) ((float) (getWidth() - 4) / columnWidth)) : 1;
}

void ModPlotter::refresh()
{
    if (rb == nullptr)
        return;

    const auto area = getLocalBounds().reduced (2).toFloat();
    const auto numColumns = (int) area.getWidth();
    const auto step = getSamplesPerColumn (1.0f);

    plotRectangles.clear();
    plotPath.clear();
    plotPath.startNewSubPath (area.getBottomLeft());

    const juce::ScopedLock guard (rb->getReadBufferLock());
    const auto& samples = rb->getReadBuffer();

    for (int column = 0; column <= numColumns && samples.getNumChannels() > 0; ++column)
    {
        // A buffer with fewer samples than there are columns is stretched, rather than drawn as a flat line.
        const auto start = step > 0 ? column * step : column * samples.getNumSamples() / std::max (1, numColumns);

        // Also keeps the upper limit of the sample count below at 1 or more.
        if (start >= samples.getNumSamples())
            break;

        const auto peak = samples.getMagnitude (0, start, juce::jlimit (1, samples.getNumSamples() - start, step));
        // NaN, infinity and zero give a bar without height, and peaks above 1 stop at the top
        // edge.
        const auto height = (std::isnormal (peak) ? std::min (peak, 1.0f) : 0.0f) * area.getHeight();
        const juce::Rectangle bar (area.getX() + (float) column, area.getBottom() - height, 1.0f, height);

        plotPath.lineTo (bar.getPosition());
        plotRectangles.addWithoutMerging (bar);
    }

    // Ends on the base line where the path began, so a fill covers the area under the peaks.
    plotPath.lineTo (area.getBottomRight());
    repaint();
}

juce::Colour ModPlotter::getColourFor (int colourId)
{
    // Shifts the base's ids down to start at 0, so both sets of ids have to keep the same order.
    // Others give a transparent colour.
    return colourId >= backgroundColour && colourId <= lineColour ? findColour (colourId - backgroundColour) : juce::Colour();
}

void ModPlotter::paint (juce::Graphics& g)
{
    getMethods().drawAnalyserBackground (g, *this, getLocalBounds().toFloat());
    getMethods().drawAnalyserPath (g, *this, plotPath);
}
} // namespace vexa
