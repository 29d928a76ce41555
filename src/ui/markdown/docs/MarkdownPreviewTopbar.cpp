/*
 * Runs the preview's toolbar and the result list that drops down from its search field. Typed text
 * goes from the field's editor to the list, whose timer then searches the open page and the
 * database and lays the list out anew; text that starts with a slash is taken as a link to a page.
 * The preview owns the list, so the toolbar asks for it each time and has to cope with null. The
 * preview's page must exist before the toolbar is built, because the constructor reads its style.
 */
#include "ui/markdown/docs/MarkdownPreviewTopbar.h"

#include "ui/markdown/docs/MarkdownDatabaseHolder.h"
#include "ui/markdown/docs/MarkdownDatabaseTreeview.h"
#include "ui/markdown/docs/MarkdownPreviewPage.h"

namespace vexa
{
MarkdownPreview::Topbar::TopbarPaths::TopbarPaths()
    : IconPathFactory ("Markdown Preview", { { "back" }, { "forward" }, { "search" }, { "home" }, { "drag" }, { "select" },
                                             { "sun" }, { "night" }, { "book" }, { "toc", "book" }, { "rebuild" }, { "edit" }, { "lock" } })
{
}

MarkdownPreview::Topbar::Topbar (MarkdownPreview& owner)
    : preview (owner), tocButton ("TOC", this, factory), homeButton ("Home", this, factory), backButton ("Back", this, factory),
      forwardButton ("Forward", this, factory), nightButton ("Sun", this, factory, "Night"),
      selectButton ("Select", this, factory, "Drag"), rebuildButton ("Rebuild", this, factory), editButton ("Edit", this, factory, "Lock")
{
    // For these three buttons the click handler reads the toggle state; the others act on the
    // click alone.
    selectButton.enableToggleMode();
    editButton.enableToggleMode();
    nightButton.enableToggleMode();

    for (auto* button : { &tocButton, &homeButton, &backButton, &forwardButton, &nightButton, &selectButton, &rebuildButton, &editButton })
        addAndMakeVisible (button);

    const auto& style = preview.getPage().getStyleData();
    searchField.setColour (juce::Label::backgroundColourId, juce::Colour (0x22000000));
    searchField.setFont (style.getFont());
    // A single click opens the editor, and losing the focus commits the typed text instead of
    // discarding it.
    searchField.setEditable (true, false, false);
    searchField.setColour (juce::Label::textColourId, juce::Colours::white);
    searchField.setColour (juce::Label::textWhenEditingColourId, juce::Colours::white);
    searchField.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    searchField.setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    searchField.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff90ffb1));
    searchField.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff90ffb1));
    searchField.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::black);
    searchField.addListener (this);
    addAndMakeVisible (searchField);

    searchPath = factory.createPath ("search");
    preview.getDatabaseHolder().addDatabaseListener (this);
    // A cache file that was missing before the toolbar began to listen would go unnoticed, so the
    // check runs once by hand.
    databaseWasRebuild();
}

MarkdownPreview::Topbar::~Topbar()
{
    preview.getDatabaseHolder().removeDatabaseListener (this);

    // If the field is still being edited, editorHidden has not run and the editor still refers to
    // the toolbar, so both registrations are taken off here.
    if (auto* editor = searchField.getCurrentTextEditor())
    {
        editor->removeListener (this);
        editor->removeKeyListener (this);
    }
}

// The preview can hold any component as its results, so null means either that nothing is open or
// that it is something other than this list.
MarkdownPreview::Topbar::SearchResults* MarkdownPreview::Topbar::getSearchResults() const
{
    return dynamic_cast<SearchResults*> (preview.getSearchResults());
}

