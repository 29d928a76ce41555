#include "core/processors/synths/ModulatorSynthChain.h"
#include "modules/effects/EffectModules.h"
#include "ui/panels/PanelRegistration.h"
#include "ui/tiles/TileFixture.h"
#include "ui/tiles/panels/PanelWithProcessorConnection.h"
#include "ui/widgets/WidgetTesting.h"

namespace vexa::test
{
namespace
{
struct FilterDisplays : TileFixture
{
    FilterDisplays()
    {
        registerEffectModules (controller.getModuleRegistry());
        registerPanels (controller);
        controller.setBufferSpecifications (44100.0, 512);
        addModule (effects(), "PolyphonicFilter", "Filter");
        addModule (effects(), "CurveEq", "Eq");
        root.setSize (400, 200);
    }
};

TEST_F (FilterDisplays, ShowTheirGainLabelsAgainstTheirBackgroundWithoutColoursOfTheirOwn)
{
    for (const auto* type : { "FilterDisplay", "DraggableFilterPanel" })
    {
        SCOPED_TRACE (type);
        const auto processor = juce::String (type) == "FilterDisplay" ? "Filter" : "Eq";
        root.setContent (json (R"({ "Type": ")" + juce::String (type) + R"(", "ProcessorId": ")" + processor + "\" }"));
        auto* content = dynamic_cast<PanelWithProcessorConnection&> (*root.getCurrentFloatingPanel()).getContent<juce::Component>();
        ASSERT_NE (content, nullptr);
        content->setSize (400, 200);

        const auto picture = takePicture (*content, juce::String ("filter-labels-") + type);
        EXPECT_GE (getContrastAgainst (picture, { 4, 4, 56, 18 }, { 60, 13 }), 4.5) << "the upper label";
    }
}
} // namespace
} // namespace vexa::test
