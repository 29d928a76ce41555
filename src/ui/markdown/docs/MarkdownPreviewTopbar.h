/*
 * Lays out the preview's toolbar and the list of search results that belongs to its search field.
 * The toolbar implements the listener interfaces itself, so clicks, typed text, keys and database
 * rebuilds can all arrive in one object. The result list is a separate component holding plain
 * references to the preview and the toolbar, so it must not outlive either. It owns one row per
 * matching page and keeps the hits inside the current page apart from those rows, as rectangles
 * with an index of their own.
 */
#pragma once

#include "ui/markdown/docs/MarkdownDataBase.h"
#include "ui/markdown/docs/MarkdownPreview.h"
#include "ui/style/PathFactory.h"
#include "ui/widgets/controls/VexaShapeButton.h"

namespace vexa
{
/** The preview's toolbar: contents, back and forward, night mode, select or drag, rebuild, edit, and the search field. */
class MarkdownPreview::Topbar final : public juce::Component,
                                      public juce::Button::Listener,
                                      public juce::Label::Listener,
                                      public juce::TextEditor::Listener,
                                      public MarkdownDatabaseSource::DatabaseListener,
                                      public juce::KeyListener
{
public:
    // Declared ahead because the toolbar handles the list just by pointer; the definition follows
    // the class, since it holds a TopbarPaths by value.
    class SearchResults;

    struct TopbarPaths final : IconPathFactory
    {
        TopbarPaths();
    };

    explicit Topbar (MarkdownPreview&);
    ~Topbar() override;

    void showSearchResults();
    // The toolbar has no field for the list, so the returned pointer carries no ownership.
    SearchResults* getSearchResults() const;

    /** Opens a page link typed into the search field. */
    void openTypedLink (const juce::String& text);

    void buttonClicked (juce::Button*) override;
    void labelTextChanged (juce::Label*) override;
    void editorShown (juce::Label*, juce::TextEditor&) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    // This is the KeyListener overload. It would hide the component's own one-argument
    // keyPressed(), which the using declaration below keeps visible.
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    using juce::Component::keyPressed;

    void databaseWasRebuild() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    // A component passes wheel moves on to its parent by default; the empty body stops them at the
    // toolbar.
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}

    juce::Label& getSearchField() noexcept { return searchField; }

private:
    /** The table of contents, night and select buttons rest brighter than the others. */
    static void showBrightWhileOff (VexaShapeButton&);

    MarkdownPreview& preview;
    // Members are built in order of declaration, so the factory exists before the buttons and can
    // supply their icons.
    TopbarPaths factory;

public:
    // Public because other classes set their state, as VexaMarkdownPreview::setEditButton() does
    // with editButton.
    VexaShapeButton tocButton, homeButton, backButton, forwardButton, nightButton, selectButton, rebuildButton, editButton;

private:
    juce::Label searchField;
    juce::Path searchPath;
    juce::Rectangle<float> searchIconArea;
};

/** Hits in the page, stepped through, and the pages of the documentation that match. */
class MarkdownPreview::Topbar::SearchResults final : public juce::Component, public juce::Timer, public juce::Button::Listener
{
    TopbarPaths factory;

public:
    class ItemComponent;

    SearchResults (MarkdownPreview&, Topbar&);
    ~SearchResults() override;

    /** The search runs 200 ms after the last change. */
    void setSearchText (const juce::String&);
    void timerCallback() override;

    void rebuildResults();
    void selectNextResult (bool forward);
    void gotoSelectedResult();
    void updateInfoLabel();

    void buttonClicked (juce::Button*) override;
    void resized() override;
    void paint (juce::Graphics&) override;

    int getNumResults() const noexcept { return (int) items.size(); }
    ItemComponent* getResult (int index) const;
    int getNumPageHits() const noexcept { return pageHits.getNumRectangles(); }
    int getCurrentPageHit() const noexcept { return currentPageHit; }
    juce::Label& getInfoLabel() noexcept { return infoLabel; }
    juce::Component& getContent() noexcept { return content; }

    VexaShapeButton forwardButton, backButton;

private:
    MarkdownPreview& preview;
    Topbar& toolbar;
    juce::Viewport viewport;
    juce::Component content;
    // The cast picks the 8-bit overload of withAlpha(), as a plain int would be ambiguous with the
    // float one: 0x80 is 128 of 255, about half opaque.
    juce::DropShadower shadower { juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 0x80), 10, {}) };
    juce::Label infoLabel;
    juce::RectangleList<float> pageHits;
    // Page hits count from 0, so -1 means that none is current yet.
    int currentPageHit = -1, selectedIndex = 0;
    // Owns the rows. Being declared after the content and the viewport, they are destroyed before
    // them.
    std::vector<std::unique_ptr<ItemComponent>> items;
    // Weak, because a row can be deleted while it is selected; it then reads as null and must be
    // checked before use.
    juce::WeakReference<ItemComponent> selectedResult;
    juce::String searchText;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SearchResults)
};

/** One page of the documentation in the list of results. */
class MarkdownPreview::Topbar::SearchResults::ItemComponent final : public juce::Component
{
public:
    ItemComponent (const MarkdownDataBase::Item&, MarkdownPreview&);

    int layoutForWidth (int width);
    void gotoLink();

    void setHovered (bool shouldBeHovered);
    bool isHovered() const noexcept { return hovered; }
    const MarkdownDataBase::Item& getItem() const noexcept { return item; }

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    // A copy rather than a reference, so a row keeps its data when the database's items are
    // replaced.
    const MarkdownDataBase::Item item;
    MarkdownPreview& preview;
    MarkdownRenderer renderer;
    bool hovered = false, pressed = false;
    int titleWidth = 0, cachedHeight = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ItemComponent)
};
} // namespace vexa
