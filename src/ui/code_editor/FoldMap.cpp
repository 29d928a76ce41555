/*
 * Turns the document's tree of fold ranges into nested row components and keeps their marks in
 * step with the caret and the visible lines. When the ranges or their folding change, all rows are
 * thrown away and built again, and the marks are then applied to the new ones. A row's height
 * includes its unfolded descendants, so a change of height travels up through the parents before
 * the map lays out the top level. In the other direction, a double click or a cursor key selects a
 * row, which asks the document to show its lines.
 */
#include "ui/code_editor/FoldMap.h"

#include "ui/code_editor/FullEditor.h"
#include "ui/style/Fonts.h"

namespace vxed
{
namespace
{
bool isIdentifierCharacter (juce::juce_wchar c) { return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_'; }

/** The text starts with the word, followed by something other than a letter, digit or underscore. Without the
    boundary "integrate()" would be shown as "egrate()" and "format()" would lose its row. */
bool startsWithWord (const juce::String& text, const juce::String& word)
{
    if (! text.startsWith (word))
        return false;

    // Symbols like "/*" need no boundary.
    if (! isIdentifierCharacter (word.getLastCharacter()))
        return true;

    // At the very end of the text this reads the terminating null character, so a text that
    // consists of the word alone matches too.
    return ! isIdentifierCharacter (text[word.length()]);
}

bool removeIfStartsWith (juce::String& text, const juce::String& word)
{
    if (! startsWithWord (text, word))
        return false;

    text = text.fromFirstOccurrenceOf (word, false, false).trim();
    return true;
}

juce::Font rowFont (bool bold)
{
    return bold ? vexa::fonts::monospaceBold (14.0f) : vexa::fonts::monospace (14.0f);
}
} // namespace

// The order of the steps matters: control words and comments are ruled out first, then a template
// header is dropped so that the keyword behind it can be seen. "template <typename T> struct Foo"
// becomes "struct Foo" and then "Foo", a classOrStruct. A template line without ">" leaves an
// empty title.
FoldMap::Item::Type FoldMap::Item::getItemType (juce::String& text)
{
    auto t = text.trim();

    for (auto* word : { "for", "if", "else", "while", "switch", "/*", "```", "---" })
        if (startsWithWord (t, word))
            return Type::ignored;

    if (startsWithWord (text, "template"))
        text = text.containsChar ('>') ? text.fromFirstOccurrenceOf (">", false, false).trim() : juce::String();

    if (removeIfStartsWith (text, "class") || removeIfStartsWith (text, "struct"))
        return Type::classOrStruct;
    if (removeIfStartsWith (text, "namespace"))
        return Type::namespaceType;
    if (removeIfStartsWith (text, "enum"))
        return Type::enumType;

    // Each word is tried once, in this order, and the shortened text goes on to the next. "static
    // inline float gain (int n)" loses three words and ends as "gain (int n)".
    for (auto* word : { "static", "inline", "function", "void", "int", "float", "double" })
        removeIfStartsWith (text, word);

    return Type::other;
}

// Counts the ancestors: 0 for a root and for a null range, 2 for a range inside a range inside a
// root.
int FoldMap::Item::getDepth (const FoldableLineRange* r)
{
    int depth = 0;

    for (auto p = r != nullptr ? r->getParent() : nullptr; p != nullptr; p = p->getParent())
        ++depth;

    return depth;
}

// Builds the whole subtree below the range by recursion. The title has to be final before the
// width is measured, since both the language manager and getItemType may change it.
FoldMap::Item::Item (FoldableLineRange::WeakPtr r, FoldMap& m) : range (r), map (m)
{
    auto& code = map.document.getCodeDocument();
    // A range that is already gone gives line -1, which fails the bounds check and leaves an empty
    // title.
    auto firstLine = range != nullptr ? range->getLineRange().getStart() : -1;
    text = juce::isPositiveAndBelow (firstLine, code.getNumLines()) ? code.getLine (firstLine) : juce::String();

    if (auto* language = map.getLanguageManager())
        language->processLineTitle (text);

    type = getItemType (text);
    // Measured in the bold font, which paint uses for a selected row or one holding the caret. The
    // indent of 5 pixels per level matches paint, and title and indent together are capped at 600.
    width = juce::jmin (600, (int) std::ceil (rowFont (true).getStringWidthFloat (text)) + juce::roundToInt (getDepth (range.get()) * 5.0f));

    auto total = rowHeight;

    if (range != nullptr)
    {
        for (auto* child : range->getChildren())
        {
            auto item = std::make_unique<Item> (FoldableLineRange::WeakPtr (child), map);

            // Leaving the loop body destroys the item together with its nested rows, so a class
            // inside an ignored range doesn't appear either.
            if (item->type == Type::ignored)
                continue;

            addAndMakeVisible (*item);
            total += item->getHeight();
            width = juce::jmax (width, item->width + 10);
            // addAndMakeVisible takes no ownership; the row passes from the unique pointer to the
            // children array, which deletes it.
            children.add (item.release());
        }
    }

    setRepaintsOnMouseActivity (true);
    // The width of 1 is a placeholder until the map's layout sets the real one. The height is
    // final, and layoutItems relies on it.
    setBounds (getX(), getY(), 1, total);
}

juce::Range<int> FoldMap::Item::getLineRange() const { return range != nullptr ? range->getLineRange() : juce::Range<int>(); }

// Folds the outline row only; the document's own folding stays as it is. JUCE sends a mouse down
// for both clicks of a double click, so the row toggles twice and ends up as it was.
void FoldMap::Item::mouseDown (const juce::MouseEvent&)
{
    folded = ! folded;
    updateHeight();
    map.resized();
}

void FoldMap::Item::setSelected (bool shouldBeSelected, bool grabFocus)
{
    selected = shouldBeSelected;

    if (selected)
    {
        auto r = getLineRange();
        map.document.setVisibleLineRange (r);
        map.document.goToLine (r.getStart() + 1, false);

        if (grabFocus)
            if (auto* full = map.findParentComponentOfClass<FullEditor>())
                full->editor.grabKeyboardFocus();
    }

    repaint();
}

// Nested ranges all contain the caret's line, so the mark is set on the whole chain from the
// outermost row to the innermost, not on one row.
void FoldMap::Item::setCaretLine (int line)
{
    caretInside = getLineRange().contains (line);

    for (auto* c : children)
        c->setCaretLine (line);

    repaint();
}

void FoldMap::Item::setDisplayedRange (juce::Range<int> d)
{
    auto r = getLineRange();
    auto s = r.getStart(), e = r.getEnd();
    fullyShown = d.getStart() <= s && e <= d.getEnd();
    partlyShown = d.getStart() < e && s < d.getEnd() && (s > d.getStart() || e < d.getEnd());

    for (auto* c : children)
        c->setDisplayedRange (d);

    repaint();
}

// Starts at this row and climbs until the parent is no longer an Item. Each step sums heights that
// the step before has just corrected, so it must run from the inside out.
void FoldMap::Item::updateHeight()
{
    for (Item* item = this; item != nullptr; item = dynamic_cast<Item*> (item->getParentComponent()))
    {
        auto h = rowHeight;

        if (! item->folded)
            for (auto* c : item->children)
                h += c->getHeight();

        item->setSize (item->getWidth(), h);
    }
}

void FoldMap::Item::resized()
{
    // The children of a folded row keep their old places. They lie below the row's reduced height
    // and are clipped there.
    if (folded)
        return;

    auto y = rowHeight;

    for (auto* c : children)
    {
        c->setBounds (0, y, getWidth(), c->getHeight());
        y += c->getHeight();
    }
}

TooltipWithArea::Data FoldMap::Item::getTooltip (juce::Point<float>)
{
    auto textWidth = juce::Font (14.0f).getStringWidthFloat (text);

    if (textWidth <= (float) getWidth())
        return {};

    TooltipWithArea::Data d;
    d.id = juce::Identifier (text.isEmpty() ? juce::String ("row") : text);
    d.text = text;
    d.relativePosition = { (float) getWidth() - textWidth, (float) rowHeight };
    return d;
}

void FoldMap::Item::collectStartLines (juce::Array<int>& lines, int line) const
{
    if (! getLineRange().contains (line))
        return;

    lines.add (getLineRange().getStart());

    for (auto* c : children)
        c->collectStartLines (lines, line);
}

void FoldMap::Item::paint (juce::Graphics& g)
{
    auto h = juce::jmin (getHeight(), rowHeight);
    auto w = getWidth();
    auto header = juce::Rectangle<float> (0.0f, 0.0f, (float) w, (float) h);

    if (partlyShown)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x08));
        g.fillRect (header);

