#pragma once

#include "nodes/editor/NodeComponentFactory.h"
#include "nodes/graph/network/DspNetwork.h"
#include "ui/widgets/controls/VexaShapeButton.h"

namespace nodalis
{
class DspNetworkGraph;
class NodeComponent;

/** "Create Node": finds a node type, an unplaced node or a node on the clipboard by typing or by a factory's tag,
    shows a preview and a description, and adds the choice to one container at one index. Message thread.
*/
class KeyboardPopup final : public juce::Component,
                            private juce::TextEditor::Listener,
                            private juce::KeyListener,
                            private juce::Button::Listener
{
public:
    struct ListEntry
    {
        enum Type
        {
            clipboard = 0,
            unplacedNode = 1,
            nodeType = 2
        };

        int type = nodeType;
        juce::String insertText, label;
    };

    class PopupList;
    class TagList;

    KeyboardPopup (DspNetworkGraph&, NodeBase* container, int insertIndex);
    ~KeyboardPopup() override;

    void setSearchText (const juce::String&);
    juce::String getSearchText() const { return searchField.getText(); }

    /** Schedules the insertion of the entry ("Nodalis" and a copied tree, a node id or a factory path) and the closing
        of the popup, which an empty entry only closes.
    */
    void addNodeAndClose (const juce::String& entry);

    PopupList& getList() noexcept { return *list; }
    TagList& getTags() noexcept { return *tags; }
    juce::TextEditor& getSearchField() noexcept { return searchField; }
    NodeBase* getContainer() const { return container.get(); }
    int getInsertIndex() const noexcept { return insertIndex; }
    bool hasPreview() const noexcept { return previewImage.isValid(); }
    juce::String getOneLiner() const;

    void resized() override;
    void paint (juce::Graphics&) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override { visibilityChanged(); }
    using juce::Component::keyPressed;

    /** The base address of the online documentation and the path of the selected entry; empty without an address. */
    juce::String getHelpLink() const;

private:
    class OneLiner;
    class ImagePreviewCreator;

    void textEditorTextChanged (juce::TextEditor&) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    void buttonClicked (juce::Button*) override;

    juce::Rectangle<int> getPreviewArea() const;
    void selectionChanged (const ListEntry*);

    DspNetworkGraph& graph;
    vexa::IconPathFactory factory;
    int insertIndex;
    juce::Image previewImage;
    std::unique_ptr<OneLiner> oneLiner;
    std::unique_ptr<ImagePreviewCreator> previewCreator;
    NodeBase::WeakPtr container;
    DspNetwork* network;
    juce::TextEditor searchField;
    std::unique_ptr<TagList> tags;
    std::unique_ptr<PopupList> list;
    juce::Viewport viewport;
    vexa::VexaShapeButton helpButton;

    friend class ImagePreviewCreator;
    friend class PopupList;
};

/** The entries that match the search text, in the order of their kinds: the clipboard, unplaced nodes, node types. */
class KeyboardPopup::PopupList final : public juce::Component
{
public:
    class Item;

    PopupList (KeyboardPopup&, DspNetwork&);
    ~PopupList() override;

    void fillEntries();
    void refilter (int width, bool force);
    void setSelected (Item*, bool force);
    void selectIndex (int index);

    juce::String getSelectedValue() const;
    int getCurrentIndex() const noexcept { return currentIndex; }
    int getNumItems() const noexcept { return itemComponents.size(); }
    Item* getItem (int index) const { return itemComponents[index]; }
    const juce::Array<ListEntry>& getEntries() const noexcept { return listEntries; }

    juce::String filterText;

private:
    KeyboardPopup& popup;
    juce::Array<ListEntry> listEntries;
    int listWidth = 0, currentIndex = 0;
    juce::OwnedArray<Item> itemComponents;
    juce::WeakReference<DspNetwork> network;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PopupList)
};

class KeyboardPopup::PopupList::Item final : public juce::Component, private juce::Button::Listener
{
public:
    Item (PopupList&, const ListEntry&, bool isSelected);

    const ListEntry& getEntry() const noexcept { return entry; }
    bool isSelected() const noexcept { return selected; }
    void setSelected (bool shouldBeSelected) { selected = shouldBeSelected; }

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    void buttonClicked (juce::Button*) override;

    PopupList& owner;
    bool selected = false;
    ListEntry entry;
    NodeComponentFactory icons;
    juce::Path icon;
    vexa::VexaShapeButton deleteButton;
};

/** One tag for each factory that has node types; a click searches for its id. */
class KeyboardPopup::TagList final : public juce::Component
{
public:
    class Tag;

    TagList (KeyboardPopup&, DspNetwork&);
    ~TagList() override;

    void selectTag (const juce::String& name);
    juce::String getSelectedTag() const { return selectedTag; }
    juce::Colour getTagColour (const juce::String& name) const;
    int getTotalWidth() const noexcept { return totalWidth; }
    Tag* getTag (const juce::String& name) const;

private:
    KeyboardPopup& popup;
    juce::String selectedTag;
    int totalWidth = 0;
    juce::OwnedArray<Tag> tags;
};

class KeyboardPopup::TagList::Tag final : public juce::Component
{
public:
    Tag (TagList&, const juce::String& name, int index, int numTags);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    juce::Colour getColour() const;
    bool active = false;

private:
    TagList& owner;
    const int index, numTags;
};
} // namespace nodalis
