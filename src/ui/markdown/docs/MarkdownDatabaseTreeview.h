#pragma once

#include "ui/markdown/docs/MarkdownDataBase.h"
#include "ui/markdown/docs/MarkdownPreview.h"

#include <optional>

namespace vexa
{
/** The table of contents of a preview: follows the page shown and the section at the top, and opens pages. */
class MarkdownPreview::MarkdownDatabaseTreeview final : public juce::Component, public MarkdownDatabaseSource::DatabaseListener
{
public:
    class Item;

    explicit MarkdownDatabaseTreeview (MarkdownPreview&);
    ~MarkdownDatabaseTreeview() override;

    void databaseWasRebuild() override;
    void rebuildTree();

    /** From now on lists the headings of the page shown rather than the database: for a text that is no page of it. */
    void showHeadingsOfPage();

    void setBackgroundColour (juce::Colour);

    /** -1, or any width below 0, for none. */
    void setFixedWidth (int width) noexcept { fixedWidth = juce::jmax (-1, width); }
    int getFixedWidth() const noexcept { return fixedWidth; }
    int getPreferredWidth() const;

    /** Opens the items above the link's item and selects it; kept until the tree is built. */
    void selectLink (const DocLink&);
    void revealAnchor (const juce::String& anchor);

    juce::TreeView& getTreeView() noexcept { return treeView; }
    Item* getRootItem() const noexcept { return rootItem.get(); }
    Item* findItemForLink (const DocLink&) const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    bool expandTowards (Item&, const DocLink&);

    juce::Colour backgroundColour { 0xff222222 };
    int fixedWidth = -1;
    juce::TreeView treeView;
    std::unique_ptr<Item> rootItem;
    MarkdownPreview& preview;
    DocLink pendingLink;
    std::optional<MarkdownDataBase::Item> pageHeadings;
};

class MarkdownPreview::MarkdownDatabaseTreeview::Item final : public juce::TreeViewItem, public juce::KeyListener
{
public:
    Item (const MarkdownDataBase::Item&, MarkdownPreview&);
    ~Item() override;

    bool mightContainSubItems() override { return ! item.children.empty(); }
    juce::String getUniqueName() const override { return item.url.toString (DocLink::Format::UrlAndAnchor); }
    int getItemHeight() const override { return 26; }
    bool canBeSelected() const override { return true; }
    int getItemWidth() const override;
    void itemOpennessChanged (bool isNowOpen) override;
    void paintItem (juce::Graphics&, int width, int height) override;
    void itemClicked (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;

    void openLink();
    Item* findItemForLink (const DocLink&);
    const MarkdownDataBase::Item& getDatabaseItem() const noexcept { return item; }

private:
    juce::Font getFont() const;

    const MarkdownDataBase::Item item;
    MarkdownPreview& preview;
    juce::Component::SafePointer<juce::TreeView> registeredView;
};
} // namespace vexa
