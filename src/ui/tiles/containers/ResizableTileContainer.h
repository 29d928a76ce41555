#pragma once

#include "ui/tiles/containers/FloatingTileContainer.h"

namespace vexa
{
/** Lines its tiles up along one axis. The border between two open tiles without a fixed size can be dragged. */
class ResizableTileContainer : public FloatingTileContainer
{
public:
    ResizableTileContainer (FloatingTile* parent, FloatingTile::ParentType);
    ~ResizableTileContainer() override;

    /** Switches a tile between keeping its pixels and sharing the room that is left. It stays as large as it is. */
    void setSizeIsAbsolute (FloatingTile&, bool shouldBeAbsolute);

    void resized() override;

private:
    class Divider;

    bool isSideBySide() const noexcept { return getArrangement() == FloatingTile::ParentType::SideBySide; }
    int getLength (const juce::Component& c) const noexcept { return isSideBySide() ? c.getWidth() : c.getHeight(); }
    juce::Rectangle<int> getSlice (int start, int length) const;
    std::vector<FloatingTile*> getVisibleTiles() const;
    void convertWeightsToPixels();
    void moveBorder (FloatingTile& before, FloatingTile& after, int lengthBefore);

    juce::OwnedArray<Divider> dividers;
};

/** Tiles side by side. */
class HorizontalTile final : public ResizableTileContainer
{
public:
    static constexpr auto typeId = "HorizontalTile";

    explicit HorizontalTile (FloatingTile* parent) : ResizableTileContainer (parent, FloatingTile::ParentType::SideBySide)
    {
        addEmptyTile();
    }
    juce::Identifier getPanelTypeId() const override { return typeId; }
};

/** Tiles one above the other. */
class VerticalTile final : public ResizableTileContainer
{
public:
    static constexpr auto typeId = "VerticalTile";

    explicit VerticalTile (FloatingTile* parent) : ResizableTileContainer (parent, FloatingTile::ParentType::Stacked) { addEmptyTile(); }
    juce::Identifier getPanelTypeId() const override { return typeId; }
};
} // namespace vexa
