/*
 * Shows a documentation page in a scrolling view, with a toolbar above and a tree of contents
 * beside it, all working on one renderer. Following a link makes the renderer parse a page and
 * report to documentParsed(), which sizes the page, selects its item in the tree and sets the
 * scroll position. Scrolling runs the other way: the viewport asks which section is at the top and
 * has the tree mark it. The layout starts from the width, and the height follows from the text
 * laid out for it. The parts refer back to the preview and to each other, so the order in which
 * they are made and destroyed matters.
 */
#include "ui/markdown/docs/MarkdownPreview.h"

#include "base/platform/Platform.h"
#include "ui/markdown/docs/ContentFooter.h"
#include "ui/markdown/docs/MarkdownDatabaseHolder.h"
#include "ui/markdown/docs/MarkdownDatabaseTreeview.h"
#include "ui/markdown/docs/MarkdownPreviewPage.h"
#include "ui/markdown/docs/MarkdownPreviewTopbar.h"
#include "ui/widgets/dialogs/WindowPrompts.h"

namespace vexa
{
namespace
{
// The page width applies at zoom 1 and grows with the zoom factor.
constexpr int toolbarHeight = 46, pageWidth = 800, previewScrollBarThickness = 13;
} // namespace

MarkdownPreview::MarkdownPreview (MarkdownDatabaseHolder& holder)
    : MarkdownContentProcessor (holder), databaseHolder (holder)
{
    tree = std::make_unique<MarkdownDatabaseTreeview> (*this);
    viewport = std::make_unique<CustomViewport> (*this);
    page = std::make_unique<InternalComponent> (*this);
    toolbar = std::make_unique<Topbar> (*this);

    rootFolder = holder.getPagesRootFolder();
    renderer.setDatabaseHolder (&holder);

    if (holder.getDatabase().appendFooter)
        renderer.setFooterFactory (ContentFooter::makeFactory (holder));
    setLookAndFeel (&lookAndFeel);

    // The page belongs to this class, so the viewport is told not to delete it.
    viewport->setViewedComponent (page.get(), false);
    viewport->setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    viewport->addListener (&renderer);

    addAndMakeVisible (*viewport);
    addAndMakeVisible (*tree);
    addAndMakeVisible (*toolbar);
    setWantsKeyboardFocus (true);

    holder.addContentProcessor (this);
    // This first call also registers the page as the renderer's listener; without it no parse
    // would reach documentParsed().
    setText (" ", true);
}

// Takes the parts down while those they use still exist. The renderer leaves the viewport first,
// the page is detached before it is deleted, and the tree outlives the viewport, whose changes of
// view call it. Clearing the master reference last turns the weak pointer in a waiting menu answer
// null.
MarkdownPreview::~MarkdownPreview()
{
    viewport->removeListener (&renderer);
    searchResults.reset();
    toolbar.reset();
    viewport->setViewedComponent (nullptr, false);
    page.reset();
    viewport.reset();
    tree.reset();
    setLookAndFeel (nullptr);
    databaseHolder.removeContentProcessor (this);
    masterReference.clear();
}

void MarkdownPreview::databaseWasRebuild() { rootFolder = databaseHolder.getPagesRootFolder(); }

void MarkdownPreview::resolversUpdated()
{
    // Cleared first, so that the new resolvers replace the old ones and are not added to them.
    renderer.clearResolvers();
    addResolversTo (renderer);
}

void MarkdownPreview::setText (const juce::String& markdown, bool scrollToTop) { page->setText (markdown, scrollToTop); }

void MarkdownPreview::setSelectMode (bool shouldSelect)
{
    // A drag either selects or scrolls. The viewport and the page have to switch together, or one
    // drag would do both.
    viewport->setScrollOnDragMode (shouldSelect ? juce::Viewport::ScrollOnDragMode::never : juce::Viewport::ScrollOnDragMode::all);
    page->setSelectMode (shouldSelect);
}

void MarkdownPreview::setVisibleParts (int parts)
{
    visibleParts = parts;
    // Called directly, because a toolbar whose size stays the same would get no resized() from the
    // layout below.
    toolbar->resized();
    resized();
}

void MarkdownPreview::addContextMenuItems (juce::PopupMenu& menu) const
{
    // The results 0, 1 and 2 mean no choice, back and forward in showContextMenu(), so the
    // commands here need other numbers.
    menu.addItem (CopyLink, "Copy link");

    if (editingEnabled)
    {
        menu.addSectionHeader ("Editing Tools");
        menu.addItem (EditPage, "Edit this page in new editor tab");
        menu.addItem (CopyMarkdownLink, "Create markdown formatted link");
        menu.addItem (ShowFile, "Show file");
        menu.addItem (DebugContent, "Debug current content");
    }
}

bool MarkdownPreview::performContextMenuAction (int result, const DocLink& link)
{
    switch (result)
    {
        case EditPage: editPageRequested (link, false); return true;
        case CopyMarkdownLink: juce::SystemClipboard::copyTextToClipboard (link.toString (DocLink::Format::MarkdownReference)); return true;
        case CopyLink: juce::SystemClipboard::copyTextToClipboard (link.toString (DocLink::Format::Full)); return true;
        // A link to a folder reveals the folder, otherwise its markdown file is tried. The result
        // is false if neither exists on disk.
        case ShowFile:
        {
            if (const auto folder = link.getDirectory (rootFolder); folder.isDirectory())
                return platform::revealFile (folder);

            if (const auto file = link.getMarkdownFile (rootFolder); file.existsAsFile())
                return platform::revealFile (file);

            return false;
        }
        // Concerns the text now shown, so the link is left empty.
        case DebugContent: editPageRequested ({}, true); return true;
        default: return false;
    }
}

void MarkdownPreview::showContextMenu (const DocLink& link, bool withNavigation)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);

    if (withNavigation)
    {
        menu.addItem (1, "Back", renderer.canGoBackOrForward (false));
        menu.addItem (2, "Forward", renderer.canGoBackOrForward (true));
    }

    addContextMenuItems (menu);

    // Asked through the window's prompts, so that a host's or a test's answer stands in for the menu.
    WindowPrompts::findFor (*this).chooseFromMenu (menu, nullptr,
                                                   [weakThis = juce::WeakReference<MarkdownPreview> (this), link] (int result)
                                                   {
                                                       // The answer may arrive after the preview is gone.
                                                       // The link was captured by value, so it is still the
                                                       // one the menu was opened for.
                                                       if (weakThis == nullptr || result == 0)
                                                           return;

                                                       if (result == 1 || result == 2)
                                                       {
                                                           weakThis->renderer.goBackOrForward (result == 2);
                                                           weakThis->repaint();
                                                       }
                                                       else
                                                       {
                                                           weakThis->performContextMenuAction (result, link);
                                                       }
                                                   });
}

