/*
 * Draws three views of a ring buffer: a waveform, a spectrum and a stereo dot cloud. Each drawing
 * function works out the geometry from the component's current bounds, builds a grid path and
 * passes everything to the look-and-feel methods, which do the painting. Waveform and spectrum are
 * built afresh on each paint, whereas the goniometer also keeps its last frames of dots. The
 * display structs at the end add a fixed size, colours and the paint() that starts the drawing.
 */
#include "ui/widgets/displays/AnalyserDisplays.h"

#include "ui/style/Palette.h"

namespace vexa
{
namespace
{
void addLine (juce::Path& path, juce::Point<float> from, juce::Point<float> to)
{
    path.startNewSubPath (from);
    path.lineTo (to);
}
} // namespace

void OscilloscopeBase::drawWaveform (juce::Graphics& g)
{
    // Tries the lock instead of waiting for it, so a writer costs one frame and does not stall the
    // painting.
    const SpinReadWriteLock::ScopedTryReadLock guard (rb != nullptr ? &rb->getDataLock() : nullptr);

    if (! guard)
        return;

    const auto area = getComponent().getLocalBounds().toFloat();
    const auto half = std::floor (area.getHeight() / 2.0f);
    const auto columns = area.reduced (2.0f).getHorizontalRange();

    juce::Path grid;

    // Lines at the quarters and the middle: a height of 200 puts them at 50, 150 and 100.
    for (const auto y : { half / 2.0f, (half + area.getHeight()) / 2.0f, half })
        addLine (grid, { columns.getStart(), y }, { columns.getEnd(), y });

    getMethods().drawAnalyserBackground (g, *this, area);
    getMethods().drawAnalyserGrid (g, *this, grid);

    if (rb != nullptr)
        drawPath (g, rb->getReadBuffer());
}

void OscilloscopeBase::drawPath (juce::Graphics& g, const juce::AudioSampleBuffer& buffer)
{
    const auto area = getComponent().getLocalBounds().toFloat();

    if (rb != nullptr && ! area.isEmpty())
        getMethods().drawAnalyserPath (g, *this,
                                       rb->getPropertyObject()->createPath ({ 0, buffer.getNumSamples() }, { -1.0f, 1.0f }, area, 0.0));
}

void FFTDisplayBase::drawSpectrum (juce::Graphics& g)
{
    const auto area = getComponent().getLocalBounds().toFloat();
    getMethods().drawAnalyserBackground (g, *this, area);

    if (rb == nullptr)
        return;

    // The axis spans three decades from 20 Hz, and the lines mark 100 Hz, 1 kHz and 10 kHz.
    juce::Path grid;
    // These two empty sub-paths draw nothing, but they stretch the bounds of the grid to the whole
    // area.
    grid.startNewSubPath (area.getTopLeft());
    grid.startNewSubPath (area.getBottomRight());

    for (const auto ratio : { 5.0f, 50.0f, 500.0f })
    {
        // The ratio is the frequency over 20 Hz. At a width of 512, 1 kHz lands at log10 (50) / 3
        // * 507 + 2.5, about 290.
        const auto x = std::log10 (ratio) / 3.0f * (area.getWidth() - 5.0f) + 2.5f;
        addLine (grid, { x, 0.0f }, { x, area.getHeight() });
    }

    getMethods().drawAnalyserGrid (g, *this, grid);
    getMethods().drawAnalyserPath (g, *this, createBufferPath ({}, area));
}

void GoniometerBase::drawGonioMeter (juce::Graphics& g)
{
    const SpinReadWriteLock::ScopedTryReadLock guard (rb != nullptr ? &rb->getDataLock() : nullptr);

    if (! guard)
        return;

    const auto bounds = getComponent().getLocalBounds();
    const auto size = std::min (bounds.getWidth(), bounds.getHeight());
    const auto square = bounds.withSizeKeepingCentre (size, size);

    juce::Path grid;
    addLine (grid, square.getTopLeft().toFloat(), square.getBottomRight().toFloat());
    addLine (grid, square.getBottomLeft().toFloat(), square.getTopRight().toFloat());
    getMethods().drawAnalyserGrid (g, *this, grid);

    if (rb == nullptr)
        return;

    {
        const juce::ScopedLock guard (rb->getReadBufferLock());
        // The slot after the current one holds the oldest frame, so overwriting it keeps the
        // latest six. The history moves on with each paint that gets this far, not with time.
        historyIndex = (historyIndex + 1) % dotHistory.size();
        dotHistory[historyIndex] = createDots (rb->getReadBuffer(), square);
    }

    for (size_t i = 0; i < dotHistory.size(); ++i)
        getMethods().drawGonioMeterDots (g, *this, dotHistory[(historyIndex + i) % dotHistory.size()], (int) i);
}

juce::RectangleList<float> GoniometerBase::createDots (const juce::AudioBuffer<float>& buffer, juce::Rectangle<int> area)
{
    constexpr int numDots = 128;
    juce::RectangleList<float> dots;

    if (buffer.getNumChannels() < 2 || buffer.getNumSamples() == 0)
        return dots;

    // The step rounds down, which keeps the last index in range: 1024 samples give a step of 8,
    // and the last dot reads sample 1016. A pair that gives no finite point is dropped.
    for (int i = 0, step = buffer.getNumSamples() / numDots; i < numDots; ++i)
        if (const auto p = getPointForSample (buffer.getSample (0, i * step), buffer.getSample (1, i * step), (float) area.getWidth());
            p.isFinite())
            dots.addWithoutMerging (juce::Rectangle (2.0f, 2.0f) + p + area.getPosition().toFloat());

    return dots;
}

juce::Point<float> GoniometerBase::getPointForSample (float left, float right, float size) noexcept
{
    // The square root spreads quiet signals away from the centre, so 0.25 counts as 0.5. The sign
    // is put back afterwards, as the root is taken of the absolute value.
    const auto compress = [] (float sample) { return std::copysign (std::sqrt (std::abs (sample)), sample); };
    const auto l = compress (left), r = compress (right);
    // Silence lands in the centre. Two channels at 1 give (0.5, 0) times the size, the middle of
    // the top edge, and a left channel alone moves along the diagonal towards the top left corner.
    return juce::Point (2.0f + r - l, 2.0f - r - l) * (0.25f * size);
}
} // namespace vexa

namespace nodalis::analyse::ui
{
void simple_fft_display::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff717171));
    g.drawRect (getLocalBounds());
    drawSpectrum (g);
}

juce::Colour simple_gon_display::getColourFor (int colourId)
{
    return useComponentColours ? vexa::palette::find (*this, colourId) : simple_display::getColourFor (colourId);
}

void simple_gon_display::paint (juce::Graphics& g)
{
    // drawGonioMeter() paints no background of its own. Drawn here, it is there even when the lock
    // is taken and the dots are left out.
    getMethods().drawAnalyserBackground (g, *this, getLocalBounds().toFloat());
    drawGonioMeter (g);
}
} // namespace nodalis::analyse::ui
