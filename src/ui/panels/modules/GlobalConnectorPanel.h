#pragma once

#include "core/controller/LockFreeDispatcher.h"
#include "ui/tiles/panels/PanelWithProcessorConnection.h"

namespace vexa
{
/** A one-line sampler selector that connects every other sampler panel of its layout to the sampler it shows, and takes the
    first sampler after each preset load.
*/
class GlobalConnectorPanel final : public PanelWithProcessorConnection, public MainController::LockFreeDispatcher::PresetLoadListener
{
public:
    static constexpr auto typeId = "GlobalConnector";

    explicit GlobalConnectorPanel (FloatingTile* parent);
    ~GlobalConnectorPanel() override;

    juce::Identifier getPanelTypeId() const override { return typeId; }
    juce::Identifier getProcessorTypeId() const override { return "Skip"; }
    bool wantsTitleBar() const override { return false; }
    int getFixedHeight() const override { return 18; }

    /** It follows the workspace to samplers only, though it shows none itself. */
    bool followsWorkspace (const juce::Identifier& processorType) const override;

    void presetLoadStateChanged (bool loading) override;

protected:
    std::unique_ptr<juce::Component> createContentComponent (int) override { return std::make_unique<juce::Component>(); }
    void fillModuleList (juce::StringArray& ids) override;
    void contentChanged() override;
};
} // namespace vexa
