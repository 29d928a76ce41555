/*
 * Lets the user search for a node and insert it into a container at a given index. Typing, or a
 * click on a family tag, sets the filter of the list; a newly selected row then starts a preview
 * that is drawn a moment later. Return or a double click hands the entry to addNodeAndClose(),
 * which finishes asynchronously, when the popup may already be gone. Rows are destroyed and made
 * anew whenever the list is filtered, so pointers to them do not last.
 */
#include "nodes/editor/KeyboardPopup.h"

#include "base/async/SafeAsyncCall.h"
#include "base/platform/Platform.h"
#include "base/valuetree/Conversions.h"
#include "core/controller/MainController.h"
#include "nodes/editor/DspNetworkGraph.h"
#include "nodes/editor/EditorServices.h"
#include "nodes/editor/NodeComponent.h"
#include "nodes/editor/NodeComponentTable.h"
#include "nodes/editor/NodeLayout.h"
#include "nodes/graph/containers/NodeContainer.h"
#include "ui/style/Fonts.h"
#include "ui/style/Icons.h"
#include "ui/tiles/ProjectDocDatabaseHolder.h"
#include "ui/widgets/ComponentTree.h"
#include "ui/widgets/layout/ZoomableViewport.h"

namespace nodalis
{
namespace
{
// Both the layout of the rows and the scrolling in keyPressed() count with this height, so they
// have to share it.
constexpr int itemHeight = 24;

// Spreads the tags over hues from 0.2 up to just below 0.8: index 1 of 4 gets 0.25 * 0.6 + 0.2 =
// 0.35. The test for zero keeps the division valid.
juce::Colour tagColour (int index, int numTags)
{
    if (numTags == 0)
        return juce::Colours::black;

    return juce::Colour::fromHSV ((float) index / (float) numTags * 0.6f + 0.2f, 0.3f, 1.0f, 1.0f);
}
} // namespace

//==============================================================================
class KeyboardPopup::OneLiner final : public juce::Component
{
public:
    explicit OneLiner (const juce::String& t) : text (t) {}

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x1a));
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (14.0f));
        g.drawText (text, getLocalBounds(), juce::Justification::centred, true);
    }

    const juce::String text;
};

/** Builds the preview of one entry: a node of its own for a type, which it deletes once the picture is taken. */
class KeyboardPopup::ImagePreviewCreator final : private juce::Timer, public NodeBase::Holder
{
public:
    ImagePreviewCreator (KeyboardPopup& p, const juce::String& entryText) : popup (p), text (entryText)
    {
        auto* network = popup.network;

        // An entry without a dot is the id of a node the network already has, and that node itself
        // is shown. One with a dot is a type, for which a temporary node is made. Entries starting
        // with "project" get no node, and so no picture and an empty description.
        if (! text.containsChar ('.'))
            node = network->getNodeWithId (text);
        else if (! text.startsWith ("project"))
        {
            // Nothing of a preview goes into the network's history: its node never joins the network.
            const auto undoWasOn = network->getUndoManager (true) != nullptr;
            network->setEnableUndoManager (false);
            // Puts back the state found before, which may have been off. It is declared ahead of
            // the holder scope, so it runs after that scope has ended.
            const juce::ScopeGuard restoreUndo { [network, undoWasOn] { network->setEnableUndoManager (undoWasOn); } };

            // While this scope lasts, this object stands as the holder for the node that create()
            // makes.
            const DspNetwork::ScopedNodeHolder scope (*network, this);
            const auto created = network->create (text, text.fromFirstOccurrenceOf (".", false, false));
            node = dynamic_cast<NodeBase*> (created.getObject());

            if (auto* n = node.get())
            {
                // Errors raised by the preview node would otherwise stay in the network's list,
                // which the bar's "error" button reads.
                network->getErrorList().clearErrors (n);

                auto& random = juce::Random::getSystemRandom();

                for (auto* parameter : n->getParameters())
                {
                    const auto range = vexa::ParameterRange::fromValueTree (parameter->getTreeWithValue());
                    // The random number from 0 to 1 is mapped through the parameter's own range,
                    // so the value shown is a legal one. The null undo manager keeps the change
                    // out of any history.
                    parameter->getTreeWithValue().setProperty ("Value", range.fromNormalised (random.nextDouble()), nullptr);
                }
            }
        }

        if (auto* n = node.get())
        {
            component = NodeComponentTable::createComponent (popup.graph, *n);
            component->setBounds (popup.graph.getLayout().getBoundsAt (*n, {}));
            // The picture is taken 60 ms later. If another entry is selected before that, this
            // object is replaced and its destructor stops the timer, so moving quickly through the
            // list skips the snapshots in between.
            startTimer (60);
        }
    }

