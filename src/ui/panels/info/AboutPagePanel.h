/*
 * Declares a panel whose settings are loaded from and saved to a dynamic object. Loading rebuilds
 * a prepared text, which paint() then draws without looking at most settings again.
 */
#pragma once

#include "pools/PoolEntryHandle.h"
#include "ui/tiles/FloatingTileContent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
/** The "AboutPagePanel": product name, version, framework version and build date, over an optional image. */
class AboutPagePanel final : public FloatingTileContent, public juce::Component
{
public:
    static constexpr auto typeId = "AboutPagePanel";

    enum SpecialPanelIds
    {
        // Starts after the base class's ids so that both share one index range.
        ShowProductName = numBaseProperties,
        UseCustomImage,
        CopyrightNotice,
        ShowVersion,
        BuildDate,
        WebsiteURL,
        // One past the last id, so it includes the base class's properties.
        numSpecialPanelIds
    };

    explicit AboutPagePanel (FloatingTile* parent);

    juce::Identifier getPanelTypeId() const override { return typeId; }

    juce::var toDynamicObject() const override;
    void fromDynamicObject (const juce::var&) override;

    const juce::AttributedString& getText() const noexcept { return text; }
    juce::Rectangle<int> getTextArea() const;

    void paint (juce::Graphics&) override;

private:
    // Needed after a change to any setting below.
    void rebuildText();

    PooledImage image;
    juce::AttributedString text;
    juce::String copyrightNotice, websiteUrl;
    // These match the defaults registered in the constructor.
    bool showProductName = true, useCustomImage = false, showVersion = true, showBuildDate = true;
};
} // namespace vexa
