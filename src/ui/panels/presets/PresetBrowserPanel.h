/*
 * Declares the panel that owns a PresetBrowser and the Options it hands to it; loading goes
 * through fromDynamicObject and saving through toDynamicObject.
 */
#pragma once

#include "ui/panels/presets/PresetBrowser.h"
#include "ui/tiles/FloatingTileContent.h"

namespace vexa
{
/** The "PresetBrowser" panel: a preset browser with the options that the panel's properties carry. */
class PresetBrowserPanel final : public FloatingTileContent, public juce::Component
{
public:
    static constexpr auto typeId = "PresetBrowser";

    // Property indices, continuing after those of the base class. The order has to match the
    // registerProperty calls in the constructor; numSpecialPanelIds marks the end and is no
    // property itself.
    enum SpecialPanelIds
    {
        ShowFolderButton = numBaseProperties,
        ShowSaveButton,
        ShowNotes,
        ShowEditButtons,
        ShowFavoriteIcon,
        ShowExpansionsAsColumn,
        NumColumns,
        ColumnWidthRatio,
        EditButtonOffset,
        ListAreaOffset,
        ShowAddButton,
        ShowRenameButton,
        ShowDeleteButton,
        ButtonsInsideBorder,
        ColumnRowPadding,
        SearchBarBounds,
        SaveButtonBounds,
        MoreButtonBounds,
        FavoriteButtonBounds,
        numSpecialPanelIds
    };

    explicit PresetBrowserPanel (FloatingTile* parent);
    ~PresetBrowserPanel() override;

    juce::Identifier getPanelTypeId() const override { return typeId; }
    bool wantsTitleBar() const override { return false; }

    juce::var toDynamicObject() const override;
    void fromDynamicObject (const juce::var&) override;

    PresetBrowser& getBrowser() { return *browser; }

    void resized() override;

private:
    // Declared before browser and so destroyed after it, since members go in reverse order.
    std::unique_ptr<juce::LookAndFeel> lookAndFeel;
    PresetBrowser::Options options;
    std::unique_ptr<PresetBrowser> browser;
};
} // namespace vexa
