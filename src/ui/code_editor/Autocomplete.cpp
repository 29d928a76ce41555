/*
 * Runs the completion list of the code editor, from filtering tokens to handing over the chosen
 * text. The constructor takes one snapshot of tokens and document words, and setInput() filters,
 * ranks and rebuilds the rows from it for each new word. The selected index and the range of shown
 * rows are the shared state: keys change the first, the wheel and scrollbar the second, and
 * refreshSelection() brings them together again. Keys and clicks end in the editor's
 * closeAutocomplete(), which may delete the list. The help popup follows the list's position and
 * selection.
 */
#include "ui/code_editor/Autocomplete.h"

#include "ui/code_editor/SimpleDocumentTokenProvider.h"
#include "ui/code_editor/TextEditor.h"
#include "ui/markdown/docs/MarkdownHelpButton.h"
#include "ui/style/Fonts.h"

namespace vxed
{
namespace
{
// The scan in setInput() stops once the count has passed this. Each match becomes a child
// component, so a short or empty input could otherwise build a very long list.
constexpr int maxMatches = 8192;

// Averages the two diagonal entries, so a uniform scale of 1.5 gives 1.5. Translation has no
// influence.
float scaleOf (const juce::AffineTransform& t) { return (std::abs (t.mat00) + std::abs (t.mat11)) * 0.5f; }

/** Contains the input, not local, starts with the input, priority, then text without regard to case. */
struct Ranking
{
    // Each test decides only when the two tokens differ in it, which keeps the order consistent,
    // as std::sort requires. contains() and startsWith() respect case, so for the input "get",
    // "getValue" comes before "Getter".
    bool operator() (const TokenCollection::Token::Ptr& a, const TokenCollection::Token::Ptr& b) const
    {
        auto aContains = a->text.contains (input), bContains = b->text.contains (input);

        if (aContains != bContains)
            return aContains;

        auto aLocal = a->priority == TokenCollection::Token::localPriority;
        auto bLocal = b->priority == TokenCollection::Token::localPriority;

        if (aLocal != bLocal)
            return bLocal;

        auto aStarts = a->text.startsWith (input), bStarts = b->text.startsWith (input);

        if (aStarts != bStarts)
            return aStarts;

        if (a->priority != b->priority)
            return a->priority > b->priority;

        return a->text.compareIgnoreCase (b->text) < 0;
    }

