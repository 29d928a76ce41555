/*
 * Checks the MIDI learn and macro tables against the connections behind them. Most tests create
 * connections through the handler or the macro chain, build the panel from JSON, edit by row index
 * or through the cell controls, and then read the result from the connection itself. Both panels
 * share the columns and row methods of one base class. Removing a row removes its connection, so a
 * row index is only good until the next removal.
 */
#include "core/controller/automation/MacroManager.h"
#include "core/controller/automation/MidiControllerAutomationHandler.h"
#include "support/Painting.h"
#include "ui/panels/PanelRegistration.h"
#include "ui/panels/tables/TableFloatingTileBase.h"
#include "ui/tiles/TileFixture.h"

namespace vexa::test
{
namespace
{
struct TablePanels : TileFixture
{
    TablePanels()
    {
        registerPanels (controller);
        root.setSize (500, 200);
    }

    // Initialised after the base fixture but before the constructor body, so the module is already
    // in the effect chain when the panels are registered. The reference does not own it.
    Processor& gain = addModule (effects(), "SimpleGain", "Gain");
};

TEST_F (TablePanels, TheMidiLearnTableShowsEditsAndRemovesAnAssignment)
{
    auto& handler = controller.getMidiAutomationHandler();
    handler.activateMidiLearning (&gain, 0, { 0.0, 1.0 });
    // The connection is complete only after this second call, which joins controller 7 to the
    // parameter named by the call above.
    handler.assignLearnedController (7);
    ASSERT_EQ (handler.getNumActiveConnections(), 1);

    root.setContent (json (R"({ "Type": "MidiLearnPanel", "ColourData": { "textColour": "0xffffffff" } })"));
    auto& table = dynamic_cast<MidiLearnPanel&> (*root.getCurrentFloatingPanel());
    EXPECT_EQ (table.getNumRows(), 1);
    EXPECT_EQ (table.getCellText (0, TableFloatingTileBase::SourceColumn), "7");
    EXPECT_NE (table.getCellText (0, TableFloatingTileBase::ParameterColumn), "");
    EXPECT_EQ (table.getTable().getHeader().getColumnName (1), "CC #");

    // The header: 22 high, deaf to clicks, stretched to the panel; only the parameter's column changes its width.
    auto& header = table.getTable().getHeader();
    EXPECT_EQ (header.getHeight(), 22);
    // Both flags start as true, so the check passes only if the header reports false for each of
    // them.
    bool clicks = true, childClicks = true;
    header.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks);
    EXPECT_TRUE (header.isStretchToFitActive());

    for (const auto& [id, title] : { std::pair { 2, "Parameter" }, std::pair { 3, "Inverted" }, std::pair { 4, "Min" }, std::pair { 5, "Max" } })
        EXPECT_EQ (header.getColumnName (id), title);

    for (const auto id : { 3, 4, 5 })
        EXPECT_EQ (header.getColumnWidth (id), 70) << id;

    // The first column fits its title: the text width in a 13 point font plus 20 pixels.
    EXPECT_EQ (header.getColumnWidth (1), juce::Font (13.0f).getStringWidth ("CC #") + 20);
    EXPECT_GT (header.getColumnWidth (2), 70) << "stretched over the rest";
    savePicture (paintToImage (root), "midi-learn-table");

    table.setRowInverted (0, true);
    EXPECT_TRUE (handler.getDataFromIndex (0).inverted);
    // The return value tells whether the range was accepted; an unknown row gives false.
    EXPECT_TRUE (table.setRowRange (0, { 0.25, 0.75 }));
    EXPECT_EQ (table.getRowRange (0).start, 0.25);

