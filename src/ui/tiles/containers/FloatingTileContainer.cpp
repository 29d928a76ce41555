/*
 * Owns a list of tiles and keeps the layout and the stored description in step with it. Adding,
 * removing and restoring tiles all end in tilesChanged(), which informs the parent tile before it
 * lays out this container. During a restore isRestoring holds the layout back until the list is
 * complete.
 */
#include "ui/tiles/containers/FloatingTileContainer.h"

namespace vexa
{
FloatingTileContainer::FloatingTileContainer (FloatingTile* parent, FloatingTile::ParentType type)
    : FloatingTileContent (parent), arrangement (type)
{
    registerProperty ("Content", {});
    setInterceptsMouseClicks (false, true);
}

FloatingTileContainer::~FloatingTileContainer() = default;

void FloatingTileContainer::addEmptyTile() { addFloatingTile (std::make_unique<FloatingTile> (getMainController(), this)); }

FloatingTile& FloatingTileContainer::addFloatingTile (std::unique_ptr<FloatingTile> newTile)
{
    jassert (newTile->getParentContainer() == this);

    auto& tile = *tiles.add (std::move (newTile));
    // The tile goes in invisible; the subclass decides in resized() whether it shows.
    addChildComponent (tile, 0);
    tilesChanged();
    return tile;
}

void FloatingTileContainer::removeFloatingTile (FloatingTile* tile)
{
    // This deletes the tile, so the caller's pointer must not be used afterwards.
    tiles.removeObject (tile);
    tilesChanged();
}

void FloatingTileContainer::tilesChanged()
{
    if (auto* tile = getParentTile())
        tile->announceTilesChanged();

    refreshLayout();
}

void FloatingTileContainer::refreshLayout()
{
    if (isRestoring)
        return;

    resized();
    repaint();

    for (auto* tile : tiles)
        tile->refreshLayout();
}

juce::var FloatingTileContainer::toDynamicObject() const
{
    juce::Array<juce::var> descriptions;

    for (const auto* tile : tiles)
        descriptions.add (tile->getCurrentFloatingPanel()->toDynamicObject());

    auto object = FloatingTileContent::toDynamicObject();
    storePropertyInObject (object, contentProperty, descriptions);
    return object;
}

void FloatingTileContainer::fromDynamicObject (const juce::var& object)
{
    FloatingTileContent::fromDynamicObject (object);

    // Without a list the present tiles stay, such as the empty one from the constructor. An empty
    // list does remove them all.
    if (const auto descriptions = getPropertyWithDefault (object, contentProperty); descriptions.isArray())
    {
        const juce::ScopedValueSetter restoring (isRestoring, true);
        tiles.clear();

        for (const auto& description : *descriptions.getArray())
            addFloatingTile (std::make_unique<FloatingTile> (getMainController(), this, description));
    }

    // isRestoring has been reset by now, so this call does the one layout for all restored tiles.
    tilesChanged();
}
} // namespace vexa