        // A second translucent fill over the first makes a row whose range is entirely on screen
        // brighter than one that is cut off.
        if (fullyShown)
            g.fillRect (header);
    }

    if (isMouseOver())
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0d));
        g.fillRect (header);
        g.drawRect (header, 1.0f);
    }

    // At the usual row height of 24 the symbol box is 14 pixels square. The maxima with 0 keep its
    // size from turning negative in a very small row.
    auto e = juce::jmin (w, h);
    juce::Rectangle<float> box (5.0f, 5.0f, (float) juce::jmax (0, e - 10), (float) juce::jmax (0, h - 10));
    // Indexed by Type, so its order and length must follow the enum. The first entry stands for
    // ignored, whose rows are dropped before they can be painted.
    static constexpr juce::uint32 colours[] = { 0xff8c6175, 0xff5b617b, 0xffa0916c, 0xff849667, 0xff8c6175 };
    auto colour = juce::Colour (colours[(int) type]);

    if (! children.isEmpty())
    {
        juce::Path p;
        // Points down for an open row; the quarter turn to the left makes it point right for a
        // folded one. The position after the turn doesn't matter, as scaleToFit then moves the
        // path into the box.
        p.addTriangle (0.0f, 0.0f, 0.5f, 1.0f, 1.0f, 0.0f);

        if (folded)
            p.applyTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi));

        if (! box.isEmpty())
            p.scaleToFit (box.getX(), box.getY(), box.getWidth(), box.getHeight(), true);

        g.setColour (colour);
        g.fillPath (p);

        if (caretInside)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x80));
            g.strokePath (p, juce::PathStrokeType (1.0f));
        }
    }
    else
    {
        juce::Rectangle<float> dot (7.0f, 7.0f, juce::jmax (0.0f, box.getWidth() - 4.0f), juce::jmax (0.0f, box.getHeight() - 4.0f));
        g.setColour (colour);
        g.fillEllipse (dot);

        if (caretInside)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x80));
            g.drawEllipse (dot, 1.0f);
        }
    }

    g.setFont (rowFont (selected || caretInside));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (caretInside ? 0xff : 0x99)));
    // The cap keeps the text width at 0 or more when a deep row is narrow.
    auto indent = juce::jmin (w - e, getDepth (range.get()) * 5);
    g.drawText (text, e + indent, 0, w - e - indent, h, juce::Justification::centredLeft, true);
}

