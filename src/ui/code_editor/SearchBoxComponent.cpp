/*
 * Searches the editor's document and steps through or selects the matches. Typing or flipping an
 * option runs search(), which stores the matches in the document and tells the search listeners.
 * Stepping, selecting all and painting the count read them back from the document, so that list is
 * the state they share. Return and Escape in the text field lead to the same actions as the next
 * and close buttons.
 */
#include "ui/code_editor/SearchBoxComponent.h"

#include "base/text/Regex.h"
#include "ui/style/Fonts.h"

namespace vxed
{
namespace
{
// Takes x and y in turn and closes the shape. The list must hold at least one pair, since the
// first two values are read unchecked.
juce::Path polygon (std::initializer_list<float> xy)
{
    juce::Path p;
    auto* v = xy.begin();
    p.startNewSubPath (v[0], v[1]);

    for (size_t i = 2; i + 1 < xy.size(); i += 2)
        p.lineTo (v[i], v[i + 1]);

    p.closeSubPath();
    return p;
}

// The icons are drawn within x 542 to 790, and a new one should keep to that to match them. An
// unknown id gives an empty path.
juce::Path makeIcon (const juce::String& id)
{
    if (id == "next")
        return polygon ({ 542, 351.83f, 542, 280.17f, 668.75f, 280.17f, 668.75f, 194.75f, 790, 316, 668.75f, 437.25f, 668.75f, 351.83f });

    if (id == "prev")
        return polygon ({ 790, 351.82f, 663.25f, 351.82f, 663.25f, 437.25f, 542, 316, 663.25f, 194.75f, 663.25f, 280.17f, 790, 280.17f });

    if (id == "close")
        return polygon ({ 666, 279.62f, 753.62f, 192, 790, 228.38f, 702.38f, 316, 790, 403.62f, 753.62f, 440, 666, 352.37f,
                          578.38f, 440, 542, 403.62f, 629.63f, 316, 542, 228.38f, 578.38f, 192 });

    if (id == "whole")
    {
        auto p = polygon ({ 643.41f, 298.05f, 572.83f, 435.11f, 554.10f, 435.11f, 596.96f, 298.05f, 542, 298.05f, 542, 196.64f, 643.41f, 196.64f });
        p.addPath (polygon ({ 790, 298.30f, 719.41f, 435.36f, 700.68f, 435.36f, 743.54f, 298.30f, 688.59f, 298.30f, 688.59f, 196.89f, 790, 196.89f }));
        return p;
    }

    if (id == "selectAll")
    {
        // Three lines of text, each in a rounded frame.
        juce::Path p;

        // The rows start at 196, 280 and 364, so the last ends at 364 + 64 = 428, as does the bar
        // at their left, 196 + 232.
        for (int i = 0; i < 3; ++i)
            p.addRoundedRectangle (542.0f, 196.0f + (float) i * 84.0f, 248.0f, 64.0f, 14.0f);

        p.addRoundedRectangle (542.0f, 196.0f, 24.0f, 232.0f, 10.0f);
        return p;
    }

    if (id == "case")
    {
        // A capital and a small letter: "A" as a triangle with its bar, "a" as a ring with a stem.
        juce::Path p;
        p.addPath (polygon ({ 542, 436, 602, 196, 642, 196, 702, 436, 662, 436, 622, 266, 582, 436 }));
        p.addRectangle (582.0f, 346.0f, 80.0f, 30.0f);
        p.addEllipse (700.0f, 326.0f, 70.0f, 110.0f);
        p.addRectangle (766.0f, 316.0f, 24.0f, 120.0f);
        return p;
    }

    if (id == "regex")
    {
        // A dot and a star.
        juce::Path p;
        p.addEllipse (542.0f, 376.0f, 60.0f, 60.0f);
        juce::Path star;
        star.addStar ({ 710.0f, 276.0f }, 6, 30.0f, 80.0f);
        p.addPath (star);
        return p;
    }

    return {};
}

bool isWordCharacter (juce::juce_wchar c) { return c != 0 && std::iswalnum ((wint_t) c) != 0; }
} // namespace

SearchBoxComponent::SearchBoxComponent (TextDocument& doc, float scale) : document (&doc)
{
    for (auto* id : { "next", "prev", "selectAll", "close", "case", "regex", "whole" })
        ids.add (id);

    auto font = doc.getFont();
    searchField.setFont (font.withHeight (font.getHeight() * scale));
    searchField.setCaretVisible (true);
    searchField.setColour (juce::CaretComponent::caretColourId, juce::Colour (0xff000000));
    addAndMakeVisible (searchField);
    // A key listener is asked before the field itself, so Return and Escape can be caught in
    // keyPressed().
    searchField.addKeyListener (this);
    searchField.addListener (this);

    selectAllButton.onClick = [this] { selectAll(); };
    closeButton.onClick = [this] { postEscapeToParent(); };

    for (auto* b : { &caseButton, &wholeButton, &regexButton })
    {
        // Runs the search again with the new setting, so the matches never wait for the next
        // keystroke.
        b->onClick = [this] { search (searchField.getText()); };
        addAndMakeVisible (*b);
        b->enableToggleMode();
    }

    for (auto* b : { &nextButton, &prevButton, &selectAllButton, &closeButton })
        addAndMakeVisible (*b);

    caseButton.setTooltip ("Case sensitive search");
    regexButton.setTooltip ("Enable regex pattern matching");
    wholeButton.setTooltip ("Search for whole word");
    nextButton.setTooltip ("Goto next match (Return)");
    prevButton.setTooltip ("Goto previous match");
    selectAllButton.setTooltip ("Select all occurrences");
    closeButton.setTooltip ("Close search (Escape)");

    caseButton.setToggleStateAndUpdateIcon (true, true);
}

SearchBoxComponent::~SearchBoxComponent()
{
    // Takes the matches out of the document and tells the listeners, so nothing stays marked once
    // the box is gone.
    document->setSearchResults ({});
    notifySearchListeners();
}

vexa::VexaShapeButton& SearchBoxComponent::getButton (const juce::String& name)
{
    for (auto* b : { &caseButton, &regexButton, &wholeButton, &nextButton, &prevButton, &selectAllButton, &closeButton })
        if (b->getName() == name)
            return *b;

    // An unknown name is a programming error; the close button only serves to give back a valid
    // reference.
    jassertfalse;
    return closeButton;
}

juce::Path SearchBoxComponent::createPath (const juce::String& id) const { return makeIcon (id); }

void SearchBoxComponent::addSearchListener (Listener* l)
{
    searchListeners.add (l);
}

void SearchBoxComponent::notifySearchListeners()
{
    searchListeners.call ([] (Listener& l) { l.searchResultsChanged(); });
}

juce::Font SearchBoxComponent::getLabelFont() const
{
    auto f = searchField.getFont();
    return vexa::fonts::boldFace (f.withHeight (f.getHeight() * 0.8f));
}

// Replaces the document's matches without touching its selections. In regex mode the case and
// whole-word buttons are not consulted; in plain mode an empty text finds nothing, which clears
// the old matches.
void SearchBoxComponent::search (const juce::String& text)
{
    juce::Array<Selection> results;
    auto& code = document->getCodeDocument();

    // Selections hold their ends as points with the line in x and the column in y.
    auto toPoint = [] (const juce::CodeDocument::Position& p) { return juce::Point<int> (p.getLineNumber(), p.getIndexInLine()); };

    if (regexButton.getToggleState())
    {
        auto all = code.getAllContent();

        for (auto r : vexa::regexGetMatchRanges (text, all))
            results.add (Selection (toPoint ({ code, r.getStart() }), toPoint ({ code, r.getEnd() })));
    }
    else if (text.isNotEmpty())
    {
        auto caseSensitive = caseButton.getToggleState();
        auto whole = wholeButton.getToggleState();
        auto n = text.length();
        auto lowerText = text.toLowerCase();
        auto first = text[0];
        auto lowerFirst = juce::CharacterFunctions::toLowerCase (first);
        auto numCharacters = code.getNumCharacters();

        // Moves on by one character even after a match, so matches may overlap: "aa" is found
        // three times in "aaaa".
        for (juce::CodeDocument::Position p (code, 0); p.getPosition() < numCharacters; p.moveBy (1))
        {
            // Comparing one character first avoids building a string at each position of the
            // document.
            auto c = p.getCharacter();

            // Without case the first character is folded as well.
            if (caseSensitive ? c != first : juce::CharacterFunctions::toLowerCase (c) != lowerFirst)
                continue;

            auto end = p.movedBy (n);

            // Only letters and digits count as part of a word: "cat" is refused in "concat" and
            // "cat1" but accepted in "cat_". The position tests keep the neighbours from being
            // read beyond either end of the text.
            if (whole)
            {
                if (p.getPosition() > 0 && isWordCharacter (p.movedBy (-1).getCharacter()))
                    continue;

                if (end.getPosition() < numCharacters && isWordCharacter (end.getCharacter()))
                    continue;
            }

            // Near the end of the text this piece comes out shorter than the search text, and so
            // fails the comparison.
            auto w = code.getTextBetween (p, end);

            if (caseSensitive ? w == text : w.toLowerCase() == lowerText)
                results.add (Selection (toPoint (p), toPoint (end)));
        }
    }

    document->setSearchResults (results);
    notifySearchListeners();
}

void SearchBoxComponent::buttonClicked (juce::Button* b)
{
    auto cur = document->getNumSelections() > 0 ? document->getSelection (0) : Selection();
    auto curStart = cur.getStart();
    auto results = document->getSearchResults();
    Selection pick;

    if (! results.isEmpty())
    {
        if (b == &prevButton)
        {
            // The wrap-around choice, kept when no match starts before the selection.
            pick = results.getLast();

            for (int i = results.size(); --i >= 0;)
            {
                if (Selection::isBefore (results[i].getStart(), curStart))
                {
                    pick = results[i];
                    break;
                }
            }
        }
        else
        {
            pick = results.getFirst();

            for (auto& r : results)
            {
                if (Selection::isBefore (curStart, r.getStart()))
                {
                    pick = r;
                    break;
                }
            }
        }
    }

    document->resetRememberedColumn();
    document->setSelections ({ pick.normalised() }, true);
    notifySearchListeners();
}

void SearchBoxComponent::selectAll()
{
    auto results = document->getSearchResults();
    document->resetRememberedColumn();

    // Nothing found keeps the selections: an empty list would throw the caret to the start of the text.
    if (! results.isEmpty())
        document->setSelections (results, true);

    // The matches have become selections by now, so their marks and the count are cleared.
    document->setSearchResults ({});
    notifySearchListeners();
}

void SearchBoxComponent::postEscapeToParent()
{
    // Posted, not called directly: a parent that deletes this box on Escape then does so after the
    // button's or field's callback has returned. The safe pointer covers a parent that goes away
    // before the message arrives.
    juce::MessageManager::callAsync ([parent = juce::Component::SafePointer<juce::Component> (getParentComponent())] {
        if (parent != nullptr)
            parent->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    });
}

bool SearchBoxComponent::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    auto mods = key.getModifiers();