    // A reference, so the string must outlive the sort.
    const juce::String& input;
};
} // namespace

Autocomplete::Autocomplete (TokenCollection::Ptr c, const juce::String& input, const juce::String& previousToken,
                            int lineNumber, TextEditor& e)
    : collection (c), editor (&e)
{
    // The collection may be null; the list then offers only the words of the document. Later
    // changes to either source do not reach this snapshot.
    if (collection != nullptr)
        tokenSnapshot = collection->copyTokens();

    addDocumentWords (tokenSnapshot, e.getTextDocument().getCodeDocument());
    addAndMakeVisible (scrollbar);
    // If nothing matches, this already schedules the close, which runs from the message loop after
    // the constructor has returned.
    setInput (input, previousToken, lineNumber);
    scrollbar.addListener (this);
}

Autocomplete::~Autocomplete()
{
    scrollbar.removeListener (this);
    // The popup refers to this list and unregisters from it when destroyed, so it has to go while
    // the list is still whole.
    helpPopup.reset();
}

float Autocomplete::getEditorScale() const { return editor != nullptr ? scaleOf (editor->getTransform()) : 1.0f; }

// Rounded to whole pixels so that rows stack without gaps: a scale of 1.25 gives 35, and 1.1 gives
// 31 from 30.8.
int Autocomplete::getItemHeight() const { return (int) std::nearbyint (28.0f * getEditorScale()); }

TokenCollection::Token::Ptr Autocomplete::getSelectedToken() const
{
    // OwnedArray returns null for an index out of range, so an empty list simply has no selected
    // token.
    if (auto* item = items[selectedIndex])
        return item->token;

    return nullptr;
}

juce::String Autocomplete::getSelectedInsertText() const
{
    auto t = getSelectedToken();
    return t != nullptr ? t->getInsertText (currentInput) : juce::String();
}

juce::Array<juce::Range<int>> Autocomplete::getSelectedArgumentRanges() const
{
    auto t = getSelectedToken();
    return t != nullptr ? t->getArgumentRanges (currentInput) : juce::Array<juce::Range<int>>();
}

void Autocomplete::setInput (const juce::String& input, const juce::String& previousToken, int lineNumber)
{
    // The joined text serves the labels, the insert text and the check for a finished word.
    // Matching and ranking below still use the bare input.
    auto includePrevious = editor != nullptr && editor->autocompleteIncludesPreviousToken;
    currentInput = includePrevious ? previousToken + input : input;

    juce::String previouslySelected;

    // Must be read before the rows are cleared, since the selected token is found through them.
    if (auto t = getSelectedToken())
        previouslySelected = t->getInsertText (currentInput);

    items.clear();
    selectedIndex = 0;

    std::vector<TokenCollection::Token::Ptr> matches;
    matches.reserve (maxMatches);

    for (auto* t : tokenSnapshot)
    {
        if (t->matches (input, previousToken, lineNumber))
            matches.push_back (t);

        if ((int) matches.size() > maxMatches)
            break;
    }

    // With an empty input the matches keep the order of the snapshot.
    if (input.isNotEmpty() && matches.size() >= 2)
        std::sort (matches.begin(), matches.end(), Ranking { input });

    for (auto& t : matches)
    {
        if (t->text == previouslySelected)
            selectedIndex = items.size();

        addAndMakeVisible (items.add (new Item (t, currentInput)));
    }

    auto numRows = items.size();

    if (numRows > maxShownRows)
    {
        // Starts the window at the selected row, then pulls it back if it runs past the end: with
        // 20 rows and row 16 selected, 16 to 23 becomes 13 to 20.
        shownRange = { selectedIndex, selectedIndex + maxShownRows };

        if (shownRange.getEnd() >= numRows)
            shownRange = shownRange.movedToEndAt (numRows);
    }
    else
        shownRange = { 0, numRows };

    // The limits come first because the scrollbar clips its current range, set in
    // refreshSelection(), to them.
    scrollbar.setRangeLimits (0.0, (double) numRows);
    refreshSelection();

    // Nothing is left to complete when no row matches or the only match is exactly what has been
    // typed.
    if (numRows == 0 || (numRows == 1 && items[0]->token->text == currentInput))
    {
        closeLater();
        return;
    }

    auto font = vexa::fonts::monospace (16.0f * getEditorScale());
    int width = 0;

    // The 20 extra pixels cover the 10 that the scrollbar may take in resized() and the 10 that
    // the row's label leaves free at its sides.
    for (auto* item : items)
        width = juce::jmax (width, (int) std::ceil (font.getStringWidthFloat (item->token->text)) + 20);

    // A change of size also notifies the help popup, which then moves to the new bottom edge.
    setSize (width, shownRange.getLength() * getItemHeight());
    resized();
    repaint();
}

void Autocomplete::moveSelection (bool down, int step)
{
    // Clamps instead of wrapping: with 10 rows, a step of 7 down from row 5 ends at row 9. On an
    // empty list, moving down gives -1, which getSelectedToken() treats as no selection.
    selectedIndex = down ? juce::jmin (items.size() - 1, selectedIndex + step) : juce::jmax (0, selectedIndex - step);
    refreshSelection();
}

void Autocomplete::moveShownRangeTo (int start)
{
    // Keeps the window's length and clamps the end before the start. With 10 rows and 7 shown, a
    // start of 8 becomes 3 and a start of -2 becomes 0.
    shownRange = shownRange.movedToStartAt (start);

    if (shownRange.getEnd() >= items.size())
        shownRange = shownRange.movedToEndAt (items.size());

    if (shownRange.getStart() < 0)
        shownRange = shownRange.movedToStartAt (0);
}

void Autocomplete::refreshSelection()
{
    if (shownRange.isEmpty())
    {
        helpPopup.reset();
        return;
    }

    // Scrolls only as far as needed: when row 7 is selected while rows 0 to 6 are shown, the
    // window becomes rows 1 to 7.
    if (selectedIndex < shownRange.getStart())
        shownRange = shownRange.movedToStartAt (selectedIndex);
    else if (selectedIndex >= shownRange.getEnd())
        shownRange = shownRange.movedToEndAt (selectedIndex + 1);

    if (shownRange.getEnd() > items.size())
        shownRange = shownRange.movedToEndAt (items.size());
    if (shownRange.getStart() < 0)
        shownRange = shownRange.movedToStartAt (0);

    scrollbar.setCurrentRange (shownRange.getStart(), shownRange.getLength(), juce::sendNotificationAsync);

    // The popup is added to the list's parent, not to the list, so it cannot exist before the list
    // has a parent. It takes over the list's transform to appear at the same scale.
    if (keyPressSeen && helpPopup == nullptr && getParentComponent() != nullptr)
    {
        helpPopup = std::make_unique<HelpPopup> (*this);
        getParentComponent()->addAndMakeVisible (*helpPopup);
        helpPopup->setTransform (getTransform());
    }

    if (helpPopup != nullptr)
    {
        helpPopup->componentMovedOrResized (*this, true, true);
        helpPopup->showSelectedHelp();
        // Measures again, now with the text just set; otherwise the popup would keep the height of
        // the previous token's help.
        helpPopup->componentMovedOrResized (*this, true, true);
    }

    resized();
    repaint();
}

void Autocomplete::closeLater()
{
    setSize (0, 0);

    // Deferred because setInput() is still running on this object when it asks for the close. The
    // safe pointer turns the callback into a no-op if the list has been deleted in the meantime.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<Autocomplete> (this)] {
        if (safe != nullptr)
            if (auto* e = safe->getEditor())
                e->closeAutocomplete (false, {}, {});
    });
}

