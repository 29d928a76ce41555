/*
 * Drives a FullEditor and a MarkdownPreview, joined by a MarkdownPreviewSyncer, through one long
 * scenario. Edits to the shared document start the syncer's timer, and the test calls the timer
 * callback itself rather than waiting for it. Scrolling is then checked in both directions after
 * pending messages are pumped. The steps build on each other: later checks rely on the text,
 * scroll positions and enabled state left by earlier ones.
 */
#include "support/MessageLoop.h"
#include "support/SyntheticInput.h"
#include "ui/code_editor/FullEditor.h"
#include "ui/code_editor/MarkdownPreviewSyncer.h"
#include "ui/markdown/docs/DocsFixture.h"
#include "ui/markdown/docs/MarkdownPreview.h"
#include "ui/markdown/docs/MarkdownPreviewPage.h"

#include <gtest/gtest.h>

namespace vxed
{
namespace
{
TEST (MarkdownPreviewSyncer, RendersAfterTheLastEditAndScrollsOnlyWhileEnabled)
{
    juce::CodeDocument code;
    juce::String text;

    // Each pass adds four lines, so 60 passes give 240, enough for the rows and lines up to 200
    // used below.
    for (int i = 0; i < 60; ++i)
        text << "## Heading " << i << "\n\nSome text of section " << i << ".\n\n";

    code.replaceAllContent (text);
    TextDocument doc (code);
    vexa::test::TemporaryFolder folder;
    FullEditor full (doc, folder / "editor.json");
    vexa::test::DocsFolder docs;
    vexa::test::FolderHolder holder { docs.pages.get(), docs.cache.get() };
    vexa::MarkdownPreview preview (holder);

    juce::Component window;
    window.setSize (1400, 600);
    window.addAndMakeVisible (full);
    window.addAndMakeVisible (preview);
    full.setBounds (0, 0, 500, 600);
    preview.setBounds (500, 0, 900, 600);
    vexa::test::showInWindow (window);

    // Declared last, so it is destroyed before the editor and preview it was given.
    MarkdownPreviewSyncer syncer (full, preview);
    code.insertText (0, "# Title\n\n");
    EXPECT_TRUE (syncer.isTimerRunning());
    syncer.timerCallback();
    EXPECT_FALSE (syncer.isTimerRunning());
    EXPECT_GT (preview.getRenderer().getYForLine (100), 0.0f);

    // An update leaves the renderer's scroll suppression as it found it.
    preview.getRenderer().setScrollingSuspended (true);
    code.insertText (0, "\n");
    syncer.timerCallback();
    EXPECT_TRUE (preview.getRenderer().isScrollingSuspended());
    preview.getRenderer().setScrollingSuspended (false);

    // Without enabling, scrolling the editor leaves the preview alone.
    full.editor.scrollToRow (100);
    vexa::test::pumpPending();
    EXPECT_EQ (preview.getViewport().getViewPositionY(), 0);

    syncer.setEnabled (true);
    full.editor.scrollToRow (120);
    vexa::test::pumpPending();
    auto expected = (int) preview.getRenderer().getYForLine (full.editor.getFirstRowOnScreen());
    // A zero here would let the next check pass with a preview that never moved.
    EXPECT_GT (expected, 0);
    EXPECT_NEAR (preview.getViewport().getViewPositionY(), expected, 2);

    // Scrolling the preview brings the editor to the line at the preview's top, and the preview stays put.
    preview.getViewport().setViewPosition (0, (int) preview.getRenderer().getYForLine (40));
    vexa::test::pumpPending();
    auto previewY = preview.getViewport().getViewPositionY();
    auto line = preview.getRenderer().getLineForY ((float) previewY);
    ASSERT_LT (line, 100);
    // The line's y is in document space; the editor's transform, which carries its scrolling, maps
    // it to the view, where 0 is the top edge.
    auto top = juce::Point<float> (0.0f, doc.getLineY (line, TextDocument::LinePart::slotTop)).transformedBy (full.editor.getTransform());
    EXPECT_NEAR (top.y, 0.0f, 0.5f);
    EXPECT_EQ (preview.getViewport().getViewPositionY(), previewY);

    // A hidden preview is not rendered again, nor does scrolling the editor move it.
    preview.setVisible (false);
    auto height = preview.getRenderer().getYForLine (200);
    code.insertText (0, "# One\n\n# Two\n\n# Three\n\n");
    syncer.timerCallback();
    EXPECT_EQ (preview.getRenderer().getYForLine (200), height);
    full.editor.scrollToRow (10);
    vexa::test::pumpPending();
    EXPECT_EQ (preview.getViewport().getViewPositionY(), previewY);
    syncer.setEnabled (false);
}
} // namespace
} // namespace vxed
