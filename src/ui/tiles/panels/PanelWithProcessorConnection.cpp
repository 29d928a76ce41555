/*
 * Connects a panel to a processor and, where it has one, an index, and rebuilds the panel's
 * content whenever either changes. setContentWithUndo() wraps a change in a ProcessorConnection,
 * whose connect() updates the processor, the index list, the index and then the content. Choosing
 * "Disconnect" in a selector changes the fields directly, without an undo step. The selectors
 * mirror currentProcessor and currentIndex, and are updated without notification so that showing a
 * state does not trigger another change.
 */
#include "ui/tiles/panels/PanelWithProcessorConnection.h"

#include "base/async/SafeAsyncCall.h"
#include "core/processors/synths/ModulatorSynthChain.h"

namespace vexa
{
namespace
{
// A combo box uses id 0 for no selection, so the entries follow after 1. Index 0 has id 2 and
// index 3 has id 5, while index -1 falls on 1, the "Disconnect" item.
constexpr int disconnectItemId = 1, firstEntryId = 2;

/** Gives a selector new entries, of which the one that it showed stays selected. Returns that entry's id, or 0. */
int refill (juce::ComboBox& selector, const juce::StringArray& entries)
{
    // Looked up before the list is cleared, because clearing also loses the text that was shown.
    const auto position = entries.indexOf (selector.getText());

    selector.clear (juce::dontSendNotification);
    selector.addItem ("Disconnect", disconnectItemId);
    selector.addItemList (entries, firstEntryId);

    // An entry now at position 3 gives id 5. If it is gone, 0 leaves the selector with its
    // "Disconnected" text.
    return position >= 0 ? firstEntryId + position : 0;
}
} // namespace

class PanelWithProcessorConnection::ProcessorConnection final : public juce::UndoableAction
{
public:
    // The old state is copied from the panel here, so the action must be made before anything in
    // the panel changes.
    ProcessorConnection (PanelWithProcessorConnection& target, Processor* processor, int index)
        : panel (&target),
          oldProcessor (target.currentProcessor),
          newProcessor (processor),
          oldIndex (target.currentIndex),
          newIndex (index),
          additionalInformation (target.getAdditionalUndoInformation())
    {
    }

    bool perform() override
    {
        if (panel == nullptr)
            return false;

        // A new index of -1 means that the panel keeps the index it has: a panel at 3 stays at 3.
        connect (newProcessor, newIndex != -1 ? newIndex : panel->currentIndex);
        return true;
    }

    bool undo() override
    {
        // There is nothing to go back to if the panel had no module before, or if that module has
        // been deleted since.
        if (panel == nullptr || oldProcessor == nullptr)
            return false;

        connect (oldProcessor, oldIndex);
        panel->performAdditionalUndoInformation (additionalInformation);
        return true;
    }

private:
    void connect (Processor* processor, int index)
    {
        // The processor comes first, as the index list may depend on it. refreshContent() comes
        // last, because it selects the index in the refilled list and builds the content from both
        // fields.
        panel->setCurrentProcessor (processor);
        panel->refreshIndexList();
        panel->currentIndex = index;
        panel->refreshContent();
    }

