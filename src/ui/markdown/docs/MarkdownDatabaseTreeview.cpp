/*
 * Builds the tree beside a page from the holder's database or from the headings of the page shown,
 * and keeps its selection on what is being read. A rebuild replaces the whole item tree. An item
 * creates its children when it opens and drops them when it closes, so a search through items sees
 * open branches only. That is why selectLink() opens its way down to a link, while revealAnchor()
 * looks through what is already open. A click or the return key hands an item's link to the
 * preview's renderer.
 */
#include "ui/markdown/docs/MarkdownDatabaseTreeview.h"

#include "ui/markdown/docs/MarkdownDatabaseHolder.h"
#include "ui/markdown/MarkdownTextElements.h"
#include "ui/markdown/docs/MarkdownPreviewPage.h"
#include "ui/style/Palette.h"

namespace vexa
{
MarkdownPreview::MarkdownDatabaseTreeview::MarkdownDatabaseTreeview (MarkdownPreview& owner) : preview (owner)
{
    preview.getDatabaseHolder().addDatabaseListener (this);
    addAndMakeVisible (treeView);
    treeView.setColour (juce::TreeView::backgroundColourId, backgroundColour);
    treeView.setColour (juce::TreeView::linesColourId, juce::Colour (0xffff0000));
    treeView.setColour (juce::TreeView::selectedItemBackgroundColourId, palette::accent.withAlpha (0.2f));
    treeView.setRootItemVisible (false);
    treeView.getViewport()->setScrollBarsShown (true, false);
    // This only posts the build. An item's constructor asks the preview for its tree, which the
    // preview has not stored yet while this constructor is still running.
    databaseWasRebuild();
}

MarkdownPreview::MarkdownDatabaseTreeview::~MarkdownDatabaseTreeview()
{
    preview.getDatabaseHolder().removeDatabaseListener (this);
    // The tree view does not own its root item, so it has to let go of it before the item is
    // deleted.
    treeView.setRootItem (nullptr);
    rootItem.reset();
}

void MarkdownPreview::MarkdownDatabaseTreeview::databaseWasRebuild()
{
    // The rebuild runs later on the message thread; if the tree has been deleted by then, the
    // pointer is null and nothing happens.
    juce::MessageManager::callAsync (
        [safeThis = juce::Component::SafePointer<MarkdownDatabaseTreeview> (this)]
        {
            if (safeThis != nullptr)
                safeThis->rebuildTree();
        });
}

void MarkdownPreview::MarkdownDatabaseTreeview::rebuildTree()
{
    // Detached first, because the assignment below deletes the old root with all its children.
    treeView.setRootItem (nullptr);
    // The item copies its entry, children included, so the tree stays valid when the holder swaps
    // its database. Headings, once set, take precedence in later rebuilds too.
    rootItem = std::make_unique<Item> (pageHeadings ? *pageHeadings : preview.getDatabaseHolder().getDatabase().rootItem, preview);
    treeView.setRootItem (rootItem.get());
    rootItem->setOpen (true);
    resized();

    // A single top item would leave just one closed line to see, so it is opened. Closing it first
    // makes the change of state certain, and with it a fresh set of children.
    if (rootItem->getNumSubItems() == 1)
    {
        rootItem->getSubItem (0)->setOpen (false);
        rootItem->getSubItem (0)->setOpen (true);
    }

    if (pendingLink.isValid() && pendingLink.toString (DocLink::Format::UrlAndAnchor) != "/")
    {
        // Copied because selectLink() clears pendingLink once it has found the item, and the
        // anchor is still needed afterwards.
        const auto link = pendingLink;
        selectLink (link);
        revealAnchor (link.toString (DocLink::Format::AnchorWithoutHash));
        repaint();
    }
}

void MarkdownPreview::MarkdownDatabaseTreeview::showHeadingsOfPage()
{
    auto& renderer = preview.getRenderer();
    std::vector<std::pair<int, MarkdownDataBase::Item>> headings;

    for (int i = 0; i < renderer.getNumElements(); ++i)
    {
        if (const auto* headline = dynamic_cast<const MarkdownParser::Headline*> (renderer.getElement (i)))
        {
            MarkdownDataBase::Item item;
            item.tocString = headline->getTextToCopy().trim();
            // The page's own link plus the heading's anchor, the same form in which revealAnchor()
            // searches while the page scrolls.
            item.url = renderer.getLastLink().withAnchor (headline->getAnchorURL());
            headings.emplace_back (headline->getLevel(), std::move (item));
        }
    }

    // Each heading holds the deeper ones that follow it, up to the next of its level or above.
    size_t next = 0;
    // Consumes the flat list recursively through the shared index. With levels 1, 3, 2 the 3 goes
    // below the 1; the 2 is not deeper than 3, so the inner call returns and the 2 becomes the
    // second child of the 1.
    std::function<void (MarkdownDataBase::Item&, int)> addBelow = [&] (MarkdownDataBase::Item& parent, int level) {
        while (next < headings.size() && headings[next].first > level)
        {
            auto [childLevel, child] = headings[next++];
            addBelow (child, childLevel);
            parent.addChild (std::move (child));
        }
    };

    MarkdownDataBase::Item root;
    addBelow (root, 0);
    pageHeadings = std::move (root);
    rebuildTree();
}

void MarkdownPreview::MarkdownDatabaseTreeview::setBackgroundColour (juce::Colour colour)
{
    backgroundColour = colour;
    treeView.setColour (juce::TreeView::backgroundColourId, colour);
    repaint();
}

// A fixed width wins, 0 included. Otherwise the widest item that exists counts, with 300 as the
// minimum: 250 gives 300, and 340 gives 340.
int MarkdownPreview::MarkdownDatabaseTreeview::getPreferredWidth() const
{
    if (fixedWidth != -1)
        return fixedWidth;

    return rootItem == nullptr ? 300 : juce::jmax (300, rootItem->getItemWidth());
}

// Searches depth first and leaves open only the path to the link. An item must be opened before
// its children exist to be searched, and is closed again if the link is not below it.
bool MarkdownPreview::MarkdownDatabaseTreeview::expandTowards (Item& item, const DocLink& link)
{
    if (item.getDatabaseItem().url == link)
        return true;

    item.setOpen (true);

    for (int i = 0; i < item.getNumSubItems(); ++i)
        if (expandTowards (*static_cast<Item*> (item.getSubItem (i)), link))
            return true;

    item.setOpen (false);
    return false;
}

void MarkdownPreview::MarkdownDatabaseTreeview::selectLink (const DocLink& link)
{
    if (! link.isValid())
        return;

    if (rootItem == nullptr)
    {
        pendingLink = link;
        return;
    }

    bool found = false;

    // The call stands before "|| found" so that it runs for each top item. The other way round,
    // the branches after the hit would be skipped and stay open.
    for (int i = 0; i < rootItem->getNumSubItems(); ++i)
        found = expandTowards (*static_cast<Item*> (rootItem->getSubItem (i)), link) || found;

    // A pending link that is not in this tree stays pending, so the next rebuild tries it again.
    if (! found)
        return;

    if (auto* item = findItemForLink (link))
    {
        item->setSelected (true, true);
        item->setOpen (true);
        treeView.scrollToKeepItemVisible (item);
    }

    pendingLink = {};
}

// Opens nothing, since it runs whenever the view scrolls. If the section's item is in a closed
// branch, the selection stays as it was.
void MarkdownPreview::MarkdownDatabaseTreeview::revealAnchor (const juce::String& anchor)
{
    if (rootItem == nullptr)
        return;

    if (auto* item = findItemForLink (preview.getRenderer().getLastLink().withAnchor (anchor)))
    {
        item->setSelected (true, true);
        treeView.scrollToKeepItemVisible (item);
    }
}

MarkdownPreview::MarkdownDatabaseTreeview::Item* MarkdownPreview::MarkdownDatabaseTreeview::findItemForLink (const DocLink& link) const
{
    return rootItem != nullptr ? rootItem->findItemForLink (link) : nullptr;
}

void MarkdownPreview::MarkdownDatabaseTreeview::paint (juce::Graphics& g) { g.fillAll (backgroundColour); }

void MarkdownPreview::MarkdownDatabaseTreeview::resized() { treeView.setBounds (getLocalBounds()); }

//==============================================================================
MarkdownPreview::MarkdownDatabaseTreeview::Item::Item (const MarkdownDataBase::Item& itemToShow, MarkdownPreview& owner)
    : item (itemToShow), preview (owner), registeredView (&owner.getTree().getTreeView())
{
    // A tree item is no component and gets no keys itself, so each one listens to the view, and
    // keyPressed() lets only the selected one act.
    registeredView->addKeyListener (this);
}

MarkdownPreview::MarkdownDatabaseTreeview::Item::~Item()
{
    if (registeredView != nullptr)
        registeredView->removeKeyListener (this);
}

juce::Font MarkdownPreview::MarkdownDatabaseTreeview::Item::getFont() const
{
    return preview.getPage().getStyleData().getBoldFont().withHeight (16.0f);
}

// Indent, text and 30 pixels for the rest, or the widest child if that is more. At depth 2 with an
// indent of 24, a text 150.2 wide needs 48 + 151 + 30 = 229.
int MarkdownPreview::MarkdownDatabaseTreeview::Item::getItemWidth() const
{
    int depth = 0;

    for (auto* parent = getParentItem(); parent != nullptr; parent = parent->getParentItem())
        ++depth;

    const auto indent = depth * preview.getTree().getTreeView().getIndentSize();
    auto width = indent + (int) std::ceil (getFont().getStringWidthFloat (item.tocString)) + 30;

    for (int i = 0; i < getNumSubItems(); ++i)
        width = juce::jmax (width, getSubItem (i)->getItemWidth());

    return width;
}

void MarkdownPreview::MarkdownDatabaseTreeview::Item::itemOpennessChanged (bool isNowOpen)
{
    if (! isNowOpen && item.isAlwaysOpen)
    {
        setOpen (true);
        return;
    }

    // Cleared on opening as well, so that children are not added twice.
    clearSubItems();

    if (! isNowOpen)
        return;

    const auto current = preview.getRenderer().getLastLink();

    for (const auto& child : item.children)
    {
        if (child.tocString.isEmpty())
            continue;

        auto* subItem = new Item (child, preview);
        addSubItem (subItem);

        // Opening a child runs this method for it in turn, so the path down to the current page
        // unfolds by itself.
        if (child.isAlwaysOpen || current.isChildOf (child.url))
            subItem->setOpen (true);
    }
}

void MarkdownPreview::MarkdownDatabaseTreeview::Item::paintItem (juce::Graphics& g, int width, int height)
{
    if (isSelected())
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
        g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 2.0f);
    }

    g.setColour (item.colour);
    g.fillRect (0, 1, juce::jmin (width, 3), height - 2);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
    g.setFont (getFont());
    g.drawText (item.tocString, 8, 0, width - 8, height, juce::Justification::centredLeft, true);
}

void MarkdownPreview::MarkdownDatabaseTreeview::Item::itemClicked (const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu())
    {
        preview.showContextMenu (item.url, false);
        return;
    }

    setOpen (true);
    openLink();
}

bool MarkdownPreview::MarkdownDatabaseTreeview::Item::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key != juce::KeyPress::returnKey || ! isSelected())
        return false;

    openLink();
    return true;
}

void MarkdownPreview::MarkdownDatabaseTreeview::Item::openLink()
{
    preview.closeSearchResults();
    preview.getRenderer().gotoLink (item.url.withRoot (preview.getRootFolder(), true));
}

// Tests itself before its children, so of several items with the same link the first in tree order
// is returned.
MarkdownPreview::MarkdownDatabaseTreeview::Item* MarkdownPreview::MarkdownDatabaseTreeview::Item::findItemForLink (const DocLink& link)
{
    if (item.url == link)
        return this;

    for (int i = 0; i < getNumSubItems(); ++i)
        if (auto* found = static_cast<Item*> (getSubItem (i))->findItemForLink (link))
            return found;

    return nullptr;
}
} // namespace vexa