    table.removeRow (0);
    EXPECT_EQ (handler.getNumActiveConnections(), 0);
}

TEST_F (TablePanels, TheRangeSlidersStayInOrderAndTheButtonAndDeleteKeyAct)
{
    auto& handler = controller.getMidiAutomationHandler();
    handler.activateMidiLearning (&gain, 0, { 0.0, 1.0 });
    handler.assignLearnedController (74);
    // Starting from 0.2 to 0.6 leaves room on both sides for the slider moves below.
    ASSERT_TRUE (handler.setParameterRange (0, { 0.2, 0.6 }));

    root.setContent (json (R"({ "Type": "MidiLearnPanel", "ColourData": { "textColour": "0xffeeeeee", "itemColour1": "0xff90ffb1" } })"));
    auto& panel = dynamic_cast<MidiLearnPanel&> (*root.getCurrentFloatingPanel());
    showInWindow (root);
    auto& list = panel.getTable();
    // Cell components exist only for rows that the list has laid out, so the content is updated
    // and messages are pumped before any cell is fetched.
    list.updateContent();
    pumpPending();
    EXPECT_EQ (panel.getCellText (0, TableFloatingTileBase::SourceColumn), "74");

    auto* minimum = list.getCellComponent (TableFloatingTileBase::MinColumn, 0);
    ASSERT_NE (minimum, nullptr);
    // The cell component is a wrapper, and the control itself is its first child. The same holds
    // for the maximum and inverted columns.
    auto& minSlider = *dynamic_cast<juce::Slider*> (minimum->getChildComponent (0));
    EXPECT_EQ (minSlider.getMinimum(), handler.getDataFromIndex (0).fullRange.start) << "over the parameter's full range";
    EXPECT_EQ (minSlider.getMaximum(), handler.getDataFromIndex (0).fullRange.end);
    EXPECT_EQ (minSlider.findColour (juce::Slider::thumbColourId), juce::Colour (0xff90ffb1));

    // 0.9 lies above the stored end of 0.6, so the start stays at 0.2 while the slider is set back
    // to 0.6.
    minSlider.setValue (0.9, juce::sendNotificationSync);
    EXPECT_EQ (handler.getDataFromIndex (0).parameterRange.start, 0.2) << "above the maximum: nothing stored";
    EXPECT_EQ (minSlider.getValue(), 0.6) << "the slider stops at the maximum";
    // 0.4 is below 0.6 and is stored. It is now the lower limit for the maximum slider, which is
    // why 0.3 is refused further down.
    minSlider.setValue (0.4, juce::sendNotificationSync);
    EXPECT_EQ (handler.getDataFromIndex (0).parameterRange.start, 0.4);

    auto& maxSlider = *dynamic_cast<juce::Slider*> (list.getCellComponent (TableFloatingTileBase::MaxColumn, 0)->getChildComponent (0));
    EXPECT_EQ (maxSlider.getValue(), 0.6);
    maxSlider.setValue (0.3, juce::sendNotificationSync);
    EXPECT_EQ (handler.getDataFromIndex (0).parameterRange.end, 0.6) << "below the minimum: nothing stored";
    EXPECT_EQ (maxSlider.getValue(), 0.4) << "the slider stops at the minimum";
    maxSlider.setValue (0.8, juce::sendNotificationSync);
    EXPECT_EQ (handler.getDataFromIndex (0).parameterRange.end, 0.8);

    auto& button = *dynamic_cast<juce::Button*> (list.getCellComponent (TableFloatingTileBase::InvertedColumn, 0)->getChildComponent (0));
    EXPECT_EQ (button.getButtonText(), "Normal");
    // The click goes through the window as a mouse event, so the button must be showing and
    // reachable there.
    WindowMouse (button).click (button.getLocalBounds().getCentre().toFloat());
    EXPECT_EQ (button.getButtonText(), "Inverted");
    EXPECT_TRUE (handler.getDataFromIndex (0).inverted);
    savePicture (paintToImage (root), "midi-learn-row");

    // The delete key acts on the selected row, so one has to be selected first.
    list.selectRow (0);
    EXPECT_TRUE (pressKey (list, juce::KeyPress::deleteKey));
    EXPECT_EQ (handler.getNumActiveConnections(), 0);
    EXPECT_EQ (list.getNumRows(), 0);
}

TEST_F (TablePanels, TheMacroTableListsEachMacrosParametersInMacroOrder)
{
    // Has to be on for this test, as the table lists no rows while macros are off.
    controller.getMacroManager().setEnableMacrosOnFrontend (true);
    auto& other = addModule (effects(), "SimpleGain", "Other");
    auto& macros = *controller.getMacroManager().getMacroChain();
    // Macro 1 is filled before macro 0, so rows in order of creation would start with "Second".
    // The table must list "First" on top.
    macros.getMacroControlData (1)->setMacroName ("Second");
    macros.getMacroControlData (1)->addParameter (&other, 0, "Other Gain", { -100.0, 0.0 });
    macros.getMacroControlData (0)->setMacroName ("First");
    macros.getMacroControlData (0)->addParameter (&gain, 0, "Gain", { -100.0, 0.0 });

    root.setContent (json (R"({ "Type": "FrontendMacroPanel" })"));
    auto& table = dynamic_cast<FrontendMacroPanel&> (*root.getCurrentFloatingPanel());
    ASSERT_EQ (table.getNumRows(), 2);
    EXPECT_EQ (table.getCellText (0, TableFloatingTileBase::SourceColumn), "First");
    EXPECT_EQ (table.getCellText (0, TableFloatingTileBase::ParameterColumn), "Gain");
    EXPECT_EQ (table.getCellText (1, TableFloatingTileBase::SourceColumn), "Second");
    EXPECT_EQ (table.getTable().getHeader().getColumnName (1), "Source");

    // The rows edit the macro's own connections.
    const auto first = macros.getMacroControlData (0)->getParameterWithProcessorAndIndex (&gain, 0);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (table.getRowFullRange (0).start, -100.0);
    EXPECT_EQ (table.getRowFullRange (0).end, 0.0);
    EXPECT_TRUE (table.setRowRange (0, { -50.0, -10.0 }));
    EXPECT_EQ (first->getRange().start, -50.0);
    EXPECT_EQ (table.getRowRange (0).end, -10.0);
    EXPECT_FALSE (table.isRowInverted (0));
    table.setRowInverted (0, true);
    EXPECT_TRUE (first->isInverted());
    EXPECT_TRUE (table.isRowInverted (0));
    // The table has two rows, 0 and 1, so index 5 is refused and no range is changed.
    EXPECT_FALSE (table.setRowRange (5, { 0.0, 1.0 })) << "no such row";

    table.removeRow (0);
    EXPECT_EQ (macros.getMacroControlData (0)->getNumParameters(), 0);
    // The macro loses its parameter at once, but the table's row count follows through the message
    // queue and has to be waited for.
    EXPECT_TRUE (pumpUntil ([&] { return table.getNumRows() == 1; }));
}

TEST_F (TablePanels, TheMacroTableSaysWhenMacrosAreOff)
{
    controller.getMacroManager().setEnableMacrosOnFrontend (false);
    root.setContent (json (R"({ "Type": "FrontendMacroPanel" })"));
    auto& table = dynamic_cast<FrontendMacroPanel&> (*root.getCurrentFloatingPanel());
    EXPECT_EQ (table.getNumRows(), 0);
    const auto image = paintToImage (root);
    // The notice is recognised by its colour, not by its wording, so changing that colour means
    // changing this check too.
    EXPECT_GT (countPixels (image, image.getBounds(), juce::Colour (0xff682222), 40), 10) << "the notice";
}
} // namespace
} // namespace vexa::test
