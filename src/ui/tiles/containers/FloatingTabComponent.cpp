/*
 * Stacks its tiles in the same area below a painted tab bar and makes one of them visible.
 * chosenTab holds the tab that was asked for, while getCurrentTab() tells which one can be shown;
 * layout and painting go by the latter. A click runs through setCurrentTab() to refreshLayout(),
 * which lays out and repaints. Tabs are addressed by tile index, not by their position in the bar.
 */
#include "ui/tiles/containers/FloatingTabComponent.h"

#include "ui/style/Fonts.h"
#include "ui/style/Palette.h"

namespace vexa
{
FloatingTabComponent::FloatingTabComponent (FloatingTile* parent) : FloatingTileContainer (parent, FloatingTile::ParentType::Tabs)
{
    registerProperty ("CurrentTab", 0);
    // The base class lets clicks through to what lies behind; the tab bar is painted by this
    // component itself, so it has to take them.
    setInterceptsMouseClicks (true, true);
    // Adding a tile ends in the virtual resized(), which the base constructor could not yet reach
    // in this class.
    addEmptyTile();
}

bool FloatingTabComponent::hasTab (int tileIndex) const
{
    const auto* tile = getTile (tileIndex);
    return tile != nullptr && tile->getLayoutData().isVisible();
}

int FloatingTabComponent::getCurrentTab() const
{
    // If the chosen tile is hidden, the first visible one stands in. chosenTab is left alone, so
    // the choice returns when its tile does.
    if (hasTab (chosenTab))
        return chosenTab;

    for (int i = 0; i < getNumTiles(); ++i)
        if (hasTab (i))
            return i;

    return -1;
}

void FloatingTabComponent::setCurrentTab (int tileIndex)
{
    chosenTab = tileIndex;
    refreshLayout();
}

juce::var FloatingTabComponent::toDynamicObject() const
{
    auto object = FloatingTileContainer::toDynamicObject();
    storePropertyInObject (object, currentTabProperty, chosenTab);
    return object;
}

void FloatingTabComponent::fromDynamicObject (const juce::var& object)
{
    // Read first, because the base class ends its restore with a layout that already uses
    // chosenTab.
    chosenTab = getPropertyWithDefault (object, currentTabProperty);
    FloatingTileContainer::fromDynamicObject (object);
}

juce::Rectangle<int> FloatingTabComponent::getTabBounds (int tileIndex) const
{
    if (! hasTab (tileIndex))
        return {};

    auto numTabs = 0, numBefore = 0;

    for (int i = 0; i < getNumTiles(); ++i)
    {
        numTabs += hasTab (i) ? 1 : 0;
        numBefore += hasTab (i) && i < tileIndex ? 1 : 0;
    }

    constexpr auto widestTab = 140;
    // numTabs is at least 1 here, since the tile asked for has a tab. Three tabs in 300 pixels get
    // 100 each and the third starts at 200; in 600 pixels each is capped at 140.
    const auto width = std::min (widestTab, getWidth() / numTabs);
    return { numBefore * width, 0, width, tabBarHeight };
}

void FloatingTabComponent::paint (juce::Graphics& g)
{
    FloatingTileContainer::paint (g);

    g.setColour (juce::Colour (0xff282828));
    g.fillRect (0, 0, getWidth(), tabBarHeight);
    g.setFont (fonts::bold());

    for (int i = 0; i < getNumTiles(); ++i)
    {
        const auto isCurrent = i == getCurrentTab();

        g.setColour (palette::white (isCurrent ? 0x26 : 0x08));
        g.fillRect (getTabBounds (i).withTrimmedRight (1));
        g.setColour (palette::white (isCurrent ? 0xff : 0x80));
        g.drawText (getTile (i)->getDisplayTitle(), getTabBounds (i).reduced (4, 0), juce::Justification::centred);
    }
}

void FloatingTabComponent::resized()
{
    const auto current = getCurrentTab();

    for (int i = 0; i < getNumTiles(); ++i)
    {
        getTile (i)->setVisible (i == current);
        getTile (i)->setBounds (getLocalBounds().withTrimmedTop (tabBarHeight));
    }
}

void FloatingTabComponent::mouseDown (const juce::MouseEvent& event)
{
    // A tile without a tab has empty bounds, which contain no point.
    for (int i = 0; i < getNumTiles(); ++i)
        if (getTabBounds (i).contains (event.getPosition()))
            setCurrentTab (i);
}
} // namespace vexa