    ~ImagePreviewCreator() override
    {
        stopTimer();
        // The component shows the node, so it goes before anything that may hold the node.
        component.reset();
    }

    NodeBase* getNode() const { return node.get(); }

private:
    void timerCallback() override
    {
        // A timer repeats until it is stopped; one picture is enough.
        stopTimer();

        if (component == nullptr)
            return;

        const auto area = popup.getPreviewArea();
        // The larger ratio decides, so that the whole node fits. A node of 400 by 100 in an area
        // of 200 by 100 gives 2, and the snapshot is taken at half size, 200 by 50. A node smaller
        // than the area is enlarged in the same way. The lower bounds of 1 and 0.01 prevent a
        // division by zero.
        const auto scale = std::max ((float) component->getHeight() / (float) std::max (1, area.getHeight()),
                                     (float) component->getWidth() / (float) std::max (1, area.getWidth()));

        // A node type's preview wears the colour of its family's tag, darkened.
        if (text.containsChar ('.'))
        {
            // The family is the part before the first dot. A family without a tag comes back
            // transparent and is passed on unchanged; tag colours have full brightness, so the
            // others end at 0.6.
            const auto tag = popup.tags->getTagColour (text.upToFirstOccurrenceOf (".", false, false));
            component->getHeader().setColour (
                tag.isTransparent() ? tag : tag.withBrightness (std::min (1.0f, tag.getBrightness() * 0.6f)).withAlpha (1.0f));
        }

        popup.previewImage = component->createComponentSnapshot (component->getLocalBounds(), true, 1.0f / std::max (0.01f, scale));
        popup.repaint();
        component.reset();
    }

    KeyboardPopup& popup;
    const juce::String text;
    NodeBase::WeakPtr node;
    std::unique_ptr<NodeComponent> component;
};

//==============================================================================
KeyboardPopup::KeyboardPopup (DspNetworkGraph& g, NodeBase* containerNode, int index)
    : graph (g),
      factory ({}, { { "help", "question" } }),
      insertIndex (index),
      container (containerNode),
      network (g.getNetwork()),
      helpButton ("help", this, factory)
{
    setName ("Create Node");
    // Tags and list must exist before setSize() below, because that calls resized(), which uses
    // both.
    tags = std::make_unique<TagList> (*this, *network);
    list = std::make_unique<PopupList> (*this, *network);

    addAndMakeVisible (helpButton);
    addAndMakeVisible (*tags);
    addAndMakeVisible (searchField);

    searchField.setFont (vexa::fonts::monospace (14.0f));
    searchField.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    searchField.setColour (juce::TextEditor::backgroundColourId, juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
    searchField.setColour (juce::TextEditor::highlightColourId, juce::Colour (0x8090ffb1));
    searchField.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff90ffb1));
    searchField.addListener (this);
    searchField.addKeyListener (this);
    // Escape is passed on by keyPressed() with false; this setting keeps the text editor from
    // swallowing it, so it can travel on to the parents.
    searchField.setEscapeAndReturnKeysConsumed (false);

    // With false the viewport does not delete the list, which this popup owns.
    viewport.setViewedComponent (list.get(), false);
    viewport.setScrollBarThickness (14);
    viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    addAndMakeVisible (viewport);

    // The row of tags sets the width of the whole popup; list and preview share it in halves.
    setSize (tags->getTotalWidth(), 324);
    list->refilter (tags->getTotalWidth() / 2 - 14, true);
    // Marks the first row without calling selectionChanged(), so no preview is made until the user
    // searches or moves.
    list->selectIndex (0);
}

KeyboardPopup::~KeyboardPopup()
{
    // The search field must let go of this listener before it is destroyed. The preview creator
    // refers to the popup and its tags, so it goes while they are still alive.
    searchField.removeKeyListener (this);
    previewCreator.reset();
}

juce::String KeyboardPopup::getOneLiner() const { return oneLiner != nullptr ? oneLiner->text : juce::String(); }

