#pragma once

#include "ui/tiles/FloatingTile.h"

namespace vexa
{
/** A panel that holds tiles. They are stored as the list "Content"; without one, the container has a single empty tile. */
class FloatingTileContainer : public FloatingTileContent, public juce::Component
{
public:
    enum ContainerProperty
    {
        contentProperty = numBaseProperties,
        numContainerProperties
    };

    FloatingTileContainer (FloatingTile* parent, FloatingTile::ParentType arrangement);
    ~FloatingTileContainer() override;

    /** What the container is to its tiles. */
    FloatingTile::ParentType getArrangement() const noexcept { return arrangement; }

    int getNumTiles() const noexcept { return tiles.size(); }

    /** Null for an index out of range. */
    FloatingTile* getTile (int index) const noexcept { return tiles[index]; }

    /** The tile must have been made for this container. */
    FloatingTile& addFloatingTile (std::unique_ptr<FloatingTile>);

    /** Deletes the tile, if it is one of this container's. */
    void removeFloatingTile (FloatingTile*);

    /** Applies the layout data of all tiles below. */
    void refreshLayout();

    juce::String getTitle() const override { return {}; }
    bool wantsTitleBar() const override { return getTitleText().isNotEmpty(); }

    juce::var toDynamicObject() const override;
    void fromDynamicObject (const juce::var&) override;

    void paint (juce::Graphics& g) override { g.fillAll (findPanelColour (PanelColour::bgColour)); }

protected:
    /** For the constructor of the final class. */
    void addEmptyTile();

private:
    void tilesChanged();

    const FloatingTile::ParentType arrangement;
    juce::OwnedArray<FloatingTile> tiles;
    bool isRestoring = false;
};
} // namespace vexa
