/*
 * Draws the selection as one rounded outline, and boxes around search results. updateSelections
 * has to run after a selection changes, because paintHighlight fills the path stored there, while
 * it asks the document for the search results on each call. The path is in document coordinates;
 * the view transform only sets how thick its outline is.
 */
#include "ui/code_editor/HighlightComponent.h"

namespace vxed
{
HighlightComponent::HighlightComponent (TextDocument& d) : document (d)
{
    // Lets clicks through to the components below.
    setInterceptsMouseClicks (false, false);
    document.getFoldManager().addListener (this);
}

HighlightComponent::~HighlightComponent() { document.removeFoldListener (this); }

void HighlightComponent::setViewTransform (const juce::AffineTransform& t)
{
    transform = t;
    updateSelections();
}

void HighlightComponent::updateSelections()
{
    outlinePath.clear();

    for (auto& s : document.getSelections())
        outlinePath.addPath (getOutlinePath (document, s.normalised()));

    repaint (outlinePath.getBounds().getSmallestIntegerContainer());
}

juce::Path HighlightComponent::getOutlinePath (const TextDocument& document, Selection s)
{
    if (s.caret == s.anchor)
        return {};

    // The two lists are read in step, with entry i of each giving the upper and lower edge of row
    // i; lists of different length give no outline.
    auto top = document.getSelectionSegments (s, 0);
    auto bottom = document.getSelectionSegments (s, 2);

    if (top.isEmpty() || bottom.size() != top.size())
        return {};

    juce::Path p;
    // The path runs down the right ends of the rows and back up the left ends. On the way down y
    // may not decrease, so overlapping rows don't fold the outline back: after a lower edge at 29,
    // an upper edge at 27 is drawn at 29. The way up mirrors this with jmin.
    auto y = juce::jmax (0.0f, top[0].getStartY() - 1.0f);
    p.startNewSubPath (top[0].getEndX(), y);
    y = juce::jmax (y, bottom[0].getStartY() - 1.0f);
    p.lineTo (bottom[0].getEndX(), y);

    for (int i = 1; i < top.size(); ++i)
    {
        y = juce::jmax (y, top[i].getStartY() - 1.0f);
        p.lineTo (top[i].getEndX(), y);
        y = juce::jmax (y, bottom[i].getStartY() - 1.0f);
        p.lineTo (bottom[i].getEndX(), y);
    }

    for (int i = top.size(); --i >= 0;)
    {
        y = juce::jmin (y, bottom[i].getStartY() - 1.0f);
        p.lineTo (bottom[i].getStartX(), y);
        y = juce::jmin (y, top[i].getStartY() - 1.0f);
        p.lineTo (top[i].getStartX(), y);
    }

    p.closeSubPath();
    return p.createPathWithRoundedCorners (2.0f);
}

void HighlightComponent::paintHighlight (juce::Graphics& g)
{
    auto c = findColour (juce::CodeEditorComponent::highlightColourId);
    auto c1 = c.withAlpha ((juce::uint8) 0x99);
    auto c2 = c1.darker (0.05f);
    auto bounds = outlinePath.getBounds();

    if (! outlinePath.isEmpty())
    {
        g.setGradientFill (juce::ColourGradient (c1, 0.0f, bounds.getY(), c2, 0.0f, bounds.getBottom(), false));
        g.fillPath (outlinePath);
        g.setColour (juce::Colour (0xff959595).withAlpha ((juce::uint8) 0x33));
        auto scale = (std::abs (transform.mat00) + std::abs (transform.mat11)) * 0.5f;
        // At scale 2 the line is 0.5 wide in document units, which is one pixel once scaled. The
        // lower limit avoids a division by zero.
        g.strokePath (outlinePath, juce::PathStrokeType (1.0f / juce::jmax (scale, 0.001f)));
    }

    for (auto& match : document.getSearchResults())
    {
        for (auto r : document.getSelectionArea (match, {}))
        {
            // A rectangle 20 high gives h = 17, so the box starts 1.15 above it and is 21 high.
            auto h = r.getHeight() - juce::jmin (r.getHeight(), 0.15f * r.getHeight());
            juce::Rectangle<float> box (r.getX() - 2.0f, r.getY() + 0.05f * h - 2.0f, juce::jmax (r.getWidth() + 4.0f, 0.0f),
                                        juce::jmax (h + 4.0f, 0.0f));
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x33));
            g.fillRoundedRectangle (box, 2.0f);
            juce::Path frame;
            frame.addRoundedRectangle (box, 2.0f);
            g.setColour (juce::Colour (0xffff0000).withAlpha ((juce::uint8) 0x66));
            g.strokePath (frame, juce::PathStrokeType (1.0f));
        }
    }
}
} // namespace vxed
