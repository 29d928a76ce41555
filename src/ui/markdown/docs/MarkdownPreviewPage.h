/*
 * Holds the page component that shows a preview's rendered document and the viewport that reports
 * its scrolling. Both keep a plain reference to the preview, and the preview owns both through
 * unique pointers. The page keeps the state that its mouse handlers and painting share, namely the
 * selection, the search highlight, the zoom and the style, so the toolbar and the result list
 * reach it through the preview instead of keeping copies.
 */
#pragma once

#include "ui/markdown/ViewportWithScrollCallback.h"
#include "ui/markdown/docs/MarkdownPreview.h"
#include "ui/style/ScrollbarFader.h"

namespace vexa
{
/** The page of a preview: draws the renderer, follows links, selects and zooms. */
class MarkdownPreview::InternalComponent final : public juce::Component,
                                                 public MarkdownRenderer::Listener,
                                                 public juce::SettableTooltipClient
{
public:
    explicit InternalComponent (MarkdownPreview&);

    void setText (const juce::String& markdown, bool scrollToTop);

    void documentParsed (const juce::Result&) override;
    // The result list calls this too, with the y of a page match less 32 pixels and never below 0.
    void scrollPositionRequested (float y) override;

    /** Between 0.5 and 3: the font and the page width grow with it. */
    void applyZoom (float newZoomFactor);
    float getZoomFactor() const noexcept { return zoomFactor; }

    void setSelectMode (bool shouldSelect) noexcept { selectMode = shouldSelect; }
    // The result list passes a match rectangle here, and an empty rectangle when it is destroyed,
    // which takes the highlight away.
    void setSearchHighlight (juce::Rectangle<float> area);

    const juce::String& getErrorText() const noexcept { return errorText; }
    MarkdownStyleData& getStyleData() noexcept { return styleData; }
    void applyStyleData (const MarkdownStyleData&);

    void resized() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseMagnify (const juce::MouseEvent&, float scaleFactor) override;

private:
    MarkdownPreview& preview;
    MarkdownRenderer& renderer;
    juce::String errorText;
    MarkdownStyleData styleData;
    juce::Rectangle<float> searchHighlight;
    juce::Rectangle<int> selection;
    // Being optional, it can tell "no point" from a point at 0, 0.
    std::optional<juce::Point<int>> mouseDownPoint;
    bool selectMode = false;
    float zoomFactor = 1.0f;
};

/** Tells the table of contents which section is at the top. */
class MarkdownPreview::CustomViewport final : public ViewportWithScrollCallback
{
public:
    explicit CustomViewport (MarkdownPreview&);

    void visibleAreaChanged (const juce::Rectangle<int>&) override;

private:
    MarkdownPreview& preview;
    ScrollbarFader fader;
};
} // namespace vexa
