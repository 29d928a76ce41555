/*
 * Drives the table editor and the slider pack with simulated mouse gestures and compares the data,
 * the painted pixels and the undo history with worked-out values. Two fixtures hold an undo
 * manager, the data and a view that starts at 200 by 100 pixels, so a pixel maps to a value as x /
 * 200 and 1 - y / 100. A gesture goes into the view, which writes to the data. Changes from
 * another thread, new slider counts and playback messages reach the view when the test pumps the
 * message queue, so the pump has to stand between such a change and its check.
 */
#include "data/EventLog.h"
#include "ui/widgets/WidgetTesting.h"
#include "ui/widgets/editors/EditorBase.h"
#include "ui/widgets/editors/SliderPack.h"
#include "ui/widgets/editors/TableEditor.h"

namespace vexa
{
namespace
{
using test::Mouse;
using Keys = juce::ModifierKeys;
using Points = juce::Array<Table::GraphPoint>;

// Members are built from top to bottom and destroyed in reverse: the table exists before the
// editor that shows it, and the undo manager outlives the editor that was given its address.
struct TableEditing : testing::Test
{
    TableEditing() { editor->setSize (200, 100); }

    Points getPoints() const { return table->getCopyOfGraphPoints(); }

    juce::UndoManager undo;
    const juce::ReferenceCountedObjectPtr<SampleLookupTable> table = new SampleLookupTable();
    std::unique_ptr<TableEditor> editor = std::make_unique<TableEditor> (&undo, table.get());
    const Points ramp = getPoints();
};

TEST (EditorBase, OwnsTheLookThatItIsGivenToKeepAndSharesItWithItsComponent)
{
    struct Look final : juce::LookAndFeel_V4
    {
        explicit Look (int& deletionsToCount) : deletions (deletionsToCount) {}
        ~Look() override { ++deletions; }
        int& deletions;
    };

    struct Editor final : ComplexDataUIBase::EditorBase, juce::Component
    {
        void setEditedObject (ComplexDataUIBase*) override {}
        void lookAndFeelChanged() override { ++numChanges; }
        int numChanges = 0;
    };

    int deletions = 0;
    auto* first = new Look (deletions);
    auto* second = new Look (deletions);
    Look shared (deletions);

    {
        Editor editor;
        editor.setEditorLookAndFeel (first, true);
        EXPECT_EQ (&editor.getLookAndFeel(), first);
        EXPECT_EQ (editor.numChanges, 1);

        // Replacing an owned look deletes the old one, so the count becomes 1. Passing second
        // again must not delete it, or the editor would be left with a dead look, and must not
        // announce a change.
        editor.setEditorLookAndFeel (second, true);
        EXPECT_EQ (deletions, 1);
        editor.setEditorLookAndFeel (second, true);
        EXPECT_EQ (std::tuple (deletions, editor.numChanges), std::tuple (1, 2));

        // One it does not own leaves the owned one alone.
        editor.setEditorLookAndFeel (&shared, false);
        EXPECT_EQ (&editor.getLookAndFeel(), &shared);
        EXPECT_EQ (deletions, 1);
        EXPECT_NE (editor.getEditorLookAndFeel<juce::LookAndFeel_V4>(), nullptr);

        editor.restoreOwnLookAndFeel();
        EXPECT_EQ (&editor.getLookAndFeel(), second);
    }

    EXPECT_EQ (deletions, 2);
}

TEST_F (TableEditing, AddsMovesAndBendsAndUndoesEachEvenWithoutTheEditor)
{
    // The press adds a point at 50 / 200 = 0.25 and 1 - 25 / 100 = 0.75. The drag that follows in
    // the same gesture leaves it there, so moving it takes a second press.
    Mouse (*editor).down ({ 50, 25 }).drag ({ 90, 90 }).up();
    const auto added = getPoints();
    ASSERT_EQ (added, (Points { ramp[0], { 0.25f, 0.75f, 0.5f }, ramp[1] }));

    undo.beginNewTransaction();
    Mouse mouse (*editor);
    mouse.down ({ 50, 25 }).drag ({ 80, 40 }).drag ({ 100, 75 });
    test::takePicture (*editor, "table");
    mouse.up();
    const auto moved = getPoints();
    EXPECT_EQ (moved[1], (Table::GraphPoint { 0.5f, 0.25f, 0.5f }));
    EXPECT_NEAR (table->getInterpolatedValue (0.5), 0.25f, 0.01f);

    undo.beginNewTransaction();
    // A right-button drag bends the segment under the mouse. The bend is stored in the point at
    // the segment's right end, index 2 here, and 50 pixels upwards bring it to 0.7.
    Mouse (*editor, Keys::rightButtonModifier).down ({ 150, 90 }).drag ({ 150, 40 }).up();
    EXPECT_FLOAT_EQ (getPoints()[2].curve, 0.7f);

    // The undo actions stay in the undo manager after the editor is gone, so they must work on the
    // table alone. Three undos take back the bend, the move and the added point in turn; the redo
    // adds the point again.
    editor.reset();
    undo.undo();
    EXPECT_EQ (getPoints(), moved);
    undo.undo();
    EXPECT_EQ (getPoints(), added);
    EXPECT_NEAR (table->getInterpolatedValue (0.25), 0.75f, 0.01f);
    undo.undo();
    EXPECT_EQ (getPoints(), ramp);
    undo.redo();
    EXPECT_EQ (getPoints(), added);
}

TEST_F (TableEditing, ADragPastANeighbourKeepsItsPointAndLeavesTheOthersExact)
{
    // Lies between two pixels: 0.50123 × 200 is 100.246. Were the neighbours written back from
    // their painted positions, it would return as 0.5 and the exact comparison below would fail.
    const Table::GraphPoint fine { 0.50123f, 0.87654f, 0.3f };
    table->setGraphPoints ({ ramp[0], { 0.25f, 0.5f }, fine, ramp[1] });

    // Pixel 130 is 0.65, past the neighbour at 0.50123, and pixel 150 is 0.75. The two points swap
    // places in the list, yet the drag goes on with the one it grabbed.
    Mouse (*editor).down ({ 50, 50 }).drag ({ 130, 50 }).drag ({ 150, 50 }).up();
    EXPECT_EQ (getPoints(), (Points { ramp[0], fine, { 0.75f, 0.5f }, ramp[1] }));

    undo.undo();
    EXPECT_EQ (getPoints()[1].x, 0.25f);
}

TEST_F (TableEditing, KeepsPointsWithinTheirLimits)
{
    Mouse (*editor).down ({ 2, 98 }).drag ({ 120, 50 }).up();
    EXPECT_EQ (getPoints()[0], (Table::GraphPoint { 0.0f, 0.5f }));

    // 0.3 is pixel 60. A click 7 pixels to its right, which alone would give 0.335, is pulled onto
    // it.
    editor->setSnapPositions (juce::Array<juce::var> { 0.3 });
    Mouse (*editor).click ({ 67, 50 });
    EXPECT_EQ (getPoints()[1].x, 0.3f);

    Mouse (*editor, Keys::shiftModifier).down ({ 60, 50 }).drag ({ 150, 25 }).up();
    EXPECT_EQ (getPoints()[1], (Table::GraphPoint { 0.3f, 0.75f }));

    // An interior point stops one pixel short of the right edge, 1 - 1 / 200 = 0.995, and its
    // height is held at 0.
    Mouse (*editor).down ({ 60, 25 }).drag ({ 900, 900 }).up();
    EXPECT_EQ (getPoints()[1], (Table::GraphPoint { 0.995f, 0.0f }));
}

TEST_F (TableEditing, APressOnEmptySpaceAddsThePointWhereItLands)
{
    Mouse (*editor).click ({ 0, 5 });
    ASSERT_EQ (getPoints().size(), 3);
    EXPECT_EQ (getPoints()[1].x, 0.0f);
    EXPECT_FLOAT_EQ (getPoints()[1].y, 0.95f);
    EXPECT_EQ (getPoints()[1].curve, 0.5f);
}

TEST_F (TableEditing, PointsSitOnWholePixelsAndSegmentsChangeAtTheirLeftEdges)
{
    table->setGraphPoints ({ ramp[0], { 0.6f, 0.5f }, ramp[1] });
    editor->setSize (201, 100);

    // The middle point's centre is 201 * 0.6 = 120.6, so 120; the next segment starts past the left edge of its 14 pixels, 113.
    for (const auto& [x, column] : { std::pair (112, juce::Rectangle (0, 0, 120, 100)), { 114, juce::Rectangle (120, 0, 81, 100) } })
    {
        Mouse (*editor).move ({ (float) x, 90 });
        EXPECT_EQ (editor->getHoverArea(), column) << x;
    }

    // A bend there belongs to the second segment.
    Mouse (*editor, Keys::rightButtonModifier).down ({ 115, 90 }).drag ({ 115, 40 }).up();
    EXPECT_EQ (getPoints()[1].curve, 0.5f);
    EXPECT_FLOAT_EQ (getPoints()[2].curve, 0.7f);
}

TEST_F (TableEditing, DeletesOnlyInteriorPointsAndOnlyWhileEnabled)
{
    table->setGraphPoints ({ ramp[0], { 0.25f, 0.5f }, { 0.75f, 0.5f }, ramp[1] });

    editor->setEnabled (false);
    Mouse (*editor).doubleClick ({ 50, 50 });
    editor->setEnabled (true);
    // These three run with the editor enabled again, so the count of 4 shows a refusal of each:
    // the alt-click adds nothing, and neither a double-click nor a right-click deletes an end
    // point.
    Mouse (*editor, Keys::altModifier).click ({ 100, 10 });
    Mouse (*editor).doubleClick ({ 1, 99 });
    Mouse (*editor, Keys::rightButtonModifier).click ({ 199, 1 });
    EXPECT_EQ (getPoints().size(), 4);

    Mouse (*editor).doubleClick ({ 50, 50 });
    Mouse (*editor, Keys::rightButtonModifier).click ({ 150, 50 });
    EXPECT_EQ (getPoints(), ramp);
}

TEST_F (TableEditing, FollowsChangesFromElsewhere)
{
    editor->setFlatStyle (true);
    editor->setColour (TableEditor::fillColourId, juce::Colours::red);
    // At x = 40 the ramp is about 0.2 high, which is y = 80, so the pixel at y = 30 lies above the
    // curve and is not filled. After the change below, the curve runs along the top and the same
    // pixel is filled.
    EXPECT_NE (test::paintToImage (*editor).getPixelAt (40, 30), juce::Colours::red);

    std::thread ([this] { table->setGraphPoints ({ Table::GraphPoint { 0.0f, 1.0f }, Table::GraphPoint { 1.0f, 1.0f } }); }).join();
    test::pumpPending();
    EXPECT_EQ (test::paintToImage (*editor).getPixelAt (40, 30), juce::Colours::red);
}

TEST_F (TableEditing, APressWritesThePointsBackAtOnce)
{
    test::EventLog log (*table);

    // A press that grabs a point or deletes one tells the table's listeners before the mouse moves.
    for (const auto& mods : { Keys(), Keys (Keys::rightButtonModifier) })
    {
        Mouse mouse (*editor, mods);
        mouse.down ({ 1, 99 });
        EXPECT_EQ (log.take().substr (0, 9), "change -1") << mods.getRawFlags();
        mouse.up();
        log.take();
    }
}

TEST_F (TableEditing, CopiesItsPointsAsTextAndPastesThemBack)
{
    EXPECT_EQ (editor->getObjectTypeName(), "Table Data");

    table->setGraphPoints ({ ramp[0], { 0.25f, 0.5f, 0.3f }, ramp[1] });
    const auto copied = getPoints();
    editor->copyAction();
    table->setGraphPoints (Points (ramp));
    editor->pasteAction();
    ASSERT_EQ (getPoints(), copied);

    // The pasted point is under the mouse at once: a press grabs it rather than adding another.
    Mouse (*editor).down ({ 50, 50 }).drag ({ 50, 20 }).up();
    EXPECT_EQ (getPoints(), (Points { ramp[0], { 0.25f, 0.8f, 0.3f }, ramp[1] }));
}

TEST_F (TableEditing, BendsAFallingSegmentTheOtherWay)
{
    table->setGraphPoints ({ Table::GraphPoint { 0.0f, 1.0f }, Table::GraphPoint { 1.0f, 0.0f, 0.5f } });
    Mouse (*editor, Keys::rightButtonModifier).down ({ 100, 90 }).drag ({ 100, 40 }).up();
    // On a rising segment 50 pixels upwards add 0.2 to the curve; here the same drag takes 0.2
    // off.
    EXPECT_FLOAT_EQ (getPoints()[1].curve, 0.3f);

    Mouse (*editor, Keys::rightButtonModifier).down ({ 100, 90 }).drag ({ 100, -900 }).up();
    EXPECT_EQ (getPoints()[1].curve, 0.0f);
}

TEST_F (TableEditing, AChangeFromElsewhereWaitsForTheDragToEnd)
{
    table->setGraphPoints ({ ramp[0], { 0.25f, 0.5f }, ramp[1] });
    Mouse mouse (*editor);
    mouse.down ({ 50, 50 }).drag ({ 60, 50 });

    std::thread ([this] { table->setGraphPoints ({ Table::GraphPoint { 0.0f, 1.0f }, { 0.9f, 0.1f }, { 1.0f, 1.0f } }); }).join();
    // The drag is still going on, so handling the change here must not replace the points it works
    // with. Pixel 80 then gives 0.4, and the dragged list ends up in the table in place of the
    // other thread's points.
    test::pumpPending();

    // The point in the hand is the one it grabbed, among the neighbours it had when it was grabbed.
    mouse.drag ({ 80, 50 }).up();
    EXPECT_EQ (getPoints(), (Points { ramp[0], { 0.4f, 0.5f }, ramp[1] }));
}

// The value label of a dragged point is moved into the table where it would cross an edge, and keeps its size.
TEST_F (TableEditing, MovesTheValueLabelIntoTheTableAtItsFullSize)
{
    struct Recording : LookAndFeelWith<juce::LookAndFeel_V3, TableEditor::LookAndFeelMethods>
    {
        void drawPointValueLabel (juce::Graphics& g, TableEditor& e, const juce::Font& f, const juce::String& text, juce::Rectangle<int> area) override
        {
            areas.add (area);
            TableEditor::LookAndFeelMethods::drawPointValueLabel (g, e, f, text, area);
        }

        juce::Array<juce::Rectangle<int>> areas;
    };

    auto* recording = new Recording();
    editor->setEditorLookAndFeel (recording, true);
    const auto longText = juce::String::repeatedString ("wide ", 12);
    const auto widthOf = [] (const juce::String& text) { return (int) std::ceil (juce::Font (14.0f).getStringWidthFloat (text)) + 10; };

    // Each press is on an end point, in a corner. The label is 24 high, so at the bottom left it
    // goes to y = 100 - 24 = 76, and at the top right to x = 200 minus its width. The third text
    // is wider than the table: it starts at 0 and runs out on the right without being cut.
    const struct
    {
        juce::Point<int> press;
        juce::String text;
        juce::Point<int> expected;
    } cases[] = { { { 2, 98 }, "0", { 0, 100 - 24 } }, { { 198, 2 }, "1", { 200 - widthOf ("1"), 0 } }, { { 2, 98 }, longText, { 0, 76 } } };

    for (const auto& c : cases)
    {
        editor->textFunction = [&c] (float, float) { return c.text; };
        Mouse mouse (*editor);
        mouse.down (c.press.toFloat());
        recording->areas.clear();
        test::takePicture (*editor, "table-label-" + juce::String (&c - cases));
        ASSERT_EQ (recording->areas.size(), 1) << c.text;
        EXPECT_EQ (recording->areas[0], juce::Rectangle (c.expected.x, c.expected.y, widthOf (c.text), 24)) << c.text;
        mouse.up();
    }

    ASSERT_GT (widthOf (longText), editor->getWidth());
}

TEST_F (TableEditing, SaysSoWithoutATable)
{
    editor->attachTable (nullptr);
    const auto picture = test::takePicture (*editor, "table-none");

    // Half-white text in the middle, and nothing at the sides where the curve would be.
    const auto countLit = [&picture] (juce::Rectangle<int> area)
    {
        int lit = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                lit += test::getBrightness (picture, x, y) > 0x60 ? 1 : 0;

        return lit;
    };

    EXPECT_GT (countLit ({ 60, 40, 80, 20 }), 20);
    EXPECT_EQ (countLit ({ 0, 0, 50, 100 }) + countLit ({ 150, 0, 50, 100 }), 0);
    Mouse (*editor).click ({ 50, 50 });
}

struct SliderPackEditing : testing::Test
{
    SliderPackEditing()
    {
        data->setNumSliders (5);
        data->setFromFloatArray ({ 0.0f, 0.0f, 0.0f, 0.0f, 0.0f });
        // Attached after the zeros are set, so the setup is not on the undo history and an undo
        // leads back to five zeros. At 200 pixels, each of the five bars is 40 wide.
        data->setUndoManager (&undo);
        pack.setEditedObject (data.get());
        pack.setStepSequencerMode (false);
        pack.setSize (200, 100);
    }