void MarkdownPreview::Topbar::showSearchResults()
{
    // The field's editor keeps the focus: taken from it, the label would commit and close the editor at once.
    if (getSearchResults() == nullptr)
    {
        preview.setSearchResults (std::make_unique<SearchResults> (preview, *this));
        auto* results = getSearchResults();
        // The field's bounds are relative to the toolbar and have to be converted for the preview.
        // The height of 24 is provisional, as timerCallback below sets the real one, but the width
        // already gives the list's viewport the size that rebuildResults measures with.
        const auto fieldArea = preview.getLocalArea (this, searchField.getBounds());
        results->setBounds (fieldArea.getX(), fieldArea.getBottom(), fieldArea.getWidth(), 24);
    }

    auto* results = getSearchResults();

    if (auto* editor = searchField.getCurrentTextEditor())
        results->setSearchText (editor->getText());

    // Does the timer's work at once, so a list that has just been opened does not wait out the 200
    // ms that setSearchText started. The callback stops that timer itself, so the search does not
    // run twice.
    results->timerCallback();
}

void MarkdownPreview::Topbar::openTypedLink (const juce::String& text)
{
    preview.getRenderer().gotoLink (DocLink (preview.getRootFolder(), text));
}

void MarkdownPreview::Topbar::buttonClicked (juce::Button* button)
{
    auto& renderer = preview.getRenderer();

    if (button == &rebuildButton)
        preview.rebuildRequested();
    else if (button == &editButton)
        preview.editingModeChanged (editButton.getToggleState());
    else if (button == &forwardButton)
        renderer.goBackOrForward (true);
    else if (button == &backButton)
        renderer.goBackOrForward (false);
    else if (button == &tocButton)
    {
        // The preview's size stays the same here, so its layout has to be asked for by hand.
        preview.getTree().setVisible (! preview.getTree().isVisible());
        preview.resized();
    }
    else if (button == &nightButton)
    {
        // Switching off applies a default-built style; it does not bring back a style that was set
        // before the button was used.
        preview.getPage().applyStyleData (nightButton.getToggleState() ? MarkdownStyleData::makeLightStyle() : MarkdownStyleData());
        preview.repaint();
        showBrightWhileOff (nightButton);
    }
    else if (button == &selectButton)
    {
        preview.setSelectMode (selectButton.getToggleState());
        showBrightWhileOff (selectButton);
    }
}

void MarkdownPreview::Topbar::showBrightWhileOff (VexaShapeButton& button)
{
    // A toggle that is on keeps the colours of its state; a toggle switched off has just been given the plain ones.
    if (button.getToggleState())
        return;

    // The cast selects the overload that takes alpha from 0 to 255 rather than from 0 to 1; 0xcc
    // is 204, about 80 percent opaque.
    button.setColours (juce::Colours::white.withAlpha ((juce::uint8) 0xcc), juce::Colours::white, juce::Colours::white);
    button.repaint();
}

// Reached when an edit is committed, for example by losing the focus. Plain search text needs
// nothing here, since the list has followed it while it was typed.
void MarkdownPreview::Topbar::labelTextChanged (juce::Label*)
{
    if (const auto text = searchField.getText(); text.startsWith ("/"))
        openTypedLink (text);
}

// The label creates a new editor for each edit, so the toolbar registers here and leaves again in
// editorHidden. A key listener is asked before the editor itself, which is how keyPressed can
// claim the arrows, Return and Tab.
void MarkdownPreview::Topbar::editorShown (juce::Label*, juce::TextEditor& editor)
{
    editor.addListener (this);
    editor.addKeyListener (this);
    showSearchResults();
}

void MarkdownPreview::Topbar::editorHidden (juce::Label*, juce::TextEditor& editor)
{
    editor.removeListener (this);
    editor.removeKeyListener (this);
}

// With the list closed and the editor still open, typing does not bring the list back; the find
// shortcut in keyPressed does.
void MarkdownPreview::Topbar::textEditorTextChanged (juce::TextEditor& editor)
{
    if (auto* results = getSearchResults())
        results->setSearchText (editor.getText());
}

void MarkdownPreview::Topbar::textEditorEscapeKeyPressed (juce::TextEditor&) { preview.closeSearchResults(); }