//======================================================================================================================

FoldMap::FoldMap (TextDocument& d) : document (d)
{
    // The content is a member of the map, so the viewport must not delete it, which is what false
    // tells it.
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);
    setWantsKeyboardFocus (true);
    document.getFoldManager().addListener (this);
    document.addSelectionListener (this);
}

// The listeners are removed before the rows are destroyed, so that no callback reaches a map
// without its rows.
FoldMap::~FoldMap()
{
    document.removeFoldListener (this);
    document.removeSelectionListener (this);
    items.clear();
}

void FoldMap::parentHierarchyChanged() { tooltip.setPopupParent (findParentComponentOfClass<FullEditor>()); }

LanguageManager* FoldMap::getLanguageManager() const
{
    if (auto* full = findParentComponentOfClass<FullEditor>())
        return full->editor.getLanguageManager();

    return nullptr;
}

// New rows start unfolded and unmarked, so fold states within the outline are lost here. The last
// two calls restore the caret mark and the display marks, the latter from the range remembered in
// displayedLines.
void FoldMap::rebuild()
{
    items.clear();
    int total = 0;

    for (auto* r : document.getFoldManager().getRoots())
    {
        auto item = std::make_unique<Item> (FoldableLineRange::WeakPtr (r), *this);

        if (item->type == Item::Type::ignored)
            continue;

        content.addAndMakeVisible (*item);
        total += item->getHeight();
        items.add (item.release());
    }

    content.setBounds (content.getX(), content.getY(), juce::jmax (0, getWidth() - viewport.getScrollBarThickness()), total);
    layoutItems();
    selectionsChanged();
    visibleLinesChanged (displayedLines);
}

