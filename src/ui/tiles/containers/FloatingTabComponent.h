#pragma once

#include "ui/tiles/containers/FloatingTileContainer.h"

namespace vexa
{
/** Shows one of its tiles at a time, below a row of their titles. A tile that is not "Visible" has no tab. */
class FloatingTabComponent final : public FloatingTileContainer
{
public:
    static constexpr auto typeId = "Tabs";
    static constexpr int tabBarHeight = 20;

    enum TabProperty
    {
        currentTabProperty = numContainerProperties
    };

    explicit FloatingTabComponent (FloatingTile* parent);

    /** The index of the tile that is shown, or -1 if there is none to show. */
    int getCurrentTab() const;
    void setCurrentTab (int tileIndex);

    juce::Identifier getPanelTypeId() const override { return typeId; }
    juce::var toDynamicObject() const override;
    void fromDynamicObject (const juce::var&) override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    /** Empty for a tile without a tab. */
    juce::Rectangle<int> getTabBounds (int tileIndex) const;
    bool hasTab (int tileIndex) const;

    int chosenTab = 0;
};
} // namespace vexa
