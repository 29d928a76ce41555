/*
 * Moves a position through the text by characters, rows or larger units, without touching the
 * selections themselves. navigate() reduces most targets to a loop over two closures: one reads
 * the character about to be crossed, the other steps over it through stepCharacter() or stepRow().
 * Row steps share rememberedColumn, the visual column that a run of vertical moves tries to keep;
 * stepCharacter() resets it to -1, so a vertical move after it measures the column afresh. On
 * wrapped lines the rows are found through the pixel geometry, so the layout must match the text.
 */
#include "ui/code_editor/TextDocument.h"

namespace vxed
{
namespace
{
bool isWhitespace (juce::juce_wchar c) { return juce::CharacterFunctions::isWhitespace (c); }
bool isLetterOrDigit (juce::juce_wchar c) { return juce::CharacterFunctions::isLetterOrDigit (c); }
// The identifier targets run across an underscore, while the word hop tests letters and digits
// alone and stops at it.
bool isIdentifierCharacter (juce::juce_wchar c) { return isLetterOrDigit (c) || c == '_'; }
bool isPunctuation (juce::juce_wchar c)
{
    static const juce::String punctuation ("{}<>()[],.;:");
    return punctuation.containsChar (c);
}
} // namespace


// A line break counts as one step. Going forward, the last position is column 0 of the line after
// the last one, the same as getEndPosition(). False means that the position did not move, which is
// what ends the loops in navigate().
bool TextDocument::stepCharacter (Point& p, bool forward) const
{
    rememberedColumn = -1;

    if (forward)
    {
        if (p.y < getLineLength (p.x))
        {
            ++p.y;
            return true;
        }

        if (p.x < getLineCount())
        {
            p = { p.x + 1, 0 };
            return true;
        }

        return false;
    }

    if (p.y > 0)
    {
        --p.y;
        return true;
    }

    if (p.x > 0)
    {
        p = { p.x - 1, getLineLength (p.x - 1) };
        return true;
    }

    return false;
}

// Tries another row of the same wrapped line first and only then changes line. Folding is ignored
// here; navigate() repeats the step over hidden lines.
bool TextDocument::stepRow (Point& p, bool down) const
{
    auto rowHeight = getRowHeight();
    auto cw = lines.characterRectangle.getWidth();
    bool noLine = down ? p.x >= getLineCount() - 1 : p.x <= 0;
    bool wrappedLine = getNumRowsForLine (p.x) > 1;

    if (noLine && ! wrappedLine)
        return false;

    if (wrappedLine)
    {
        auto b = getCharacterBounds (p, EndMode::afterLastCharacter);
        auto target = down ? juce::Point<float> (b.getX(), b.getY() + rowHeight)
                           : juce::Point<float> (b.getX(), b.getY() - rowHeight + b.getHeight());
        auto q = positionFromPoint (target);

        // A point that lands on another line, at the line's end or on the same position means
        // there is no further row here in this direction.
        if (q.x == p.x && q.y < getLineLength (p.x) && q != p)
        {
            p = q;
            return true;
        }

        // Past the last row of the last line, or above the first row of the first, the caret stays: the column walk
        // below would put it on the line's first row.
        if (noLine)
            return false;
    }

    // The first vertical step stores the column and later ones restore it. In plain text, column
    // 10 moved down through a line of 4 characters stops at 4, and returns to 10 on the next line
    // if that is long enough.
    if (rememberedColumn == -1)
        rememberedColumn = getVisualColumn (p);
    else
        p.y = rememberedColumn;

    if (! down && getNumRowsForLine (p.x - 1) > 1)
    {
        // One row up from the top of a character cell: a cell of a one-row line is a whole row high, so only a
        // character's height of it counts, or the point would stay on this line.
        auto b = getCharacterBounds (p, EndMode::afterLastCharacter);
        auto wanted = rememberedColumn;
        // With a row height of 26.6, characters 20 high and a cell top at 100, the point lies at
        // 93.4, on the line above. The full cell height of 26.6 would give 100, which is still
        // this line.
        auto h = juce::jmin (b.getHeight(), lines.characterRectangle.getHeight());
        p = positionFromPoint ({ (float) wanted * cw + 6.0f, b.getY() - rowHeight + h });
        rememberedColumn = wanted;
        return true;
    }

    p.x = juce::jlimit (0, juce::jmax (0, getLineCount() - 1), p.x + (down ? 1 : -1));
    auto& text = getLine (p.x);
    p.y = juce::jmin (p.y, text.length());

    int counter = 0;

    // Finds the first character at or beyond the remembered visual column, counting a tab up to
    // the next multiple of four. In a line of a tab and "x", a remembered column of 2 falls inside
    // the tab and gives column 1, just after it.
    for (int i = 0; i < text.length(); ++i)
    {
        if (counter >= rememberedColumn)
        {
            p.y = i;
            break;
        }

        counter = text[i] == '\t' ? (counter / 4 + 1) * 4 : counter + 1;
    }

    p.y = juce::jmin (p.y, text.length());
    return true;
}

int TextDocument::getVisualColumn (Point p) const
{
    if (getNumRowsForLine (p.x) > 1)
    {
        auto r = getRangeRectangles (p.x, { p.y, p.y + 1 }, EndMode::afterLastCharacter).getBounds();
        return juce::roundToInt ((r.getX() - 6.0f) / lines.characterRectangle.getWidth());
    }

    return GlyphArrangementArray::getVisualWidth (getLine (p.x), p.y);
}

// Most targets test the next character before stepping, so a position already at the boundary
// stays where it is. Loops also need the step's result: it is what stops them at the ends of the
// text.
void TextDocument::navigate (Point& p, Target target, Direction direction) const
{
    auto forwardRead = [this] (Point q) { return getCharacter (q); };
    // Reads the character before the position, with a line feed standing before column 0. At the
    // very start it gives the first character instead, so there only the failing step ends a loop.
    // Reading backwards also drops the remembered column, which a plain vertical move avoids
    // because Target::character reads nothing.
    auto backwardRead = [this] (Point q) {
        rememberedColumn = -1;

        if (q.y > 0)
            return getCharacter ({ q.x, q.y - 1 });

        if (q.x > 0)
            return (juce::juce_wchar) '\n';

        return getCharacter ({ 0, 0 });
    };

    bool backwards = direction == Direction::previousColumn || direction == Direction::previousRow;
    auto R = [&] { return backwards ? backwardRead (p) : forwardRead (p); };

    auto S = [&]() -> bool {
        switch (direction)
        {
            case Direction::nextColumn: return stepCharacter (p, true);
            case Direction::previousColumn: return stepCharacter (p, false);
            case Direction::nextRow:
            {
                auto startLine = p.x;
                auto ok = stepRow (p, true);

                // Moving to another row of the same wrapped line changes the position but reports
                // false, so a loop over S ends after that row.
                if (p.x == startLine)
                    return false;

                while (ok && foldManager.isHidden (p.x))
                    ok = stepRow (p, true);

                return ok;
            }
            case Direction::previousRow:
            {
                auto ok = stepRow (p, false);

                while (ok && foldManager.isHidden (p.x))
                    ok = stepRow (p, false);

                return ok;
            }
        }

        return false;
    };

    auto inlineBack = [&] {
        rememberedColumn = -1;

        if (p.y > 0)
            --p.y;
        else if (p.x > 0)
            p = { p.x - 1, getLineLength (p.x - 1) };
        else
            return false;

        return true;
    };

    switch (target)
    {
        case Target::untilWhitespace:
            // Over "foo bar", forward from 0 stops at 3, before the space, and backward from 7
            // stops at 4, after it.
            while (! isWhitespace (R()) && S()) {}
            break;
        case Target::untilPunctuation:
            while (! isPunctuation (R()) && S()) {}
            break;
        case Target::character: S(); break;
        case Target::identifier:
            while (isIdentifierCharacter (R()) && S()) {}
            break;
        case Target::dottedIdentifier:
            // In "a_b.c" this runs from 0 to 5, where the plain identifier target stops at 3.
            while ((isIdentifierCharacter (R()) || R() == '.') && S()) {}
            break;
        case Target::whitespaceRun:
            // A line feed is whitespace too, so the run crosses line ends; after the last line it
            // ends because the step fails.
            while (isWhitespace (R()) && R() != 0 && S()) {}
            break;
        case Target::expression:
            for (;;)
            {
                auto c = R();

                static const juce::String stops ("\t\n (+,-;<=?{}");

                if (stops.containsChar (c) || c == 0)
                    break;

                if (c == ')' || c == ']' || c == '>')
                {
                    const juce::juce_wchar partner = c == ')' ? '(' : c == ']' ? '[' : '<';

                    // Jumps over bracketed contents, whose characters would otherwise stop the
                    // walk. Backwards from the end of "foo(a).bar", the closing bracket runs on to
                    // the opening one, and the walk goes on through "foo" to column 0. The first
                    // partner met, a semicolon or a line feed ends the jump.
                    while (S())
                    {
                        auto r = R();

                        if (r == '\n' || r == ';' || r == partner)
                            break;
                    }
                }
                else if (c == ':')
                {
                    // The reader one column back: only a double colon belongs to the expression.
                    Point before (p.x, p.y - 1);

                    if ((backwards ? backwardRead (before) : forwardRead (before)) != ':')
                        break;

                    // Crosses one colon, and the step below crosses the other: backwards over
                    // "a::b" the position goes from 3 to 2 to 1.
                    S();
                }

                if (! S())
                    break;
            }
            break;
        case Target::wordHop:
        {
            bool back = direction == Direction::previousColumn;

            // A semicolon just before the position is crossed along with the word it follows.
            if (back && getCharacter ({ p.x, p.y - 1 }) == ';')
                S();

            auto startLine = p.x;

            // Brackets and quotes that face the move are crossed first: closing ones going back,
            // opening ones going forward. If that leaves the line, the hop ends there.
            for (;;)
            {
                auto c = back ? getCharacter ({ p.x, p.y - 1 }) : getCharacter (p);
                bool matched = back ? juce::String (")]}\"").containsChar (c) : juce::String ("([{\"").containsChar (c);

                if (! matched)
                    break;

                if (! S())
                    break;

                if (p.x != startLine)
                    return;
            }

            // This step is unconditional, so a hop makes progress even when it starts at
            // punctuation. Over "foo bar", forward hops go from 0 to 3 to 7 and backward ones from
            // 7 to 4 to 0.
            S();

            while (isWhitespace (getCharacter (p)) && p.x == startLine && S()) {}

            bool passedWord = false;

            while (isLetterOrDigit (getCharacter (p)) && p.x == startLine)
            {
                passedWord = true;

                if (! S())
                    break;
            }

            if (! back)
                break;

            while (isWhitespace (getCharacter (p)) && p.x == startLine && stepCharacter (p, true)) {}

            // Going back, the loop above stops on the character before the word, so one step
            // forward returns to its first letter. This also brings the position back from the
            // previous line's end when the word starts at column 0.
            if (passedWord && ! isLetterOrDigit (getCharacter (p)))
                stepCharacter (p, true);

            break;
        }
        case Target::lineIndent:
            if (direction == Direction::nextColumn)
            {
                while (isWhitespace (getCharacter (p)) && stepCharacter (p, true)) {}
                break;
            }

            {
                // Back to the first character after the indentation once a character past it lies before the
                // position; from that character, the one after it, or the indentation itself, to column 0.
                rememberedColumn = -1;
                auto& text = getLine (p.x);
                int indent = 0;

                while (indent < text.length() && isWhitespace (text[indent]))
                    ++indent;

                // In a line indented by 4, column 7 goes to 4, while columns 5 and 4 go to 0.
                p.y = indent < text.length() && p.y > indent + 1 ? indent : 0;
            }
            break;
        case Target::rowStart:
            if (getNumRowsForLine (p.x) > 1)
            {
                auto y0 = getCharacterBounds (p, EndMode::lastCharacter).getY();

                // Walks back until the cell's top changes, which is one character too far, and the
                // step after the loop undoes that. At the start of the text there is nothing to
                // undo, hence the return.
                while (getCharacterBounds (p, EndMode::lastCharacter).getY() == y0)
                    if (! inlineBack())
                        return;

                stepCharacter (p, true);
            }
            else
            {
                navigate (p, Target::lineIndent, direction);
            }
            break;
        case Target::tokenRun:
        {
            auto t0 = getTokenType (p, -1);

            while (S())
            {
                // An empty line has no token to compare, so it counts as the same type and the run
                // continues across it.
                auto t = getLine (p.x).isNotEmpty() ? getTokenType (p, t0) : t0;

                if (t != t0)
                    break;
            }
            break;
        }
        case Target::line:
            // Step by step, so that the move forgets the remembered column as every horizontal move does.
            while (R() != '\n' && S()) {}
            break;
        case Target::row:
            if (getNumRowsForLine (p.x) > 1)
            {
                auto y0 = getCharacterBounds (p, EndMode::lastCharacter).getY();

                while (R() != '\n' && S())
                {
                    if (getCharacterBounds (p, EndMode::afterLastCharacter).getY() > y0)
                    {
                        // The step has just reached the next row, so it is taken back. The column
                        // is at least 1 here, since the loop does not step forward from a line's
                        // end.
                        --p.y;
                        break;
                    }
                }
            }
            else
            {
                navigate (p, Target::line, direction);
            }
            break;
        case Target::paragraph:
            // Stops on the first empty line, and does not move if it starts on one.
            while (getLine (p.x).isNotEmpty() && S()) {}
            break;
        case Target::document:
            if (backwards)
                p = {};
            else
                p = { juce::jmax (0, getLineCount() - 1), getLineLength (getLineCount() - 1) };
            break;
    }
}
} // namespace vxed