void MarkdownPreview::closeSearchResults() { searchResults.reset(); }

// Takes ownership and deletes the previous results; null just closes them. Neither this method nor
// resized() gives them bounds, so that is up to the caller.
void MarkdownPreview::setSearchResults (std::unique_ptr<juce::Component> newResults)
{
    searchResults = std::move (newResults);

    if (searchResults != nullptr)
        addAndMakeVisible (*searchResults);
}

void MarkdownPreview::paint (juce::Graphics& g) { g.fillAll (page->getStyleData().bgColour); }

void MarkdownPreview::resized()
{
    auto area = getLocalBounds();
    toolbar->setVisible ((visibleParts & Toolbar) != 0);

    if ((visibleParts & Toolbar) != 0)
        toolbar->setBounds (area.removeFromTop (juce::jmin (area.getHeight(), toolbarHeight)));

    // Both the flag and the tree's own visibility count, so the tree can be hidden while its flag
    // stays set. Clearing the flag hides it, and setting the flag again does not show it by
    // itself.
    const bool showTree = (visibleParts & Toc) != 0 && tree->isVisible();

    if ((visibleParts & Toc) == 0)
        tree->setVisible (false);

    if (showTree)
        tree->setBounds (area.removeFromLeft (juce::jmin (area.getWidth(), tree->getPreferredWidth())));

    renderer.placeChildComponents();

    area.removeFromLeft (juce::jmin (area.getWidth(), 32));
    area.removeFromTop (juce::jmin (area.getHeight(), 16));
    area.removeFromRight (juce::jmin (area.getWidth(), 16));
    area.removeFromBottom (juce::jmin (area.getHeight(), 16));
    viewport->setBounds (area);

    // The zoomed width, and the height for it: sized to the plain width, a resize undid the zoom and kept a stale height.
    const auto width = juce::jmin (viewport->getWidth() - viewport->getScrollBarThickness(),
                                   juce::roundToInt ((float) pageWidth * page->getZoomFactor()));
    // At zoom 1.5 the page asks for 1200, but a viewport 913 wide with its bar of 13 allows 900;
    // at zoom 1 it gets 800. A viewport narrower than its bar gives 0 and no negative size.
    page->setSize (juce::jmax (0, width), (int) renderer.getHeightForWidth ((float) juce::jmax (0, width)));
}

