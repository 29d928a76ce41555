#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

namespace vexa
{
class MarkdownPreview;
}

namespace vxed
{
class FullEditor;

/** Keeps a markdown preview in step with the full editor of its source: half a second after the last edit the
    preview shows the new text, and while enabled, scrolling either side scrolls the other to the same place.
    Both must outlive it. Message thread only. */
struct MarkdownPreviewSyncer : public juce::Timer, public juce::CodeDocument::Listener, public juce::ScrollBar::Listener
{
    MarkdownPreviewSyncer (FullEditor&, vexa::MarkdownPreview&);
    ~MarkdownPreviewSyncer() override;

    /** Listens to both scroll bars, or to neither. */
    void setEnabled (bool shouldBeEnabled);

    /** Moves the preview to the editor's first row, or the editor to the preview's position. */
    void synchronise (bool editorWasScrolled);

    void codeDocumentTextInserted (const juce::String&, int) override { startTimer (500); }
    void codeDocumentTextDeleted (int, int) override { startTimer (500); }
    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;
    void timerCallback() override;

    bool recursive = false;
    vexa::MarkdownPreview& preview;
    FullEditor& editor;

private:
    juce::ScrollBar& getPreviewScrollBar();
    juce::CodeDocument& getCodeDocument();
    void scrollPreviewToEditor();
};
} // namespace vxed