// Returning true uses the key up, so the editor does not see it; false lets it go on as ordinary
// typing.
bool MarkdownPreview::Topbar::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto mods = key.getModifiers();
    auto* results = getSearchResults();

    if (mods.isCommandDown() && (key.getKeyCode() == 'F' || key.getKeyCode() == 'f'))
    {
        showSearchResults();
        return true;
    }

    const bool plain = ! mods.isShiftDown() && ! mods.isCommandDown() && ! mods.isAltDown();

    if (plain && (key.getKeyCode() == juce::KeyPress::upKey || key.getKeyCode() == juce::KeyPress::downKey))
    {
        if (results != nullptr)
            results->selectNextResult (key.getKeyCode() == juce::KeyPress::downKey);

        // The plain arrows are used up even without a list, so they do not move the caret.
        return true;
    }

    // Comparing with a bare key code also demands that no modifier is held, so Shift and Return
    // together go on to the editor.
    if (key == juce::KeyPress::returnKey)
    {
        auto* editor = searchField.getCurrentTextEditor();
        const auto text = editor != nullptr ? editor->getText() : searchField.getText();

        if (text.startsWith ("/"))
        {
            openTypedLink (text);
            // The editor's text is dropped: kept, it would reach the label, whose listener would open the page again.
            searchField.hideEditor (true);
            // Without a notification, clearing the field does not run labelTextChanged.
            searchField.setText ({}, juce::dontSendNotification);
            preview.closeSearchResults();
        }
        else if (results != nullptr)
        {
            results->gotoSelectedResult();
        }

        return true;
    }

    if (key == juce::KeyPress::tabKey && results != nullptr)
    {
        // The click is posted and handled after this method has returned. It steps to the next
        // match in the page, and does nothing if the page has none.
        results->forwardButton.triggerClick();
        return true;
    }

    return false;
}

void MarkdownPreview::Topbar::databaseWasRebuild()
{
    if (! preview.getDatabaseHolder().isCacheFileMissing())
        return;

    // Posted rather than called directly: rebuildRequested is virtual, and a call during the
    // preview's construction would reach only the empty base version. The preview may be gone when
    // the message arrives, hence the safe pointer.
    juce::MessageManager::callAsync (
        [safePreview = juce::Component::SafePointer<MarkdownPreview> (&preview)]
        {
            if (safePreview != nullptr)
                safePreview->rebuildRequested();
        });
}

void MarkdownPreview::Topbar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff444444));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xb2));
    // The path is empty while the search part is hidden, so nothing is drawn then.
    g.fillPath (searchPath);
}

void MarkdownPreview::Topbar::resized()
{
    for (auto* button : { &tocButton, &nightButton, &selectButton })
        showBrightWhileOff (*button);

    homeButton.setVisible (false);

    const auto parts = preview.getVisibleParts();
    auto area = getLocalBounds();

    // Cuts a square cell off the remaining area and centres the component in it. A hidden part
    // takes no cell, so the ones after it close up, and the order of the calls below is the order
    // on screen.
    const auto place = [&] (juce::Component& component, bool shown, bool fromRight = false)
    {
        component.setVisible (shown);

        if (! shown)
            return;

        const auto side = juce::jmin (area.getWidth(), getHeight());
        const auto cell = fromRight ? area.removeFromRight (side) : area.removeFromLeft (side);
        // In a toolbar 40 pixels high the cell is 40 wide and the margin 12, which leaves a 16
        // pixel icon. When space runs out the margin is at most half the cell, so the size does
        // not turn negative.
        component.setBounds (cell.reduced (juce::jmin (12, side / 2)));
    };

    place (tocButton, (parts & Toc) != 0);
    place (rebuildButton, (parts & EditButtons) != 0);
    place (backButton, (parts & BackButtons) != 0);
    place (forwardButton, (parts & BackButtons) != 0);
    place (nightButton, (parts & (NightModeButton | Toolbar)) != 0);
    place (selectButton, true);
    // Taken from the right before the search field is placed, because the field fills whatever is
    // left between the two sides.
    place (editButton, (parts & EditButtons) != 0, true);

    if ((parts & Search) != 0)
    {
        const auto side = juce::jmin (area.getWidth(), getHeight());
        const auto iconCell = area.removeFromLeft (side);
        // Scaling changes the path in place and the other branch clears it, so each layout starts
        // from a fresh one.
        searchPath = factory.createPath ("search");
        searchIconArea = iconCell.reduced (juce::jmin (12, side / 2)).toFloat();
        PathFactory::scalePath (searchPath, searchIconArea);
        searchField.setVisible (true);
        searchField.setBounds (area.getX() + 5, 5, juce::jmax (0, area.getWidth() - 10), juce::jmax (0, getHeight() - 10));
    }
    else
    {
        searchField.setVisible (false);
        searchPath.clear();
    }
}

