/*
 * Ties a slot box, a naming dialog and a level meter to the "Connection" value of a routing node.
 * Picking a slot or entering a name only writes that value; its listener then updates the box, so
 * a change made elsewhere in the tree takes the same path. Changes of the manager's slot list
 * refill the box through an async update, with isValidSlot() of the concrete editor as the filter.
 * The timers of the two concrete editors read the node's signal or cable at each tick and pass its
 * level to the meter.
 */
#include "nodes/editor/routing/SlotBaseEditor.h"

#include "core/services/PresetHandler.h"
#include "nodes/editor/EditorServices.h"
#include "nodes/editor/NodeComponent.h"
#include "nodes/editor/ParameterSlider.h"
#include "nodes/graph/network/DspNetwork.h"
#include "nodes/runtime/properties/PropertyIds.h"
#include "ui/markdown/MarkdownRenderer.h"
#include "ui/widgets/ComponentTree.h"

namespace nodalis::routing
{
namespace
{
/** The tree that holds the node's "Connection". */
juce::ValueTree findConnectionEntry (NodeBase& node)
{
    // A lookup that finds nothing returns an invalid tree, so a node without the entry reads as an
    // empty connection.
    return node.getValueTree()
        .getChildWithName (PropertyIds::Properties)
        .getChildWithProperty (PropertyIds::ID, PropertyIds::Connection.toString());
}

/** The dark box that frames an area, 5 pixels out from it. */
void fillDarkBox (juce::Graphics& g, juce::Rectangle<int> area)
{
    vexa::NodalisComboBoxLookAndFeel::drawDarkBackground (g, area.expanded (5).toFloat(), false);
}

juce::String quoted (const juce::String& id) { return "`" + id + "`"; }

juce::String idOf (GlobalRoutingManager::SelectableTargetBase* target)
{
    auto* node = dynamic_cast<NodeBase*> (target);
    return node != nullptr ? node->getId() : juce::String();
}
} // namespace

//==============================================================================
template <typename NodeType>
SlotBaseEditor<NodeType>::SlotBaseEditor (NodeType* node, vexa::PooledUIUpdater* updater)
    : NodalisExtraComponent<NodeType> (node, updater),
      EditorBase (node != nullptr ? node->getManager() : nullptr),
      newButton ("new", nullptr, *this),
      debugButton ("debug", nullptr, *this)
{
    this->addAndMakeVisible (newButton);
    this->addAndMakeVisible (slotSelector);
    this->addAndMakeVisible (debugButton);
    slotSelector.setLookAndFeel (&comboLookAndFeel);
    slotSelector.setTextWhenNoChoicesAvailable ("No Slots available");
    slotSelector.setTextWhenNothingSelected ("No slot selected");
    slotSelector.setColour (juce::ComboBox::textColourId, juce::Colours::white);
    slotSelector.setColour (0xff123536, juce::Colours::white);

    meter.setInterceptsMouseClicks (false, false);
    meter.setOpaque (false);
    meter.setLinearMode();
    meter.setColour (vexa::VuMeter::ledColourId, juce::Colour (0xffaaaaaa));
    meter.setColour (vexa::VuMeter::backgroundColourId, juce::Colours::transparentBlack);
    this->addAndMakeVisible (meter);

    if (manager != nullptr)
        manager->slotChangeBroadcaster.addListener (
            *this,
            [] (SlotBaseEditor& editor, SlotType type, const juce::StringArray&)
            {
                // The update is asynchronous, so several changes in a row lead to one refill.
                if (type == slotType)
                    editor.triggerAsyncUpdate();
            },
            false);

    if (node != nullptr)
    {
        connectionValue.referTo (findConnectionEntry (*node).getPropertyAsValue (PropertyIds::Value, node->getNetworkUndoManager (false)));
        parentListener.setCallback (node->getValueTree(), vexa::valuetree::AsyncMode::Coalesced,
                                    [this] (juce::ValueTree) { refreshSlotList(); });
    }

    // Added after referTo(), which would otherwise call valueChanged() while the object is still
    // being built; the next line therefore sets the first text itself.
    connectionValue.addListener (this);
    slotSelector.setText (connectionValue.toString(), juce::dontSendNotification);
    // The box only writes the value. The setText() and clear() calls here pass
    // dontSendNotification, so following the value does not fire onChange again.
    slotSelector.onChange = [this] { connectionValue.setValue (slotSelector.getText()); };
    newButton.onClick = [this] { askForNewSlot(); };
}

template <typename NodeType>
SlotBaseEditor<NodeType>::~SlotBaseEditor()
{
    // AsyncUpdater expects that no update is pending when it is destroyed.
    cancelPendingUpdate();
    connectionValue.removeListener (this);
    slotSelector.setLookAndFeel (nullptr);

    if (manager != nullptr)
        manager->slotChangeBroadcaster.removeListener (this);
}

template <typename NodeType>
void SlotBaseEditor<NodeType>::refreshSlotList()
{
    // This also empties the shown text. The loop sets it again only if the current id is accepted,
    // so a connection to a refused slot leaves the box at its placeholder.
    slotSelector.clear (juce::dontSendNotification);

    if (manager == nullptr)
        return;

    const auto current = connectionValue.toString();
    // JUCE keeps item id 0 for no selection.
    auto itemId = 1;

    for (const auto& id : manager->getIdList (slotType))
    {
        auto slot = manager->findOrAddSlot (id, slotType);

        if (slot == nullptr || ! isValidSlot (*slot))
            continue;

        // JUCE allows no empty item text. An accepted id without text still uses up a number, so
        // with such an id first the next one gets item id 2; the choice is read as text, not by
        // number.
        if (id.isNotEmpty())
            slotSelector.addItem (id, itemId);

        ++itemId;

        if (id == current)
            slotSelector.setText (id, juce::dontSendNotification);
    }
}

template <typename NodeType>
void SlotBaseEditor<NodeType>::askForNewSlot()
{
    auto* node = this->getObject();
    auto* controller = findController (node);

    if (controller == nullptr)
        return;

    // The name is only written to "Connection"; no slot is made here. The dialog can answer after
    // the editor is gone, and the SafePointer is null then.
    vexa::PresetHandler::getCustomName (*controller, "Slot", {},
                                        [editor = juce::Component::SafePointer<SlotBaseEditor> (this)] (const juce::String& name)
                                        {
                                            // An empty answer is a cancelled dialog, which leaves the node connected
                                            // as it was rather than cutting it off from its slot.
                                            if (editor != nullptr && name.isNotEmpty())
                                                editor->connectionValue.setValue (name);
                                        });
}

template <typename NodeType>
void SlotBaseEditor<NodeType>::valueChanged (juce::Value&)
{
    slotSelector.setText (connectionValue.toString(), juce::dontSendNotification);
}

template <typename NodeType>
void SlotBaseEditor<NodeType>::layoutTopBar (int w, int h)
{
    // For 256 by 130 the bar is 32 high: "new" gets (5, 5, 22, 22), "debug" (229, 5, 22, 22) and
    // the box (34, 2, 188, 28). Without "new" the box starts at 2 and is 220 wide.
    const auto t = std::min (h, 32);
    const auto buttonHeight = std::max (t - 10, 0);
    auto left = 0, remaining = w;

    if (newButton.isVisible())
    {
        newButton.setBounds (5, 5, std::max (std::min (w, t) - 10, 0), buttonHeight);
        left = std::min (w, t);
        remaining = w - left;
    }

    const auto s = std::min (remaining, t);
    debugButton.setBounds (left + remaining - s + 5, 5, std::max (s - 10, 0), buttonHeight);
    slotSelector.setBounds (left + 2, 2, std::max (remaining - s - 4, 0), std::max (t - 4, 0));
}

// The bodies of the template are in this .cpp, so it has to be instantiated here for each node
// type that uses it.
template class SlotBaseEditor<GlobalRoutingNodeBase>;
template class SlotBaseEditor<GlobalCableNode>;

//==============================================================================
GlobalRoutingNodeBase::Editor::Editor (GlobalRoutingNodeBase* node, vexa::PooledUIUpdater* updater) : SlotBaseEditor (node, updater)
{
    // Only a sender names a new slot; a receiver reads one that exists.
    newButton.setVisible (node != nullptr && node->isSource());
    // setSize() calls resized() at once, and the layout asks whether "new" is visible, so that is
    // settled before.
    setSize (256, 130);
    updateMeter (true);
    refreshSlotList();
}

bool GlobalRoutingNodeBase::Editor::isValidSlot (GlobalRoutingManager::SlotBase& slot) const
{
    auto* node = getObject();
    auto* signal = dynamic_cast<GlobalRoutingManager::Signal*> (&slot);

    if (node == nullptr || signal == nullptr)
        return false;

    if (node->isSource())
        return true;

    // With 48000 Hz, 2 channels and blocks of 512, a receiver accepts a slot of the same rate and
    // channels with blocks of 1024, but not one with 256.
    const auto own = node->getLastSpecs();
    const auto specs = signal->getSpecs();
    return specs.sampleRate == own.sampleRate && specs.numChannels == own.numChannels && specs.blockSize >= own.blockSize;
}

juce::String GlobalRoutingNodeBase::Editor::getStatusText() const
{
    auto* node = getObject();

    if (node == nullptr)
        return {};

    if (const auto error = node->getConnectionResult(); error.isNotEmpty())
        return error;

    const auto signal = node->readSignal();

    if (signal == nullptr || ! signal->isConnected())
        return {};

    if (! node->isSource())
        return "Connected to " + quoted (idOf (signal->getSource()));

    const auto receivers = signal->getReceivers();

    if (receivers.size() == 1)
        return "Connected to " + quoted (idOf (receivers.front()));

    return "Connected to " + juce::String ((int) receivers.size()) + " targets";
}

juce::Rectangle<int> GlobalRoutingNodeBase::Editor::getBodyArea() const
{
    // An editor of 256 by 130 has its body at (10, 42, 236, 78); the status then starts 30 below
    // the top bar, at (10, 62, 236, 48), clear of the meter, which ends at 54.
    const auto t = topBarHeight();
    return { 10, t + 10, std::max (getWidth() - 20, 0), std::max (getHeight() - t - 20, 0) };
}

juce::Rectangle<int> GlobalRoutingNodeBase::Editor::getStatusArea() const
{
    const auto body = getBodyArea();
    const auto offset = std::min (body.getHeight(), 30);
    return { 10, topBarHeight() + offset, body.getWidth(), body.getHeight() - offset };
}

void GlobalRoutingNodeBase::Editor::resized()
{
    const auto t = topBarHeight();
    meter.setBounds (8, t + 8, std::max (getWidth() - 16, 0), std::max (std::min (getHeight() - t - 16, 14), 0));
    layoutTopBar (getWidth(), getHeight());
}

void GlobalRoutingNodeBase::Editor::paint (juce::Graphics& g)
{
    const auto body = getBodyArea();
    fillDarkBox (g, body);

    if (const auto text = getStatusText(); text.isNotEmpty())
    {
        vexa::MarkdownRenderer renderer (text);
        renderer.setDefaultTextSize (13.0f);
        renderer.parse();
        renderer.getHeightForWidth ((float) body.getWidth());
        renderer.draw (g, getStatusArea().toFloat());
    }
}

void GlobalRoutingNodeBase::Editor::valueChanged (juce::Value& value)
{
    SlotBaseEditor::valueChanged (value);
    updateMeter (true);
}

void GlobalRoutingNodeBase::Editor::updateMeter (bool resetLevels)
{
    auto* node = getObject();
    const auto signal = node != nullptr ? node->readSignal() : nullptr;

    // A node that left its slot has nothing to meter.
    if (signal == nullptr)
    {
        meter.setVisible (false);
        return;
    }

    // One channel gives the mono meter and other counts the stereo one, which timerCallback()
    // feeds from channels 0 and 1.
    const auto mono = signal->getSpecs().numChannels == 1;
    meter.setType (mono ? vexa::VuMeter::Type::MonoHorizontal : vexa::VuMeter::Type::StereoHorizontal);

    if (resetLevels && ! mono)
        meter.setPeak (0.0f, 0.0f);

    meter.setVisible (signal->isConnected());
}

void GlobalRoutingNodeBase::Editor::timerCallback()
{
    NodalisExtraComponent::timerCallback();

    if (auto* node = getObject())
    {
        // Other nodes connect and leave without telling this one; the levels fall as they are set.
        updateMeter (false);

        if (const auto signal = node->readSignal())
        {
            // The node's gain scales the levels: a maximum of 0.5 at a gain of 0.5 shows as 0.25.
            const auto gain = node->getGain();
            meter.setPeak (signal->getLastMaximum (0) * gain, signal->getLastMaximum (1) * gain);
        }
    }

    // paint() works out the status text anew, and the connections behind it can change without a
    // call to this editor.
    repaint();
}

//==============================================================================
GlobalCableNode::Editor::Editor (GlobalCableNode* node, vexa::PooledUIUpdater* updater) : SlotBaseEditor (node, updater), dragArea (updater)
{
    addAndMakeVisible (dragArea);
    setSize (256, 114);
    // isValidSlot() is not overridden for cables, so the box offers each cable that the manager
    // finds.
    refreshSlotList();
}

GlobalCableNode::Editor::~Editor() = default;

void GlobalCableNode::Editor::resized()
{
    // For 256 by 114: t = 32, g1 = 10, d = 72, m = 34 and g2 = 10, so the meter gets (10, 52, 236,
    // 14) and the strip the last 28 pixels from 86. A smaller height is taken from the bottom up:
    // at 50 the strip has 0 left, yet no size turns negative.
    const auto w = getWidth(), h = getHeight();
    const auto t = std::min (h, 32);
    const auto g1 = std::min (h - t, 10);
    const auto d = h - t - g1;
    const auto m = std::min (d, 34);
    const auto g2 = std::min (d - m, 10);

    meter.setBounds (10, t + g1 + 10, std::max (w - 20, 0), std::max (m - 20, 0));
    layoutTopBar (w, h);
    dragArea.setBounds (0, t + g1 + m + g2, w, d - m - g2);
}

void GlobalCableNode::Editor::paint (juce::Graphics& g) { fillDarkBox (g, meter.getBounds()); }

void GlobalCableNode::Editor::timerCallback()
{
    NodalisExtraComponent::timerCallback();

    if (auto* node = getObject())
    {
        // The knobs would only fight the cable while the output drives something.
        const auto drivesNothing = node->getValueTree().getChildWithName (PropertyIds::ModulationTargets).getNumChildren() == 0;

        // The sliders belong to the surrounding NodeComponent and not to this editor, so the
        // search starts there. A missing ModulationTargets tree has no children either, and so
        // leaves the knobs visible.
        if (auto* nc = vexa::findEnclosing<NodeComponent> (this))
            vexa::callRecursive (*nc,
                                 [drivesNothing] (juce::Component& c)
                                 {
                                     if (dynamic_cast<ParameterSlider*> (&c) != nullptr)
                                         c.setVisible (drivesNothing);

                                     return false;
                                 });

        if (const auto cable = node->readCable())
            meter.setPeak ((float) cable->getValue());
    }

    repaint();
}
} // namespace nodalis::routing
