/*
 * Drives the search box of a TextEditor through direct calls, button clicks and key presses, and
 * checks the matches, the selections and the painted result. The document holds the matches, and
 * the tests count them there, while the box exists only between opening and closing. A test loads
 * its text, opens the box and then searches. Where an effect arrives by way of a message, the loop
 * is pumped before the result is checked.
 */
#include "support/MessageLoop.h"
#include "support/Painting.h"
#include "support/SyntheticInput.h"
#include "ui/code_editor/TextEditor.h"
#include "ui/style/Fonts.h"

#include <gtest/gtest.h>

namespace vxed
{
namespace
{
using P = juce::Point<int>;

struct SearchFixture : public ::testing::Test
{
    SearchFixture() { editor.setSize (600, 300); }

    // The text is replaced first, because an edit can move the caret. Setting the selection
    // afterwards leaves one caret at a known place.
    void load (const juce::String& text, P caret = {})
    {
        code.replaceAllContent (text);
        doc.setSelections ({ Selection (caret) }, false);
    }

    // The reference is good only until the box closes, when the editor's getSearchBox goes back to
    // null. It may be called again while the box is open, as the loop over the match cases does.
    SearchBoxComponent& open()
    {
        editor.showSearch();
        return *editor.getSearchBox();
    }

    int count() const { return doc.getSearchResults().size(); }

    // Each member is built on the one above it, so the order of these declarations matters: doc
    // needs code, and editor needs doc. They are destroyed the other way round.
    juce::CodeDocument code;
    TextDocument doc { code };
    TextEditor editor { doc };
};

TEST_F (SearchFixture, CountsMatchesByCaseWordAndPattern)
{
    struct Case
    {
        const char* text;
        const char* search;
        bool caseSensitive, whole, regex;
        int matches;
    };

    // With whole words on, foo_bar counts and foobar does not, so an underscore ends a word. aa is
    // found twice in aaa, at 0 and at 1, so matches may overlap. An empty search and a pattern
    // with an unclosed bracket both give no match.
    for (auto c : { Case { "foo foo_bar foobar", "foo", true, false, false, 3 },
                    Case { "foo foo_bar foobar", "foo", true, true, false, 2 },
                    Case { "Foo foo", "foo", true, false, false, 1 },
                    Case { "Foo foo FOO", "foo", false, false, false, 3 },
                    Case { "aaa", "aa", true, false, false, 2 },
                    Case { "abc", "", true, false, false, 0 },
                    Case { "a1 A22 b3", "[a-z][0-9]+", true, true, true, 2 },
                    Case { "a1 b(", "(", true, false, true, 0 },
                    Case { "x\r\ny\r\nx", "x", true, false, false, 2 } })
    {
        load (c.text);
        auto& box = open();
        // All three toggles are set in each round, so no setting carries over from the case
        // before. They send no notification; the search call below works with their new states.
        box.getButton ("case").setToggleState (c.caseSensitive, juce::dontSendNotification);
        box.getButton ("whole").setToggleState (c.whole, juce::dontSendNotification);
        box.getButton ("regex").setToggleState (c.regex, juce::dontSendNotification);
        box.search (c.search);
        EXPECT_EQ (count(), c.matches) << c.text << " / " << c.search;
    }
}

TEST_F (SearchFixture, StepsWrapAndSelectAllKeepsACaret)
{
    load ("one two one\ntwo one", P (0, 5));
    auto& box = open();
    EXPECT_TRUE (box.getButton ("case").getToggleState());
    box.search ("one");
    ASSERT_EQ (count(), 3);

    box.buttonClicked (&box.getButton ("next"));
    EXPECT_EQ (doc.getSelection (0), Selection (P (0, 8), P (0, 11)));
    box.buttonClicked (&box.getButton ("next"));
    EXPECT_EQ (doc.getSelection (0), Selection (P (1, 4), P (1, 7)));
    box.buttonClicked (&box.getButton ("next"));
    EXPECT_EQ (doc.getSelection (0), Selection (P (0, 0), P (0, 3)));
    box.buttonClicked (&box.getButton ("prev"));
    EXPECT_EQ (doc.getSelection (0), Selection (P (1, 4), P (1, 7)));

    box.selectAll();
    EXPECT_EQ (doc.getNumSelections(), 3);
    // Once the matches have become selections, the document no longer holds them as search
    // results.
    EXPECT_EQ (count(), 0);

    // No match leaves the selections alone, so typing still has a caret.
    doc.setSelections ({ Selection (P (1, 0)) }, false);
    box.search ("absent");
    box.selectAll();
    ASSERT_EQ (doc.getNumSelections(), 1);
    vexa::test::typeText (editor, "z");
    EXPECT_EQ (code.getLine (1), "ztwo one");

    // With no matches a step puts one caret at the start.
    box.buttonClicked (&box.getButton ("next"));
    EXPECT_EQ (doc.getSelection (0), Selection (P (0, 0)));
}

TEST_F (SearchFixture, TheEditorOpensItWithTheSelectionAndEscapeClosesIt)
{
    load ("alpha beta alpha");
    doc.setSelections ({ Selection (P (0, 0), P (0, 5)) }, false);
    vexa::test::showInWindow (editor);
    ASSERT_TRUE (vexa::test::pressKey (editor, 'f', juce::ModifierKeys::commandModifier));
    auto* box = editor.getSearchBox();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getSearchField().getText(), "alpha");
    // The field holds the selected text at once, but the matches are counted only after the
    // waiting messages have been handled.
    vexa::test::pumpPending();
    EXPECT_EQ (count(), 2);
    EXPECT_EQ (box->getBottom(), editor.getHeight());

