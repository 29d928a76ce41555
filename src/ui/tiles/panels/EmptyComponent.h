/*
 * Fills a tile with a faint random colour and passes mouse presses on to that tile, which lies
 * behind it and would not get them otherwise.
 */
#pragma once

#include "ui/tiles/FloatingTile.h"

namespace vexa
{
/** What a tile shows until it is given a panel. */
class EmptyComponent final : public juce::Component, public FloatingTileContent, public juce::SettableTooltipClient
{
public:
    static constexpr auto typeId = "Empty";

    explicit EmptyComponent (FloatingTile* parent) : FloatingTileContent (parent) { setTooltip ("Right click to create a Panel"); }

    juce::Identifier getPanelTypeId() const override { return typeId; }
    void paint (juce::Graphics& g) override { g.fillAll (fillColour); }

    void mouseDown (const juce::MouseEvent& event) override
    {
        if (auto* tile = getParentTile())
            tile->mouseDown (event);
    }

private:
    // Picked once per object, so that repaints keep the colour. The alpha of 26 out of 255 leaves
    // it about a tenth opaque.
    const juce::Colour fillColour = juce::Colour ((juce::uint32) juce::Random().nextInt()).withAlpha ((juce::uint8) 0x1a);
};
} // namespace vexa
