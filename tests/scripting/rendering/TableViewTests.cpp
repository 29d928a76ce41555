/*
 * Opens a table viewport with one slider cell from a script, shift-clicks the cell through a
 * simulated mouse and checks that a text box opens while the value stays as it was.
 */
#include "scripting/graphics/ShiftSlider.h"
#include "scripting/rendering/InterfaceFixture.h"

namespace vexa::test
{
namespace
{
TEST_F (Interface, AShiftClickOnASliderCellOfATableViewportOpensItsTextBox)
{
    open (R"(const var V = Content.addViewport ("V", 0, 0);
             Content.setPropertiesFromJSON ("V", { width: 300, height: 100 });
             V.setTableMode ({});
             V.setTableColumns ([{ ID: "level", Type: "Slider", Width: 200, MinValue: 0, MaxValue: 10 }]);
             V.setTableRowData ([{ level: 3 }]);)");

    auto& list = control<juce::TableListBox> ("V");
    ComponentUpdateHelpers::ShiftSlider* cell = nullptr;
    // The cell may not exist yet when the script has run; until then the cast gives null and the
    // wait goes on.
    ASSERT_TRUE (pumpUntil ([&] { return (cell = dynamic_cast<ComponentUpdateHelpers::ShiftSlider*> (list.getCellComponent (1, 0))) != nullptr; }, 10000));

    // The mouse works in the view's coordinates, not the cell's.
    const auto centre = view().getLocalArea (cell, cell->getLocalBounds()).getCentre().toFloat();
    WindowMouse (view(), juce::ModifierKeys::shiftModifier).click (centre);
    pumpPending();

    // JUCE keeps children from back to front, so the last one is the frontmost.
    auto* editor = dynamic_cast<juce::TextEditor*> (cell->getChildComponent (cell->getNumChildComponents() - 1));
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (editor->isVisible());
    EXPECT_EQ (cell->getValue(), 3.0) << "the click itself moves nothing";
}
} // namespace
} // namespace vexa::test