void KeyboardPopup::visibilityChanged()
{
    // Typing goes to the search as soon as the popup shows.
    vexa::SafeAsyncCall::callAsync (*this,
                                    [] (KeyboardPopup& popup)
                                    {
                                        // The call arrives later, when the popup may have been
                                        // hidden again, and then it must not take the focus.
                                        if (popup.isShowing())
                                            popup.searchField.grabKeyboardFocus();
                                    });
}

void KeyboardPopup::textEditorTextChanged (juce::TextEditor&) { setSearchText (searchField.getText()); }

void KeyboardPopup::setSearchText (const juce::String& text)
{
    // Sent silently, since a notification would come back here through textEditorTextChanged().
    searchField.setText (text, juce::dontSendNotification);
    list->filterText = searchField.getText().toLowerCase();
    // The first pass makes the new rows, so that getItem (0) is the first match. The selection is
    // forced because index 0 may have been current already, with another entry behind it. The
    // second pass lets a row whose label equals the filter exactly take the highlight over from
    // the first row.
    list->refilter (tags->getTotalWidth() / 2 - 14, true);
    list->setSelected (list->getItem (0), true);
    list->refilter (tags->getTotalWidth() / 2 - 14, true);
    resized();
}

void KeyboardPopup::selectionChanged (const ListEntry* entry)
{
    if (entry != nullptr)
    {
        // With the old picture gone, paint() shows the placeholder until the timer of the new
        // creator delivers.
        previewImage = {};
        // The new creator is built completely before the assignment destroys the previous one, so
        // for a moment both exist.
        previewCreator = std::make_unique<ImagePreviewCreator> (*this, entry->label);

        auto* n = previewCreator->getNode();
        oneLiner = std::make_unique<OneLiner> (n != nullptr ? n->getNodeDescription() : juce::String());
        addAndMakeVisible (*oneLiner);
        // The new description line has no bounds until this lays it out.
        resized();
    }
    else
    {
        previewCreator.reset();
        previewImage = {};
        repaint();
    }
}

// Mirrors the viewport into the right half, with a margin of 10 and without the 32 at the bottom
// that resized() gives to the description. In a popup of 600 by 324 the viewport is 300 by 240 at
// y 84, so the picture gets 280 by 188 at x 310, y 94.
juce::Rectangle<int> KeyboardPopup::getPreviewArea() const
{
    const auto v = viewport.getBounds();
    auto h = std::max (0, v.getHeight() - 20);
    h -= std::min (h, 32);
    return { getWidth() / 2 + 10, v.getY() + 10, std::max (0, v.getWidth() - 20), h };
}

void KeyboardPopup::resized()
{
    const auto w = getWidth(), h = getHeight();
    // The top strip is 32 high, which makes s 26 and the help button 22 wide. At a width of 600
    // the button sits at x 573 and the search field runs from 37 to 563. The many min and max
    // calls keep the sizes from going negative in a very small popup.
    const auto top = std::min (h, 32);
    const auto s = std::max (0, top - 6);
    const auto helpSide = s - 4 < 1 ? 0 : s - 4;

    helpButton.setBounds (w - 6 - std::min (w - 6, s) + 5, 5, helpSide, helpSide);
    searchField.setBounds (std::min (s, w) + 11, 3, std::max (0, w - 6 - s - s - 16), h > 6 ? top - 6 : 0);

    auto rest = getLocalBounds().withTrimmedTop (top + 10);
    tags->setBounds (rest.removeFromTop (std::min (rest.getHeight(), 32)));
    rest.removeFromTop (std::min (rest.getHeight(), 10));
    viewport.setBounds (rest.withWidth (std::min (w, w / 2)));

    if (oneLiner != nullptr)
    {
        auto right = rest.withTrimmedLeft (w / 2);
        oneLiner->setBounds (right.removeFromBottom (std::min (right.getHeight(), 32)));
    }

    // Not forced: the rows are rebuilt only if the list has a width other than this one.
    list->refilter (tags->getTotalWidth() / 2 - 14, false);
}

void KeyboardPopup::paint (juce::Graphics& g)
{
    auto magnifier = vexa::createIcon ("search");
    magnifier.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
    vexa::fillPathWithin (g, magnifier, { 6.0f, 6.0f, 20.0f, 20.0f });

    const auto area = getPreviewArea();

    if (previewImage.isValid())
        g.drawImage (previewImage, area.toFloat(), juce::RectanglePlacement::centred);
    else
    {
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 13));
        g.fillRoundedRectangle (area.reduced (3).toFloat(), 10.0f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
        g.setFont (juce::Font (14.0f));
        g.drawText ("Nothing selected", area, juce::Justification::centred);
    }
}

