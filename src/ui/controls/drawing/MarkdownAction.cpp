/*
 * Draws a markdown text into its area, under a lock that keeps painting apart from a change of the
 * area.
 */
#include "ui/controls/drawing/MarkdownAction.h"

namespace vexa::DrawActions
{
void MarkdownAction::perform (juce::Graphics& g)
{
    const std::scoped_lock guard (lock);
    renderer.draw (g, area);
}

void MarkdownAction::setArea (juce::Rectangle<float> newArea)
{
    const std::scoped_lock guard (lock);
    area = newArea;
}

juce::Rectangle<float> MarkdownAction::getArea()
{
    const std::scoped_lock guard (lock);
    return area;
}
} // namespace vexa::DrawActions