bool MarkdownPreview::keyPressed (const juce::KeyPress& key)
{
    if (! key.getModifiers().isCommandDown())
        return false;

    if (key.getKeyCode() == 'C' || key.getKeyCode() == 'c')
    {
        if (const auto text = renderer.getSelectedText(); text.isNotEmpty())
            juce::SystemClipboard::copyTextToClipboard (text);

        // Handled even with nothing selected, so that the key does not go on to a parent.
        return true;
    }

    if (key.getKeyCode() == 'F' || key.getKeyCode() == 'f')
    {
        toolbar->getSearchField().showEditor();
        return true;
    }

    return false;
}

void MarkdownPreview::mouseDown (const juce::MouseEvent& event)
{
    closeSearchResults();

    if (event.mods.isPopupMenu())
        showContextMenu (renderer.getLastLink(), false);
}

//==============================================================================
MarkdownPreview::InternalComponent::InternalComponent (MarkdownPreview& owner) : preview (owner), renderer (owner.renderer) {}

void MarkdownPreview::InternalComponent::applyStyleData (const MarkdownStyleData& newStyle)
{
    // Kept as the page's own copy, because setText() hands it to the renderer again and
    // applyZoom() changes its font size.
    styleData = newStyle;
    renderer.setStyleData (styleData);
    preview.repaint();
}

void MarkdownPreview::InternalComponent::setText (const juce::String& markdown, bool scrollToTop)
{
    // The highlight is a rectangle in the old layout and would frame an unrelated place in the new
    // text.
    searchHighlight = {};
    renderer.setStyleData (styleData);
    renderer.addListener (this);
    renderer.setNewText (markdown);
    // The text is parsed here; the parse below only resumes where this one stopped, so it would report a failed
    // text as a success.
    const auto textResult = renderer.getParseResult();
    preview.addResolversTo (renderer);
    renderer.parse();

    // Without a width there is nothing to lay out for yet; resized() does it once the page has
    // one.
    if (getWidth() > 0)
        renderer.getHeightForWidth ((float) getWidth(), true);

    const auto result = textResult.failed() ? textResult : renderer.getParseResult();
    errorText = result.failed() ? result.getErrorMessage() : juce::String();

    if (scrollToTop)
        scrollPositionRequested (0.0f);

    repaint();
}

void MarkdownPreview::InternalComponent::documentParsed (const juce::Result& result)
{
    // With neither a cache file nor a text there is no page to show, so the view is hidden until a
    // parse brings one.
    preview.viewport->setVisible (! (preview.databaseHolder.isCacheFileMissing() && renderer.getCurrentText().isEmpty()));

    if (getWidth() == 0)
        return;

    if (result.failed())
    {
        errorText = result.getErrorMessage();
    }
    else
    {
        errorText = {};
        selection = {};
        preview.tree->selectLink (renderer.getLastLink());
        // The size comes before the child components, which are placed by the layout for that
        // width.
        setSize (getWidth(), (int) renderer.getHeightForWidth ((float) getWidth()));
        renderer.setHostComponent (this);
        renderer.placeChildComponents();

        // For a link with an anchor the jump to the top is left out, since it would undo the
        // reveal in resized().
        if (renderer.getLastLink().toString (DocLink::Format::AnchorOnly).isEmpty())
            scrollPositionRequested (0.0f);
    }

    repaint();
}