bool KeyboardPopup::keyPressed (const juce::KeyPress& k, juce::Component*)
{
    const auto mods = k.getModifiers();

    // Keys with a modifier are left to the search field, so capitals and editing shortcuts keep
    // working there.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    const auto code = k.getKeyCode();

    if (code == juce::KeyPress::F1Key)
    {
        buttonClicked (&helpButton);
        return true;
    }

    if (code == juce::KeyPress::escapeKey)
    {
        // An empty entry means close without inserting. Returning false lets the key travel on.
        addNodeAndClose ({});
        return false;
    }

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        const auto next = code == juce::KeyPress::upKey ? std::max (0, list->getCurrentIndex() - 1)
                                                        : std::min (list->getCurrentIndex() + 1, list->getNumItems());
        list->setSelected (list->getItem (next), false);

        // Scrolls just far enough to show the whole row. Row 10 spans 240 to 264; in a view 240
        // high at position 0, the view moves to 24.
        const auto top = itemHeight * next, bottom = top + itemHeight;

        if (top < viewport.getViewPositionY())
            viewport.setViewPosition (viewport.getViewPositionX(), top);
        else if (bottom > viewport.getViewPositionY() + viewport.getViewHeight())
            viewport.setViewPosition (viewport.getViewPositionX(), bottom - viewport.getViewHeight());

        auto* item = list->getItem (next);
        // The field shows the chosen label without a notification. With one, the label would
        // become the filter and the list would shrink to it while the user is still moving through
        // it.
        searchField.setText (item != nullptr ? item->getEntry().label : juce::String(), juce::dontSendNotification);
        return true;
    }

    if (code == juce::KeyPress::returnKey)
    {
        addNodeAndClose (list->getSelectedValue());
        return true;
    }

    return false;
}

// Gives an empty string while there is no controller, no documentation service or no base address.
// Otherwise the label is split at its first dot: "a.b" leads to the page b.html in the folder a.
juce::String KeyboardPopup::getHelpLink() const
{
    auto* controller = findController (network);
    auto* docs = controller != nullptr ? controller->getServices().find<vexa::ProjectDocDatabaseHolder>() : nullptr;
    const auto base = docs != nullptr ? docs->getBaseUrl().toString (false) : juce::String();

    if (base.isEmpty())
        return {};

    auto* item = list->getItem (list->getCurrentIndex());
    const auto label = item != nullptr ? item->getEntry().label : juce::String();
    const auto factoryPart = label.upToFirstOccurrenceOf (".", false, false);
    const auto nodePart = label.fromFirstOccurrenceOf (".", false, false);

    return base.trimCharactersAtEnd ("/") + "/nodalis/list/" + factoryPart + "/" + nodePart + ".html";
}

void KeyboardPopup::buttonClicked (juce::Button*)
{
    // Nothing to open while the documentation has no address.
    if (const auto link = getHelpLink(); link.isNotEmpty())
        vexa::platform::openLink (link);
}

