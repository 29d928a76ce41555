/*
 * Gives each controlled tile a button that flips the visible flag in the tile's layout data and
 * then refreshes the root layout. Saved ids pass through two stages: loading puts them in a
 * pending list, and siblingTilesChanged() turns them into tile pointers once all of them can be
 * found. While no tiles are resolved, the icons stand for the tiles in the bar's own container.
 */
#include "ui/tiles/panels/VisibilityToggleBar.h"

#include "ui/style/Palette.h"
#include "ui/tiles/containers/FloatingTileContainer.h"
#include "ui/tiles/panels/SpacerPanel.h"

namespace vexa
{
class VisibilityToggleBar::Icon final : public juce::Component
{
public:
    explicit Icon (FloatingTile& tileToToggle) : tile (&tileToToggle)
    {
        button.setShape (tile->getIcon(), false, true, true);
        button.onClick = [this] { toggle(); };
        addAndMakeVisible (button);
        refresh();
    }

    void resized() override { button.setBounds (getLocalBounds().reduced (3)); }

private:
    void toggle()
    {
        // The tile can be deleted while its icon is still on the bar; the pointer is then null and
        // a click does nothing.
        if (tile == nullptr)
            return;

        tile->getLayoutData().setVisible (! tile->getLayoutData().isVisible());
        tile->refreshRootLayout();
        refresh();
    }

    void refresh()
    {
        const auto on = tile->getLayoutData().isVisible();
        // A visible tile's icon is opaque white in all three states; a hidden one's goes from 40%
        // to 50% to 60% alpha for normal, hover and pressed.
        const auto colour = [on] (juce::uint8 alphaWhenOff) { return palette::white (on ? 0xff : alphaWhenOff); };

        button.setTooltip ((on ? "Hide " : "Show ") + tile->getDisplayTitle());
        button.setColours (colour (0x66), colour (0x80), colour (0x99));
        button.repaint();
    }

    const SafePointer<FloatingTile> tile;
    juce::ShapeButton button { "button", {}, {}, {} };
};

//==============================================================================
VisibilityToggleBar::VisibilityToggleBar (FloatingTile* parent) : FloatingTileContent (parent)
{
    registerProperty ("Alignment", alignment);
    registerProperty ("IconIds", juce::Array<juce::var>());
    setDefaultPanelColour (PanelColour::bgColour, juce::Colour (0xff515151));
    rebuildIcons();
}

// Defined here because deleting the icons needs the full Icon class, which the header only
// declares.
VisibilityToggleBar::~VisibilityToggleBar() = default;

juce::var VisibilityToggleBar::toDynamicObject() const
{
    juce::Array<juce::var> ids;

    for (const auto& tile : controlledTiles)
        if (tile != nullptr)
            ids.add (tile->getLayoutData().getId());

    auto object = FloatingTileContent::toDynamicObject();
    storePropertyInObject (object, iconIdsProperty, ids);
    storePropertyInObject (object, alignmentProperty, alignment);
    return object;
}

void VisibilityToggleBar::fromDynamicObject (const juce::var& object)
{
    FloatingTileContent::fromDynamicObject (object);
    alignment = getPropertyWithDefault (object, alignmentProperty);

    if (const auto ids = getPropertyWithDefault (object, iconIdsProperty); ids.isArray())
        for (const auto& id : *ids.getArray())
            pendingIds.add (id.toString());
}

void VisibilityToggleBar::siblingTilesChanged()
{
    if (! pendingIds.isEmpty())
        resolvePendingIds();

    rebuildIcons();
}

void VisibilityToggleBar::resolvePendingIds()
{
    const auto panels = getParentTile()->getRootFloatingTile()->collectPanelsOfType<FloatingTileContent>();
    controlledTiles.clear();

    for (const auto& id : pendingIds)
    {
        const auto found = std::find_if (panels.begin(), panels.end(),
                                         [&] (const auto* panel) { return panel->getParentTile()->getLayoutData().getId() == id; });

        // All or nothing: with ids a and b and no tile for b yet, a is dropped again and both ids
        // stay pending for the next call.
        if (found == panels.end())
            return controlledTiles.clear();

        controlledTiles.emplace_back ((*found)->getParentTile());
    }

    pendingIds.clear();
}

void VisibilityToggleBar::rebuildIcons()
{
    icons.clear();

    if (! controlledTiles.empty())
    {
        // Deleted tiles read as null here and must go before the loop dereferences them.
        std::erase (controlledTiles, nullptr);

        for (const auto& tile : controlledTiles)
            addIcon (*tile);
    }
    else if (const auto* container = getParentTile()->getParentContainer())
    {
        for (int i = 0; i < container->getNumTiles(); ++i)
            addIcon (*container->getTile (i));
    }

    // New icons have no bounds, and the bar's own size hasn't changed, so nothing else would lay
    // them out.
    resized();
}

void VisibilityToggleBar::addIcon (FloatingTile& tile)
{
    // Leaves out the bar itself, since hiding it would take the icons away too, as well as empty
    // tiles and spacers.
    if (&tile != getParentTile() && ! tile.isEmpty() && dynamic_cast<SpacerPanel*> (tile.getCurrentFloatingPanel()) == nullptr)
        addAndMakeVisible (icons.add (new Icon (tile)));
}

void VisibilityToggleBar::resized()
{
    const auto parentType = getParentTile()->getParentType();
    const auto runsAcross = parentType == FloatingTile::ParentType::Stacked;

    if (! runsAcross && parentType != FloatingTile::ParentType::SideBySide)
        return;

    constexpr auto largestIcon = 40, gap = 5;
    // Icons are square and as thick as the bar, up to the limit: a stacked bar 26 high gets icons
    // of 26, one 60 high gets 40.
    const auto length = runsAcross ? getWidth() : getHeight();
    const auto size = std::min (largestIcon, runsAcross ? getHeight() : getWidth());
    auto position = alignment == juce::Justification::centred ? (length - icons.size() * size) / 2 : 0;

    for (auto* icon : icons)
    {
        icon->setBounds (runsAcross ? position : 0, runsAcross ? 0 : position, size, size);
        position += size + gap;
    }
}
} // namespace vexa
