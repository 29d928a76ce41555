#pragma once

#include "base/containers/WeakListenerList.h"
#include "ui/code_editor/CodeDocumentListeners.h"

namespace vxed
{
/** Rebuilds an outline of a document's named elements after every change, through the language's createRootItem(),
    and hands each new tree to its listeners. Message thread only. */
class DocTreeBuilder : public CoallescatedCodeDocumentListener
{
public:
    struct Item : public juce::ReferenceCountedObject
    {
        using Ptr = juce::ReferenceCountedObjectPtr<Item>;

        explicit Item (const juce::String& itemName) : name (itemName) {}

        /** The names from the root down to this one, joined with "::". */
        juce::String getFullPath() const;

        /** Appends a child and makes this its parent. */
        Item* add (Item* child);

        juce::String name;
        juce::ReferenceCountedArray<Item> children;
        juce::WeakReference<Item> parent;

        JUCE_DECLARE_WEAK_REFERENCEABLE (Item)
    };

    struct Listener
    {
        virtual ~Listener() { masterReference.clear(); }
        virtual void treeRebuilt (Item::Ptr root) = 0;

        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    using CoallescatedCodeDocumentListener::CoallescatedCodeDocumentListener;
    ~DocTreeBuilder() override;

    void textChanged (bool wasInserted, int startIndex, int endIndex) override;

    /** A new tree for the current text of the document. */
    virtual Item::Ptr createRootItem() = 0;

    void addListener (Listener*);
    void removeListener (Listener*);
    Item::Ptr getRoot() const noexcept { return root; }

private:
    vexa::WeakListenerList<Listener> listeners;
    Item::Ptr root;
};

/** Shows the latest tree of its builder; rows are made when an element is opened. */
class DocTreeView : public juce::Component, public DocTreeBuilder::Listener
{
public:
    class DocTreeViewItem : public juce::TreeViewItem
    {
    public:
        explicit DocTreeViewItem (DocTreeBuilder::Item::Ptr);

        bool mightContainSubItems() override { return ! item->children.isEmpty(); }
        juce::String getUniqueName() const override { return item->getFullPath(); }
        void itemOpennessChanged (bool isNowOpen) override;
        void paintItem (juce::Graphics&, int width, int height) override;

        DocTreeBuilder::Item::Ptr item;
    };

    /** Takes the builder and shows its first tree at once. */
    explicit DocTreeView (std::unique_ptr<DocTreeBuilder>);
    ~DocTreeView() override;

    void treeRebuilt (DocTreeBuilder::Item::Ptr root) override;
    void resized() override { tree.setBounds (getLocalBounds()); }

    juce::TreeView& getTreeView() noexcept { return tree; }

private:
    std::unique_ptr<DocTreeBuilder> builder;
    juce::TreeView tree;
    std::unique_ptr<DocTreeViewItem> rootItem;
};
} // namespace vxed
