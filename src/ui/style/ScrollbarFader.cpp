#include "ui/style/ScrollbarFader.h"

#include "ui/style/Palette.h"

namespace vexa
{
namespace
{
constexpr int waitMs = 500, stepMs = 30;
constexpr float alphaStep = 0.05f, restingAlpha = 0.1f;

void fillPill (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.fillRoundedRectangle (area, std::min (area.getWidth(), area.getHeight()) * 0.5f);
}
} // namespace

ScrollbarFader::~ScrollbarFader()
{
    for (auto& bar : scrollBars)
    {
        if (bar != nullptr)
        {
            bar->removeListener (this);
            bar->setLookAndFeel (nullptr);
        }
    }
}

void ScrollbarFader::addScrollBarToAnimate (juce::ScrollBar& bar)
{
    bar.addListener (this);
    bar.setLookAndFeel (&laf);
    scrollBars.emplace_back (&bar);
}

void ScrollbarFader::scrollBarMoved (juce::ScrollBar* bar, double)
{
    bar->setAlpha (1.0f);
    setAlphaOfAll (1.0f);
    startTimer (waitMs);
}

void ScrollbarFader::timerCallback()
{
    // A deleted bar is dropped and the others fade on, rather than stay at full strength with the timer ticking.
    std::erase_if (scrollBars, [] (const auto& bar) { return bar == nullptr; });

    const auto alpha = scrollBars.empty() ? restingAlpha : std::max (scrollBars.front()->getAlpha() - alphaStep, restingAlpha);
    setAlphaOfAll (alpha);

    if (alpha <= restingAlpha)
        stopTimer();
    else
        startTimer (stepMs);
}

void ScrollbarFader::setAlphaOfAll (float alpha)
{
    for (auto& bar : scrollBars)
        if (bar != nullptr)
            bar->setAlpha (alpha);
}

void ScrollbarFader::Laf::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height, bool isVertical,
                                         int thumbStart, int thumbSize, bool isMouseOver, bool isMouseDown)
{
    g.fillAll (trackColour);
    g.setColour (juce::Colours::white.withAlpha (isMouseDown ? 0.5f : isMouseOver ? 0.4f : 0.3f));

    const auto length = std::max (thumbSize, 0);
    const auto thumb = isVertical ? juce::Rectangle (x, y + std::min (height, thumbStart), width, length)
                                  : juce::Rectangle (x + std::min (width, thumbStart), y, length, height);

    fillPill (g, thumb.toFloat().reduced (thumb.getWidth() > 10 ? 4.0f : 2.0f));
}

void ScrollbarFader::Laf::drawStretchableLayoutResizerBar (juce::Graphics& g, int width, int height, bool, bool isMouseOver,
                                                           bool isDragging)
{
    g.setColour (palette::accent.withAlpha ((isMouseOver ? 0.3f : 0.0f) + (isDragging ? 0.3f : 0.0f)));
    fillPill (g, juce::Rectangle (width, height).toFloat().reduced (1.0f));
}
} // namespace vexa
