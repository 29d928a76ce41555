/*
 * Drives the table model behind a scripted viewport from three sides: script calls, direct calls
 * of the list box callbacks, and real mouse and key input in a window. A test usually compiles a
 * small script, takes the model out of the viewport, acts on it, and then compares the rows shown
 * or the events that reached the script's callback. Those events are queued, so the queue has to
 * run, and sometimes pending messages be pumped, before they can be read. Columns are counted in
 * two ways throughout: list box calls take column ids from 1, while getCellValue and the
 * viewport's value take indices from 0.
 */
#include "base/async/PooledUIUpdater.h"
#include "scripting/content/components/ScriptedViewport.h"
#include "scripting/graphics/GraphicsFixture.h"
#include "scripting/graphics/ScriptTableListModel.h"
#include "scripting/graphics/ShiftSlider.h"
#include "support/MessageLoop.h"
#include "support/SyntheticInput.h"
#include "ui/widgets/controls/MomentaryToggleButton.h"

namespace vexa::test
{
namespace
{
// Holds the model, a list box and the readers that turn script state into short texts, so that a
// test can compare a whole sequence of events or rows in one line.
class Table : public GraphicsFixture
{
protected:
    // Both arguments are pasted into the script as literals, so they must be valid script source.
    // The column ids that the tests use follow the order here: 1 name, 2 on, 3 level, 4 mode, 5
    // picture. The mode column has Focus set to false, which the arrow key tests rely on.
    void open (const juce::String& metadata, const juce::String& rows = defaultRows)
    {
        compile (
            "const var V = Content.addViewport ('V', 0, 0); const var events = [];\nV.setTableMode (" + metadata
            + ");\nV.setTableColumns ([{ ID: 'name', Label: 'Name', Width: 100 }, { ID: 'on', Type: 'Button', Toggle: true, Width: 50 },"
              "{ ID: 'level', Type: 'Slider', Width: 100 }, { ID: 'mode', Type: 'ComboBox', items: ['A', 'B', 'C'], Width: 50, Focus: "
              "false },"
              "{ ID: 'picture', Type: 'Image', Width: 40 }]);\nV.setTableRowData ("
            + rows + ");\nV.setTableCallback (function (e) { events.push (e); });");

        // setTableMode has made the model while the script compiled. Opening again compiles a new
        // script, so the pointer is fetched anew here and an older model is dropped.
        model = std::dynamic_pointer_cast<ScriptTableListModel> (get<ScriptedViewport> ("V").getTableModel());
        ASSERT_NE (model, nullptr);
    }

    /** The events since the last call, as "Type row column". */
    std::string takeEvents()
    {
        // The callback runs from the module's queue, so without this the events of the last action
        // would still be missing from the array.
        module->runQueued();
        juce::StringArray texts;

        for (const auto& event : *evaluate ("events").getArray())
            texts.add (event["Type"].toString() + " " + event["rowIndex"].toString() + " "
                       + (event.hasProperty ("columnID") ? event["columnID"].toString() : "-"));

        // The array is emptied in place because the callback pushes into this same constant. It
        // also means that a second call reports only what came after the first.
        run ("events.clear();");
        return texts.joinIntoString (", ").toStdString();
    }

    // Reads the names as they are shown, after sorting, which is why the tests compare it with the
    // script's order through getOriginalRowIndex.
    std::string namesInOrder()
    {
        juce::StringArray names;

        // The row is a shown position and the column an index from 0, so 0 is the name column that
        // a sort addresses as 1.
        for (int i = 0; i < model->getNumRows(); ++i)
            names.add (model->getCellValue (i, 0).toString());

        return names.joinIntoString (" ").toStdString();
    }

    // A single click without modifiers or dragging, for calling the model's mouse callbacks
    // directly. The event keeps pointers to a component, so it names a member that lives as long
    // as the test.
    juce::MouseEvent click()
    {
        return { juce::Desktop::getInstance().getMainMouseSource(),
                 {},
                 {},
                 0.0f,
                 0.0f,
                 0.0f,
                 0.0f,
                 0.0f,
                 &anywhere,
                 &anywhere,
                 {},
                 {},
                 {},
                 1,
                 false };
    }

    // The rows differ on purpose. The first has a level object with its own range and a valid
    // mode, the second a plain level and a mode of 7 where only three items exist, and the third
    // has nothing but a name, so its other cells have no value.
    static constexpr auto defaultRows = "[{ name: 'b', on: false, level: { MinValue: 0, MaxValue: 10, Value: 3 }, mode: 2, picture: 1 },"
                                        " { name: 'a', on: true, level: 5, mode: 7 }, { name: 'c' }]";

    /** A list box of the table, shown with the keyboard focus. */
    void showFocusedBox()
    {
        // The model is attached before the box is shown, and the box is shown before it takes the
        // focus, since a component that is not on screen can't get the keyboard focus.
        model->initialiseListBox (box);
        box.setSize (300, 100);
        showInWindow (box);
        box.grabKeyboardFocus();
    }

    /** As the window hands keys on: to the listeners first. */
    static bool pressKey (juce::TableListBox& target, int keyCode) { return target.getPeer()->handleKeyPress (juce::KeyPress (keyCode)); }