// Runs its work later, since it is called from key and mouse handlers of the very popup that is to
// be closed. The callback therefore captures copies and weak references, not this.
void KeyboardPopup::addNodeAndClose (const juce::String& entry)
{
    // This local hides the member of the same name: it is the zoomable canvas view around the
    // popup, which shows and removes popups, not the scrolling list.
    auto* viewport = vexa::findEnclosing<vexa::ZoomableViewport> (this);

    juce::MessageManager::callAsync (
        [weakViewport = juce::Component::SafePointer<vexa::ZoomableViewport> (viewport), weakContainer = container, index = insertIndex,
         entry, weakNetwork = juce::WeakReference<DspNetwork> (network)]
        {
            auto* c = dynamic_cast<NodeContainer*> (weakContainer.get());
            auto* n = weakNetwork.get();

            const auto close = [&]
            {
                if (weakViewport != nullptr)
                    weakViewport->showPopup (nullptr);
            };

            // An editor closed in the meantime takes nothing in.
            if (weakViewport == nullptr || c == nullptr || n == nullptr || entry.isEmpty())
            {
                // Nothing has been changed at this point, so closing is all that is left to do;
                // this is also how Escape ends.
                close();
                return;
            }

            juce::var node;

            // Such an entry only marks a paste. The text itself is read from the clipboard again
            // at this moment, and if it does not decode to a valid tree, the popup closes without
            // inserting.
            if (entry.startsWith ("Nodalis"))
            {
                const auto text = juce::SystemClipboard::getTextFromClipboard().fromFirstOccurrenceOf ("Nodalis", false, false);

                if (const auto tree = vexa::ValueTreeConversions::valueTreeFromBase64 (text); tree.isValid())
                    node = juce::var (n->createNodeFromTree (tree));
            }
            else
            {
                // Tries the entry as something the network already has, which covers unplaced
                // nodes. Only if that yields no node is it taken as a type to create.
                node = n->get (entry);

                if (dynamic_cast<NodeBase*> (node.getObject()) == nullptr)
                    node = n->create (entry, {});
            }

            if (auto* newNode = dynamic_cast<NodeBase*> (node.getObject()))
            {
                // Opens a new transaction, so that undoing the insertion does not also take back
                // whatever the user did before it.
                if (auto* um = n->getUndoManager (false))
                    um->beginNewTransaction();

                c->assign (index, node);
                // The inserted node ends up as the sole selection.
                n->getSelection().deselectAll();
                n->selectNodeWithModifiers (newNode, 0);
            }

            close();
        });
}

//==============================================================================
KeyboardPopup::PopupList::PopupList (KeyboardPopup& p, DspNetwork& n) : popup (p), network (&n) { fillEntries(); }

KeyboardPopup::PopupList::~PopupList() = default;

// Collects the rows in the order in which they are listed: a node on the clipboard, nodes without
// a place in the network, then the available types. It runs at construction and again after a node
// was deleted from the list.
void KeyboardPopup::PopupList::fillEntries()
{
    listEntries.clear();

    auto* n = network.get();

    if (n == nullptr)
        return;

    // The prefix marks text that holds a node, and has to be cut off before decoding. The entry
    // carries the whole text as well as the tree's ID; addNodeAndClose() recognises a paste by the
    // same prefix.
    if (const auto clipboard = juce::SystemClipboard::getTextFromClipboard(); clipboard.startsWith ("Nodalis"))
    {
        const auto tree = vexa::ValueTreeConversions::valueTreeFromBase64 (clipboard.fromFirstOccurrenceOf ("Nodalis", false, false));
        listEntries.add ({ ListEntry::clipboard, clipboard, tree["ID"].toString() });
    }

    for (const auto& id : n->getListOfUnusedNodeIds())
        listEntries.add ({ ListEntry::unplacedNode, id, id });

    for (const auto& path : n->getListOfAllAvailableModuleIds())
        listEntries.add ({ ListEntry::nodeType, path, path });

    // Forced, because the entries are new although the width is not.
    refilter (listWidth, true);
}

void KeyboardPopup::PopupList::refilter (int width, bool force)
{
    if (width == listWidth && ! force)
        return;

    // Destroys the rows, so a pointer got from getItem() before this call must not be used after
    // it.
    itemComponents.clear();
    listWidth = width;

    juce::Array<ListEntry> kept;

    for (const auto& entry : listEntries)
        if (filterText.isEmpty() || entry.label.contains (filterText))
        {
            // kept.size() is the index this entry is about to get, so an exact match becomes the
            // current row.
            if (entry.label == filterText)
                currentIndex = kept.size();

            kept.add (entry);
        }

    const auto font = vexa::fonts::monospace (14.0f);

    for (int i = 0; i < kept.size(); ++i)
    {
        auto* item = itemComponents.add (new Item (*this, kept.getReference (i), i == currentIndex));
        addAndMakeVisible (item);
        // The list grows beyond the requested width for a long label: with 286 requested and a
        // label 310 wide, it becomes 330.
        listWidth = std::max (listWidth, (int) std::ceil (font.getStringWidthFloat (kept[i].label)) + 20);
    }

    setSize (listWidth, itemHeight * itemComponents.size());

    // A second loop, because the final width is known only after the last label has been measured.
    for (int i = 0; i < itemComponents.size(); ++i)
        itemComponents[i]->setBounds (0, itemHeight * i, listWidth, itemHeight);
}

