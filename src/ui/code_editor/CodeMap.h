#pragma once

#include "ui/code_editor/TextDocument.h"
#include "ui/code_editor/TextRenderer.h"

namespace vxed
{
/** The miniature of a document beside its editor: a coloured cell per character, the shown lines framed, the
    selected text tinted. A click or drag scrolls the editor; hovering can show the real text of the lines under
    the mouse. Its tokeniser and colours are those of the full editor around it. Documents of 10000 lines or more
    leave it blank. Message thread only. */
class CodeMap : public juce::Component, public juce::CodeDocument::Listener, public juce::Timer, public Selection::Listener
{
public:
    struct ColouredRectangle
    {
        bool isWhitespace() const noexcept { return colour.getAlpha() == 0; }

        int lineNumber = 0;
        bool upperCase = false;
        juce::Colour colour;
        int position = 0;
        juce::Rectangle<float> area;
    };

    /** The text of the lines around one line, drawn at two thirds of the editor's size. */
    class HoverPreview : public juce::Component
    {
    public:
        HoverPreview (CodeMap&, int centreLine);

        void setCenterRow (int line);
        void paint (juce::Graphics&) override;

        juce::Range<int> getRows() const noexcept { return rows; }

        /** Where the text of the rows, and of the line below them, lies in the document. */
        juce::Rectangle<float> getTextArea() const;

    private:
        CodeMap& parent;
        juce::Range<int> rows;
        int centreRow = 0;
        float scaleFactor = 1.0f;
        TextRenderer renderer;
    };

    explicit CodeMap (TextDocument&);
    ~CodeMap() override;

    void rebuild();
    void setVisibleRange (juce::Range<int> displayedLines);
    float getYForLine (int line) const;
    float getLineForY (const juce::MouseEvent&) const;
    int getNumLinesToShow() const;
    bool isActive() const;
    juce::Rectangle<int> getPreviewBounds (const juce::MouseEvent&) const;

    juce::CodeTokeniser* getTokeniser() const;
    const juce::CodeEditorComponent::ColourScheme* getColourScheme() const;

    const juce::Array<ColouredRectangle>& getColouredRectangles() const noexcept { return colouredRectangles; }
    juce::Range<int> getSurroundingLines() const noexcept { return surroundingLines; }
    HoverPreview* getPreview() const noexcept { return preview.get(); }
    void closePreview();

    bool allowHover = true;

    void codeDocumentTextInserted (const juce::String&, int) override { rebuildTimer.startTimer (300); }
    void codeDocumentTextDeleted (int, int) override { rebuildTimer.startTimer (300); }
    void selectionsChanged() override { rebuildTimer.startTimer (300); }
    void visibleLinesChanged (juce::Range<int> r) override { setVisibleRange (r); }

    void paint (juce::Graphics&) override;
    void resized() override { rebuild(); }
    void visibilityChanged() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void timerCallback() override;

    static constexpr int maxLines = 10000;

private:
    struct RebuildTimer : public juce::Timer
    {
        explicit RebuildTimer (CodeMap& m) : map (m) {}

        void timerCallback() override
        {
            stopTimer();
            map.rebuild();
        }

        CodeMap& map;
    };

    /** A map comes onto the screen not only when it is made visible itself, but also when a parent is shown or its
        window opens: a rebuild skipped while it was hidden is made up for then. */
    struct ShowingWatcher : public juce::ComponentMovementWatcher
    {
        explicit ShowingWatcher (CodeMap& m) : ComponentMovementWatcher (&m), map (m) {}

        void componentVisibilityChanged() override
        {
            if (map.isShowing())
                map.visibilityChanged();
        }

        void componentMovedOrResized (bool, bool) override {}
        void componentPeerChanged() override {}

        using ComponentMovementWatcher::componentMovedOrResized;
        using ComponentMovementWatcher::componentVisibilityChanged;

        CodeMap& map;
    };

    void centreOn (int line);

    RebuildTimer rebuildTimer { *this };
    ShowingWatcher showingWatcher { *this };
    std::unique_ptr<HoverPreview> preview;
    juce::ComponentAnimator previewFader; // ends with the map, as the desktop's does not
    juce::Array<ColouredRectangle> colouredRectangles;
    TextDocument& document;
    bool rebuildPending = false;
    float currentAnimatedLine = 0.0f, targetAnimatedLine = 0.0f;
    int hoveredLine = -1;
    bool isDragging = false;
    juce::Range<int> displayedLines, surroundingLines;
};
} // namespace vxed