void FoldMap::selectionsChanged()
{
    // With several selections there is no single caret to follow, so the marks stay as they were.
    if (document.getNumSelections() != 1)
        return;

    for (auto* item : items)
        item->setCaretLine (document.getSelection (0).caret.x);
}

void FoldMap::visibleLinesChanged (juce::Range<int> r)
{
    displayedLines = r;

    for (auto* item : items)
        item->setDisplayedRange (r);

    repaint();
}

void FoldMap::resized()
{
    // The rows follow the map's width, which the full editor sets from the rows only after it has built them.
    content.setSize (juce::jmax (0, getWidth() - viewport.getScrollBarThickness()), content.getHeight());
    layoutItems();
    // Leaves a strip of up to 10 pixels free at the left. getBestWidth adds the same 10, so the
    // two must change together.
    auto s = juce::jmin (10, getWidth());
    viewport.setBounds (s, 0, getWidth() - s, getHeight());
}

// Stacks the top rows by the heights they have already worked out. Giving a row a new width makes
// it lay out its own children, and the content's height then sets how far the viewport scrolls.
void FoldMap::layoutItems()
{
    int y = 0;

    for (auto* item : items)
    {
        item->setBounds (0, y, content.getWidth(), item->getHeight());
        y += item->getHeight();
    }

    content.setSize (content.getWidth(), y);
    repaint();
}

void FoldMap::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xe3212121)); }

int FoldMap::getBestWidth() const
{
    int best = 0;

    for (auto* item : items)
        best = juce::jmax (best, item->width + 35);

    return 10 + best;
}

// Moves the selection one row up or down from the row that holds the caret. Returning false passes
// the key on to the parent component, which also happens at either end of the list.
bool FoldMap::keyPressed (const juce::KeyPress& key)
{
    auto mods = key.getModifiers();
    auto code = key.getKeyCode();

    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isCommandDown() || mods.isAltDown()
        || (code != juce::KeyPress::upKey && code != juce::KeyPress::downKey))
        return false;

    juce::Array<Item*> list;
    // Lists the rows from top to bottom, each parent before its children. Rows inside a folded row
    // are included, so the keys can reach them.
    std::function<void (Item*)> flatten = [&] (Item* i) {
        list.add (i);

        for (auto* c : i->children)
            flatten (c);
    };

    for (auto* i : items)
        flatten (i);

    auto down = code == juce::KeyPress::downKey;
    auto n = list.size();

    if (down && (n == 0 || list.getLast()->caretInside))
        return false;

    Item* target = nullptr;

    // Searches from the end because the caret marks a whole chain of rows, and the last marked one
    // is the innermost. With rows 0, 1 and 2 marked out of four, down selects row 3 and up selects
    // row 1.
    for (int i = n - 1; i >= 0 && target == nullptr; --i)
    {
        auto* cur = list[i];
        // For the last row the index is past the end, where juce::Array returns a null pointer.
        auto* next = list[i + 1];

        if (next == nullptr)
            continue;

        if (! down && next->caretInside)
        {
            next->selected = false;
            next->repaint();
            target = cur;
        }
        else if (down && cur->caretInside)
        {
            cur->selected = false;
            cur->repaint();
            target = next;
        }
    }

    if (target == nullptr)
    {
        repaint();
        return false;
    }

    target->setSelected (true, false);
    return true;
}
} // namespace vxed