    std::vector<int> getPercentages() const
    {
        std::vector<int> values;

        for (int i = 0; i < data->getNumSliders(); ++i)
            values.push_back (juce::roundToInt (100.0f * data->getValue (i)));

        return values;
    }

    using Values = std::vector<int>;

    juce::UndoManager undo;
    const SliderPackData::Ptr data = new SliderPackData();
    SliderPack pack;
};

TEST_F (SliderPackEditing, AFastDragFillsTheBarsBetween)
{
    Mouse mouse (pack);
    // The two events hit bars 4 and 0. The bars between take the straight line from (180, 0) to
    // (20, 80) at their centres: at x = 100 it is at y = 40, which makes 60 percent.
    mouse.down ({ 180, 0 }).drag ({ 20, 80 });
    const auto picture = test::takePicture (pack, "slider-pack");
    mouse.up();

    EXPECT_EQ (getPercentages(), (Values { 20, 40, 60, 80, 100 }));
    EXPECT_GT (test::getBrightness (picture, 60, 65), test::getBrightness (picture, 60, 55) + 50);

    undo.undo();
    EXPECT_EQ (getPercentages(), Values (5, 0));
}

TEST_F (SliderPackEditing, ALineSetsTheBarsThatItCrosses)
{
    Mouse (pack, Keys::rightButtonModifier).down ({ 0, 100 }).drag ({ 200, 0 }).up();
    EXPECT_EQ (getPercentages(), (Values { 10, 30, 50, 70, 90 }));
    EXPECT_EQ (undo.getNumActionsInCurrentTransaction(), 1);

    // Shift keeps the line level at the height of the press, so the way down to 90 is ignored.
    // From x = 50 to 100 it crosses bars 1 and 2; the others keep their values.
    Mouse (pack, Keys::rightButtonModifier | Keys::shiftModifier).down ({ 50, 0 }).drag ({ 100, 90 }).up();
    EXPECT_EQ (getPercentages(), (Values { 10, 100, 100, 70, 90 }));
}

TEST_F (SliderPackEditing, ADeferredDragSurvivesPlayback)
{
    pack.setCallbackOnMouseUp (true);

    Mouse mouse (pack);
    mouse.down ({ 20, 50 }).drag ({ 60, 50 });
    // Playback reaches bar 3 in the middle of the drag. That must neither write the dragged values
    // early nor put the bars back to the zeros still in the data, or the release would have
    // nothing to write.
    data->getUpdater().sendDisplayIndexMessage (3.0f, juce::sendNotificationSync, true);
    test::pumpPending();
    EXPECT_EQ (getPercentages(), Values (5, 0));

    mouse.up();
    EXPECT_EQ (getPercentages(), (Values { 50, 50, 0, 0, 0 }));
    EXPECT_EQ (undo.getNumActionsInCurrentTransaction(), 1);
}

TEST_F (SliderPackEditing, StepsToggleAndDoubleClicksReset)
{
    pack.setStepSequencerMode (true);

    // The height of the mouse does not count here: bars 0 to 2 take what the press decides. On an
    // empty bar that is 100, or 50 with shift; on a filled bar it is 0.
    for (const auto& [keys, expected] : { std::pair<int, int> (0, 100), { 0, 0 }, { Keys::shiftModifier, 50 }, { Keys::shiftModifier, 0 } })
    {
        Mouse (pack, keys).down ({ 20, 30 }).drag ({ 100, 90 }).up();
        EXPECT_EQ (getPercentages(), (Values { expected, expected, expected, 0, 0 }));
    }

    pack.setStepSequencerMode (false);
    Mouse (pack).doubleClick ({ 60, 50 });
    EXPECT_EQ (getPercentages(), (Values { 0, 100, 0, 0, 0 }));
    Mouse (pack, Keys::shiftModifier).doubleClick ({ 60, 50 });
    EXPECT_EQ (getPercentages(), Values (5, 100));
}

TEST_F (SliderPackEditing, FollowsTheCountAndTheWidths)
{
    data->setNumSliders (3);
    test::pumpPending();
    ASSERT_EQ (pack.getNumSliders(), 3);

    // The list holds the borders of the bars as parts of the width, one more than there are bars:
    // bar 1 runs from 0.5 to 0.75, pixels 100 to 150.
    pack.setSliderWidths ({ 0.0, 0.5, 0.75, 1.0 });
    EXPECT_EQ (pack.getChildComponent (1)->getBounds(), juce::Rectangle (100, 0, 50, 100));
    Mouse (pack).click ({ 90, 50 });
    EXPECT_EQ (getPercentages(), (Values { 50, 0, 0 }));

    // Six borders do not fit three bars, so the list is not used and the bars are equally wide
    // again: x = 190 is in the last third.
    pack.setSliderWidths ({ 0.0, 0.1, 0.2, 0.3, 0.4, 1.0 });
    Mouse (pack).click ({ 190, 50 });
    EXPECT_EQ (getPercentages(), (Values { 50, 0, 50 }));

    // A count from a preset or a script makes no more bars than a screen could show.
    data->setNumSliders (1 << 20);
    test::pumpPending();
    EXPECT_EQ (pack.getNumSliders(), SliderPack::maxNumBars);
    Mouse (pack).click ({ 100, 50 });
    EXPECT_EQ (data->getValue (SliderPack::maxNumBars / 2), 0.5f);
}

TEST_F (SliderPackEditing, AnEmptyRangeGivesItsBarsOneStepFromItsValue)
{
    // A range without length would leave the bars nothing to move over, so its end is put one step
    // up, giving 0.5 to 0.6. The click at y = 10 asks for 0.59, which the step rounds to 0.6.
    data->setRange (0.5, 0.5, 0.1);
    pack.updateSliderRange();

    const auto* bar = dynamic_cast<juce::Slider*> (pack.getChildComponent (0));
    ASSERT_NE (bar, nullptr);
    EXPECT_EQ (bar->getRange(), juce::Range (0.5, 0.6));

    Mouse (pack).click ({ 20, 10 });
    EXPECT_EQ (data->getValue (0), 0.6f);
}

TEST_F (SliderPackEditing, ThePlayedBarFlashesAndFades)
{
    Mouse (pack).click ({ 100, 0 });
    const auto resting = test::paintToImage (pack);

    data->getUpdater().sendDisplayIndexMessage (2.0f, juce::sendNotificationSync, true);
    test::pumpPending();
    EXPECT_GT (test::paintToImage (pack).getPixelAt (100, 50).getAlpha(), resting.getPixelAt (100, 50).getAlpha());

    // The fade runs on the pack's timer, which has to stop by itself, and the bar must end up
    // exactly as it was before the flash.
    ASSERT_TRUE (test::pumpUntil ([this] { return ! pack.isTimerRunning(); }));
    EXPECT_TRUE (test::haveSamePixels (test::paintToImage (pack), resting));
}
TEST_F (SliderPackEditing, WithTheFlashOffThePlayedBarStaysAsItIs)
{
    data->setFlashActive (false);
    Mouse (pack).click ({ 100, 0 });
    const auto resting = test::paintToImage (pack);

    data->getUpdater().sendDisplayIndexMessage (2.0f, juce::sendNotificationSync, true);
    test::pumpPending();
    EXPECT_TRUE (test::haveSamePixels (test::paintToImage (pack), resting));
    EXPECT_TRUE (test::pumpUntil ([this] { return ! pack.isTimerRunning(); }));
}

TEST_F (SliderPackEditing, ShowsTheDraggedValueInABoxAtTheTopRight)
{
    struct Recording : LookAndFeelWith<juce::LookAndFeel_V3, SliderPack::LookAndFeelMethods>
    {
        void drawSliderPackTextPopup (juce::Graphics& g, SliderPack& p, const juce::String& text) override
        {
            texts.add (text);
            SliderPack::LookAndFeelMethods::drawSliderPackTextPopup (g, p, text);
        }

        juce::StringArray texts;
    };

    const auto resting = test::paintToImage (pack);
    Mouse mouse (pack);
    mouse.down ({ 190, 50 });
    // The press sets bar 4 to 50 percent, so in the lower half the bar itself changes the picture.
    // In the top 18 rows the box is what makes the difference.
    const auto dragging = test::paintToImage (pack);
    test::takePicture (pack, "slider-pack-value");

    // The box is as wide as its text, right-aligned above the bars; the rest of the top row is untouched.
    const auto differs = [&] (juce::Rectangle<int> area)
    { return ! test::haveSamePixels (dragging.getClippedImage (area), resting.getClippedImage (area)); };

    EXPECT_TRUE (differs ({ 150, 0, 50, 18 }));
    EXPECT_FALSE (differs ({ 0, 0, 100, 18 }));
    mouse.up();

    auto* recording = new Recording();
    pack.setEditorLookAndFeel (recording, true);
    pack.setSuffix ("dB");

    // The number of decimals follows the step: two for 0.01, one for 0.1 and none for 1, where the
    // value of 0.5 is also rounded to 1. The bar's number counts from 0.
    for (const auto& [step, text] : { std::pair (0.01, " #4: 0.50dB "), { 0.1, " #4: 0.5dB " }, { 1.0, " #4: 1dB " } })
    {
        data->setRange (0.0, 1.0, step);
        pack.updateSliderRange();
        Mouse dragged (pack);
        dragged.down ({ 190, 50 });
        recording->texts.clear();
        test::paintToImage (pack);
        EXPECT_EQ (recording->texts.joinIntoString ("|"), text) << step;
        dragged.up();
    }

    data->setShowValueOverlay (false);
    Mouse hidden (pack);
    hidden.down ({ 190, 50 });
    recording->texts.clear();
    test::paintToImage (pack);
    EXPECT_TRUE (recording->texts.isEmpty());
    hidden.up();
}

TEST (SliderPackWithoutData, ShowsAHundredAndTwentyEightFullBars)
{
    SliderPack pack;
    pack.setSize (256, 100);

    // A pack that is given no data makes its own, and 256 / 128 leaves two pixels for each bar.
    ASSERT_EQ (pack.getNumSliders(), 128);
    ASSERT_NE (pack.getData(), nullptr);

    for (int i = 0; i < 128; ++i)
        EXPECT_EQ (pack.getValue (i), 1.0) << i;

    // Each bar is two pixels wide with a gap of one, and full to the top.
    const auto picture = test::paintToImage (pack);
    EXPECT_GT (test::getBrightness (picture, 254, 5), test::getBrightness (picture, 255, 5));
}

} // namespace
} // namespace vexa