// Changes the highlight alone; the popup is not told. An index outside the list leaves no row
// marked.
void KeyboardPopup::PopupList::selectIndex (int index)
{
    currentIndex = index;

    for (int i = 0; i < itemComponents.size(); ++i)
        itemComponents[i]->setSelected (i == index);
}

// A null item gives index -1, which clears the selection and the preview. Force is for callers who
// know that the row at the current index now stands for another entry.
void KeyboardPopup::PopupList::setSelected (Item* item, bool force)
{
    const auto index = itemComponents.indexOf (item);

    if (index == currentIndex && ! force)
        return;

    currentIndex = index;
    popup.selectionChanged (item != nullptr ? &item->getEntry() : nullptr);

    if (item != nullptr)
        juce::MessageManager::callAsync (
            [weak = juce::WeakReference<PopupList> (this)]
            {
                // The list may have been destroyed between the request and this call.
                if (auto* l = weak.get())
                    l->resized();
            });

    for (int i = 0; i < itemComponents.size(); ++i)
    {
        itemComponents[i]->setSelected (i == currentIndex);
        itemComponents[i]->repaint();
    }
}

juce::String KeyboardPopup::PopupList::getSelectedValue() const
{
    // The array returns null for an index out of range, such as -1. The resulting empty string
    // makes addNodeAndClose() close without inserting.
    auto* item = itemComponents[currentIndex];
    return item != nullptr ? item->getEntry().insertText : juce::String();
}

//==============================================================================
KeyboardPopup::PopupList::Item::Item (PopupList& o, const ListEntry& e, bool isSelected)
    : owner (o), selected (isSelected), entry (e), deleteButton ("delete", this, icons)
{
    icon = icons.createPath (entry.type == ListEntry::clipboard      ? "clipboard"
                             : entry.type == ListEntry::unplacedNode ? "oldnode"
                                                                     : "newnode");
    addChildComponent (deleteButton);
    // Deleting makes sense just for nodes that exist but are not placed; types and clipboard text
    // have nothing to delete.
    deleteButton.setVisible (entry.type == ListEntry::unplacedNode);
    setRepaintsOnMouseActivity (true);
    setWantsKeyboardFocus (true);
}

void KeyboardPopup::PopupList::Item::resized()
{
    // The button is a square at the right end: in a row of 286 by 24 it is 18 wide and starts at x
    // 265.
    const auto s = std::min (getWidth(), getHeight());
    deleteButton.setBounds (getWidth() - s + 3, 3, std::max (0, s - 6), std::max (0, s - 6));
}

void KeyboardPopup::PopupList::Item::paint (juce::Graphics& g)
{
    // The three states add up, so a selected row pressed under the mouse reaches 0.02 + 0.05 +
    // 0.06 = 0.13.
    auto alpha = isMouseOver() ? 0.02f : 0.0f;

    if (isMouseButtonDown())
        alpha += 0.05f;

    if (selected)
        alpha += 0.06f;

    if (alpha != 0.0f)
    {
        g.setColour (juce::Colours::white.withAlpha (alpha));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), (float) getHeight() / 2.0f);
    }

    const auto w = getWidth(), h = getHeight();
    const auto s = std::min (w, h);

    g.setColour (juce::Colours::white.withAlpha (selected ? 0.6f : 0.3f));
    vexa::fillPathWithin (g, icon, juce::Rectangle<int> (6, 6, std::max (0, s - 12), std::max (0, h - 12)).toFloat());

    // In a row 24 high this is 24 + 10 + 3 = 37, the x at which the search field starts above.
    const auto x = s + std::min (w - s, 10) + 3;
    g.setColour (selected ? juce::Colours::white : juce::Colours::white.withAlpha ((juce::uint8) 0xb2));
    g.setFont (juce::Font (14.0f));
    g.drawText (entry.label, juce::Rectangle<int> (x, 3, std::max (0, w - x - 6), std::max (0, h - 6)), juce::Justification::centredLeft);
}

void KeyboardPopup::PopupList::Item::mouseDown (const juce::MouseEvent&) { owner.setSelected (this, false); }

void KeyboardPopup::PopupList::Item::mouseDoubleClick (const juce::MouseEvent& e)
{
    // A drag scrolls the list, so a double click that turned into one must not insert anything.
    if (! e.mouseWasDraggedSinceMouseDown())
        owner.popup.addNodeAndClose (entry.insertText);
}

