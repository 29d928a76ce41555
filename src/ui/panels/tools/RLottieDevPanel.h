/*
 * Hosts the animation workbench as a tile that fills the whole panel, handing it the animation
 * manager obtained from the main controller.
 */
#pragma once

#include "ui/controls/VexaRLottieManager.h"
#include "ui/tiles/FloatingTileContent.h"
#include "ui/widgets/lottie/RLottieDevComponent.h"

namespace vexa
{
/** The "RLottieDevPanel": the animation workbench. */
class RLottieDevPanel final : public FloatingTileContent, public juce::Component
{
public:
    static constexpr auto typeId = "RLottieDevPanel";

    // The controller is dereferenced during construction, so the parent must already provide one.
    explicit RLottieDevPanel (FloatingTile* parent)
        : FloatingTileContent (parent), workbench (getRLottieManager (*getMainController()))
    {
        addAndMakeVisible (workbench);
    }

    juce::Identifier getPanelTypeId() const override { return typeId; }
    void resized() override { workbench.setBounds (getLocalBounds()); }

private:
    RLottieDevComponent workbench;
};
} // namespace vexa
