#pragma once

#include "ui/tiles/FloatingTile.h"

namespace vexa
{
/** A strip of icons that show and hide tiles: those that "IconIds" names, or else the bar's siblings. */
class VisibilityToggleBar final : public FloatingTileContent, public juce::Component
{
public:
    static constexpr auto typeId = "VisibilityToggleBar";

    enum BarProperty
    {
        alignmentProperty = numBaseProperties,
        iconIdsProperty
    };

    explicit VisibilityToggleBar (FloatingTile* parent);
    ~VisibilityToggleBar() override;

    juce::Identifier getPanelTypeId() const override { return typeId; }
    bool wantsTitleBar() const override { return false; }
    int getFixedWidth() const override { return 32; }
    int getFixedHeight() const override { return 26; }

    juce::var toDynamicObject() const override;
    void fromDynamicObject (const juce::var&) override;
    void siblingTilesChanged() override;

    void paint (juce::Graphics& g) override { g.fillAll (findPanelColour (PanelColour::bgColour)); }
    void resized() override;

private:
    class Icon;

    void resolvePendingIds();
    void rebuildIcons();
    void addIcon (FloatingTile&);

    juce::StringArray pendingIds; // their tiles may be built after the bar
    int alignment = juce::Justification::centred;
    std::vector<SafePointer<FloatingTile>> controlledTiles;
    juce::OwnedArray<Icon> icons;
};
} // namespace vexa
