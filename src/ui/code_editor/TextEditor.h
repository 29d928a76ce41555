#pragma once

#include "ui/code_editor/CaretLayer.h"
#include "ui/code_editor/ErrorMarker.h"
#include "ui/code_editor/GutterComponent.h"
#include "ui/code_editor/HighlightComponent.h"
#include "ui/code_editor/LanguageManager.h"
#include "ui/code_editor/ParameterSelection.h"
#include "ui/code_editor/SearchBoxComponent.h"
#include "ui/code_editor/TextDocument.h"
#include "ui/code_editor/TokenCollection.h"
#include "ui/code_editor/TooltipWithArea.h"
#include "ui/markdown/ComponentWithDocumentation.h"
#include "ui/style/ScrollbarFader.h"

namespace vxed
{
class EditorKeyHandler;
class EditorClipboard;
class TextRenderer;
class Autocomplete;

/** The code editor component: one TextDocument shown through a zoomable, scrollable view, with several carets,
    typing, bracket pairing, indentation, folding and undo. It does not own the document, which must outlive it.
    The work is shared with collaborators, one subject each: keys (EditorKeyHandler), clipboard and line moves
    (EditorClipboard) and text drawing (TextRenderer). Message thread only. */
class TextEditor : public juce::Component,
                   public Selection::Listener,
                   public TextDocument::ChangeListener,
                   public FoldableLineRange::Listener,
                   public juce::ScrollBar::Listener,
                   public TokenCollection::Listener,
                   public SearchBoxComponent::Listener,
                   public TooltipWithArea::Client,
                   public juce::Timer,
                   public vexa::ComponentWithDocumentation
{
public:
    using Target = TextDocument::Target;
    using Direction = TextDocument::Direction;

    /** Shows the document with the script language. */
    explicit TextEditor (TextDocument&);
    ~TextEditor() override;

    TextDocument& getTextDocument() noexcept { return document; }

    /** The language brings the tokeniser and the fold ranges; null means plain text without folds. */
    void setLanguageManager (std::unique_ptr<LanguageManager>);
    LanguageManager* getLanguageManager() const noexcept { return languageManager.get(); }
    juce::CodeTokeniser* getTokeniser() const noexcept { return tokeniser.get(); }
    juce::ScrollBar& getVerticalScrollBar() noexcept { return verticalScrollBar; }

    // Editing ----------------------------------------------------------------------------------------------------

    /** The one way text changes: every selection's text becomes this text, one transaction each; every caret ends
        after its insertion. Always true. */
    bool insert (const juce::String& text);

    /** Moves every caret; without Shift each selection collapses onto its caret. */
    bool navigateCarets (juce::ModifierKeys, Target, Direction);

    /** Moves every caret, keeping the anchors. */
    bool extendSelections (Target, Direction);

    /** Selects the unit around every caret: the whole document, the caret lines, the word. */
    bool selectAroundCarets (Target);

    /** Asks gotoDefinition for the line of the expression at the selection's anchor (the first selection's when
        the anchor is (0, 0)) and goes there; false without gotoDefinition. */
    bool gotoDefinitionAt (Selection);

    bool undo();
    bool redo();

    /** A pause in typing this long ends the undo step of the text and of the caret history. */
    static constexpr int undoStepPauseMs = 1000;

    /** Begins new undo steps; the timer restarts with every key, so it fires after a pause in typing. */
    void timerCallback() override;

    // Autocomplete and tab stops ---------------------------------------------------------------------------------

    /** Opens, updates, moves or closes the popup for the word at the caret. Without force it opens only when the
        token collection has a match, or after a member access. */
    void updateAutocomplete (bool force);
    Autocomplete* getAutocompletePopup() const noexcept { return currentAutoComplete.get(); }

    /** Turns completion off and deletes an open popup. */
    void disableAutocomplete();

    /** Shares the collection when the language manager's id is languageId; adds the language's providers when
        providersPending, and clears it. Always false, so that a walk over many editors visits all of them. */
    bool attachTokenCollectionIfLanguage (const juce::Identifier& languageId, TokenCollection::Ptr,
                                          bool& providersPending);
    TokenCollection::Ptr getTokenCollection() const noexcept { return tokenCollection; }

    /** The documentation link of the popup's selected entry; empty without one. */
    vexa::DocLink getDocumentationLink() const override;

    void stopAutocompleteTimer() { autocompleteTimer.stopTimer(); }
    bool isAutocompleteTimerRunning() const noexcept { return autocompleteTimer.isTimerRunning(); }
    juce::Timer& getAutocompleteTimer() noexcept { return autocompleteTimer; }

    /** Closes the popup and inserts an accepted entry in place of the word at the caret. The ranges of its
        arguments, relative to the text, become tab stops. Posted to the message loop when async; nothing happens
        once the popup or the editor is gone by then. */
    void closeAutocomplete (bool async, const juce::String& text, const juce::Array<juce::Range<int>>& ranges);


    /** Installs the tab stops and the active one, through the code document's undo history when useUndo. */
    void setParameterSelections (const ParameterSelection::List&, ParameterSelection::Ptr current, bool useUndo);
    const ParameterSelection::List& getParameterSelections() const noexcept { return parameterSelections; }
    ParameterSelection::Ptr getCurrentParameterSelection() const noexcept { return currentParameterSelection; }

    /** To the next tab stop; after the last one the caret goes behind the inserted entry. False without a stop. */
    bool selectNextParameter();
    bool setCurrentParameter (int index);
    void clearParameterSelections();

    bool autocompleteEnabled = true;

    /** The timer opens the popup by itself after typing. */
    bool showAutocompleteAutomatically = true;

    /** The popup then filters and shows the expression in front of the word with it. */
    bool autocompleteIncludesPreviousToken = false;

    // Errors and tooltips ----------------------------------------------------------------------------------------

    /** The error drawn with a band, which Ctrl+E selects; null clears it. */
    void setCurrentError (std::unique_ptr<ErrorMarker>);
    ErrorMarker* getCurrentError() const noexcept { return currentError.get(); }
    void addErrorMarker (std::unique_ptr<ErrorMarker>);
    void clearErrorMarkers();

    /** The text of getTooltip(). */
    juce::String getTooltipText (juce::Point<float> p) { return getTooltip (p).text; }
    std::function<juce::String (const juce::String& word, int line)> tokenTooltipFunction;

    /** For a point of the component: a tab stop's first text below the stop, an error's message below the error, or
        what tokenTooltipFunction says of the word under it, below the word. An empty text for none. */
    TooltipWithArea::Data getTooltip (juce::Point<float>) override;
    TooltipWithArea& getTooltipManager() noexcept { return tooltipManager; }

    /** Text inside these ranges is drawn as deactivated preprocessor text. */
    void setPreprocessorDeactivatedRanges (const juce::Array<juce::Range<int>>& characterRanges);

    /** A hidden editor of a large shared document ignores edits until activate() lays it out again. */
    bool isInactive() const;
    void activate();

    // Search -----------------------------------------------------------------------------------------------------

    /** Opens a new search bar at the bottom, filled with the first selection's text. */
    bool showSearch();
    SearchBoxComponent* getSearchBox() const noexcept { return currentSearchBox.get(); }
    void closeSearch();

    /** Scrolls the first selection into view when it lies outside the lines on screen. */
    void searchResultsChanged() override;

    // Clipboard --------------------------------------------------------------------------------------------------

    bool cut();
    bool copy();
    bool paste();

    /** Moves the lines of the selections up or down by one. */
    bool moveLines (bool down);

    // View -------------------------------------------------------------------------------------------------------

    /** Multiplies the zoom, kept within 0.5 and 4, so that the caret row (or the first row on screen, when the
        caret is off screen) keeps its height on the screen. */
    void zoomBy (float factor);

    /** The same anchoring, without a limit. */
    void setZoomFactor (float);
    float getZoomFactor() const noexcept { return zoomFactor; }

    /** Scrolls by dy pixels, kept within the text; the horizontal position follows xOffset. */
    void translateView (float dx, float dy);

    /** Puts the top of the line at the top of the view. */
    void scrollToRow (int line);
    void centreOnRow (float line);
    int getFirstRowOnScreen() const;
    int getNumDisplayedRows() const;

    /** Scrolls the last caret into view and opens a fold that hides it. */
    void ensureCaretVisible();

    void setLineBreaksEnabled (bool);

    /** Inside a full editor, the first lines of the ranges around the top of the view are drawn as headers. */
    bool showStickyLines = false;
    const juce::Array<int>& getStickyLines() const noexcept { return stickyLines; }
    bool isLineBreakEnabled() const noexcept { return linebreakEnabled; }

    std::function<void (FocusChangeType, bool gained)> onFocusChange;

    /** Document coordinates to component coordinates. */
    const juce::AffineTransform& getTransform() const noexcept { return transform; }

    /** The width left of the text that the gutter takes, in component pixels. */
    float getGutterWidth() const noexcept { return gutter.getGutterWidth(); }
    GutterComponent& getGutter() noexcept { return gutter; }
    CaretLayer& getCaretLayer() noexcept { return caret; }

    /** Breakpoints are drawn as outlines again. */
    void disarmBreakpoints() { gutter.disarmBreakpoints(); }

    /** The position under a point of the component. */
    juce::Point<int> positionAt (juce::Point<float>) const;

    // Hooks for the owner ----------------------------------------------------------------------------------------

    /** Asked first for every key; the first that returns true consumes it. */
    juce::Array<std::function<bool (const juce::KeyPress&)>> keyPressFunctions;

    /** May add items to the context menu; the first result function that returns true handles the choice. */
    juce::Array<std::function<void (TextEditor&, juce::PopupMenu&, const juce::MouseEvent&)>> popupMenuFunctions;
    juce::Array<std::function<bool (TextEditor&, int result)>> popupMenuResultFunctions;

    /** Resolves the line that defines an expression for the "goto_definition" key; empty leaves the key alone. */
    std::function<int (int line, const juce::String& expression)> gotoDefinition;

    /** Clicks then only clear the occurrence highlights. */
    bool mouseInputDisabled = false;

    /** The context menu that a right click shows, with the owner's items added. */
    juce::PopupMenu createContextMenu (const juce::MouseEvent&);

    /** Offers the chosen id to the owner's result functions in turn; when none takes it, the built-in action runs. */
    void handleContextMenuResult (int result);

    /** Runs the built-in action of a context-menu item: cut, copy, paste, undo, caret history, folding. */
    void performPopupMenuAction (int result);

    /** The bookmark menu that a middle or Shift+right click shows: the custom bookmarks, the item that adds one, and
        the fold ranges at the top level with their children. */
    juce::PopupMenu createBookmarkMenu();

    /** Runs the choice of the bookmark menu: its row comes to the top of the view, or -1 adds a bookmark comment
        at every caret with its title selected. */
    void performBookmarkMenuAction (int result);

    /** A closing bracket stands before the first caret: it is framed, with its partner or in red without one. */
    bool isBracketMatchShown() const noexcept { return bracketMatchShown; }

    /** The occurrences of the double-clicked word. */
    const juce::Array<Selection>& getTokenHighlights() const noexcept { return tokenHighlights; }
    void clearTokenHighlights();

    /** A typed tab character is inserted instead of being ignored. */
    bool insertTabCharacter = false;

    juce::CodeEditorComponent::ColourScheme colourScheme;
    bool tokenColouringEnabled = true;

    // Component --------------------------------------------------------------------------------------------------

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseMagnify (const juce::MouseEvent&, float scaleFactor) override;
    juce::MouseCursor getMouseCursor() override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

    void selectionsChanged() override;
    void visibleLinesChanged (juce::Range<int>) override;
    void documentChanged (juce::Range<int> lines, bool wasAdded) override;
    void foldingChanged (FoldableLineRange::WeakPtr) override;
    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;

    void tokenListChanged() override {}

    /** From the rebuilding thread: token colours are dimmed while the collection rebuilds. */
    void rebuildStateChanged (bool isRunning) override;

private:
    /** Runs updateAutocomplete once, shortly after typing. */
    struct AutocompleteTimer : public juce::Timer
    {
        explicit AutocompleteTimer (TextEditor& e) : editor (e) {}

        /** 30 ms while a popup is open, else 400 ms when the popup opens by itself; otherwise left alone. */
        void restart();
        void timerCallback() override;
    
        TextEditor& editor;
    };

    /** A change of the tab stops, undone with the text. */
    class Action : public juce::UndoableAction
    {
    public:
        Action (TextEditor&, const ParameterSelection::List&, ParameterSelection::Ptr);

        bool perform() override;
        bool undo() override;

    private:
        juce::WeakReference<TextEditor> editor;
        ParameterSelection::List oldSelections, newSelections;
        ParameterSelection::Ptr oldCurrent, newCurrent;
    };

    friend class EditorKeyHandler;
    friend class EditorClipboard;

    void updateViewTransform();
    void updateLineBreakWidth();
    juce::Rectangle<float> getVisibleDocumentBounds() const;
    void anchoredZoom (float newZoom);
    void rebuildFoldRanges();
    void onTransaction (int selectionIndex, const Transaction&);
    juce::Point<float> toDocument (juce::Point<float>) const;
    void paintParameterSelections (juce::Graphics&);
    void paintTokenHighlights (juce::Graphics&);
    void paintCurrentError (juce::Graphics&);
    void paintInlineHints (juce::Graphics&);
    void paintDotBlocks (juce::Graphics&);
    void paintStickyLines (juce::Graphics&);
    void updateBracketMatch();
    juce::Rectangle<float> getBracketFrame (juce::Point<int>) const;
    void updateAfterTextChange (juce::Range<int> lines);
    /** A row of the view's scale, and some room: the search box's height. */
    int getSearchBoxHeight() const;
    void showContextMenu (const juce::MouseEvent&);
    void showBookmarkMenu();
    void addBookmarkComment();
    void highlightOccurrences();
    void closeAutocompleteNow (const juce::String& text, juce::Array<juce::Range<int>> ranges);

    TextDocument& document;
    std::unique_ptr<LanguageManager> languageManager;
    std::unique_ptr<juce::CodeTokeniser> tokeniser;
    std::unique_ptr<EditorKeyHandler> keys;
    std::unique_ptr<EditorClipboard> clipboard;
    std::unique_ptr<TextRenderer> renderer;

    juce::AffineTransform transform;
    juce::Point<float> translation;
    float zoomFactor = 1.0f, xOffset = 0.0f;
    bool linebreakEnabled = false;
    int lineBreakWidth = 0;
    vexa::ScrollbarFader scrollbarFader;
    juce::ScrollBar verticalScrollBar { true }, horizontalScrollBar { false };
    bool scrollBarsUpdating = false, updatingDisplayedRange = false;
    juce::Array<Selection> tokenHighlights;
    juce::Array<int> stickyLines;

    TokenCollection::Ptr tokenCollection;
    std::unique_ptr<Autocomplete> currentAutoComplete;
    juce::ComponentAnimator autocompleteFader; // ends with the editor, as the desktop's does not
    AutocompleteTimer autocompleteTimer { *this };
    std::atomic<bool> tokenColouringSuppressed { false };
    Selection autocompleteRange;
    bool insertingAutocomplete = false;

    /** Set while insert() changes the text: the change is the user's own. */
    bool typing = false;
    ParameterSelection::List parameterSelections;
    ParameterSelection::Ptr currentParameterSelection;
    std::unique_ptr<juce::CodeDocument::Position> parameterSelectionEnd;

    TooltipWithArea tooltipManager { *this };
    HighlightComponent highlight { document };
    CaretLayer caret { document };
    LineBreakStrip linebreakDisplay { document };
    GutterComponent gutter { document };
    std::unique_ptr<SearchBoxComponent> currentSearchBox;

    std::unique_ptr<ErrorMarker> currentError;
    std::vector<std::unique_ptr<ErrorMarker>> errorMarkers;
    std::vector<std::unique_ptr<juce::CodeDocument::Position>> preprocessorDeactivatedRanges;
    bool bracketMatchShown = false;
    Selection matchingBracket, caretBracket;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TextEditor)
    JUCE_DECLARE_NON_COPYABLE (TextEditor)
};
} // namespace vxed
