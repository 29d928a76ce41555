/*
 * Builds a fresh outline of the document after each edit and shows it as a tree. DocTreeBuilder
 * replaces its root and passes it to its listeners, and DocTreeView wraps it in view items that
 * hold references to the elements. Closing an element deletes the rows below it.
 */
#include "ui/code_editor/DocTree.h"

#include "ui/style/Fonts.h"

namespace vxed
{
juce::String DocTreeBuilder::Item::getFullPath() const
{
    juce::StringArray names;

    // Walks up from the element and puts each name in front, so b inside a gives a::b.
    for (auto* i = this; i != nullptr; i = i->parent.get())
        names.insert (0, i->name);

    return names.joinIntoString ("::");
}

DocTreeBuilder::Item* DocTreeBuilder::Item::add (Item* child)
{
    children.add (child);
    // The weak link back avoids a cycle of references that would keep both alive.
    child->parent = this;
    return child;
}

DocTreeBuilder::~DocTreeBuilder()
{
    root = nullptr;
    listeners.clear();
}

void DocTreeBuilder::textChanged (bool, int, int)
{
    root = createRootItem();

    listeners.call ([this] (Listener& l) { l.treeRebuilt (root); });
}

void DocTreeBuilder::addListener (Listener* l) { listeners.add (l); }

void DocTreeBuilder::removeListener (Listener* l) { listeners.remove (l); }

DocTreeView::DocTreeViewItem::DocTreeViewItem (DocTreeBuilder::Item::Ptr i) : item (i) {}

void DocTreeView::DocTreeViewItem::itemOpennessChanged (bool isNowOpen)
{
    if (isNowOpen)
    {
        for (auto* child : item->children)
            addSubItem (new DocTreeViewItem (child));
    }
    else
        clearSubItems();
}

void DocTreeView::DocTreeViewItem::paintItem (juce::Graphics& g, int width, int height)
{
    g.setFont (vexa::fonts::monospace (16.0f));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xb2));
    g.drawText (item->name, 0, 0, width, height, juce::Justification::centredLeft, true);
}

DocTreeView::DocTreeView (std::unique_ptr<DocTreeBuilder> b) : builder (std::move (b))
{
    addAndMakeVisible (tree);
    builder->addListener (this);
    // The builder keeps no tree until the first edit, so the view asks for one itself.
    treeRebuilt (builder->createRootItem());
}

DocTreeView::~DocTreeView()
{
    tree.setRootItem (nullptr);
    rootItem.reset();
    builder->removeListener (this);
    builder.reset();
}

void DocTreeView::treeRebuilt (DocTreeBuilder::Item::Ptr root)
{
    // The tree view doesn't own its root item, so it must let go before the next line deletes the
    // old one.
    tree.setRootItem (nullptr);
    rootItem = root != nullptr ? std::make_unique<DocTreeViewItem> (root) : nullptr;
    tree.setRootItem (rootItem.get());
    tree.setDefaultOpenness (true);
    tree.setRootItemVisible (false);
    resized();
}
} // namespace vxed
