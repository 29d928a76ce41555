/*
 * Takes up space in a layout without a title bar or content of its own; VisibilityToggleBar tests
 * for this type and gives such a tile no icon.
 */
#pragma once

#include "ui/tiles/FloatingTileContent.h"

namespace vexa
{
/** Fills its room with its background colour. */
class SpacerPanel final : public FloatingTileContent, public juce::Component
{
public:
    static constexpr auto typeId = "Spacer";

    explicit SpacerPanel (FloatingTile* parent) : FloatingTileContent (parent) {}

    juce::Identifier getPanelTypeId() const override { return typeId; }
    bool wantsTitleBar() const override { return false; }
    void paint (juce::Graphics& g) override { g.fillAll (findPanelColour (PanelColour::bgColour)); }
};
} // namespace vexa
