#pragma once

#include "base/valuetree/Listeners.h"
#include "nodes/editor/ModulationSourceBaseComponent.h"
#include "nodes/editor/NodalisExtraComponent.h"
#include "nodes/editor/routing/RoutingIcons.h"
#include "nodes/graph/routing/GlobalRoutingNodes.h"
#include "ui/style/look_and_feel/NodalisComboBoxLookAndFeel.h"
#include "ui/widgets/controls/VexaShapeButton.h"
#include "ui/widgets/displays/VuMeter.h"

namespace nodalis::routing
{
/** The top bar of a node that uses a slot of the global routing manager: a box to pick the slot by name, "new" to name
    one, "debug", and below a level meter. The box offers the slots of the node's kind that isValidSlot() accepts, and
    follows the manager's list, the node's "Connection" and the node's moves in the tree. Message thread.
*/
template <typename NodeType>
class SlotBaseEditor : public NodalisExtraComponent<NodeType>,
                       public GlobalRoutingManager::EditorBase,
                       private juce::Value::Listener,
                       private juce::AsyncUpdater
{
public:
    using SlotType = GlobalRoutingManager::SlotBase::SlotType;

    /** Cables for the cable node, signals for the send and receive nodes. */
    static constexpr SlotType slotType = std::same_as<NodeType, GlobalCableNode> ? SlotType::Cable : SlotType::Signal;

    /** The concrete editor fills the box, once isValidSlot() is its own. */
    SlotBaseEditor (NodeType*, vexa::PooledUIUpdater*);
    ~SlotBaseEditor() override;

    /** Fills the box again. An id that it does not accept takes no item and no item id. */
    void refreshSlotList();

    virtual bool isValidSlot (GlobalRoutingManager::SlotBase&) const { return true; }

    /** Asks for the name of a slot: an answer becomes "Connection", through the network's undo manager; cancelling leaves
        it as it was.
    */
    void askForNewSlot();

    juce::ComboBox& getSlotSelector() noexcept { return slotSelector; }
    vexa::VexaShapeButton& getNewButton() noexcept { return newButton; }
    vexa::VuMeter& getMeter() noexcept { return meter; }

protected:
    void valueChanged (juce::Value&) override;

    /** The bar at the top: "new", the box and "debug", the new button only if it shows. */
    void layoutTopBar (int width, int height);

    juce::Value connectionValue;
    vexa::NodalisComboBoxLookAndFeel comboLookAndFeel;
    juce::ComboBox slotSelector;
    vexa::VexaShapeButton newButton, debugButton;
    vexa::VuMeter meter;

private:
    void handleAsyncUpdate() override { refreshSlotList(); }

    vexa::valuetree::ParentListener parentListener;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SlotBaseEditor)
};

/** The editor of the send and receive nodes: the slot, a meter while the slot has a sender and readers, and what the
    node is connected to. A receive node is offered the slots that it could read: its rate and channels, and blocks as
    long as its own or longer.
*/
class GlobalRoutingNodeBase::Editor final : public SlotBaseEditor<GlobalRoutingNodeBase>
{
public:
    Editor (GlobalRoutingNodeBase*, vexa::PooledUIUpdater*);

    bool isValidSlot (GlobalRoutingManager::SlotBase&) const override;

    /** Markdown: the connection's error, or "Connected to " and the other end. */
    juce::String getStatusText() const;

    juce::Rectangle<int> getBodyArea() const;
    juce::Rectangle<int> getStatusArea() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

private:
    void valueChanged (juce::Value&) override;
    /** Its type follows the slot's channels; it shows while the slot has a sender and readers. */
    void updateMeter (bool resetLevels);

    int topBarHeight() const { return std::min (getHeight(), 32); }
};

/** The editor of the global cable node: the cable, a meter of its value, and the strip that the node's output is
    dragged from. The node's knobs show only while its output drives nothing.
*/
class GlobalCableNode::Editor final : public SlotBaseEditor<GlobalCableNode>
{
public:
    Editor (GlobalCableNode*, vexa::PooledUIUpdater*);
    ~Editor() override;

    ModulationSourceBaseComponent& getDragArea() noexcept { return dragArea; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

private:
    ModulationSourceBaseComponent dragArea;
};
} // namespace nodalis::routing