    // Shared with the viewport. It is declared before the box, so the box is destroyed first and
    // its model is still there at that time.
    std::shared_ptr<ScriptTableListModel> model;
    // Stands in as the component of the events that click() makes; where it lies does not matter.
    juce::Component anywhere;
    // Used by the tests that call showFocusedBox. Several others declare a local box of the same
    // name, which hides this one.
    juce::TableListBox box;
};

// Runs through the sort in steps that build on each other: the rows and the sort order left by one
// step are the start of the next.
TEST_F (Table, SortsAndMapsRowsBackToTheScriptsOrder)
{
    open ("{ Sortable: true }");

    // The rows come in as b, a, c. Sorted forwards, a is shown first, and a was row 1 of the
    // script, hence the 1 below. Position 3 is past the last of three rows and gives -1.
    model->sortOrderChanged (1, true);
    EXPECT_EQ (namesInOrder(), "a b c");
    EXPECT_EQ (number ("V.getOriginalRowIndex (0)"), 1);
    EXPECT_EQ (number ("V.getOriginalRowIndex (3)"), -1);

    run ("V.setTableRowData ([{ name: 'z' }, { name: 'y' }, { name: 'x' }]);");
    EXPECT_EQ (namesInOrder(), "x y z") << "new rows are sorted as the old";

    model->sortOrderChanged (1, false);
    EXPECT_EQ (namesInOrder(), "z y x");

    // A random answer breaks the rules that sorting algorithms expect of a comparison, so the
    // order can't be predicted. What must hold is that the result is still a permutation of the
    // 200 rows.
    run ("V.setTableSortFunction (function (a, b) { return Math.random() > 0.5 ? 1 : -1; });"
         "var many = []; for (i = 0; i < 200; i++) many.push ({ name: i });"
         "V.setTableRowData (many);");
    EXPECT_EQ (model->getNumRows(), 200);

    // A row that was lost or doubled would make two shown positions map to one original row, and
    // the set would then hold fewer than 200 entries.
    std::set<int> seen;

    for (int i = 0; i < 200; ++i)
        seen.insert ((int) number ("V.getOriginalRowIndex (" + juce::String (i) + ")"));

    EXPECT_EQ (seen.size(), 200u) << "an inconsistent order loses no row";

    // The names are the numbers 0 to 199 in the order they were pushed, so under this function the
    // shown order and the original order agree from end to end.
    run ("V.setTableSortFunction (function (a, b) { return a - b; });");
    const auto firstBefore = number ("V.getOriginalRowIndex (0)");
    model->sortOrderChanged (1, true);
    EXPECT_EQ (number ("V.getOriginalRowIndex (0)"), firstBefore) << "a header click waits for the scripting thread to sort";
    module->runQueued();
    EXPECT_EQ (number ("V.getOriginalRowIndex (0)"), 0);
    EXPECT_EQ (number ("V.getOriginalRowIndex (199)"), 199);

    // The square root of -1 is NaN, which is neither below nor above zero. It has to count as
    // equal, so the row with original index 0 stays first.
    run ("V.setTableSortFunction (function (a, b) { return Math.sqrt (-1); });");
    model->sortOrderChanged (1, true);
    module->runQueued();
    EXPECT_EQ (number ("V.getOriginalRowIndex (0)"), 0) << "a NaN result leaves the rows in their order";

    // For a = 0 and b = 1 this gives 1e300, far outside an int. Only its sign may count: b goes
    // first, and so the row named 199 comes to the top.
    run ("V.setTableSortFunction (function (a, b) { return (b - a) * 1e300; });");
    model->sortOrderChanged (1, true);
    module->runQueued();
    EXPECT_EQ (number ("V.getOriginalRowIndex (0)"), 199) << "a result beyond the int range keeps its sign";

    run ("V.setTableSortFunction (0);");
    // Only five columns exist. An unknown id is stored as 0, which is also the list box header's
    // way to say that no column is sorted.
    model->sortOrderChanged (9, true);
    EXPECT_EQ (model->getLookAndFeelData().sortColumnId, 0) << "a column that does not exist sorts nothing";
}

TEST_F (Table, ASortFunctionsAnswerIsTakenAsANumberWhateverItIs)
{
    open ("{ Sortable: true }");

    struct Case
    {
        // The body of the sort function, and the names that are expected in shown order
        // afterwards.
        const char *function, *order;
    };

    // Rows b, a, c: an answer of nothing keeps them as they are, a text is read as its number.
    for (const auto& c : { Case { "return undefined;", "b a c" }, Case { "return a > b ? '-1' : '1';", "c b a" },
                           Case { "return a < b ? -1 : 1;", "a b c" }, Case { "return { value: 1 };", "b a c" } })
    {
        // The answer '-1' for a > b puts the larger name first, giving c b a. The object { value:
        // 1 } is not searched for a number and counts as equal, so those rows stay b a c.
        run ("V.setTableSortFunction (function (a, b) { " + juce::String (c.function) + " });");
        run ("V.setTableRowData ([{ name: 'b' }, { name: 'a' }, { name: 'c' }]);");
        model->sortOrderChanged (1, true);
        // A sort with a script function is done by the module's queue, so the order is read only
        // after it ran.
        module->runQueued();
        EXPECT_EQ (namesInOrder(), c.order) << c.function;
    }
}

// Builds the model without a viewport or an updater, since the columns and rows can be given to it
// directly as parsed JSON.
TEST_F (Table, ASortByAColumnWithoutAnIdKeepsTheColumnAndTheRows)
{
    compile ("");
    ScriptTableListModel table (module, nullptr, {});
    table.setTableColumns (juce::JSON::parse (R"([{ "Label": "No id" }, { "ID": "name" }])"));
    table.setRowData (juce::JSON::parse (R"([{ "name": "b" }, { "name": "a" }])"));

    // Column 1 has no id, so there is no property to compare. The column and the direction are
    // still remembered, as a header needs them for its arrow, while b stays the first row.
    table.sortOrderChanged (1, false);
    EXPECT_EQ (table.getLookAndFeelData().sortColumnId, 1);
    EXPECT_FALSE (table.getLookAndFeelData().sortForwards);
    EXPECT_EQ (table.getCellValue (0, 1).toString(), "b");

    table.sortOrderChanged (2, true);
    EXPECT_EQ (table.getCellValue (0, 1).toString(), "a");

    table.sortOrderChanged (3, true);
    EXPECT_EQ (table.getLookAndFeelData().sortColumnId, 0) << "a column that does not exist";
}

// Checks the order used when no sort function is set. Two texts are compared as texts, so 'a10'
// comes before 'a2'; as soon as one side is a number, the other is read as one, so '10' comes
// after 9.
TEST_F (Table, TheDefaultOrderTakesTextsByCodePointAndAnyOtherPairByNumber)
{
    open ("{ Sortable: true }");
    model->sortOrderChanged (1, true);

    const std::pair<const char*, const char*> cases[] = {
        { "'b', 'Z', 'a'", "Z a b" }, // upper case comes first, and case counts
        { "'a2', 'a10', 'a1'", "a1 a10 a2" },
        { "7, 'abc', 2.5", "abc 2.5 7" }, // a text against a number is its number, and "abc" is 0
        { "9, '10', 3", "3 9 10" },
    };

    for (const auto& [names, expected] : cases)
    {
        juce::StringArray rows;

        // Splitting with the quote character keeps the quotes in the tokens, so 'b' stays a text
        // literal and 7 a number when they are put into the script source.
        for (const auto& name : juce::StringArray::fromTokens (names, ",", "'"))
            rows.add ("{ name: " + name.trim() + " }");

        run ("V.setTableRowData ([" + rows.joinIntoString (", ") + "]);");
        EXPECT_EQ (namesInOrder(), expected) << names;
    }
}

TEST_F (Table, KeepsRowsThatASortFunctionSetsWhileItSorts)
{
    open ("{ Sortable: true }");
    // The flag lets only the first comparison replace the rows. Without it, sorting the new rows
    // would call the function again, which would replace them once more.
    run ("var replaced = false;"
         "V.setTableSortFunction (function (a, b) {"
         "  if (! replaced) { replaced = true; V.setTableRowData ([{ name: 'q' }, { name: 'p' }]); }"
         "  return a < b ? -1 : (a > b ? 1 : 0); });");

    // The sort that starts here works on b, a, c, and its first comparison swaps in q and p. The
    // result of the older sort must not be written over them.
    model->sortOrderChanged (1, true);
    module->runQueued();
    EXPECT_EQ (namesInOrder(), "p q") << "the rows set during the sort are kept, sorted, not the older rows";
}

// Rows and lookups do nothing before the table mode, and the mode is only set in onInit. The items are lines, whatever
// breaks them.
TEST_F (Table, AViewportNeedsItsTableModeFromOnInit)
{
    compile (R"(const var V = Content.addViewport ('V', 0, 0);
                V.setTableRowData ([{ n: 1 }]);
                V.set ('items', 'A\rB\r\nC\n');)");

    auto& viewport = get<ScriptedViewport> ("V");
    EXPECT_EQ (viewport.getTableModel(), nullptr);
    EXPECT_EQ (number ("V.getOriginalRowIndex (0)"), 0);
    // A lone \r, the pair \r\n and a lone \n count as one break apiece, and the break at the end
    // adds no empty fourth item.
    EXPECT_EQ (viewport.getItemList(), juce::StringArray ("A", "B", "C"));

    // run executes after onInit is over, so the mode is refused with a soft error and the viewport
    // stays without a model.
    run ("V.setTableMode ({}); V.setTableColumns ([{ ID: 'n' }]);");
    EXPECT_EQ (viewport.getTableModel(), nullptr);
    EXPECT_TRUE (module->softErrors.joinIntoString ("|").contains ("Table Metadata must be set in the onInit callback"));
}

TEST_F (Table, KeepsItsOwnCopyOfTheRows)
{
    // The row is changed after it was handed over, and the plain number 5 is given twice, to see
    // how rows that are not objects are treated.
    compile ("const var V = Content.addViewport ('V', 0, 0); V.setTableMode ({}); V.setTableColumns ([{ ID: 'n' }]);"
             "const var row = { n: 1 }; V.setTableRowData ([row, 5, 5]); row.n = 2;");
    model = std::dynamic_pointer_cast<ScriptTableListModel> (get<ScriptedViewport> ("V").getTableModel());

    EXPECT_EQ ((int) model->getCellValue (0, 0), 1);
    // The original index is found by comparing rows, not by remembering positions, so the second
    // 5, at position 2, is found at position 1.
    EXPECT_EQ (number ("V.getOriginalRowIndex (2)"), 1) << "equal plain rows map to the first";
    // A row that is no object has no properties, and a row or column outside the table gives a
    // void value too, so callers need no range check of their own.
    EXPECT_TRUE (model->getCellValue (1, 0).isVoid());
    EXPECT_TRUE (model->getCellValue (0, 4).isVoid());
    EXPECT_TRUE (model->getCellValue (-1, 0).isVoid());
}

TEST_F (Table, MakesButtonSliderAndComboCellsFromTheirValues)
{
    open ("{}");

    // As in any JUCE table model, the caller owns what is returned and passes an existing cell
    // back in to be updated or deleted. The unique pointers play the list box's part here.
    std::unique_ptr<juce::Component> button (model->refreshComponentForCell (0, 2, false, nullptr));
    std::unique_ptr<juce::Component> slider (model->refreshComponentForCell (0, 3, false, nullptr));
    std::unique_ptr<juce::Component> combo (model->refreshComponentForCell (0, 4, false, nullptr));
    std::unique_ptr<juce::Component> comboOutOfRange (model->refreshComponentForCell (1, 4, false, nullptr));

    ASSERT_NE (dynamic_cast<MomentaryToggleButton*> (button.get()), nullptr);
    EXPECT_FALSE (dynamic_cast<juce::Button&> (*button).getToggleState());

    auto& knob = dynamic_cast<juce::Slider&> (*slider);
    EXPECT_EQ (knob.getMaximum(), 10.0);
    EXPECT_EQ (knob.getValue(), 3.0);

    EXPECT_EQ (dynamic_cast<juce::ComboBox&> (*combo).getSelectedId(), 2);
    EXPECT_EQ (dynamic_cast<juce::ComboBox&> (*combo).getNumItems(), 3);
    EXPECT_EQ (dynamic_cast<juce::ComboBox&> (*comboOutOfRange).getSelectedId(), 0) << "an id above the items selects nothing";

    EXPECT_EQ (model->refreshComponentForCell (0, 1, false, nullptr), nullptr) << "text";
    EXPECT_EQ (model->refreshComponentForCell (0, 5, false, nullptr), nullptr) << "image";
    EXPECT_EQ (model->refreshComponentForCell (0, 9, false, nullptr), nullptr);
    // Row 2 has only a name. The button is released because the model takes it over and deletes
    // it, and then returns null as there is nothing to show.
    EXPECT_EQ (model->refreshComponentForCell (2, 2, false, button.release()), nullptr) << "a row without the value loses its cell";

    // A cell that is drawn, not a component, hands back what the list box gave it, which it owns no longer.
    for (const auto column : { 1, 5, 9 })
    {
        // A safe pointer turns null when its component is deleted, so it proves the deletion
        // without touching freed memory.
        juce::Component::SafePointer<juce::Component> old (new juce::Component());
        EXPECT_EQ (model->refreshComponentForCell (0, column, false, old.getComponent()), nullptr) << column;
        EXPECT_EQ (old.getComponent(), nullptr) << column;
    }

    // The button's row now holds its toggled state, and the script hears of it.
    std::unique_ptr<juce::Component> toggle (model->refreshComponentForCell (1, 2, false, nullptr));
    // triggerClick only posts a message, so the click happens in pumpPending and its event is then
    // picked up by takeEvents. Row a started as on, so it ends as off.
    dynamic_cast<juce::Button&> (*toggle).triggerClick();
    pumpPending();
    EXPECT_EQ (takeEvents(), "Button 1 on");
    EXPECT_FALSE ((bool) model->getCellValue (1, 1));

    // The synchronous notification reaches the cell's listener before setValue returns, and the
    // new value is written into the row as well as sent to the script.
    knob.setValue (7.0, juce::sendNotificationSync);
    EXPECT_EQ (takeEvents(), "Slider 0 level");
    EXPECT_EQ ((double) model->getCellValue (0, 2), 7.0);

    run ("V.setTableRowData ([]);");
    // The slider still exists although row 0 has gone, as can happen until a list box has
    // refreshed its cells.
    knob.setValue (8.0, juce::sendNotificationSync);
    EXPECT_EQ (takeEvents(), "") << "a cell whose row is gone sends nothing";

    run ("V.setTableRowData ([{ level: '4' }]);");
    // The old cell is released into the call and the result is owned again, whether it is the same
    // component or a new one. References to the old slider are not used from here on.
    slider.reset (model->refreshComponentForCell (0, 3, false, slider.release()));
    ASSERT_NE (slider, nullptr);
    EXPECT_EQ (dynamic_cast<juce::Slider&> (*slider).getValue(), 4.0) << "a text is read as its number";

    // An undefined value leaves the slider where it is; an object without one sets nothing's number.
    for (const auto& [row, expected] : { std::pair { "{ MinValue: 0, MaxValue: 10, Value: undefined }", 4.0 },
                                         std::pair { "{ MinValue: 0, MaxValue: 10 }", 0.0 } })
    {
        run (juce::String ("V.setTableRowData ([{ level: ") + row + " }]);");
        slider.reset (model->refreshComponentForCell (0, 3, false, slider.release()));
        ASSERT_NE (slider, nullptr);
        EXPECT_EQ (dynamic_cast<juce::Slider&> (*slider).getValue(), expected) << row;
    }
}

TEST_F (Table, SendsItsEventsToTheScript)
{
    open ("{ ProcessSpaceKey: true }");
    showFocusedBox();

    // The third row has no value in column 2, so the second of these clicks is dropped. The
    // background click is sent as a selection of row -1 without a column.
    model->cellClicked (0, 1, click());
    model->cellClicked (2, 2, click());
    model->cellDoubleClicked (1, 3, click());
    model->backgroundClicked (click());
    model->deleteKeyPressed (1);
    EXPECT_EQ (takeEvents(), "Click 0 name, DoubleClick 1 level, Selection -1 -, DeleteRow 1 -") << "a cell without a value sends nothing";

    model->selectedRowsChanged (2);
    model->selectedRowsChanged (-1);
    EXPECT_EQ (takeEvents(), "Selection 2 -");

    // The keys are taken and move the column even with no row selected: from none to name, on and
    // level. Nothing is sent, but the next selection shows where the column has come to.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (pressKey (box, juce::KeyPress::rightKey));

    EXPECT_EQ (takeEvents(), "") << "no row was selected";

    // The row arrives with the level column chosen by the three presses above. The first right
    // arrow skips mode and lands on picture, and the second finds nothing further right and sends
    // picture again.
    model->selectedRowsChanged (0);
    EXPECT_TRUE (pressKey (box, juce::KeyPress::rightKey));
    EXPECT_TRUE (pressKey (box, juce::KeyPress::rightKey));
    EXPECT_TRUE (pressKey (box, juce::KeyPress::spaceKey));
    EXPECT_EQ (takeEvents(), "Selection 0 level, Selection 0 picture, Selection 0 picture, SpaceKey 0 picture")
        << "the combo box column takes no focus, and the last column keeps it";

    model->sendSelectionEvent (TableModel::SelectionEvent::SetValue, 1, 1);
    // Row 1 with the name column is already selected by the call before, so this one is dropped.
    // The undo event goes to row 0 and is therefore sent.
    model->sendSelectionEvent (TableModel::SelectionEvent::SetValue, 1, 1);
    model->sendSelectionEvent (TableModel::SelectionEvent::Undo, 0, 1);
    EXPECT_EQ (takeEvents(), "SetValue 1 name, Undo 0 name") << "the cell that is selected already sends nothing";

    run ("V.setTableRowData ([]);");
    model->selectedRowsChanged (-1);
    // The key still counts as handled, though there is no row to report it for.
    EXPECT_TRUE (pressKey (box, juce::KeyPress::spaceKey));
    EXPECT_EQ (takeEvents(), "") << "space on no row";

    model->detach (box);
}

// Here the selection starts without a column, so the first right arrow goes to name, and four
// presses reach picture because mode is passed over.
TEST_F (Table, TheLeftArrowAndReturnMoveAndReportTheSelectedCell)
{
    open ("{}");
    showFocusedBox();

    model->selectedRowsChanged (1);

    EXPECT_EQ (takeEvents(), "Selection 1 -");

    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (pressKey (box, juce::KeyPress::rightKey));

    EXPECT_EQ (takeEvents(), "Selection 1 name, Selection 1 on, Selection 1 level, Selection 1 picture");

    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (pressKey (box, juce::KeyPress::leftKey));

    EXPECT_EQ (takeEvents(), "Selection 1 level, Selection 1 on, Selection 1 name")
        << "the left arrow passes the column that takes no focus, as the right one does";

    EXPECT_TRUE (pressKey (box, juce::KeyPress::leftKey));
    EXPECT_EQ (takeEvents(), "Selection 1 name") << "nothing left of the first column: it stays, and is sent again";

    EXPECT_TRUE (pressKey (box, juce::KeyPress::rightKey));
    // Moving right to the on column sends a selection, which is thrown away so that the return
    // key's event is the first in the array.
    takeEvents();
    model->returnKeyPressed (1);
    // The event is kept in a variable before takeEvents clears the array, because its value is
    // looked at afterwards.
    module->runQueued();
    run ("var returned = events[0];");
    EXPECT_EQ (takeEvents(), "ReturnKey 1 on");
    EXPECT_EQ (text ("returned.value.name"), "a") << "the row's object";
    model->detach (box);
}

// The same choice, the third of three items, is sent in the form that the column's ValueMode
// names: 3 as the id, which is the default, 2 as the index from 0, and C as the text. An unknown
// mode sends an empty value.
TEST_F (Table, AComboCellSendsItsChoiceAsItsColumnAsksForIt)
{
    compile ("const var V = Content.addViewport ('V', 0, 0); const var events = [];\nV.setTableMode ({});\n"
             "V.setTableColumns ([{ ID: 'id', Type: 'ComboBox', items: ['A', 'B', 'C'] },"
             " { ID: 'index', Type: 'ComboBox', items: ['A', 'B', 'C'], ValueMode: 'Index' },"
             " { ID: 'text', Type: 'ComboBox', items: ['A', 'B', 'C'], ValueMode: 'Text' },"
             " { ID: 'other', Type: 'ComboBox', items: ['A', 'B', 'C'], ValueMode: 'Colour' }]);\n"
             "V.setTableRowData ([{ id: 1, index: 1, text: 1, other: 1 }]);\nV.setTableCallback (function (e) { events.push (e); });");
    model = std::dynamic_pointer_cast<ScriptTableListModel> (get<ScriptedViewport> ("V").getTableModel());
    ASSERT_NE (model, nullptr);

    for (const auto& [column, name, value] : { std::tuple { 1, "id", "3" }, std::tuple { 2, "index", "2" }, std::tuple { 3, "text", "C" },
                                               std::tuple { 4, "other", "" } })
    {
        std::unique_ptr<juce::Component> cell (model->refreshComponentForCell (0, column, false, nullptr));
        auto& box = dynamic_cast<juce::ComboBox&> (*cell);
        box.setSelectedId (3, juce::sendNotificationSync);
        module->runQueued();
        pumpPending();

        // If there is not exactly one event, the expression gives their number instead, so a
        // failure shows whether the event was missing or doubled.
        EXPECT_EQ (text ("events.length == 1 ? events[0].Type + ' ' + events[0].columnID + ' ' + events[0].value : events.length"),
                   juce::String ("ComboBox ") + name + " " + value)
            << name;
        run ("events.clear();");
    }

    EXPECT_EQ ((int) model->getCellValue (0, 0), 3) << "the rows hold the choice";
    EXPECT_EQ (model->getCellValue (0, 2).toString(), "C");
}

TEST_F (Table, NewRowsReachAnAttachedListBoxByThemselves)
{
    open ("{}");
    juce::TableListBox box;
    model->initialiseListBox (box);
    box.setSize (300, 200);
    pumpPending(); // the header's own update of the new columns

    // The header is 24 high and each row 20.
    const auto rowAtFourth = [&box] { return box.getRowContainingPosition (10, 24 + 3 * 20 + 10); };
    ASSERT_EQ (rowAtFourth(), -1);

    run ("V.setTableRowData ([{ name: 'a' }, { name: 'b' }, { name: 'c' }, { name: 'd' }]);");
    // The test does not update the box itself. The new rows reach it through the message loop, so
    // the check is repeated until they do.
    EXPECT_TRUE (pumpUntil ([&] { return rowAtFourth() == 3; }));
    model->detach (box);
}

// Catches repaints at the list box itself, so no window is needed, and ticks the updater by hand,
// so no time has to pass.
TEST_F (Table, AColumnThatAsksForItIsRepaintedOnEveryTickOfTheUpdater)
{
    /** Keeps the areas of the list box that are asked to be repainted. */
    struct Repaints final : juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { return true; }

        // Returning false tells the component that the peer need not be repainted, so the request
        // ends here after it was noted.
        bool invalidate (const juce::Rectangle<int>& area) override
        {
            areas.push_back (area);
            return false;
        }

        void releaseResources() override {}

        std::vector<juce::Rectangle<int>> areas;
    };

