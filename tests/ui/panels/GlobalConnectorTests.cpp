/*
 * Checks how a preset load connects a connector panel to the first sampler, and how that
 * connection spreads to the panels that show a sampler. Three tiles stand side by side: two
 * connectors and a plain panel that accepts samplers. A load is sent as a message and pumped, then
 * the processors and indices of the three panels are compared.
 */
#include "core/controller/LockFreeDispatcher.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "modules/sampler/ModulatorSampler.h"
#include "modules/sampler/SamplerModules.h"
#include "ui/panels/PanelRegistration.h"
#include "ui/panels/modules/GlobalConnectorPanel.h"
#include "ui/tiles/PanelRegistry.h"
#include "ui/tiles/TileFixture.h"

namespace vexa::test
{
namespace
{
/** A panel that shows a sampler, as the sampler's editors do. */
struct SamplerPanel final : PanelWithProcessorConnection
{
    using PanelWithProcessorConnection::PanelWithProcessorConnection;

    juce::Identifier getPanelTypeId() const override { return "RLottieDevPanel"; }
    juce::Identifier getProcessorTypeId() const override { return ModulatorSampler::typeId; }
    // Gives the panel an index beside its processor, which the test reads back.
    bool hasSubIndex() const override { return true; }

protected:
    std::unique_ptr<juce::Component> createContentComponent (int) override { return std::make_unique<juce::Component>(); }
    void fillModuleList (juce::StringArray& ids) override { addModuleIdsOfType<ModulatorSampler> (ids); }
};

struct GlobalConnector : TileFixture
{
    GlobalConnector()
    {
        registerPanels (controller);
        registerSamplerModules (controller);
        // Has to be registered before setContent(), which creates panels by their type id.
        root.getPanelFactory().add<SamplerPanel> ("RLottieDevPanel"); // a free id stands in for a sampler editor
        root.setContent (json (R"({ "Type": "VerticalTile", "Content": [ { "Type": "GlobalConnector" }, { "Type": "GlobalConnector" },
                                    { "Type": "RLottieDevPanel" } ] })"));
    }

    // The index follows the order in the JSON: 0 and 1 are the connectors, 2 is the sampler panel.
    // Asking for the wrong type throws.
    template <typename Panel>
    Panel& panel (int index)
    {
        auto& container = dynamic_cast<FloatingTileContainer&> (*root.getCurrentFloatingPanel());
        return dynamic_cast<Panel&> (*container.getTile (index)->getCurrentFloatingPanel());
    }

    void loadPreset()
    {
        controller.getLockFreeDispatcher().sendPresetLoadMessage (false);
        // The load message is only delivered by the message loop, so without this the panels would
        // still show their old state.
        pumpPending();
    }
};

TEST_F (GlobalConnector, APresetLoadConnectsTheFirstSamplerAndTheConnectionReachesTheSamplerPanels)
{
    auto& connector = panel<GlobalConnectorPanel> (0);
    auto& other = panel<GlobalConnectorPanel> (1);
    auto& editor = panel<SamplerPanel> (2);
    EXPECT_FALSE (connector.wantsTitleBar());
    EXPECT_EQ (connector.getFixedHeight(), 18);

    loadPreset();
    EXPECT_EQ (connector.getCurrentProcessor(), nullptr) << "no sampler: nothing changes";

    auto& sampler = addModule (*controller.getMainSynthChain(), ModulatorSampler::typeId, "Sampler");
    // Puts the index at -1 first, so that the 0 found after the load must come from the
    // connection.
    editor.setContentWithUndo (nullptr, -1);
    loadPreset();
    ASSERT_EQ (connector.getCurrentProcessor(), &sampler);
    EXPECT_EQ (editor.getCurrentProcessor(), &sampler);
    EXPECT_EQ (editor.getCurrentIndex(), 0) << "an index of -1 is raised to 0";
    EXPECT_EQ (other.getCurrentProcessor(), &sampler) << "it took the preset load itself";

    // The second connector is emptied first and the other one is connected again later. If it
    // still held the sampler, the last check on it could not tell whether it had been reached.
    other.setContentWithUndo (nullptr, 0);
    connector.setContentWithUndo (nullptr, 0);
    EXPECT_EQ (editor.getCurrentProcessor(), nullptr) << "disconnecting disconnects the sampler panels";
    EXPECT_EQ (editor.getCurrentIndex(), 0);
    connector.setContentWithUndo (&sampler, 0);
    EXPECT_EQ (other.getCurrentProcessor(), nullptr) << "another connector is no sampler panel";

    EXPECT_FALSE (connector.followsWorkspace (ModulatorSampler::typeId)) << "the follow button is off";
}
} // namespace
} // namespace vexa::test