// Serves a row that has the keyboard focus itself, for instance after a click. Unlike the popup's
// own handler it neither scrolls the view nor writes the label into the search field.
bool KeyboardPopup::PopupList::Item::keyPressed (const juce::KeyPress& k)
{
    const auto code = k.getKeyCode();

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        const auto index = owner.getCurrentIndex();
        owner.setSelected (
            owner.getItem (code == juce::KeyPress::upKey ? std::max (0, index - 1) : std::min (index + 1, owner.getNumItems())), false);
        return true;
    }

    if (code == juce::KeyPress::returnKey)
    {
        owner.popup.addNodeAndClose (owner.getSelectedValue());
        return true;
    }

    return false;
}

void KeyboardPopup::PopupList::Item::buttonClicked (juce::Button*)
{
    // The network decides whether the node may go; one that is in use by now is left to
    // deleteIfUnused().
    if (auto* n = owner.network.get())
        n->deleteIfUnused (entry.insertText);

    // Refilling destroys this row together with the button whose click is still being handled, so
    // it has to wait until the handler has returned.
    juce::MessageManager::callAsync (
        [weak = juce::WeakReference<PopupList> (&owner)]
        {
            if (auto* l = weak.get())
                l->fillEntries();
        });
}

//==============================================================================
KeyboardPopup::TagList::TagList (KeyboardPopup& p, DspNetwork& n) : popup (p)
{
    const auto ids = n.getFactoryList();
    auto x = 0;

    for (int i = 0; i < ids.size(); ++i)
    {
        auto* tag = tags.add (new Tag (*this, ids[i], i, ids.size()));
        // The text gets 25 of padding and a gap of 3 follows: a name 35 wide makes a tag of 60,
        // and the next one starts at 63. The sum becomes the width of the popup.
        const auto width = (int) std::ceil (juce::Font (14.0f).getStringWidthFloat (ids[i])) + 25;
        tag->setBounds (x, 2, width, 28);
        addAndMakeVisible (tag);
        x += width + 3;
    }

    totalWidth = x;
    setSize (totalWidth, 32);
}

KeyboardPopup::TagList::~TagList() = default;

KeyboardPopup::TagList::Tag* KeyboardPopup::TagList::getTag (const juce::String& name) const
{
    for (auto* tag : tags)
        if (tag->getName() == name)
            return tag;

    return nullptr;
}

juce::Colour KeyboardPopup::TagList::getTagColour (const juce::String& name) const
{
    auto* tag = getTag (name);
    // Transparent stands for an unknown family, and the preview tests for it before darkening the
    // colour.
    return tag != nullptr ? tag->getColour() : juce::Colours::transparentBlack;
}

void KeyboardPopup::TagList::selectTag (const juce::String& name)
{
    // A second click on the active tag clears the filter. The tag acts as plain search text, so
    // labels that contain the name in another place stay in the list too.
    selectedTag = name == selectedTag ? juce::String() : name;
    popup.setSearchText (selectedTag);

    for (auto* tag : tags)
    {
        // All tags are updated, as the one active before has to be switched off.
        tag->active = selectedTag.isNotEmpty() && tag->getName() == selectedTag;
        tag->repaint();
    }
}

// Position and count are stored because the colour is computed from them on demand.
KeyboardPopup::TagList::Tag::Tag (TagList& o, const juce::String& name, int i, int n) : owner (o), index (i), numTags (n)
{
    setName (name);
}

juce::Colour KeyboardPopup::TagList::Tag::getColour() const { return tagColour (index, numTags); }

void KeyboardPopup::TagList::Tag::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().reduced (2).toFloat();
    const auto colour = getColour();

    g.setFont (juce::Font (14.0f));

    if (active)
    {
        g.setColour (colour);
        g.fillRoundedRectangle (area, area.getHeight() / 2.0f);
        g.setColour (juce::Colours::black);
    }
    else
    {
        g.setColour (colour.withAlpha ((juce::uint8) 0xb2));
        g.drawRoundedRectangle (area, area.getHeight() / 2.0f, 1.5f);
    }

    // Uses the colour set last: black on the filled shape of an active tag, otherwise that of the
    // outline.
    g.drawText (getName(), area, juce::Justification::centred);
}

void KeyboardPopup::TagList::Tag::mouseDown (const juce::MouseEvent&) { owner.selectTag (getName()); }
} // namespace nodalis