void Autocomplete::resized()
{
    auto area = getLocalBounds();
    scrollbar.setVisible (items.size() != shownRange.getLength());

    // Limited to the available width, which is zero after closeLater().
    if (scrollbar.isVisible())
        scrollbar.setBounds (area.removeFromRight (juce::jmin (area.getWidth(), 10)));

    auto h = getItemHeight();

    // Rows outside the window get positions above or below the list and are clipped: with the
    // window starting at row 3 and a height of 28, row 2 lies at -28.
    for (int i = 0; i < items.size(); ++i)
        items[i]->setBounds (0, (i - shownRange.getStart()) * h, area.getWidth(), h);
}

void Autocomplete::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff282828)); }

void Autocomplete::paintOverChildren (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff222222));
    g.drawRect (getLocalBounds(), 1);
}

void Autocomplete::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // The step is truncated on its own, so that a notch moves as many rows down as up.
    moveShownRangeTo (shownRange.getStart() - (int) (8.0f * wheel.deltaY));
    // No notification is needed, as the window has already moved. The selection stays, so the
    // selected row can scroll out of view until refreshSelection() brings it back.
    scrollbar.setCurrentRange (shownRange.getStart(), shownRange.getLength(), juce::dontSendNotification);
    resized();
}

void Autocomplete::scrollBarMoved (juce::ScrollBar*, double newRangeStart)
{
    // Fractions are dropped, so 3.7 shows row 3 first. Calling refreshSelection() here would pull
    // the window back to the selected row.
    shownRange = shownRange.movedToStartAt ((int) newRangeStart);
    resized();
}

bool Autocomplete::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Lets the next refreshSelection() create the help popup. Returning true from this method
    // consumes the key; returning false passes it on to the other handlers.
    keyPressSeen = true;
    auto* e = editor.get();

    if (e == nullptr)
        return false;

    auto mods = key.getModifiers();
    auto plain = ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isCommandDown() && ! mods.isAltDown();
    auto code = key.getKeyCode();

    // With a modifier held, none of these keys acts on the list.
    if (plain)
    {
        if (code == juce::KeyPress::returnKey)
        {
            // The result decides whether the insert text is handed over with its argument ranges
            // or without them. closeAutocomplete() may delete this list, so no member is touched
            // after it.
            if (e->selectNextParameter())
                e->closeAutocomplete (false, getSelectedInsertText(), {});
            else
                e->closeAutocomplete (true, getSelectedInsertText(), getSelectedArgumentRanges());

            return true;
        }

        if (code == juce::KeyPress::escapeKey)
        {
            e->closeAutocomplete (true, {}, {});
            return true;
        }

        if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
        {
            // Closes the list without inserting anything, yet leaves the key unconsumed so that it
            // can still move the caret.
            e->closeAutocomplete (true, {}, {});
            return false;
        }

        if (code == juce::KeyPress::pageDownKey || code == juce::KeyPress::pageUpKey)
        {
            moveSelection (code == juce::KeyPress::pageDownKey, maxShownRows);
            e->repaint();
            return false;
        }

        if (code == juce::KeyPress::downKey || code == juce::KeyPress::upKey)
        {
            moveSelection (code == juce::KeyPress::downKey, 1);
            return true;
        }
    }

    e->repaint();
    return false;
}

//======================================================================================================================

Autocomplete::Item::Item (TokenCollection::Token::Ptr t, const juce::String& i) : token (t), input (i)
{
    // paint() reads the hover and button state, so a change in either must trigger a repaint.
    setRepaintsOnMouseActivity (true);
}

bool Autocomplete::Item::isSelected() const
{
    // The selection lives only in the list, so moving it needs no update of the rows beyond a
    // repaint.
    if (auto* popup = findParentComponentOfClass<Autocomplete>())
        return popup->getItem (popup->getSelectedIndex()) == this;

    return false;
}