void MarkdownPreview::InternalComponent::scrollPositionRequested (float y)
{
    // Whoever suspended the scrolling places the view itself, as a zoom or an editor kept in step does.
    if (renderer.isScrollingSuspended())
        return;

    if (auto* viewport = findParentComponentOfClass<juce::Viewport>())
        viewport->setViewPosition (0, juce::roundToInt (y));
}

void MarkdownPreview::InternalComponent::setSearchHighlight (juce::Rectangle<float> area)
{
    // In the page's coordinates. An empty rectangle removes the frame, as paintOverChildren() then
    // draws none.
    searchHighlight = area;
    repaint();
}

void MarkdownPreview::InternalComponent::resized()
{
    renderer.placeChildComponents();
    renderer.relayoutAndNotify();
    // A new width moves the headings, so the section of the current link is brought into view
    // again. applyZoom() suspends scrolling to keep this from moving its view.
    renderer.revealCurrentAnchor();
}

void MarkdownPreview::InternalComponent::paint (juce::Graphics& g)
{
    g.fillAll (styleData.bgColour);
    auto* viewport = findParentComponentOfClass<juce::Viewport>();
    // Limits the drawing to the part in view, and centres an error there, where the middle of a
    // long page might be out of sight.
    const auto visible = viewport != nullptr ? viewport->getViewArea() : getLocalBounds();

    if (errorText.isEmpty())
    {
        const auto width = (float) getWidth();
        renderer.draw (g, { 0.0f, 0.0f, width, renderer.getHeightForWidth (width) }, visible);

        if (! selection.isEmpty())
        {
            g.setColour (styleData.headlineColour.withAlpha ((juce::uint8) 0x33));
            g.fillRect (selection);
        }
    }
    else
    {
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (14.0f));
        g.drawText (errorText, visible, juce::Justification::centred, true);
    }
}

// Over the code editors too, whose hits it would otherwise lie beneath.
void MarkdownPreview::InternalComponent::paintOverChildren (juce::Graphics& g)
{
    if (errorText.isEmpty() && ! searchHighlight.isEmpty())
    {
        g.setColour (juce::Colour (0xffff0000));
        g.drawRoundedRectangle (searchHighlight, 2.0f, 2.0f);
    }
}

void MarkdownPreview::InternalComponent::mouseMove (const juce::MouseEvent& event)
{
    const auto link = renderer.getHyperLink (event.getPosition(), getLocalBounds().toFloat());

    if (link.valid)
    {
        // A link without a tooltip shows its address.
        setTooltip (link.tooltip.isNotEmpty() ? link.tooltip : link.url.toString (DocLink::Format::UrlAndAnchor));
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }
    else
    {
        setTooltip ({});
        setMouseCursor (juce::MouseCursor::NormalCursor);
    }
}

void MarkdownPreview::InternalComponent::mouseEnter (const juce::MouseEvent&)
{
    setMouseCursor (selectMode ? juce::MouseCursor::IBeamCursor : juce::MouseCursor::DraggingHandCursor);
}

void MarkdownPreview::InternalComponent::mouseExit (const juce::MouseEvent&) { setMouseCursor (juce::MouseCursor::NormalCursor); }

void MarkdownPreview::InternalComponent::mouseDown (const juce::MouseEvent& event)
{
    preview.closeSearchResults();

    if (selectMode)
    {
        mouseDownPoint = event.getPosition();
        // An empty area deselects what an earlier drag had selected.
        renderer.selectElementsInArea ({});
        repaint();
    }

    if (event.mods.isPopupMenu())
    {
        // The menu gets the link of the section under the mouse, so "Copy link" leads there and
        // not just to the page.
        const auto link = renderer.getLastLink().withAnchor (renderer.findAnchorAtY (event.getPosition().getY()));
        preview.showContextMenu (link, true);
    }
}