//==============================================================================
MarkdownPreview::Topbar::SearchResults::SearchResults (MarkdownPreview& owner, Topbar& bar)
    : forwardButton ("Forward", this, factory), backButton ("Back", this, factory), preview (owner), toolbar (bar)
{
    // The content is a member of the list, so the viewport must not delete it.
    viewport.setViewedComponent (&content, false);
    viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);
    shadower.setOwner (this);

    infoLabel.setColour (juce::Label::backgroundColourId, juce::Colour (0xffff0000).withSaturation (0.3f));
    infoLabel.setFont (preview.getPage().getStyleData().getFont());
    // A click on the strip must not pull the focus out of the search field, since that would close
    // its editor.
    infoLabel.setWantsKeyboardFocus (false);
    // These three start hidden; resized shows them once the page has matches.
    addChildComponent (infoLabel);
    addChildComponent (forwardButton);
    addChildComponent (backButton);
}

MarkdownPreview::Topbar::SearchResults::~SearchResults()
{
    // Needs a living page. The preview declares its results after the page, so on destruction the
    // list goes first.
    preview.getPage().setSearchHighlight ({});
    masterReference.clear();
}

void MarkdownPreview::Topbar::SearchResults::setSearchText (const juce::String& text)
{
    searchText = text;
    // Starting a running timer begins its interval again, so a burst of typing leads to one
    // search, 200 ms after the last change.
    startTimer (200);
    selectedIndex = 0;
}

void MarkdownPreview::Topbar::SearchResults::timerCallback()
{
    // Makes the timer fire once per change; it starts again only with the next text.
    stopTimer();
    pageHits = preview.getRenderer().findSearchMatches (searchText);
    updateInfoLabel();
    preview.repaint();
    rebuildResults();
    // The entries take at most 350 pixels and the match strip adds 32: content of 500 with matches
    // gives 382, content of 120 without matches gives 120.
    setSize (getWidth(), juce::jmin (350, content.getHeight()) + (pageHits.isEmpty() ? 0 : 32));
    // setSize lays out only when the size really changes, but the strip may have to appear or
    // vanish at the same size.
    resized();
}

void MarkdownPreview::Topbar::SearchResults::updateInfoLabel()
{
    if (pageHits.isEmpty())
        infoLabel.setText ("No matches", juce::dontSendNotification);
    else
        infoLabel.setText ("Search in current page:" + juce::String (currentPageHit + 1) + "/" + juce::String (pageHits.getNumRectangles()),
                           juce::dontSendNotification);
}

// Fills the list for the current text. Clearing the items destroys the old entries, which also
// removes them from the content component.
void MarkdownPreview::Topbar::SearchResults::rebuildResults()
{
    items.clear();
    auto& database = preview.getDatabaseHolder().getDatabase();

    if (searchText.isEmpty())
    {
        content.setSize (viewport.getMaximumVisibleWidth(), 20);
        return;
    }

    if (searchText.startsWith ("/"))
    {
        // Built the same way as in openTypedLink, so the entry shown is the page that Return would
        // open. Only an exact match counts, and the first one ends the search.
        const DocLink link (preview.getRootFolder(), searchText);

        for (const auto& item : database.getFlatList())
        {
            if (item.url == link)
            {
                items.push_back (std::make_unique<ItemComponent> (item, preview));
                break;
            }
        }
    }
    else
    {
        // A separate copy, so sorting leaves the database's own order alone. The stable sort keeps
        // that order for entries that compare equal.
        auto list = database.getFlatList();
        std::stable_sort (list.begin(), list.end(), [] (const auto& a, const auto& b)
                          { return MarkdownDataBase::Item::compareByIndexAndTitle (a, b) < 0; });

        for (const auto& item : list)
        {
            // Each entry parses its own description when it is built, so the limit also bounds the
            // work of one search.
            if (items.size() >= 50)
                break;

            if (item.matchesSearch (searchText))
                items.push_back (std::make_unique<ItemComponent> (item, preview));
        }
    }

    const auto width = viewport.getMaximumVisibleWidth();
    int y = 0;

    for (auto& item : items)
    {
        const auto height = item->layoutForWidth (width);
        content.addAndMakeVisible (*item);

        // A gap of 2 goes above each entry except the first, and entries without height get none.
        // Heights of 30, 0 and 40 put the third entry at 32 and end the content at 72.
        if (height > 0 && y > 0)
            y += 2;

        item->setBounds (0, y, width, height);
        y += height;
    }

    content.setSize (width, y);
}