    compile ("");
    PooledUIUpdater updater;
    ScriptTableListModel table (module, &updater, {});
    table.setTableColumns (juce::JSON::parse (R"([{ "ID": "still", "Width": 100 }, { "ID": "moving", "Width": 100, "PeriodicRepaint": true }])"));
    table.setRowData (juce::JSON::parse (R"([{ "still": 1, "moving": 2 }])"));

    juce::TableListBox box;
    table.initialiseListBox (box);
    box.setBounds (0, 0, 300, 100);
    box.setVisible (true);
    // The box takes ownership of the image, so setting it to null at the end deletes it, and this
    // pointer must not be used after that.
    auto* repaints = new Repaints;
    box.setCachedComponentImage (repaints);

    // The moving column starts after the 100 pixels of the still one, so one tick should ask for x
    // from 100 to 200 and for nothing else.
    updater.timerCallback();
    ASSERT_EQ (repaints->areas.size(), 1u);
    EXPECT_EQ (repaints->areas[0], juce::Rectangle<int> (100, 0, 100, 100)) << "the column's cells, the box's whole height";

    // Columns that are no list change nothing; new ones without the key stop it.
    table.setTableColumns (5);
    updater.timerCallback();
    // The second area comes from the old column settings, which are still in force after the value
    // that is no list.
    EXPECT_EQ (repaints->areas.size(), 2u);

