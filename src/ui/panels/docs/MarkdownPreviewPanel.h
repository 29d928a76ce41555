#pragma once

#include "ui/tiles/FloatingTileContent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
class MarkdownPreview;

/** The "MarkdownPanel": the product's documentation, or a text of its own. */
class MarkdownPreviewPanel final : public FloatingTileContent, public juce::Component
{
public:
    static constexpr auto typeId = "MarkdownPanel";

    enum SpecialPanelIds
    {
        ShowToc = numBaseProperties,
        ShowSearch,
        ShowBack,
        BoldFontName,
        FixTocWidth,
        StartURL,
        ServerUpdateURL,
        CustomContent,
        numSpecialPanelIds
    };

    explicit MarkdownPreviewPanel (FloatingTile* parent);
    ~MarkdownPreviewPanel() override;

    juce::Identifier getPanelTypeId() const override { return typeId; }

    juce::var toDynamicObject() const override;
    void fromDynamicObject (const juce::var&) override;

    MarkdownPreview* getPreview() const noexcept { return preview.get(); }

    void resized() override;

private:
    std::unique_ptr<MarkdownPreview> preview;
};
} // namespace vexa