    // Combinations such as Shift+Return are left to the field and to other handlers.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isCommandDown() || mods.isAltDown())
        return false;

    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        // Goes through the button, so Return and a click share one path.
        nextButton.triggerClick();
        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        postEscapeToParent();
        return true;
    }

    return false;
}

void SearchBoxComponent::textEditorTextChanged (juce::TextEditor& e) { search (e.getText()); }

void SearchBoxComponent::resized()
{
    auto area = getLocalBounds().reduced (0, 2);
    auto labelWidth = (int) std::ceil (getLabelFont().getStringWidthFloat ("1230 matches"));
    // Room for three slots of 32, a gap of 10 and the close button's slot: 96 + 10 + 32 = 138. The
    // minimum here and below keeps a narrow box from cutting off more than it has.
    auto right = area.removeFromRight (juce::jmin (138, area.getWidth()));
    auto left = area;

    // Cuts a slot off the rectangle passed in, so the order of the calls is the order on screen. A
    // full slot of 32 leaves a button 20 wide.
    auto slot = [] (juce::Rectangle<int>& r) { return r.removeFromLeft (juce::jmin (32, r.getWidth())).reduced (6); };

    // Leaves free the strip where paint() writes the count, sized for a four-digit number.
    left.removeFromLeft (juce::jmin (left.getWidth(), labelWidth));

    for (auto* b : { &caseButton, &regexButton, &wholeButton })
        b->setBounds (slot (left));

    // The field gets whatever width the label and the option buttons have left.
    searchField.setBounds (left);

    for (auto* b : { &prevButton, &nextButton, &selectAllButton })
        b->setBounds (slot (right));

    right.removeFromLeft (juce::jmin (10, right.getWidth()));
    closeButton.setBounds (slot (right));
}

void SearchBoxComponent::paint (juce::Graphics& g)
{
    auto w = getWidth(), h = getHeight();
    juce::DropShadow (juce::Colour (0xff000000).withAlpha ((juce::uint8) 0xcc), 5, {}).drawForRectangle (g, { 0, 0, w, h });
    g.fillAll (juce::Colour (0xff444444));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
    g.setFont (getLabelFont());
    // The count is read at paint time, so a new result list shows after the next repaint. The
    // limits keep the width from going negative in a box narrower than the two margins of 8.
    g.drawText (juce::String (document->getSearchResults().size()) + " matches", juce::Rectangle<int> (8, 0, juce::jmax (w - 16, 0), juce::jmax (h, 0)),
                juce::Justification::centredLeft, true);
}
} // namespace vxed
