#include "core/processors/synths/ModulatorSynthChain.h"
#include "data/ring/SimpleRingBuffer.h"
#include "modules/effects/CurveEq.h"
#include "modules/effects/EffectModules.h"
#include "support/Painting.h"
#include "ui/panels/PanelRegistration.h"
#include "ui/panels/modules/FilterDragOverlay.h"
#include "ui/tiles/TileFixture.h"

namespace vexa::test
{
namespace
{
struct FilterDrag : TileFixture
{
    FilterDrag()
    {
        registerEffectModules (controller.getModuleRegistry());
        registerPanels (controller);
        eq = &addModule<CurveEq> (effects(), "CurveEq", "Eq");
        root.setSize (600, 300);
        root.setContent (json (R"({ "Type": "DraggableFilterPanel", "ProcessorId": "Eq", "UseUndoManager": true })"));
        overlay = dynamic_cast<PanelWithProcessorConnection&> (*root.getCurrentFloatingPanel()).getContent<FilterDragOverlay>();
        showInWindow (root);
    }

    float attribute (int band, int parameter) const { return eq->getAttribute (band * CurveEq::BandOffset + parameter); }

    CurveEq* eq = nullptr;
    FilterDragOverlay* overlay = nullptr;
};

TEST_F (FilterDrag, APressAddsABandWhereTheTooltipSaysAndUndoRemovesIt)
{
    ASSERT_NE (overlay, nullptr);
    const juce::Point<float> spot (200.0f, 100.0f);
    const auto tooltip = overlay->getTooltipFor (spot);

    WindowMouse (*overlay).move (spot).down (spot).up();
    ASSERT_EQ (eq->getNumFilterBands(), 1);
    EXPECT_EQ (juce::String (attribute (0, CurveEq::Gain), 1) + " dB / " + juce::String ((int) attribute (0, CurveEq::Freq)) + " Hz", tooltip);
    savePicture (paintToImage (*overlay), "filter-drag");

    undoManager().undo();
    EXPECT_EQ (eq->getNumFilterBands(), 0);
}

TEST_F (FilterDrag, ADeletedBandComesBackAtItsIndex)
{
    for (const auto frequency : { 100.0, 1000.0, 5000.0 })
        eq->addFilterBand (frequency, 3.0);

    overlay->updateFilters();
    overlay->removeBand (0);
    EXPECT_EQ (eq->getNumFilterBands(), 2);
    EXPECT_NEAR (attribute (0, CurveEq::Freq), 1000.0f, 1.0f);

    undoManager().undo();
    ASSERT_EQ (eq->getNumFilterBands(), 3);
    EXPECT_NEAR (attribute (0, CurveEq::Freq), 100.0f, 1.0f);
    EXPECT_NEAR (attribute (2, CurveEq::Freq), 5000.0f, 1.0f);
}

TEST_F (FilterDrag, DraggingPastTheEdgeKeepsTheFrequencyInRange)
{
    eq->addFilterBand (1000.0, 0.0);
    overlay->updateFilters();
    const auto start = overlay->getPosition (0).toFloat();

    WindowMouse (*overlay).down (start).drag (start.translated (2000.0f, 0.0f)).up();
    EXPECT_LE (attribute (0, CurveEq::Freq), 20000.0f);
    EXPECT_GT (attribute (0, CurveEq::Freq), 10000.0f);

    WindowMouse (*overlay).down (overlay->getPosition (0).toFloat()).drag ({ -3000.0f, start.y }).up();
    EXPECT_GE (attribute (0, CurveEq::Freq), 20.0f);
}
TEST_F (FilterDrag, TheGlobalMenuOffersTheAnalyserUnlessItsModeSaysNo)
{
    const auto itemsOf = [&] {
        juce::PopupMenu menu;
        overlay->fillPopupMenu (menu, -1);
        juce::StringArray items;

        for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
            items.add (item.getItem().text);

        return items.joinIntoString (",");
    };

    EXPECT_EQ (itemsOf(), "Delete all bands,Enable Spectrum Analyser,Cancel");
    overlay->popupMenuAction (2, -1);
    EXPECT_TRUE (dynamic_cast<SimpleRingBuffer&> (*eq->getComplexBaseType (plyx::ExternalData::DataType::DisplayBuffer, 0)).isActive());

    overlay->setSpectrumAnalyserMode (2);
    overlay->setAllowFilterResizing (false);
    EXPECT_EQ (itemsOf(), "Cancel");
}
} // namespace
} // namespace vexa::test