void MarkdownPreview::InternalComponent::mouseDrag (const juce::MouseEvent& event)
{
    if (! selectMode || ! mouseDownPoint.has_value())
        return;

    // Spanned between two corners in any order, so a drag up or to the left works too.
    selection = juce::Rectangle<int> (*mouseDownPoint, event.getPosition());
    renderer.selectElementsInArea (selection.toFloat());
    repaint();
}

void MarkdownPreview::InternalComponent::mouseUp (const juce::MouseEvent& event)
{
    mouseDownPoint.reset();
    // Only the drawn rectangle goes. The renderer is not told to deselect, so the text can still
    // be copied with the keyboard.
    selection = {};

    // Not after a drag, which scrolls or selects, nor on a menu click: either would leave the page when it ends on a link.
    if (event.mods.isLeftButtonDown() || ! event.mods.isAnyMouseButtonDown())
        if (! event.mods.isPopupMenu() && ! event.mouseWasDraggedSinceMouseDown())
            renderer.handleLinkClick (event, getLocalBounds().toFloat(), preview.rootFolder);

    repaint();
}

void MarkdownPreview::InternalComponent::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (event.mods.isCommandDown())
        applyZoom (zoomFactor + 0.2f * wheel.deltaY);
    else
        Component::mouseWheelMove (event, wheel);
}

void MarkdownPreview::InternalComponent::mouseMagnify (const juce::MouseEvent&, float scaleFactor)
{
    applyZoom (zoomFactor * scaleFactor);
}

// Scales font and page width together and keeps the same line at the top. A factor of 1.5 gives a
// font size of 27 and a width of up to 1200. The top line is read before anything changes, because
// the same y lies in another line after the new layout.
void MarkdownPreview::InternalComponent::applyZoom (float newZoomFactor)
{
    newZoomFactor = juce::jlimit (0.5f, 3.0f, newZoomFactor);

    // Also ends here when the wheel goes on turning at a limit, which saves a new layout.
    if (newZoomFactor == zoomFactor)
        return;

    zoomFactor = newZoomFactor;
    auto& viewport = *preview.viewport;
    const auto topLine = renderer.getLineForY ((float) viewport.getViewPositionY());

    // Remembered because a caller may have suspended scrolling itself, and that must still hold
    // afterwards.
    const auto wasSuspended = renderer.isScrollingSuspended();
    renderer.setScrollingSuspended (true);
    styleData.fontSize = 18.0f * zoomFactor;
    const auto width = juce::jmin (juce::roundToInt ((float) pageWidth * zoomFactor), viewport.getWidth() - previewScrollBarThickness);
    // Only the width is new here. The height is measured further down, once the renderer has the
    // new font size.
    setSize (juce::jmax (0, width), getHeight());
    renderer.setStyleData (styleData);
    renderer.setScrollingSuspended (wasSuspended);
    setSize (getWidth(), (int) renderer.getHeightForWidth ((float) getWidth()));
    renderer.scrollToY (renderer.getYForLine (topLine));
    // Set directly as well, since scrollPositionRequested() does nothing while a caller keeps
    // scrolling suspended.
    viewport.setViewPosition (0, juce::roundToInt (renderer.getYForLine (topLine)));
}

//==============================================================================
MarkdownPreview::CustomViewport::CustomViewport (MarkdownPreview& owner) : preview (owner)
{
    // applyZoom() subtracts the same constant, while resized() asks the viewport. The two must
    // agree, or the page would change its width after a zoom.
    setScrollBarThickness (previewScrollBarThickness);
    setScrollBarsShown (true, false);
    fader.addScrollBarToAnimate (getVerticalScrollBar());
}

void MarkdownPreview::CustomViewport::visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea)
{
    // Marks the section at the top edge in the tree. This runs on each scroll step, so it relies
    // on revealAnchor() opening no branches.
    if (preview.tree != nullptr)
        preview.tree->revealAnchor (preview.renderer.findAnchorAtY (newVisibleArea.getY()));

    ViewportWithScrollCallback::visibleAreaChanged (newVisibleArea);
}
} // namespace vexa
