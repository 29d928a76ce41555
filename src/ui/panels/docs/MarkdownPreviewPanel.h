#pragma once

#include "ui/markdown/docs/MarkdownPreview.h"
#include "ui/tiles/FloatingTileContent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
class ProjectDocDatabaseHolder;

/** The product's documentation viewer: a markdown preview that can switch into editing the documentation's pages in
    a local copy of their repository. Every question goes through the controller's prompts. Message thread.
*/
class VexaMarkdownPreview final : public MarkdownPreview
{
public:
    VexaMarkdownPreview (MainController&, ProjectDocDatabaseHolder&);
    ~VexaMarkdownPreview() override;

    /** Finds, or on request creates, the file of the page; without an editor tile to open it in, it then stops. */
    void editCurrentPage (const DocLink&, bool showExactContent);

    /** Switching on asks for the repository folder first when there is none; switching off asks whether the cached
        documentation should be updated from the edits. Either way an updater dialog follows.
    */
    void enableEditing (bool shouldEdit);

    void editPageRequested (const DocLink& link, bool showRawContent) override { editCurrentPage (link, showRawContent); }
    void editingModeChanged (bool isEditing) override { enableEditing (isEditing); }

    /** The dialog that the last switch opened, while it is shown: with its choice of actions after edits, otherwise
        updating at once. */
    juce::Component* getUpdater() const noexcept { return updater.getComponent(); }

    /** A repository root holds the folder "vexa-modules". */
    static bool isRepositoryFolder (const juce::File&);

private:
    void applyEditing (bool shouldEdit);

    /** In a tile: its title, and the first two tiles of its container shown while editing. */
    void showEditingInTiles();
    void setEditButton (bool on);

    MainController& controller;
    ProjectDocDatabaseHolder& docHolder;
    juce::Component::SafePointer<juce::Component> updater;

    JUCE_DECLARE_WEAK_REFERENCEABLE (VexaMarkdownPreview)
};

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

    /** Null until the properties are read first. */
    VexaMarkdownPreview* getPreview() const noexcept { return preview.get(); }

    /** The preview's parts, from "ShowSearch", "ShowBack" and "ShowToc"; the edit buttons always. */
    int getViewOptions();

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

private:
    /** Makes the preview and shows the text or the start page, the first time only. */
    void initPanel();

    MarkdownStyleData styleData;
    std::unique_ptr<VexaMarkdownPreview> preview;
};
} // namespace vexa
