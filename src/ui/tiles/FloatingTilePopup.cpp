/*
 * Places a component in a titled box that points at an anchor, and lets a control toggle such a
 * box. PopupLayout::toggle() builds a tile from its description and passes it to the enclosing
 * tile, which makes the popup. updatePosition() works out the box, arrow and child positions that
 * paint() relies on, and needs a parent component and a content that has its size. Closing also
 * goes through the tile, so the popup may not be used after close().
 */
#include "ui/tiles/FloatingTilePopup.h"

#include "ui/style/Fonts.h"
#include "ui/style/Icons.h"
#include "ui/style/Palette.h"
#include "ui/tiles/FloatingTile.h"

namespace vexa
{
namespace
{
constexpr int margin = 6, headerHeight = 24, arrowSize = 10;
}

FloatingTilePopup::FloatingTilePopup (std::unique_ptr<juce::Component> componentToShow, juce::Component* anchorComponent,
                                      juce::Point<int> positionInAnchor)
    : content (std::move (componentToShow)),
      anchor (anchorComponent),
      anchorPosition (positionInAnchor),
      closeButton ("Close", palette::white (0x99), palette::white (0xcc), juce::Colours::white)
{
    closeButton.setShape (createIcon ("cross"), false, true, false);
    closeButton.onClick = [this] { close(); };
    addAndMakeVisible (closeButton);
    // The content must not be null. The popup owns it through the unique_ptr, as adding a child by
    // reference passes no ownership.
    addAndMakeVisible (*content);
}

void FloatingTilePopup::updatePosition()
{
    const auto* parent = getParentComponent();

    if (parent == nullptr)
        return;

    const auto room = parent->getLocalBounds();
    // Content of 300 x 200 makes a popup of 312 x 240: 6 at either side, and 24 + 6 + 10 in
    // height.
    const auto width = content->getWidth() + 2 * margin, height = content->getHeight() + headerHeight + margin + arrowSize;
    // Without an anchor, or once it is deleted, the target lies half a height above the centre,
    // which centres the popup.
    const auto target = anchor != nullptr ? parent->getLocalPoint (anchor, anchorPosition) : room.getCentre().translated (0, -height / 2);
    // In a room 600 high, a popup of 240 at y = 500 would end at 740, and 500 is in the lower
    // half, so it goes above, from 260 to 500.
    const auto below = target.y + height <= room.getBottom() || target.y < room.getCentreY();

    // In a window that is too small, it is the corner with the close button that stays in view.
    const auto x = std::min (std::max (0, target.x - width / 2), room.getRight() - width);
    const auto y = std::max (0, std::min (below ? target.y : target.y - height, room.getBottom() - height));
    setBounds (x, y, width, height);

    // Uses the local bounds, so setBounds() has to come first. The strip trimmed off is where the
    // arrow goes.
    box = below ? getLocalBounds().withTrimmedTop (arrowSize) : getLocalBounds().withTrimmedBottom (arrowSize);
    arrow.clear();

    if (anchor != nullptr)
    {
        const auto tip = (float) (target.x - x), base = (float) (below ? box.getY() : box.getBottom());
        arrow.addTriangle (tip - arrowSize, base, tip + arrowSize, base, tip, below ? 0.0f : (float) height);
    }

    closeButton.setBounds (box.withHeight (headerHeight).removeFromRight (headerHeight).reduced (margin));
    // Moving the content calls childBoundsChanged() and so this method once more. That ends there,
    // because the second pass finds the content already in place.
    content->setTopLeftPosition (margin, box.getY() + headerHeight);
    repaint();
}

void FloatingTilePopup::close()
{
    if (auto* tile = findParentFloatingTile (this))
        tile->showComponentInRootPopup (nullptr, nullptr, {});
}

void FloatingTilePopup::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff222222));
    g.fillRoundedRectangle (box.toFloat(), 4.0f);
    g.fillPath (arrow);

    g.setColour (palette::white (0xcc));
    g.setFont (fonts::bold());
    // The title keeps 24 clear at both ends, so it stays centred without running under the close
    // button.
    g.drawText (content->getName(), box.withHeight (headerHeight).reduced (headerHeight, 0), juce::Justification::centred);
}

void FloatingTilePopup::childBoundsChanged (juce::Component* child)
{
    // Content that resizes itself, as JSONEditor does with its corner, gets a box that fits again.
    if (child == content.get())
        updatePosition();
}

//==============================================================================
void PopupLayout::set (const juce::var& description, juce::Rectangle<int> area)
{
    layout = description;
    layoutArea = area;
}

void PopupLayout::toggle (juce::Component& control)
{
    auto* enclosingTile = findParentFloatingTile (&control);

    if (layout.getDynamicObject() == nullptr || enclosingTile == nullptr
        || control.findParentComponentOfClass<FloatingTilePopup>() != nullptr)
        return;

    // The pointer clears itself when the popup is deleted in some other way, so the next call
    // opens a new one.
    if (openPopup != nullptr)
        return openPopup->close();

    auto tile = std::make_unique<FloatingTile> (enclosingTile->getMainController(), nullptr, layout);
    // Name and size are set before the tile is handed over: the popup shows the name as its title
    // and fits its box to the size.
    tile->setName (tile->getCurrentFloatingPanel()->getTitle());
    tile->setSize (layoutArea.getWidth(), layoutArea.getHeight());
    openPopup = enclosingTile->showComponentInRootPopup (std::move (tile), &control, layoutArea.getPosition());
}
} // namespace vexa