// Gives null for an index outside the list, so an empty list simply leaves nothing selected.
MarkdownPreview::Topbar::SearchResults::ItemComponent* MarkdownPreview::Topbar::SearchResults::getResult (int index) const
{
    return juce::isPositiveAndBelow (index, (int) items.size()) ? items[(size_t) index].get() : nullptr;
}

void MarkdownPreview::Topbar::SearchResults::selectNextResult (bool forward)
{
    const auto numItems = (int) items.size();

    // A new search lists new entries, so the selection of the old ones is gone and the first entry comes next.
    if (selectedResult == nullptr || numItems == 0)
        selectedIndex = 0;
    else if (forward)
        selectedIndex = selectedIndex + 1 >= numItems ? 0 : selectedIndex + 1;
    else
        selectedIndex = selectedIndex == 0 ? numItems : selectedIndex - 1;

    // Goes through all entries so that the previous one, or one lit by the mouse, loses its
    // highlight.
    for (int i = 0; i < numItems; ++i)
        items[(size_t) i]->setHovered (i == selectedIndex);

    selectedResult = getResult (selectedIndex);

    if (auto* selected = selectedResult.get())
    {
        const auto visible = viewport.getViewArea();

        if (! visible.contains (selected->getPosition()))
        {
            // An entry further down is scrolled until its bottom meets the bottom of the view: one
            // from 400 to 440 in a view 350 high gives position 90. An entry further up is aligned
            // with the top.
            if (selected->getY() > visible.getY())
                viewport.setViewPosition (0, selected->getBottom() - visible.getHeight());
            else
                viewport.setViewPosition (0, selected->getY());
        }
    }
}

void MarkdownPreview::Topbar::SearchResults::gotoSelectedResult()
{
    if (auto* selected = selectedResult.get())
        selected->gotoLink();
}

void MarkdownPreview::Topbar::SearchResults::buttonClicked (juce::Button* button)
{
    const auto numHits = pageHits.getNumRectangles();

    if (numHits == 0)
        return;

    // Both directions wrap around: with three matches, forward goes from index 2 to 0 and back
    // goes from 0 to 2. A negative index means no match has been visited yet, and forward then
    // starts at the first.
    if (button == &forwardButton)
        currentPageHit = (currentPageHit < 0 || currentPageHit >= numHits - 1) ? 0 : currentPageHit + 1;
    else
        currentPageHit = currentPageHit <= 0 ? numHits - 1 : currentPageHit - 1;

    // Shrinks the list to its strip, which uncovers the page while stepping through matches. The
    // next search restores the full height in timerCallback.
    setSize (getWidth(), 32);
    const auto hit = pageHits.getRectangle (currentPageHit);
    preview.getPage().setSearchHighlight (hit);
    // Leaves 32 pixels of context above the match: a match at 500 scrolls to 468, one at 20
    // scrolls to 0.
    preview.getPage().scrollPositionRequested (juce::jmax (0.0f, hit.getY() - 32.0f));
    updateInfoLabel();
}

void MarkdownPreview::Topbar::SearchResults::resized()
{
    auto area = getLocalBounds();
    const bool hasHits = ! pageHits.isEmpty();
    infoLabel.setVisible (hasHits);
    forwardButton.setVisible (hasHits);
    backButton.setVisible (hasHits);

    if (hasHits)
    {
        // The strip has the same 32 pixels that buttonClicked shrinks the list to, so at that size
        // the viewport below gets no height.
        auto strip = area.removeFromTop (juce::jmin (area.getHeight(), 32));
        const auto cell = juce::jmin (32, strip.getHeight());
        forwardButton.setBounds (strip.removeFromRight (cell).reduced (6));
        backButton.setBounds (strip.removeFromRight (cell).reduced (6));
        infoLabel.setBounds (strip);
    }

    viewport.setBounds (area);
}