juce::AttributedString Autocomplete::Item::buildLabel() const
{
    auto* popup = findParentComponentOfClass<Autocomplete>();
    auto height = 16.0f * (popup != nullptr ? popup->getEditorScale() : 1.0f);
    auto plain = vexa::fonts::fromName ("Consolas", height);

    // The bold face of the embedded code font: a style flag would send JUCE to the installed fonts.
    auto bold = vexa::fonts::monospaceBold (height);

    auto& text = token->text;
    // The search ignores case but the label keeps the token's spelling: for "getValue" and the
    // input "val", k is 3, and the parts are "get", bold "Val" and "ue". An empty input leaves the
    // whole text dim.
    auto k = input.isEmpty() ? 0 : text.toLowerCase().indexOf (input.toLowerCase());
    auto n = input.length();
    auto boldStart = juce::jmax (0, k);
    auto boldEnd = juce::jmin (text.length(), k + n);

    juce::AttributedString s;
    auto dim = juce::Colours::white.withAlpha ((juce::uint8) 0xb2);

    if (k > 0)
        s.append (text.substring (0, k), plain, dim);

    s.append (text.substring (boldStart, boldEnd), bold, juce::Colours::white);
    s.append (text.substring (juce::jmax (boldStart, boldEnd)), plain, dim);
    s.setJustification (juce::Justification::left);
    return s;
}

void Autocomplete::Item::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff373737));

    auto background = juce::Colour (isMouseOver() ? 0xff4c4c4c : 0xff444444);

    if (isMouseButtonDown())
        background = background.brighter (0.1f);

    auto stripe = juce::jmin (getWidth(), 3);
    // The bottom pixel is left out, so the darker fill shows as a line between rows.
    auto area = juce::Rectangle<int> (stripe, 0, getWidth() - stripe, getHeight() - 1);
    g.setColour (background);
    g.fillRect (area);

    // Painted over the hover colour, so a selected row looks the same with or without the mouse on
    // it.
    if (isSelected())
    {
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff666666), 0.0f, juce::Colour (0xff555555),
                                                           (float) getHeight()));
        g.fillRect (area);
    }

    g.setColour (token->colour);
    g.fillRect (0, 0, stripe, getHeight() - 1);

    auto h = (float) getHeight();
    buildLabel().draw (g, juce::Rectangle<float> ((float) getWidth(), h).withSizeKeepingCentre ((float) getWidth() - 10.0f,
                                                                                                   h * 0.8f));
}

void Autocomplete::Item::mouseUp (const juce::MouseEvent&)
{
    if (auto* popup = findParentComponentOfClass<Autocomplete>())
        if (auto* e = popup->getEditor())
            e->closeAutocomplete (true, token->getInsertText (input), token->getArgumentRanges (input));
}

//======================================================================================================================

Autocomplete::HelpPopup::HelpPopup (Autocomplete& o) : owner (o), display (std::make_unique<vexa::SimpleMarkdownDisplay>())
{
    // The list's moves and size changes arrive through this registration, which the destructor has
    // to undo.
    owner.addComponentListener (this);
    addAndMakeVisible (*display);
    addAndMakeVisible (resizer);
}

Autocomplete::HelpPopup::~HelpPopup() { owner.removeComponentListener (this); }

void Autocomplete::HelpPopup::componentMovedOrResized (juce::Component&, bool, bool)
{
    setTopLeftPosition (owner.getX(), owner.getBottom());
    // Measures the text at the inner width, without the 10 pixel margins of resized(). A list 180
    // wide with text 100 high gives a popup of 300 by 120; the height stops at 250. A size dragged
    // with the corner lasts until the next call.
    auto textHeight = (int) display->getRenderer().getHeightForWidth ((float) juce::jmax (owner.getWidth(), 300) - 20.0f);
    setSize (juce::jmax (owner.getWidth(), 300), juce::jmin (textHeight + 20, 250));
}

void Autocomplete::HelpPopup::showSelectedHelp()
{
    auto t = owner.getSelectedToken();

    if (t == nullptr)
        return;

    if (t->helpText.isEmpty())
    {
        // Hidden but not deleted, so the popup can return for the next token that has help.
        setVisible (false);
        return;
    }

    setVisible (true);
    display->setText (t->helpText);
}

void Autocomplete::HelpPopup::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff333333));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x33));
    g.drawRect (getLocalBounds(), 1);
}

void Autocomplete::HelpPopup::resized()
{
    display->setBounds (getLocalBounds().reduced (10));
    resizer.setBounds (getWidth() - 10, getHeight() - 10, 10, 10);
}
} // namespace vxed