    // The undo manager can keep this action longer than the panel or the modules live, so it holds
    // references that turn null instead of plain pointers.
    const SafePointer<PanelWithProcessorConnection> panel;
    const juce::WeakReference<Processor> oldProcessor, newProcessor;
    const int oldIndex, newIndex;
    const juce::var additionalInformation;
};

//==============================================================================
PanelWithProcessorConnection::PanelWithProcessorConnection (FloatingTile* parent)
    : FloatingTileContent (parent), workspaceButton ("workspace", nullptr, IconPathFactory ({}, { { "workspace", "tabs" } }))
{
    registerProperty ("ProcessorId", "");
    registerProperty ("Index", -1);
    registerProperty ("FollowWorkspace", false);

    workspaceButton.enableToggleMode();
    workspaceButton.setTooltip ("Enables updating the content when a workspace button is clicked in the patch browser");
    workspaceButton.setWantsKeyboardFocus (false);
    addChildComponent (workspaceButton);

    for (auto* selector : std::initializer_list<juce::ComboBox*> { &connectionSelector, &indexSelector })
    {
        GlobalVexaLookAndFeel::setDefaultColours (*selector);

        for (const auto id : { boxTopColourId, boxBottomColourId, boxOutlineColourId })
            selector->setColour (id, {});

        selector->setLookAndFeel (&selectorLookAndFeel);
        selector->setTextWhenNothingSelected ("Disconnected");
        selector->setWantsKeyboardFocus (false);
        selector->addItem ("Disconnect", disconnectItemId);
        selector->addListener (this);
        addChildComponent (selector);
    }

    getMainController()->getProcessorChangeHandler().addListener (this);
}

PanelWithProcessorConnection::~PanelWithProcessorConnection() = default;

const Processor* PanelWithProcessorConnection::getRootProcessor() const { return getMainController()->getMainSynthChain(); }

void PanelWithProcessorConnection::setContentWithUndo (Processor* processor, int index)
{
    // A call that comes back to this panel while it is being connected is dropped. This also ends
    // the round when panels connect one another.
    if (internalChange)
        return;

    const juce::ScopedValueSetter changing (internalChange, true);
    auto action = std::make_unique<ProcessorConnection> (*this, processor, index);
    auto& undoManager = *getMainController()->getControlUndoManager();

    // The undo manager accepts no new action while it undoes or redoes. The change is then made
    // directly and the action deleted here; otherwise the undo manager takes ownership of it.
    if (undoManager.isPerformingUndoRedo())
        action->perform();
    else
        undoManager.perform (action.release());
}

// Gives this panel's module to the other panels of that processor type under the surrounding tile.
// Each keeps its own index, so 2 stays 2, but -1 becomes 0 and shows the first entry.
void PanelWithProcessorConnection::connectOtherPanelsOfType (const juce::Identifier& processorType)
{
    if (const auto* containerTile = getParentTile()->getParentTile())
        for (auto* other : containerTile->collectPanelsOfType<PanelWithProcessorConnection> (getParentTile()))
            if (other->getProcessorTypeId() == processorType)
                other->setContentWithUndo (currentProcessor, std::max (0, other->currentIndex));
}

bool PanelWithProcessorConnection::followsWorkspace (const juce::Identifier& processorType) const
{
    return workspaceButton.getToggleState() && getProcessorTypeId() == processorType;
}

void PanelWithProcessorConnection::setCurrentProcessor (Processor* processor)
{
    // The old module must forget this panel before the pointer to it is replaced. Setting the same
    // module again removes and re-adds the listener, so it stays registered once.
    if (currentProcessor != nullptr)
        currentProcessor->removeDeleteListener (this);

    currentProcessor = processor;

    // At once, not only once content is built: a panel still waiting for its index must also hear its module go.
    if (processor != nullptr)
        processor->addDeleteListener (this);
}

void PanelWithProcessorConnection::processorDeleted (Processor* deleted)
{
    // The change is made later, after the deletion has been announced. The captured pointer may be
    // dangling by then, so it is only compared and not followed.
    SafeAsyncCall::call (*this,
                         [deleted] (PanelWithProcessorConnection& self)
                         {
                             // A panel that has been given another module in the meantime is left
                             // alone. For the others, the -1 keeps currentIndex as it is.
                             if (self.currentProcessor == nullptr || self.currentProcessor == deleted)
                                 self.setContentWithUndo (nullptr, -1);
                         });
}

//==============================================================================
void PanelWithProcessorConnection::refreshContent()
{
    if (currentProcessor != nullptr)
        connectionSelector.setText (currentProcessor->getId(), juce::dontSendNotification);
    else
        connectionSelector.setSelectedId (disconnectItemId, juce::dontSendNotification);

    selectIndex (currentIndex);
    // The old content is deleted before its successor is made, so the two do not exist side by
    // side.
    content.reset();

    // A panel with a sub-index stays empty until an index is chosen. One without a sub-index
    // builds its content with -1.
    if (currentProcessor != nullptr && ! (hasSubIndex() && currentIndex == -1))
        content = createContentComponent (currentIndex);

    if (content != nullptr)
        addAndMakeVisible (*content);

    // This ends in resized(), which also gives the new content its bounds.
    refreshTitle();
    contentChanged();
}

void PanelWithProcessorConnection::refreshTitle()
{
    const auto title = static_cast<const FloatingTileContent&> (*this).getTitle(); // a component has one too

    // A title that was set for the panel wins. Otherwise a panel titled "Editor" that is connected
    // to "Sine1" shows "Editor: Sine1".
    if (getTitleText().isNotEmpty())
        setRuntimeTitle (getTitleText());
    else
        setRuntimeTitle (currentProcessor != nullptr ? title + ": " + currentProcessor->getId() : title);

    resized();
}

void PanelWithProcessorConnection::selectIndex (int index)
{
    indexSelector.setSelectedId (firstEntryId + index, juce::dontSendNotification);
    indexSelector.refreshTickState();
}

void PanelWithProcessorConnection::refreshIndexList()
{
    // Some lists (the overlays of a player, the views of an analyser) need no module to name their entries.
    juce::StringArray names;
    fillIndexList (names);

    const auto selectedId = refill (indexSelector, names);

    // The menu's items keep their positions as ids; matching them by their text would give two grouped items one id.
    indexSelector.rebuildPopupMenu();
    // The shown entry stays selected by its text, even at a new position. A result of 0 becomes
    // index -2 here and id 0 again in selectIndex(), which selects nothing. currentIndex itself
    // does not change.
    selectIndex (selectedId - firstEntryId);
}

void PanelWithProcessorConnection::refreshConnectionList()
{
    juce::StringArray ids;
    fillModuleList (ids);
    // Only the list is renewed. If the shown name is no longer in it, the selector shows nothing
    // selected while the connection stays.
    connectionSelector.setSelectedId (refill (connectionSelector, ids), juce::dontSendNotification);
}

void PanelWithProcessorConnection::comboBoxChanged (juce::ComboBox* selector)
{
    preComboBoxChanged (selector);

    const auto disconnects = selector->getSelectedId() == disconnectItemId;

    if (selector == &connectionSelector)
    {
        // These entries belong to the previous module; connecting to a new one fills the list
        // again through refreshIndexList().
        indexSelector.clear (juce::dontSendNotification);

        // The index stays until the connection is made, so that its undo step brings back the old index with the old module.
        if (! disconnects)
            return setContentWithUndo (ProcessorHelpers::findProcessorWithId (getRootProcessor(), selector->getText()),
                                       hasSubIndex() ? 0 : -1);

        setCurrentProcessor (nullptr);
    }
    else if (! disconnects)
    {
        // The module stays and only the index changes: id 5 gives index 3.
        return setContentWithUndo (currentProcessor, selector->getSelectedId() - firstEntryId);
    }

    // Reached only through "Disconnect". In the connection selector the module has been dropped as
    // well; in the index selector it stays connected, without an index.
    currentIndex = -1;
    refreshContent();
}

void PanelWithProcessorConnection::resized()
{
    if (content != nullptr)
        content->setBounds (getLocalBounds());
}

//==============================================================================
juce::var PanelWithProcessorConnection::toDynamicObject() const
{
    auto object = FloatingTileContent::toDynamicObject();
    const auto store = [&] (int property, const juce::var& value)
    { storePropertyInObject (object, property, value, getDefaultProperty (property)); };

    // A module is stored by its id. An empty id stands for no connection, and restoring it
    // connects nothing.
    store (processorIdProperty, currentProcessor != nullptr ? currentProcessor->getId() : juce::String());
    store (indexProperty, currentIndex);
    store (followWorkspaceProperty, workspaceButton.getToggleState());
    return object;
}

void PanelWithProcessorConnection::fromDynamicObject (const juce::var& object)
{
    FloatingTileContent::fromDynamicObject (object);

    // If no module has the stored id, the panel keeps its present connection. The module must
    // therefore exist before the panel is restored.
    if (const auto id = getPropertyWithDefault (object, processorIdProperty).toString(); id.isNotEmpty())
        if (auto* processor = ProcessorHelpers::findProcessorWithId (getRootProcessor(), id))
            setContentWithUndo (processor, getPropertyWithDefault (object, indexProperty));

    workspaceButton.setToggleStateAndUpdateIcon (getPropertyWithDefault (object, followWorkspaceProperty));
}
} // namespace vexa