void MarkdownPreview::Topbar::SearchResults::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff333333));
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x1a));
}

//==============================================================================
MarkdownPreview::Topbar::SearchResults::ItemComponent::ItemComponent (const MarkdownDataBase::Item& itemToShow, MarkdownPreview& owner)
    : item (itemToShow), preview (owner), renderer (itemToShow.description)
{
    renderer.setStyleData (preview.getPage().getStyleData());
    renderer.parse();
}

int MarkdownPreview::Topbar::SearchResults::ItemComponent::layoutForWidth (int width)
{
    // Has to use the font size that paint uses for the title. A title 61.3 pixels wide gives 62
    // plus 20 of padding, so 82.
    titleWidth = (int) std::ceil (juce::Font (14.0f).getStringWidthFloat (item.keywords[0])) + 20;

    // Zero stands for "not measured yet". Later calls return the first height whatever their
    // width, which holds because every search builds new entries.
    if (cachedHeight == 0)
        cachedHeight = (int) renderer.getHeightForWidth ((float) juce::jmax (0, width - 10 - titleWidth));

    return cachedHeight;
}

// Shared by the mouse handlers and the arrow keys, so both light an entry the same way.
void MarkdownPreview::Topbar::SearchResults::ItemComponent::setHovered (bool shouldBeHovered)
{
    hovered = shouldBeHovered;
    repaint();
}

void MarkdownPreview::Topbar::SearchResults::ItemComponent::gotoLink()
{
    preview.getRenderer().gotoLink (item.url.withRoot (preview.getRootFolder(), true));

    // Closing the results destroys this entry while its own method would still be running, so it
    // is left to a later message. The lambda captures only the preview, not the entry.
    juce::MessageManager::callAsync (
        [safePreview = juce::Component::SafePointer<MarkdownPreview> (&preview)]
        {
            if (safePreview == nullptr)
                return;

            safePreview->closeSearchResults();
            safePreview->getToolbar().getSearchField().setText ({}, juce::dontSendNotification);
        });
}

void MarkdownPreview::Topbar::SearchResults::ItemComponent::paint (juce::Graphics& g)
{
    // Pressed takes precedence over hovered, which an entry under the mouse usually is as well.
    g.fillAll (juce::Colour (0xff808080).withAlpha (pressed ? 0.6f : (hovered ? 0.3f : 0.1f)));
    g.setColour (item.colour);
    g.fillRect (0, 0, 3, getHeight());

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x1a));
    g.fillRect (0, 0, titleWidth, getHeight());
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (14.0f));
    g.drawText (item.keywords[0], 0, 0, titleWidth, getHeight(), juce::Justification::centred, true);

    const auto x = (float) titleWidth + 5.0f;
    const auto width = juce::jmax (0.0f, (float) getWidth() - x - 10.0f);
    renderer.draw (g, { x, 0.0f, width, juce::jmax (0.0f, (float) getHeight() - 10.0f) });
}

void MarkdownPreview::Topbar::SearchResults::ItemComponent::mouseEnter (const juce::MouseEvent&)
{
    setHovered (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void MarkdownPreview::Topbar::SearchResults::ItemComponent::mouseExit (const juce::MouseEvent&)
{
    setHovered (false);
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void MarkdownPreview::Topbar::SearchResults::ItemComponent::mouseDown (const juce::MouseEvent& event)
{
    pressed = true;
    repaint();

    // Opened without back and forward, because the menu is about this entry's link and not the
    // page on show.
    if (event.mods.isPopupMenu())
        preview.showContextMenu (item.url, false);
}

void MarkdownPreview::Topbar::SearchResults::ItemComponent::mouseUp (const juce::MouseEvent& event)
{
    pressed = false;
    repaint();

    // A menu click shows the menu only; opening the entry as well would leave the page under it.
    if (! event.mouseWasDraggedSinceMouseDown() && ! event.mods.isPopupMenu())
        gotoLink();
}
} // namespace vexa
