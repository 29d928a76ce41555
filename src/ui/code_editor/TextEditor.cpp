/*
 * Connects an editing view to a text document that outlives it, turning keys, selection changes
 * and document changes into edits, scrolling and repaints. A key passes the owner's functions
 * first and then the key handler; typed text goes through insert(), which performs one transaction
 * per selection. The document reports back through documentChanged() and selectionsChanged(),
 * where folds, the completion timer, markers and caret visibility catch up with the new state. The
 * typing flag carries the origin of a change from insert() to that update. Many paths end in
 * translateView (0, 0), a move by nothing that still applies the view's limits.
 */
#include "ui/code_editor/TextEditor.h"

#include "ui/code_editor/Autocomplete.h"

#include "ui/code_editor/EditorClipboard.h"
#include "ui/code_editor/EditorKeyHandler.h"
#include "ui/code_editor/TextRenderer.h"

namespace vxed
{
namespace
{
juce::CodeEditorComponent::ColourScheme makeDefaultScheme()
{
    juce::CodeEditorComponent::ColourScheme scheme;
    const std::pair<const char*, juce::uint32> types[] = {
        { "Error", 0xffbbbbbb },       { "Comment", 0xff77cc77 },     { "Keyword", 0xff77aaff },
        { "Operator", 0xffbbbbbb },    { "Identifier", 0xffdddddd },  { "Integer", 0xffddaadd },
        { "Float", 0xffeeaa00 },       { "String", 0xffdd8855 },      { "Bracket", 0xffffffff },
        { "Punctuation", 0xffcccccc }, { "Preprocessor Text", 0xffcc7777 }, { "ScopedStatement", 0xff88bec5 },
        { "Preprocessor Deactive", 0xff666666 },
    };

    for (auto& [name, colour] : types)
        scheme.set (name, juce::Colour (colour));

    return scheme;
}


} // namespace

// The key handler and the clipboard receive this editor while the members declared after them,
// such as the transform, caret and gutter, are not constructed yet. Their constructors may keep
// the reference but must not use those members.
TextEditor::TextEditor (TextDocument& d)
    : colourScheme (makeDefaultScheme()), document (d), keys (std::make_unique<EditorKeyHandler> (*this)),
      clipboard (std::make_unique<EditorClipboard> (*this)), renderer (std::make_unique<TextRenderer> (d))
{
    setWantsKeyboardFocus (true);
    setOpaque (true);
    // Children added later lie on top of earlier ones: the caret over the highlight, the gutter
    // over both, the scroll bars above them all.
    addAndMakeVisible (highlight);
    addAndMakeVisible (caret);
    addChildComponent (linebreakDisplay);
    setColour (juce::CaretComponent::caretColourId, juce::Colour (0xffdddddd));
    setColour (juce::CodeEditorComponent::defaultTextColourId, juce::Colour (0xffcecece));
    addAndMakeVisible (gutter);
    gutter.setColour (juce::CodeEditorComponent::lineNumberTextId, juce::Colours::white);
    highlight.setColour (juce::CodeEditorComponent::highlightColourId, juce::Colour (0xff33506e));
    addAndMakeVisible (verticalScrollBar);
    addAndMakeVisible (horizontalScrollBar);
    verticalScrollBar.addListener (this);
    horizontalScrollBar.addListener (this);
    verticalScrollBar.setAutoHide (false);
    scrollbarFader.addScrollBarToAnimate (verticalScrollBar);
    scrollbarFader.addScrollBarToAnimate (horizontalScrollBar);

    document.addSelectionListener (this);
    document.addChangeListener (this);
    document.getFoldManager().addListener (this);

    // Needs the renderer, which is handed the tokeniser here.
    setLanguageManager (std::make_unique<VexaScriptLanguageManager>());
    translateView (0.0f, 0.0f);
    startTimer (undoStepPauseMs);
}

TextEditor::~TextEditor()
{
    // The renderer holds a pointer to preprocessorDeactivatedRanges. That vector is declared after
    // the renderer and so is destroyed before it.
    renderer->setDeactivatedRanges (nullptr);

    if (tokenCollection != nullptr)
        tokenCollection->removeListener (this);

    // Turns weak references to this editor null before the rest is taken down. A tab stop Action
    // holds one and can stay in an undo history longer than the editor lives.
    masterReference.clear();
    currentSearchBox.reset();

    // The component keeps key listeners as plain pointers, so the popup is taken off the list
    // before it is deleted.
    if (currentAutoComplete != nullptr)
        removeKeyListener (currentAutoComplete.get());

    currentAutoComplete.reset();
    parameterSelections.clear();
    currentParameterSelection = nullptr;

    document.removeSelectionListener (this);
    document.removeChangeListener (this);
    document.removeFoldListener (this);
}

void TextEditor::setLanguageManager (std::unique_ptr<LanguageManager> manager)
{
    languageManager = std::move (manager);
    tokeniser.reset (languageManager != nullptr ? languageManager->createCodeTokeniser() : nullptr);
    // Must follow the reset directly: until this call the renderer still points to the tokeniser
    // that was just deleted.
    renderer->setTokeniser (tokeniser.get());

    if (languageManager != nullptr)
        languageManager->setupEditor (*this);

    rebuildFoldRanges();
    repaint();
}

//======================================================================================================================

bool TextEditor::insert (const juce::String& text)
{
    tokenHighlights.clearQuick();
    juce::ScopedValueSetter<bool> guard (updatingDisplayedRange, true), typingGuard (typing, true);

    // The tab stops stay while one of them is being typed into. Without any there is nothing to clear, and clearing
    // would record an empty undo step, take the focus and repaint on every key.
    if (currentParameterSelection == nullptr && ! parameterSelections.isEmpty())
        setParameterSelections ({}, nullptr, true);

    for (int i = 0; i < document.getNumSelections(); ++i)
    {
        Transaction t;
        t.replacedRange = document.getSelection (i);
        t.newText = text;
        // The callback is also given reversed edits, as the isReverse test in onTransaction()
        // shows, so the index is captured by value and still names its selection after the loop
        // has ended.
        t.makeUndoable (document, [this, i] (const Transaction& result) { onTransaction (i, result); })->perform();
    }

    ensureCaretVisible();
    tokenHighlights.clearQuick();
    // Cleared after the edits, so code that closes a bracket by itself has to set this flag after
    // insert() returns.
    keys->lastBracketAutoClosed = false;

    // Deleting opens no completion; it only updates one that is open.
    if (text.isEmpty() && currentAutoComplete == nullptr)
        autocompleteTimer.stopTimer();

    return true;
}

void TextEditor::onTransaction (int i, const Transaction& result)
{
    // An edit leaves its selection over the new text; its reverse leaves a caret after the inserted text.
    auto s = result.isReverse ? Selection (result.replacedRange.anchor) : result.replacedRange;
    document.setSelection (i, s, false);

    if (result.repaintArea.getWidth() > 0.0f && result.repaintArea.getHeight() > 0.0f)
        repaint();
}

bool TextEditor::navigateCarets (juce::ModifierKeys mods, Target target, Direction direction)
{
    keys->lastBracketAutoClosed = false;

    if (mods.isShiftDown() && mods.isCommandDown())
    {
        if (target == Target::whitespaceRun)
            return true;

        // When no line could be moved, control falls through to the Shift branch below and the key
        // extends the selections instead.
        if ((direction == Direction::nextRow || direction == Direction::previousRow) && moveLines (direction == Direction::nextRow))
            return true;
    }

    if (mods.isShiftDown())
        return extendSelections (target, direction);

    document.navigateSelections (target, direction, 2);
    keys->lastBracketAutoClosed = false;
    tokenHighlights.clearQuick();
    ensureCaretVisible();
    return true;
}

bool TextEditor::extendSelections (Target target, Direction direction)
{
    document.navigateSelections (target, direction, 0);
    ensureCaretVisible();
    tokenHighlights.clearQuick();
    return true;
}

bool TextEditor::selectAroundCarets (Target target)
{
    auto selections = document.getSelections();

    // Works on a copy and installs all selections in one call. A bare caret has both ends at the
    // same point, so moving the anchor back and the caret forward spreads them around it.
    for (auto& s : selections)
    {
        document.navigate (s.anchor, target, Direction::previousColumn);
        document.navigate (s.caret, target, Direction::nextColumn);
    }

    document.setSelections (selections, true);
    tokenHighlights.clearQuick();
    return true;
}

bool TextEditor::gotoDefinitionAt (Selection s)
{
    if (! gotoDefinition)
        return false;

    auto anchor = s.anchor == juce::Point<int>() ? document.getSelection (0).anchor : s.anchor;
    auto start = anchor, end = anchor;
    // The start goes back over the word and then over the expression before it, while the end goes
    // only to the end of the word. What follows the word is left out of the text passed on.
    document.navigate (start, Target::identifier, Direction::previousColumn);
    document.navigate (start, Target::expression, Direction::previousColumn);
    document.navigate (end, Target::identifier, Direction::nextColumn);
    // The x of a text position is its line, here and in searchResultsChanged().
    document.goToLine (gotoDefinition (start.x, document.getTextInSelection ({ start, end })), false);
    return true;
}

bool TextEditor::undo()
{
    // This is the history of the text; the caret history is separate, in
    // document.getUndoManager().
    document.getCodeDocument().undo();
    ensureCaretVisible();
    return true;
}

bool TextEditor::redo()
{
    document.getCodeDocument().redo();
    ensureCaretVisible();
    return true;
}

bool TextEditor::showSearch()
{
    // The mean of the two diagonal entries is the zoom: 1.5 and 1.5 give 1.5.
    auto scale = (std::abs (transform.mat00) + std::abs (transform.mat11)) * 0.5f;
    currentSearchBox = std::make_unique<SearchBoxComponent> (document, scale);
    addAndMakeVisible (*currentSearchBox);
    currentSearchBox->addSearchListener (this);

    auto h = getSearchBoxHeight();
    currentSearchBox->setBounds (0, getHeight() - h, getWidth(), h);

    if (auto first = document.getSelection (0); ! first.isCollapsed())
        currentSearchBox->getSearchField().setText (document.getTextInSelection (first), true);

    // JUCE expects a component to be showing when it grabs the focus, and a search can be opened
    // in an editor that is not.
    if (isShowing())
        currentSearchBox->getSearchField().grabKeyboardFocus();

    return true;
}

int TextEditor::getSearchBoxHeight() const
{
    auto scale = (std::abs (transform.mat00) + std::abs (transform.mat11)) * 0.5f;
    // With rows 20 high and a scale of 1.5 this gives 20 * 1.5 * 1.2 + 5 = 41 pixels, or the
    // editor's height if that is less.
    return juce::jmin (getHeight(), (int) (document.getRowHeight() * scale * 1.2f + 5.0f));
}

void TextEditor::closeSearch()
{
    currentSearchBox.reset();
    repaint();
}

void TextEditor::searchResultsChanged()
{
    if (document.getNumSelections() > 0)
    {
        auto line = document.getSelection (0).caret.x;
        auto first = getFirstRowOnScreen();

        if (line < first || line >= first + getNumDisplayedRows())
        {
            translation.y = -document.getLineY (juce::jmax (line - 4, 0), TextDocument::LinePart::slotTop) * zoomFactor;
            translateView (0.0f, 0.0f);
        }
    }

    tokenHighlights.clearQuick();
    repaint();
}

void TextEditor::clearTokenHighlights()
{
    tokenHighlights.clearQuick();
    repaint();
}

bool TextEditor::cut() { return clipboard->cut(); }
bool TextEditor::copy() { return clipboard->copy(); }
// After the edit, which starts the completion's timer as typing does.
bool TextEditor::paste()
{
    auto done = clipboard->paste();
    autocompleteTimer.stopTimer();
    return done;
}

bool TextEditor::moveLines (bool down)
{
    auto moved = clipboard->moveLines (down);

    // Only a real move edits the text and so starts the timer. Without one, a completion that is
    // already pending may still run.
    if (moved)
        autocompleteTimer.stopTimer();

    return moved;
}

//======================================================================================================================

void TextEditor::selectionsChanged()
{
    caret.resetBlink();
    // Read only when the selections change, so currentParameterSelection has to be set before them
    // for the highlight to match.
    highlight.setVisible (currentParameterSelection == nullptr);
    highlight.updateSelections();
    updateBracketMatch();
    ensureCaretVisible();
    repaint();
}

void TextEditor::documentChanged (juce::Range<int> lines, bool)
{
    if (! isInactive())
        updateAfterTextChange (lines);
}

void TextEditor::updateAfterTextChange (juce::Range<int> lines)
{
    // Skips everything below, fold ranges and markers included, so a text changed under this flag
    // needs a later call here to catch up.
    if (insertingAutocomplete)
        return;

    // The document has laid out the changed lines already; an empty range asks for everything again.
    if (lines.isEmpty())
        document.invalidate ({});

    // Fold ranges are built again only when lines came or went; within a line their positions follow by themselves.
    if (lines.isEmpty() || lines.getLength() > 1)
        rebuildFoldRanges();

    tokenHighlights.clearQuick();

    // A change over the whole text (a new text loaded) opens nothing by itself. Typing in a document of one line
    // changes all its lines too, and must still complete.
    auto numLines = juce::jmax (1, document.getCodeDocument().getNumLines());
    // The end of a range is exclusive. In a text of ten lines, 0 to 10 is the whole text and 0 to
    // 1 is not; in a text of one line, 0 to 1 is, and only the typing flag lets completion start.
    auto wholeText = lines.getStart() == 0 && lines.getEnd() >= numLines;

    // Nor does a completion that typing asked for just before open on it.
    if (! lines.isEmpty() && (typing || ! wholeText))
        autocompleteTimer.restart();
    else if (! lines.isEmpty())
        autocompleteTimer.stopTimer();

    // The text may have become shorter than the scroll position allows.
    translateView (0.0f, 0.0f);

    if (currentError != nullptr)
        currentError->updateGeometry();

    for (auto& marker : errorMarkers)
        marker->updateGeometry();
}

void TextEditor::setCurrentError (std::unique_ptr<ErrorMarker> marker)
{
    currentError = std::move (marker);
    repaint();
}

void TextEditor::addErrorMarker (std::unique_ptr<ErrorMarker> marker)
{
    errorMarkers.push_back (std::move (marker));
    repaint();
}

void TextEditor::clearErrorMarkers()
{
    errorMarkers.clear();
    repaint();
}

void TextEditor::setPreprocessorDeactivatedRanges (const juce::Array<juce::Range<int>>& ranges)
{
    preprocessorDeactivatedRanges.clear();

    for (auto r : ranges)
    {
        for (auto index : { r.getStart(), r.getEnd() })
        {
            // Stored flat, start and end in turn: the ranges 10 to 20 and 40 to 50 become 10, 20,
            // 40, 50. A maintained position moves with later edits, and the code document keeps
            // its address, so each one lives on the heap where growth of the vector cannot move
            // it.
            preprocessorDeactivatedRanges.push_back (std::make_unique<juce::CodeDocument::Position> (document.getCodeDocument(), index));
            preprocessorDeactivatedRanges.back()->setPositionMaintained (true);
        }
    }

    renderer->setDeactivatedRanges (&preprocessorDeactivatedRanges);
    repaint();
}

// Keys at 0, 600 and 1200 ms share one undo step, which ends at 2200 ms. The timer goes on firing
// while idle; that adds no empty steps, as a transaction is recorded only once an action is
// performed in it.
void TextEditor::timerCallback()
{
    document.getCodeDocument().newTransaction();
    document.getUndoManager().beginNewTransaction();
}

void TextEditor::foldingChanged (FoldableLineRange::WeakPtr) { translateView (0.0f, 0.0f); }

void TextEditor::rebuildFoldRanges()
{
    if (languageManager != nullptr)
        document.getFoldManager().setRanges (languageManager->createFoldRanges (document.getCodeDocument()));
}

// The transform leads from document to component, so a point on screen needs its inverse. If it
// doubles and then shifts by (50, -100), the point (150, 100) is (50, 100) in the document.
juce::Point<float> TextEditor::toDocument (juce::Point<float> p) const { return p.transformedBy (transform.inverted()); }

juce::Point<int> TextEditor::positionAt (juce::Point<float> p) const { return document.positionFromPoint (toDocument (p)); }

//======================================================================================================================

bool TextEditor::keyPressed (const juce::KeyPress& key)
{
    // Every key drops a pending completion. If the key changes the text, updateAfterTextChange()
    // starts the timer anew, so moving the caret away opens nothing.
    autocompleteTimer.stopTimer();
    tooltipManager.hide();

    // Calling an empty std::function throws, hence the test of f. A key consumed here returns
    // before the timer restarts and does not prolong the undo step.
    for (auto& f : keyPressFunctions)
        if (f && f (key))
            return true;

    // Typing without a pause is one undo step: every key puts the step's end off again.
    startTimer (undoStepPauseMs);
    caret.resetBlink();
    return keys->keyPressed (key);
}
} // namespace vxed
