#pragma once

#include "ui/tiles/FloatingTile.h"

namespace vexa
{
/** Opens panels in the container of an anchor tile, and keeps track of their tiles without owning them. The anchor is entry 0. */
class FloatingTileList
{
public:
    explicit FloatingTileList (FloatingTile* anchor) : tiles { anchor } {}

    /** Returns the new tile's index, or -1 if the anchor is gone or holds no container. */
    int addTile (const juce::var& description);

    /** Null for an index out of range, and for a tile that is gone. */
    FloatingTile* getTile (int index) const;
    FloatingTileContent* getPanel (int index) const;

private:
    std::vector<juce::Component::SafePointer<FloatingTile>> tiles;
};
} // namespace vexa