    table.setTableColumns (juce::JSON::parse (R"([{ "ID": "still", "Width": 100 }, { "ID": "moving", "Width": 100 }])"));
    updater.timerCallback();
    // The count stays at 2 because no column asks for periodic repaints any more.
    EXPECT_EQ (repaints->areas.size(), 2u);

    box.setCachedComponentImage (nullptr);
    table.detach (box);
}

TEST_F (Table, FollowsTheMouseThroughTheWindow)
{
    /** Notes which rows it was told are hovered. */
    struct HoverLook final : ScriptTableListModel::LookAndFeelMethods
    {
        void drawTableRowBackground (juce::Graphics&, const ScriptTableListModel::LookAndFeelData&, int row, int, int, bool,
                                     bool isHovered) override
        {
            // Noted only while a row is painted as hovered, so the test has to paint the box after
            // moving the mouse. A row of -1 means that none was.
            if (isHovered)
                hoveredRow = row;
        }

        int hoveredRow = -1;
    } look;

    open ("{ MultiColumnMode: true }");
    juce::TableListBox box;
    model->initialiseListBox (box);
    model->setLookAndFeel (&look);
    box.setSize (340, 120);
    showInWindow (box);

    WindowMouse mouse (box);
    // The header takes 24 pixels and the rows 20 each, so 30 below the header lies in the second
    // row, which is row 1.
    mouse.move ({ 50, 24 + 30 });
    paintToImage (box);
    EXPECT_EQ (look.hoveredRow, 1);

    // A press in a list box selects the row and also clicks the cell. With MultiColumnMode on, the
    // script should hear of one event, not two.
    mouse.click ({ 50, 24 + 10 });
    pumpPending();
    EXPECT_EQ (takeEvents(), "Click 0 name") << "the selection that the click makes is folded into the click";

    // The name column ends at 100 and the on column at 150, so x = 125 hits the button cell, which
    // reports itself instead of a cell click.
    mouse.click ({ 125, 24 + 30 });
    pumpPending();
    EXPECT_EQ (takeEvents(), "Button 1 on");

    // The model outlives this test's body, while the look is a local, so the pointer has to be
    // taken back before the look goes.
    model->setLookAndFeel (nullptr);
    model->detach (box);
}

// The selection names row 1 and the click row 0, so the single event that is left shows that the
// click wins over a selection still waiting to be sent.
TEST_F (Table, CoalescesSelectionAndClickInMultiColumnMode)
{
    open ("{ MultiColumnMode: true }");
    model->selectedRowsChanged (1);
    model->cellClicked (0, 3, click());
    pumpPending();
    EXPECT_EQ (takeEvents(), "Click 0 level");
    // The value is column index first, then row. Column id 3 becomes index 2, and the row is 0.
    EXPECT_EQ (juce::JSON::toString (evaluate ("V.getValue()"), true), "[2, 0]") << "a click moves the viewport's value";
}

TEST_F (Table, TheUndoManagerTakesASelectionBackToTheCellBefore)
{
    open ("{ MultiColumnMode: true }");
    // With the order of column, then row, [0, 1] is the name cell of row 1. It is sent as SetValue
    // so that a script can tell it from a user's selection.
    run ("V.set('useUndoManager', true); V.setValue([0, 1]);");
    pumpPending();
    EXPECT_EQ (takeEvents(), "SetValue 1 name");

    // Row 2 has no value in the on column. A click there sends nothing, as another test shows, but
    // a value set by the script is still reported.
    run ("V.setValue([1, 2]);");
    pumpPending();
    EXPECT_EQ (takeEvents(), "SetValue 2 on");

    controller.getControlUndoManager()->undo();
    pumpPending();
    EXPECT_EQ (takeEvents(), "Undo 1 name");

    // A plain number and a list of one entry don't name both a column and a row, so neither
    // selects a cell.
    run ("V.setValue(3); V.setValue([2]);");
    pumpPending();
    EXPECT_EQ (takeEvents(), "") << "no cell";
}

// SetValue is an event type the table does send, yet it is refused for the value callback, with a
// message that differs from the one for an unknown name.
TEST_F (Table, ChecksTheEventTypesOfTheValueCallback)
{
    open ("{}");

    struct Case
    {
        const char *list, *error;
    };

    for (const auto& [list, error] :
         { Case { "['Selection', 'SingleClick', 'DoubleClick', 'ReturnKey']", "" },
           Case { "['Selection', 'Nope']", "unknown event type: Nope" },
           Case { "['SetValue']", "illegal event type for value callback: SetValue" }, Case { "5", "event type list is not an array" } })
    {
        // The errors pile up in the module, so they are cleared before the call; otherwise the
        // message of an earlier case would be joined to this one.
        module->softErrors.clear();
        run ("V.setEventTypesForValueCallback (" + juce::String (list) + ");");
        EXPECT_EQ (module->softErrors.joinIntoString (""), error) << list;
    }
}

TEST_F (Table, HeaderHeightsAreWholeNumbersEvenFromNaNOrHugeValues)
{
    struct Case
    {
        const char* height;
        int expected;
    };

    // Fractions are cut off, so 30.7 gives 30, and a text is read as its number. NaN and a huge
    // negative height both end at 0.
    for (const auto& c : { Case { "30.7", 30 }, Case { "'28'", 28 }, Case { "Math.sqrt (-1)", 0 }, Case { "-1e300", 0 } })
    {
        open ("{ HeaderHeight: " + juce::String (c.height) + " }");
        juce::TableListBox box;
        model->initialiseListBox (box);
        EXPECT_EQ (box.getHeaderHeight(), c.expected) << c.height;
    }
}

TEST_F (Table, DrawsItsHeaderRowsAndCells)
{
    // A row height of 0 is raised to 1, as checked below, and the box is then given 24 so that the
    // rows are high enough to be drawn.
    open ("{ Sortable: true, RowHeight: 0, HeaderHeight: 30 }");
    juce::TableListBox box;
    model->initialiseListBox (box);
    model->setStyle ({ juce::Font (14.0f), juce::Justification::centredLeft, juce::Colours::black, juce::Colours::darkblue,
                       juce::Colours::darkgrey, juce::Colours::white });

    EXPECT_EQ (box.getRowHeight(), 1);
    box.setRowHeight (24);
    box.setSize (340, 120);
    box.setVisible (true);
    model->sortOrderChanged (1, true);
    box.updateContent();

    const auto image = paintToImage (box);
    savePicture (image, "TableDrawn");

    EXPECT_EQ (pixel (image, 150, 5), juce::Colours::darkblue) << "the header's columns";
    // The header is 30 high, so the first row is y from 30 to 54. The area stops at x = 90, within
    // the name column, to count that column's text alone.
    EXPECT_GT (countPixels (image, { 0, 30, 90, 24 }, juce::Colours::white, 80), 5) << "the first row's name";
    // The right part of the name column's header, where the arrow of the sorted column is drawn.
    EXPECT_GT (countPixels (image, { 60, 0, 40, 30 }, juce::Colours::white, 20), 5) << "the sort triangle";
    EXPECT_EQ (box.getHeader().getColumnWidth (1), 100);

    // The cells that the list box made before the sort now show the rows that are shown.
    EXPECT_TRUE (dynamic_cast<juce::Button&> (*box.getCellComponent (2, 0)).getToggleState());
    EXPECT_FALSE (dynamic_cast<juce::Button&> (*box.getCellComponent (2, 1)).getToggleState());
    EXPECT_EQ (dynamic_cast<juce::ComboBox&> (*box.getCellComponent (4, 0)).getSelectedId(), 0);
    EXPECT_EQ (dynamic_cast<juce::ComboBox&> (*box.getCellComponent (4, 1)).getSelectedId(), 2);
    // Row c has no value for the button, and the cast also gives null if there is no component in
    // the cell.
    EXPECT_EQ (dynamic_cast<juce::Button*> (box.getCellComponent (2, 2)), nullptr);

    model->detach (box);
}
// The minimum is applied with the last word: for column b the maximum of 60 is below the minimum
// of 80, and the width comes out as 80. A column without limits keeps its width, here 70.
TEST_F (Table, ColumnWidthsKeepWithinTheirMinimumAndMaximum)
{
    compile ("");
    ScriptTableListModel table (module, nullptr, {});
    table.setTableColumns (juce::JSON::parse (R"([{ "ID": "a", "Width": 50, "MinWidth": 80 },
                                                 { "ID": "b", "Width": 50, "MinWidth": 80, "MaxWidth": 60 },
                                                 { "ID": "c", "Width": 200, "MaxWidth": 120 },
                                                 { "ID": "d", "Width": 0, "MinWidth": 0 },
                                                 { "ID": "e", "Width": 70 }])"));
    juce::TableListBox box;
    table.initialiseListBox (box);

    auto& header = box.getHeader();
    ASSERT_EQ (header.getNumColumns (true), 5);
    EXPECT_EQ (header.getColumnWidth (1), 80) << "raised to the minimum";
    EXPECT_EQ (header.getColumnWidth (2), 80) << "a maximum below the minimum is the minimum";
    EXPECT_EQ (header.getColumnWidth (3), 120) << "lowered to the maximum";
    EXPECT_EQ (header.getColumnWidth (4), 1) << "never below one";
    EXPECT_EQ (header.getColumnWidth (5), 70);
    table.detach (box);
}

// Paints rows without a list box, straight into a small image, and compares one pixel with the
// overlays worked out by hand.
TEST_F (Table, RowsAreShadedEvenAndSelectedByDefault)
{
    compile ("");
    ScriptTableListModel table (module, nullptr, {});
    const juce::Colour background (0xff204060);
    table.setStyle ({ juce::Font (14.0f), juce::Justification::centredLeft, background, {}, {}, juce::Colours::white });

    const auto paintRow = [&] (int row, bool selected)
    {
        // The image starts out cleared, so the pixel read back holds only what the row painted.
        juce::Image image (juce::Image::ARGB, 20, 10, true);
        juce::Graphics g (image);
        table.paintRowBackground (g, row, 20, 10, selected);
        return image.getPixelAt (10, 5);
    };

    // The grey of alpha 13 is about 5 percent. The background's red of 32 moves towards 128 by 96
    // * 13 / 255, to about 37; the selection's alpha of 26 moves it about twice as far.
    const auto even = background.overlaidWith (juce::Colour ((juce::uint8) 128, 128, 128, (juce::uint8) 13));
    const auto selectedOverlay = juce::Colour ((juce::uint8) 128, 128, 128, (juce::uint8) 26);

    struct Case
    {
        int row;
        bool selected;
        juce::Colour expected;
    };

    // Row 3 is odd and gets the selection's overlay alone. Row 2 is even and gets both, first the
    // shade of even rows and then the selection's.
    for (const auto& c : { Case { 1, false, background }, Case { 0, false, even }, Case { 3, true, background.overlaidWith (selectedOverlay) },
                           Case { 2, true, even.overlaidWith (selectedOverlay) } })
    {
        const auto drawn = paintRow (c.row, c.selected);
        // One step of tolerance per channel allows for rounding in the blending.
        EXPECT_NEAR (drawn.getRed(), c.expected.getRed(), 1) << c.row << " " << c.selected;
        EXPECT_NEAR (drawn.getGreen(), c.expected.getGreen(), 1) << c.row << " " << c.selected;
        EXPECT_NEAR (drawn.getBlue(), c.expected.getBlue(), 1) << c.row << " " << c.selected;
    }

    // The tolerance above could hide a weak overlay in a single channel, so these two ask for the
    // colours to differ exactly.
    EXPECT_NE (paintRow (0, false), paintRow (1, false));
    EXPECT_NE (paintRow (0, true), paintRow (0, false));
}

TEST_F (Table, ShiftClickingASliderCellOpensItsTextBox)
{
    open ("{}");
    juce::TableListBox box;
    model->initialiseListBox (box);
    box.setSize (340, 120);
    showInWindow (box);
    box.updateContent();
    pumpPending();

    auto* cell = dynamic_cast<ComponentUpdateHelpers::ShiftSlider*> (box.getCellComponent (3, 0));
    ASSERT_NE (cell, nullptr);
    // The text box is added as a child of the slider, so the number of children before the click
    // is needed to see that one was added.
    const auto before = cell->getNumChildComponents();

    WindowMouse (*cell, juce::ModifierKeys::shiftModifier).click ({ 50, 10 });
    pumpPending();
    EXPECT_GT (cell->getNumChildComponents(), before);
    EXPECT_NE (dynamic_cast<juce::TextEditor*> (cell->getChildComponent (cell->getNumChildComponents() - 1)), nullptr);
    // The click must open the editor without moving the slider to the mouse, so the level of the
    // first row is still 3.
    EXPECT_EQ (cell->getValue(), 3.0);
    model->detach (box);
}

// Runs the same drag twice. Without the setting, events come during the drag and none on release;
// with CallbackOnSliderDrag set to false it is the other way round.
TEST_F (Table, ASliderCellReportsWhileDraggedOnlyWhenTheTableAsksForIt)
{
    for (const auto onDrag : { true, false })
    {
        open (onDrag ? "{}" : "{ CallbackOnSliderDrag: false }");
        juce::TableListBox box;
        model->initialiseListBox (box);
        box.setSize (340, 120);
        showInWindow (box);
        box.updateContent();
        pumpPending();

        auto* cell = dynamic_cast<ComponentUpdateHelpers::ShiftSlider*> (box.getCellComponent (3, 0));
        ASSERT_NE (cell, nullptr);
        WindowMouse mouse (*cell);
        mouse.down ({ 50, 10 }).drag ({ 50, -60 }).drag ({ 90, -120 });
        pumpPending();
        // The slider itself moves in both runs; only the reporting to the script differs.
        EXPECT_NE (cell->getValue(), 3.0);
        // Taking the events here also empties the array, so the check after the release sees only
        // what the release sent.
        EXPECT_EQ (! takeEvents().empty(), onDrag) << onDrag;

        mouse.up();
        pumpPending();
        EXPECT_EQ (! takeEvents().empty(), ! onDrag) << onDrag;
        model->detach (box);
    }
}

// The value mode is written as 'index', which does not match 'Index', since the names are compared
// with their case. The slider's row holds a plain number, so its settings come from the column.
TEST_F (Table, CellsFollowTheirColumnsSettings)
{
    compile ("const var V = Content.addViewport ('V', 0, 0);\nV.setTableMode ({});\n"
             "V.setTableColumns ([{ ID: 'mode', Type: 'ComboBox', ValueMode: 'index', items: ['A', 'B'] },"
             "{ ID: 'level', Type: 'Slider', MinValue: 0, MaxValue: 10, suffix: ' dB', style: 'Knob', showTextBox: false },"
             "{ ID: 'pick', Type: 'ComboBox', items: ['A', 'B'] }]);\n"
             "V.setTableRowData ([{ mode: 1, level: 4, pick: {} }]);");
    model = std::dynamic_pointer_cast<ScriptTableListModel> (get<ScriptedViewport> ("V").getTableModel());
    ASSERT_NE (model, nullptr);

    // A value mode that is not one of the three, as written, leaves the box alone.
    std::unique_ptr<juce::Component> combo (model->refreshComponentForCell (0, 1, false, nullptr));
    auto& box = dynamic_cast<juce::ComboBox&> (*combo);
    EXPECT_EQ (box.getSelectedId(), 0);

    // Also a box reused with a choice keeps it.
    box.setSelectedId (2, juce::dontSendNotification);
    // The same box comes back, so the unique pointer that holds it remains its only owner.
    EXPECT_EQ (model->refreshComponentForCell (0, 1, false, &box), &box);
    EXPECT_EQ (box.getSelectedId(), 2);

    // A cell whose object holds no value shows nothing chosen, also in a box reused from another row.
    std::unique_ptr<juce::Component> pick (model->refreshComponentForCell (0, 3, false, nullptr));
    auto& picked = dynamic_cast<juce::ComboBox&> (*pick);
    picked.setSelectedId (1, juce::dontSendNotification);
    EXPECT_EQ (model->refreshComponentForCell (0, 3, false, &picked), &picked);
    EXPECT_EQ (picked.getSelectedId(), 0);

    std::unique_ptr<juce::Component> slider (model->refreshComponentForCell (0, 2, false, nullptr));
    auto& knob = dynamic_cast<ComponentUpdateHelpers::ShiftSlider&> (*slider);
    EXPECT_EQ (knob.getTextValueSuffix(), " dB");
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_FALSE (knob.isDoubleClickReturnEnabled()) << "no default value";
    // The qualified name calls that class's own function directly, even if a class derived from it
    // has another.
    EXPECT_FALSE (knob.SliderWithShiftTextBox::showTextBox()) << "the column turned text entry off";
}

// One cell to show: the column's ValueMode, the cell's value as script source, and the item id
// that should be selected, where 0 stands for no choice.
struct ComboCase
{
    const char* mode;
    const char* value;
    int expectedId;
};

// Ids count from 1 and indices from 0, so the id 4 and the index 3 are both one past the last of
// three items. An object is opened until a plain value is found: { Value: { Value: 3 } } selects
// item 3.
TEST_F (Table, AComboCellShowsItsValueAndAnOutOfRangeValueChoosesNothingEvenInAReusedBox)
{
    // Each box is reused with the second item chosen, so a value that changes nothing would leave id 2.
    for (const auto& c : { ComboCase { "ID", "1", 1 }, ComboCase { "ID", "0", 0 }, ComboCase { "ID", "4", 0 }, ComboCase { "ID", "{ Value: { Value: 3 } }", 3 },
                           ComboCase { "Index", "0", 1 }, ComboCase { "Index", "2", 3 }, ComboCase { "Index", "3", 0 }, ComboCase { "Index", "-1", 0 },
                           ComboCase { "Text", "'C'", 3 }, ComboCase { "ID", "{}", 0 } })
    {
        SCOPED_TRACE (juce::String (c.mode) + " " + c.value);
        compile (juce::String ("const var V = Content.addViewport ('V', 0, 0);\nV.setTableMode ({});\n"
                               "V.setTableColumns ([{ ID: 'pick', Type: 'ComboBox', ValueMode: '")
                 + c.mode + "', items: ['A', 'B', 'C'] }]);\nV.setTableRowData ([{ pick: " + c.value + " }]);");
        model = std::dynamic_pointer_cast<ScriptTableListModel> (get<ScriptedViewport> ("V").getTableModel());
        ASSERT_NE (model, nullptr);

        juce::ComboBox reused;
        reused.addItem ("A", 1);
        reused.addItem ("B", 2);
        reused.addItem ("C", 3);
        // Set without a notification, so that this starting choice is not taken for a user's
        // choice.
        reused.setSelectedId (2, juce::dontSendNotification);
        // The box lives on the stack, so the model has to hand back the same one rather than
        // replace it, which it does for a combo column given a combo box.
        ASSERT_EQ (model->refreshComponentForCell (0, 1, false, &reused), &reused);
        EXPECT_EQ (reused.getSelectedId(), c.expectedId);
    }
}

TEST_F (Table, ASliderCellWhoseRangeEndsBelowItsStartHasAnEmptyRangeAtTheStart)
{
    // Under this naming the row holds the range, and an end below the start is not read as an inverted range.
    compile ("const var V = Content.addViewport ('V', 0, 0);\nV.setTableMode ({ SliderRangeIdSet: 'ScriptComponent' });\n"
             "V.setTableColumns ([{ ID: 'level', Type: 'Slider' }]);\nV.setTableRowData ([{ level: 3, min: 5, max: 1 }]);");
    model = std::dynamic_pointer_cast<ScriptTableListModel> (get<ScriptedViewport> ("V").getTableModel());
    ASSERT_NE (model, nullptr);

    // The start of 5 wins over the end of 1, so the range is 5 to 5, and the row's level of 3 is
    // brought up to 5 as the only value left.
    std::unique_ptr<juce::Component> cell (model->refreshComponentForCell (0, 1, false, nullptr));
    auto& slider = dynamic_cast<juce::Slider&> (*cell);
    EXPECT_EQ (slider.getMinimum(), 5.0);
    EXPECT_EQ (slider.getMaximum(), 5.0);
    EXPECT_EQ (slider.getValue(), 5.0);

    // Painting turns the value into a position within the range, so it is tried with a range of no
    // length as well.
    slider.setSize (100, 20);
    paintToImage (slider);
}

} // namespace
} // namespace vexa::test
