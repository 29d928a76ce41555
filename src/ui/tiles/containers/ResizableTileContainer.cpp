/*
 * Divides the container's length among its visible tiles. Folded, fixed and absolute tiles claim
 * their pixels first; the others share what is left by weight, which the layout data holds as a
 * negative size. resized() does the whole layout and puts a Divider over each border that can
 * move. Dragging one leads to moveBorder(), which writes the new sizes back into the layout data
 * and runs resized() again.
 */
#include "ui/tiles/containers/ResizableTileContainer.h"

#include "ui/style/Palette.h"

namespace vexa
{
namespace
{
constexpr int dividerThickness = 4;

// Folding wins over the panel's own wish. 0 means that the length is not fixed and the layout data
// decides.
int getFixedLength (const FloatingTile& tile)
{
    if (tile.getLayoutData().isFolded())
        return FloatingTile::titleBarHeight;

    const auto* panel = tile.getCurrentFloatingPanel();
    return panel != nullptr ? panel->getFixedSizeAlongParent() : 0;
}

/** 0 for a tile that shares the room which the others leave. */
int getClaimedLength (const FloatingTile& tile)
{
    if (const auto fixed = getFixedLength (tile); fixed > 0)
        return fixed;

    // At least 1, because a result of 0 would turn an absolute tile into a sharing one.
    return tile.getLayoutData().isAbsolute() ? std::max (1, juce::roundToInt (tile.getLayoutData().getSize())) : 0;
}
} // namespace

/** Lies over the border between two tiles, and takes no room. */
class ResizableTileContainer::Divider final : public juce::Component
{
public:
    explicit Divider (ResizableTileContainer& container) : owner (container)
    {
        setMouseCursor (owner.isSideBySide() ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::UpDownResizeCursor);
        setRepaintsOnMouseActivity (true);
    }

    void paint (juce::Graphics& g) override
    {
        if (isMouseOverOrDragging())
            g.fillAll (palette::accent.withAlpha (0.4f));
    }

    void mouseDrag (const juce::MouseEvent& event) override
    {
        // The pointers turn null when a tile is deleted, which can happen before the next layout
        // reassigns this divider.
        if (before == nullptr || after == nullptr)
            return;

        // Measured from the start of the tile before the border, the mouse position is that tile's
        // new length. The divider itself moves during the drag, so its own coordinates would not
        // do.
        const auto position = event.getEventRelativeTo (before).getPosition();
        owner.moveBorder (*before, *after, owner.isSideBySide() ? position.x : position.y);
    }