    // Return steps to the next match.
    doc.setSelections ({ Selection (P (0, 1)) }, false);
    // The match at column 0 starts before the caret at column 1, so the next one is at 11.
    box->keyPressed (juce::KeyPress (juce::KeyPress::returnKey), &box->getSearchField());
    vexa::test::pumpPending();
    EXPECT_EQ (doc.getSelection (0), Selection (P (0, 11), P (0, 16)));

    auto image = vexa::test::paintToImage (editor);
    vexa::test::savePicture (image, "code_editor_search");

    // The count is in the bold face of the embedded code font, at four fifths of the field's height.
    auto label = box->getLabelFont();
    EXPECT_EQ (label.getTypefacePtr(), vexa::fonts::monospaceBold().getTypefacePtr());
    EXPECT_FLOAT_EQ (label.getHeight(), box->getSearchField().getFont().getHeight() * 0.8f);

    // The first Escape collapses the selection, the second closes the box.
    for (int i = 0; i < 2; ++i)
    {
        // The box has to survive the first round, since the second calls it through the same
        // pointer. After the loop only the editor and the document are asked.
        box->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), &box->getSearchField());
        vexa::test::pumpPending();
    }

    EXPECT_EQ (editor.getSearchBox(), nullptr);
    EXPECT_EQ (count(), 0);
}

TEST_F (SearchFixture, ItsTogglesSearchAgainAndItsCloseButtonCloses)
{
    load ("Foo foo FOO foobar");
    vexa::test::showInWindow (editor);
    auto& box = open();
    // A toggle searches for what the field holds, so the field needs the text as well. It is set
    // silently, and the first count comes from the search call.
    box.getSearchField().setText ("foo", juce::dontSendNotification);
    box.search ("foo");
    ASSERT_EQ (count(), 2);

    auto click = [&] (const char* name) {
        // triggerClick only posts a message, so the click takes effect while the loop is pumped.
        box.getButton (name).triggerClick();
        vexa::test::pumpPending();
    };

    // With case on, foo and foobar match. Without it all four words do, and whole words then drop
    // foobar and leave three.
    click ("case");
    EXPECT_FALSE (box.getButton ("case").getToggleState());
    EXPECT_EQ (count(), 4);
    click ("whole");
    EXPECT_EQ (count(), 3);
    box.getSearchField().setText ("F[a-z]+", juce::dontSendNotification);
    click ("regex");
    // Only Foo fits, although the case toggle is off by now: the pattern's capital F and small
    // letters are taken as written.
    EXPECT_EQ (count(), 1);

    click ("close");
    EXPECT_EQ (editor.getSearchBox(), nullptr);
    EXPECT_EQ (count(), 0);
}

TEST_F (SearchFixture, EveryMatchIsFramedInRed)
{
    load ("alpha beta alpha");
    auto& box = open();
    box.search ("beta");
    ASSERT_EQ (count(), 1);
    auto image = vexa::test::paintToImage (editor);

    // Counts the pixels whose red is more than 40 above their green. The area comes in document
    // coordinates, is turned into the editor's and then grown by 3 pixels to take in the lines of
    // a frame around it.
    auto reddish = [&] (juce::Rectangle<float> documentArea) {
        auto area = documentArea.transformedBy (editor.getTransform()).expanded (3.0f).getSmallestIntegerContainer();
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (auto c = image.getPixelAt (x, y); c.getRed() > c.getGreen() + 40)
                    ++n;
        return n;
    };

    auto match = doc.getSelectionArea (doc.getSearchResults()[0], {}).getBounds();
    EXPECT_GT (reddish (match), 20);
    // The first alpha is no match and must show no red. Its area is narrowed first, to make up for
    // the 3 pixels added by reddish, so that it keeps away from the frame of beta one column
    // further on.
    EXPECT_EQ (reddish (doc.getSelectionArea (Selection (P (0, 0), P (0, 5)), {}).getBounds().reduced (3.0f, 0.0f)), 0);
}

TEST_F (SearchFixture, TheCaretStaysClearOfAnOpenSearchBox)
{
    juce::StringArray lines;

    for (int i = 0; i < 100; ++i)
        lines.add ("line " + juce::String (i));

    load (lines.joinIntoString ("\n"));
    auto& box = open();
    doc.setSelections ({ Selection (P (40, 0)) }, false);

    // The box's position is in the editor's coordinates, so the bottom of the caret's line has to
    // go through the transform before the two can be compared.
    auto bottom = juce::Point<float> (0.0f, doc.getLineY (40, TextDocument::LinePart::textBottom)).transformedBy (editor.getTransform()).y;
    EXPECT_LE (bottom, (float) box.getY());
}

TEST_F (SearchFixture, ASelectionOverThreeLinesHasOneSteppedOutline)
{
    load ("short\na much longer line\nmid\n");
    auto path = HighlightComponent::getOutlinePath (doc, Selection (P (0, 2), P (2, 2)));
    ASSERT_FALSE (path.isEmpty());
    auto bounds = path.getBounds();
    // The selection touches three rows, and the limit of 2.5 row heights tells its outline from
    // one that covers only two.
    EXPECT_GT (bounds.getHeight(), 2.5f * doc.getRowHeight());
    EXPECT_TRUE (HighlightComponent::getOutlinePath (doc, Selection (P (1, 1))).isEmpty());

    int subPaths = 0;

    // Each sub-path begins with one start element, so counting those gives the number of separate
    // shapes. A box of its own for each line would give 3.
    for (juce::Path::Iterator it (path); it.next();)
        subPaths += it.elementType == juce::Path::Iterator::startNewSubPath ? 1 : 0;

    EXPECT_EQ (subPaths, 1);
}
} // namespace
} // namespace vxed
