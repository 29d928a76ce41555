#pragma once

#include "ui/markdown/MarkdownContentProcessor.h"
#include "ui/markdown/MarkdownRenderer.h"
#include "ui/style/look_and_feel/PopupLookAndFeel.h"

namespace vexa
{
class MarkdownDatabaseHolder;

/** The documentation browser: a page of a documentation in a scrolling view, with a toolbar, a table of contents
    and a search over the page and the whole documentation.

    Back and forward come from the toolbar and the page's menu. A hosting class fills in the three hooks for editing.
    Message thread.
*/
class MarkdownPreview : public juce::Component, public MarkdownContentProcessor
{
public:
    class InternalComponent;
    class CustomViewport;
    class Topbar;
    class MarkdownDatabaseTreeview;

    /** The parts that are shown. Bits 0x01 and 0x20 mean nothing. */
    enum VisibleParts
    {
        BackButtons = 0x02,
        Search = 0x04,
        EditButtons = 0x08,
        NightModeButton = 0x10,
        Toc = 0x40,
        Toolbar = 0x80,
        All = 0xff
    };

    /** The menu's item ids. */
    enum MenuIds
    {
        EditPage = 1000,
        CopyMarkdownLink = 1001,
        CopyLink = 1002,
        ShowFile = 1003,
        DebugContent = 1004
    };

    explicit MarkdownPreview (MarkdownDatabaseHolder&);
    ~MarkdownPreview() override;

    /** Opens the page of the link for editing, or with an empty link and true shows the raw content. */
    virtual void editPageRequested (const DocLink&, bool /*showRawContent*/) {}
    virtual void rebuildRequested() {}
    virtual void editingModeChanged (bool /*isEditing*/) {}

    void databaseWasRebuild() override;
    void resolversUpdated() override;

    void setText (const juce::String& markdown, bool scrollToTop);

    /** In select mode a drag selects text; otherwise it scrolls. */
    void setSelectMode (bool shouldSelect);

    void setVisibleParts (int parts);

    int getVisibleParts() const noexcept { return visibleParts; }

    void addContextMenuItems (juce::PopupMenu&) const;
    bool performContextMenuAction (int result, const DocLink&);

    /** The page's own menu: back, forward and the link tools for a link. */
    void showContextMenu (const DocLink&, bool withNavigation);

    void closeSearchResults();
    void setSearchResults (std::unique_ptr<juce::Component>);
    juce::Component* getSearchResults() const noexcept { return searchResults.get(); }

    MarkdownDatabaseHolder& getDatabaseHolder() const noexcept { return databaseHolder; }
    MarkdownRenderer& getRenderer() noexcept { return renderer; }
    InternalComponent& getPage() noexcept { return *page; }
    CustomViewport& getViewport() noexcept { return *viewport; }
    Topbar& getToolbar() noexcept { return *toolbar; }
    MarkdownDatabaseTreeview& getTree() noexcept { return *tree; }
    const juce::File& getRootFolder() const noexcept { return rootFolder; }

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void mouseDown (const juce::MouseEvent&) override;

    bool editingEnabled = false;

private:
    MarkdownDatabaseHolder& databaseHolder;
    PopupLookAndFeel lookAndFeel;
    MarkdownRenderer renderer { {} };
    std::unique_ptr<MarkdownDatabaseTreeview> tree;
    std::unique_ptr<CustomViewport> viewport;
    std::unique_ptr<InternalComponent> page;
    std::unique_ptr<Topbar> toolbar;
    juce::File rootFolder;
    std::unique_ptr<juce::Component> searchResults;
    int visibleParts = All;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MarkdownPreview)
};
} // namespace vexa
