/*
 * Couples the scroll positions of a source editor and its rendered preview, and passes edited text
 * on to the preview. Edits restart a timer whose callback sets the new text and then aligns the
 * preview with the editor. Scroll bar callbacks go through synchronise(), and the recursive flag,
 * shared by both paths, stops one side's update from setting off another.
 */
#include "ui/code_editor/MarkdownPreviewSyncer.h"

#include "ui/code_editor/FullEditor.h"
#include "ui/markdown/docs/MarkdownPreview.h"
#include "ui/markdown/docs/MarkdownPreviewPage.h"

namespace vxed
{
MarkdownPreviewSyncer::MarkdownPreviewSyncer (FullEditor& e, vexa::MarkdownPreview& p) : preview (p), editor (e)
{
    getCodeDocument().removeListener (this);
    getCodeDocument().addListener (this);
}

MarkdownPreviewSyncer::~MarkdownPreviewSyncer()
{
    setEnabled (false);
    getCodeDocument().removeListener (this);
    stopTimer();
}

juce::CodeDocument& MarkdownPreviewSyncer::getCodeDocument() { return editor.editor.getTextDocument().getCodeDocument(); }

juce::ScrollBar& MarkdownPreviewSyncer::getPreviewScrollBar() { return preview.getViewport().getVerticalScrollBar(); }

void MarkdownPreviewSyncer::setEnabled (bool shouldBeEnabled)
{
    auto& editorBar = editor.editor.getVerticalScrollBar();
    // Removing first lets this be called repeatedly with the same value.
    getPreviewScrollBar().removeListener (this);
    editorBar.removeListener (this);

    if (shouldBeEnabled)
    {
        getPreviewScrollBar().addListener (this);
        editorBar.addListener (this);
    }
}

void MarkdownPreviewSyncer::scrollBarMoved (juce::ScrollBar* bar, double)
{
    synchronise (bar == &editor.editor.getVerticalScrollBar());
}

void MarkdownPreviewSyncer::scrollPreviewToEditor()
{
    auto y = preview.getRenderer().getYForLine (editor.editor.getFirstRowOnScreen());
    preview.getViewport().setViewPosition (0, (int) y);
}

void MarkdownPreviewSyncer::synchronise (bool editorWasScrolled)
{
    // A move made by this class may report back through scrollBarMoved(); while the flag is set,
    // that call ends here.
    if (recursive || ! editor.isVisible() || ! preview.isVisible())
        return;

    juce::ScopedValueSetter<bool> guard (recursive, true);

    if (editorWasScrolled)
        scrollPreviewToEditor();
    else
        editor.editor.scrollToRow (preview.getRenderer().getLineForY ((float) preview.getViewport().getViewPositionY()));
}

void MarkdownPreviewSyncer::timerCallback()
{
    {
        // The new text must not scroll the preview by itself: the editor's position decides below.
        // Both are restored afterwards: an outer update may hold either.
        auto& renderer = preview.getRenderer();
        auto wasSuspended = renderer.isScrollingSuspended();
        renderer.setScrollingSuspended (true);
        juce::ScopedValueSetter<bool> guard (recursive, true);

        if (preview.isShowing())
            preview.getPage().setText (getCodeDocument().getAllContent(), false);

        // Makes the timer fire once per burst of edits: with edits at 0 and 300 ms, the text is
        // set at about 800 ms.
        stopTimer();
        renderer.setScrollingSuspended (wasSuspended);
    }

    // The guard above has ended with its block, so this tests the value from before the callback
    // and leaves the scrolling to an outer update.
    if (! recursive && editor.isVisible() && preview.isVisible())
    {
        juce::ScopedValueSetter<bool> guard (recursive, true);
        scrollPreviewToEditor();
    }
}
} // namespace vxed