    SafePointer<FloatingTile> before, after;

private:
    ResizableTileContainer& owner;
};

//==============================================================================
ResizableTileContainer::ResizableTileContainer (FloatingTile* parent, FloatingTile::ParentType type) : FloatingTileContainer (parent, type)
{
}
ResizableTileContainer::~ResizableTileContainer() = default;

juce::Rectangle<int> ResizableTileContainer::getSlice (int start, int length) const
{
    return isSideBySide() ? juce::Rectangle (start, 0, length, getHeight()) : juce::Rectangle (0, start, getWidth(), length);
}

std::vector<FloatingTile*> ResizableTileContainer::getVisibleTiles() const
{
    std::vector<FloatingTile*> visible;

    for (int i = 0; i < getNumTiles(); ++i)
        if (getTile (i)->getLayoutData().isVisible())
            visible.push_back (getTile (i));

    return visible;
}

void ResizableTileContainer::resized()
{
    // Hidden tiles are left out of the passes below, so their visibility has to be set here.
    for (int i = 0; i < getNumTiles(); ++i)
        getTile (i)->setVisible (getTile (i)->getLayoutData().isVisible());

    const auto visible = getVisibleTiles();
    auto room = getLength (*this);
    auto weights = 0.0;

    for (const auto* tile : visible)
    {
        // When the claims exceed the container, the room stops at 0: sharing tiles get no length
        // and later tiles run past the edge.
        if (const auto claimed = getClaimedLength (*tile); claimed > 0)
            room = std::max (0, room - claimed);
        else
            weights -= tile->getLayoutData().getSize();
    }

    auto position = 0, numDividers = 0;
    FloatingTile* previous = nullptr;

    for (auto* tile : visible)
    {
        auto length = getClaimedLength (*tile);

        if (length == 0)
        {
            // Each share comes out of what is still left, so rounding loses no pixel.
            const auto weight = -tile->getLayoutData().getSize();
            // With 100 pixels and three weights of 1, the lengths are 33, then 67 / 2 rounded to
            // 34, then the remaining 33. Taking the larger divisor keeps a share from exceeding
            // the room when the repeated subtraction leaves weights slightly too small.
            length = juce::roundToInt (room * weight / std::max (weight, weights));
            room -= length;
            weights -= weight;
        }

        tile->setBounds (getSlice (position, length));

        // Absolute tiles count as movable here; only a folded tile or a panel with a fixed size
        // blocks the border.
        if (previous != nullptr && getFixedLength (*previous) == 0 && getFixedLength (*tile) == 0)
        {
            // Existing dividers are reused in order. A drag causes this layout while its divider
            // is still handling the mouse, so that divider must not be deleted and made anew.
            if (numDividers == dividers.size())
                addAndMakeVisible (dividers.add (new Divider (*this)));

            auto& divider = *dividers[numDividers++];
            divider.before = previous;
            divider.after = tile;
            divider.setBounds (getSlice (position - dividerThickness / 2, dividerThickness));
        }

        position += length;
        previous = tile;
    }

    dividers.removeLast (dividers.size() - numDividers);
}

/** Scales all weights alike, so that each is its tile's length. Hidden and folded tiles keep their proportion. */
void ResizableTileContainer::convertWeightsToPixels()
{
    auto pixels = 0.0, weights = 0.0;

    for (const auto* tile : getVisibleTiles())
    {
        if (getClaimedLength (*tile) == 0)
        {
            pixels += getLength (*tile);
            weights -= tile->getLayoutData().getSize();
        }
    }

    // Two open tiles with sizes -1 and -3 that measure 100 and 300 pixels give a factor of 400 /
    // 4, so they become -100 and -300, and a hidden tile of -2 becomes -200. Without any shared
    // pixels the weights stay as they are, since scaling by 0 would wipe out their proportion.
    for (int i = 0; i < getNumTiles() && pixels > 0.0; ++i)
        if (auto& layout = getTile (i)->getLayoutData(); ! layout.isAbsolute())
            layout.setSize (layout.getSize() * pixels / weights);
}

void ResizableTileContainer::setSizeIsAbsolute (FloatingTile& tile, bool shouldBeAbsolute)
{
    // The other weights must be in pixels before this tile gets one. Otherwise a new weight of
    // -100 next to an old -1 would take nearly all the room.
    convertWeightsToPixels();

    const auto length = std::max (1, getLength (tile));
    tile.getLayoutData().setSize (shouldBeAbsolute ? length : -length);
    refreshLayout();
}

void ResizableTileContainer::moveBorder (FloatingTile& before, FloatingTile& after, int lengthBefore)
{
    constexpr auto smallest = FloatingTile::titleBarHeight;
    const auto total = getLength (before) + getLength (after);

    // With less room than two title bars, the limits below would cross.
    if (total < 2 * smallest)
        return;

    const auto setLength = [] (FloatingTile::LayoutData& layout, int length) { layout.setSize (layout.isAbsolute() ? length : -length); };
    lengthBefore = juce::jlimit (smallest, total - smallest, lengthBefore);

    // This changes the layout data but not the bounds, so the total measured above still holds.
    // Each tile then keeps its kind, absolute or sharing, and as their sum is unchanged the tiles
    // beyond them stay in place.
    convertWeightsToPixels();
    setLength (before.getLayoutData(), lengthBefore);
    setLength (after.getLayoutData(), total - lengthBefore);
    resized();
}
} // namespace vexa
