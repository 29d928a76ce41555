#include "ui/tiles/FloatingTileList.h"

#include "ui/tiles/containers/FloatingTileContainer.h"

namespace vexa
{
int FloatingTileList::addTile (const juce::var& description)
{
    auto* container = dynamic_cast<FloatingTileContainer*> (getPanel (0));

    if (container == nullptr)
        return -1;

    auto& tile = container->addFloatingTile (std::make_unique<FloatingTile> (container->getMainController(), container));
    tiles.emplace_back (&tile);
    tile.setContent (description);

    // A container starts out with a tile of its own, which the caller is about to replace.
    if (auto* inner = tile.getContainer())
        inner->removeFloatingTile (inner->getTile (0));

    return (int) tiles.size() - 1;
}

FloatingTile* FloatingTileList::getTile (int index) const
{
    return (size_t) index < tiles.size() ? tiles[(size_t) index].getComponent() : nullptr;
}

FloatingTileContent* FloatingTileList::getPanel (int index) const
{
    const auto* tile = getTile (index);
    return tile != nullptr ? tile->getCurrentFloatingPanel() : nullptr;
}
} // namespace vexa
