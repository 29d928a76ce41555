/*
 * Carries audio and control values between networks through named slots of a manager shared by
 * controller. A send node pushes its scaled block into a signal slot and a receive node pulls from
 * it, while a cable node passes a value to the cable's other targets and puts what they send on
 * its output. Choosing a name takes the write lock, swaps the old slot for the new one, then has
 * the manager remove idle slots. The audio calls only try that lock, so they skip their work
 * rather than wait. Signal nodes hand their specs to the slot again on prepare.
 */
#include "nodes/graph/routing/GlobalRoutingNodes.h"

#include "core/processors/Processor.h"
#include "nodes/graph/network/DspNetwork.h"
#include "nodes/runtime/properties/NodePropertyRegistry.h"
#include "nodes/runtime/properties/PropertyIds.h"

namespace nodalis::routing
{
using WriteLock = vexa::SpinReadWriteLock::ScopedWriteLock;
using ReadLock = vexa::SpinReadWriteLock::ScopedReadLock;
using TryReadLock = vexa::SpinReadWriteLock::ScopedTryReadLock;
using SlotType = GlobalRoutingManager::SlotBase::SlotType;

namespace
{
// Nodes under one controller get their slots from the same manager, which lets a shared name join
// them. Without a network or an owner the lookup gets a null controller, and the nodes test the
// manager before they use it.
GlobalRoutingManager::Ptr managerOf (DspNetwork* network)
{
    auto* owner = network != nullptr ? network->getOwner() : nullptr;
    return GlobalRoutingManager::obtainShared (owner != nullptr ? owner->getMainController() : nullptr);
}

// An opaque colour passes the range of a signed 32-bit int: 0xff000000 is 4278190080. As a 64-bit
// integer it stays positive in the property.
void setSlotColour (NodeBase& node, const juce::String& id)
{
    node.setNodeProperty (PropertyIds::NodeColour, (juce::int64) GlobalRoutingManager::getSlotColour (id).getARGB());
}

// A node "send1" in a network "dsp" gives "dsp.send1 (Node)"; without a network the text begins
// with the dot.
juce::String targetNameOf (const NodeBase& node)
{
    auto* network = node.getRootNetwork();
    return (network != nullptr ? network->getId() : juce::String()) + "." + node.getId() + " (Node)";
}
} // namespace

//==============================================================================
GlobalRoutingNodeBase::GlobalRoutingNodeBase (DspNetwork* network, juce::ValueTree tree, bool isSendNode)
    : WrapperNode (network, std::move (tree)), source (isSendNode), manager (managerOf (network)), connection (PropertyIds::Connection, juce::String())
{
}

GlobalRoutingNodeBase::~GlobalRoutingNodeBase()
{
    {
        // The slot has to forget this node before its members go, and the write lock keeps readers
        // of the connection out meanwhile. The scope ends before the idle slots are removed, so
        // the lock is not held for that.
        const WriteLock guard (connectionLock);
        leaveSignal (true);
    }

    if (manager != nullptr)
        manager->removeIdleSlots (SlotType::Signal);
}

// Runs from the constructor of the concrete node: createInternalParameterList is virtual, and a
// call from the base constructor would not reach that class.
void GlobalRoutingNodeBase::initConnection()
{
    initParameterData (createInternalParameterList());
    connection.initialise (*this);
    connection.setChangeCallback ([this] (const juce::Identifier&, const juce::var& id) { setConnection (id.toString()); });

    // With an empty name nothing is connected, so lastResult stays "Unconnected" and the node's
    // colour is left alone.
    if (connection.getValue().isNotEmpty())
        setConnection (connection.getValue());
}

juce::String GlobalRoutingNodeBase::getTargetId() const { return targetNameOf (*this); }

// The caller holds the write lock, since this clears the pointer that the audio thread reads. Only
// the destructor passes true.
void GlobalRoutingNodeBase::leaveSignal (bool isGoing)
{
    if (signal == nullptr)
        return;

    // A sender that leaves keeps the slot, with no specs, so that no other sender takes it while this one exists; it
    // gives the slot up as it goes.
    if (isSource() && isGoing)
        signal->releaseSource (this);
    else if (isSource())
        signal->setSource (this, {});
    else
        signal->removeTarget (this);

    signal = nullptr;
}

// Used by setConnection for a new slot and by prepare for the present one, so a node that connects
// before its first prepare still hands over its real specs later. The caller holds connectionLock
// and keeps the returned text as lastResult.
juce::String GlobalRoutingNodeBase::connectToSignal()
{
    if (signal == nullptr)
        return "Unconnected";

    return isSource() ? signal->setSource (this, lastSpecs) : signal->addTarget (this, lastSpecs);
}

void GlobalRoutingNodeBase::setConnection (const juce::String& slotId)
{
    setSlotColour (*this, slotId);

    {
        const WriteLock guard (connectionLock);
        // Works on the old pointer, so it comes before signal is replaced. It leaves signal null,
        // and that is how it stays for an empty name or without a manager.
        leaveSignal (false);

        // The temporary Ptr lives to the end of the statement, so the slot is held until signal
        // has taken its own reference.
        if (slotId.isNotEmpty() && manager != nullptr)
            signal = dynamic_cast<GlobalRoutingManager::Signal*> (manager->findOrAddSlot (slotId, SlotType::Signal).get());

        lastResult = connectToSignal();
    }

    // Comes after the new slot is joined, so that choosing the current name again does not find it
    // idle in between.
    if (manager != nullptr)
        manager->removeIdleSlots (SlotType::Signal);
}

void GlobalRoutingNodeBase::prepare (PrepareSpecs specs)
{
    auto* network = getRootNetwork();

    if (network != nullptr)
        network->getErrorList().clearErrors (this);

    // The frame check comes before connecting, and connectToSignal comes after NodeBase::prepare
    // because it passes on lastSpecs.
    checkNoFrameProcessing (specs);
    NodeBase::prepare (specs);

    const ReadLock guard (connectionLock);
    lastResult = connectToSignal();
}

// The reference is taken under the lock, so setConnection cannot drop the slot between the read of
// the pointer and the count going up.
GlobalRoutingManager::Signal::Ptr GlobalRoutingNodeBase::readSignal() const
{
    const ReadLock guard (connectionLock);
    return signal;
}

// The lock is held while the function runs, which keeps the slot connected for that time. True
// means only that the function was called: a receiver's function may still return without reading.
// An unconnected or bypassed node gives false too.
bool GlobalRoutingNodeBase::tryReadConnection (const std::function<void (GlobalRoutingManager::Signal&)>& function) const noexcept
{
    const TryReadLock guard (&connectionLock);

    if (! guard || signal == nullptr || isBypassed())
        return false;

    function (*signal);
    return true;
}

//==============================================================================
GlobalSendNode::GlobalSendNode (DspNetwork* network, juce::ValueTree tree) : GlobalRoutingNodeBase (network, std::move (tree), true)
{
    NodePropertyRegistry::Handle()->addNodeId (nodeId, PropertyIds::UncompileableNode);
    // Last in the constructor: gain exists by now, and the virtual parameter list resolves to this
    // class.
    initConnection();
}

NodeParameterDataList GlobalSendNode::createInternalParameterList()
{
    NodeParameterDataList list;
    list.add<&GlobalSendNode::setValue> (this, { .name = "Value", .defaultValue = 1.0 });
    return list;
}

void GlobalSendNode::process (const ProcessDataDyn& block) noexcept
{
    const ScopedCpuMeter meter (*this, block);
    const TryReadLock guard (&connectionLock);

    // The slot is told who pushes, so that it can tell its source from another sender on the same
    // name.
    if (guard && getSignal() != nullptr && ! isBypassed())
        getSignal()->push (this, block, gain.load());
}

void GlobalSendNode::reset() noexcept
{
    const TryReadLock guard (&connectionLock);

    // Only the slot's source clears it; a second sender that is reset would otherwise wipe the
    // audio of the first.
    if (guard && getSignal() != nullptr && getSignal()->getSource() == this)
        getSignal()->clear();
}

//==============================================================================
template <int NumVoices>
GlobalReceiveNode<NumVoices>::GlobalReceiveNode (DspNetwork* network, juce::ValueTree tree)
    : GlobalRoutingNodeBase (network, std::move (tree), false)
{
    NodePropertyRegistry::Handle()->addNodeId (nodeId, PropertyIds::UncompileableNode);
    initConnection();
}

template <int NumVoices>
NodeParameterDataList GlobalReceiveNode<NumVoices>::createInternalParameterList()
{
    NodeParameterDataList list;
    list.add<&GlobalReceiveNode::setValue> (this, { .name = "Value", .defaultValue = 1.0 });
    return list;
}

template <int NumVoices>
void GlobalReceiveNode<NumVoices>::setValue (double value) noexcept
{
    for (auto& voice : voices)
        voice.gain = (float) value;
}

template <int NumVoices>
void GlobalReceiveNode<NumVoices>::prepare (PrepareSpecs specs)
{
    GlobalRoutingNodeBase::prepare (specs);
    voices.prepare (specs);

    auto* network = getRootNetwork();
    auto* owner = network != nullptr ? network->getOwner() : nullptr;
    // Event timestamps count at the owner's rate, while offsets count samples of this network. At
    // 192000 in an owner at 48000 the factor is 4, so timestamp 64 becomes offset 256. Without a
    // valid owner rate the factor is 1.
    eventTimeFactor = owner != nullptr && owner->getSampleRate() > 0.0 ? specs.sampleRate / owner->getSampleRate() : 1.0;

    reset();
}

template <int NumVoices>
void GlobalReceiveNode<NumVoices>::reset() noexcept
{
    for (auto& voice : voices)
        voice.offset = 0;
}

template <int NumVoices>
void GlobalReceiveNode<NumVoices>::handleVexaEvent (vexa::VexaEvent& event) noexcept
{
    // The monophonic form has no body here and reads on from its running offset.
    if constexpr (NumVoices > 1)
        if (event.isNoteOn())
            voices.get().offset = (int) std::round (eventTimeFactor * event.getTimestamp());
}

template <int NumVoices>
void GlobalReceiveNode<NumVoices>::process (const ProcessDataDyn& block) noexcept
{
    const ScopedCpuMeter meter (*this, block);
    const auto& own = getLastSpecs();

    tryReadConnection (
        [&] (GlobalRoutingManager::Signal& slot)
        {
            const auto specs = slot.getSpecs();

            // Rate and channels must match, and the slot's block must be at least as long as this
            // one. A slot of 512 serves blocks of 128 at offsets 0, 128, 256 and 384; a slot of 64
            // cannot fill one, so the block stays as it came.
            if (specs.sampleRate != own.sampleRate || specs.blockSize < own.blockSize || specs.numChannels != own.numChannels)
                return;

            auto& voice = voices.get();
            // The returned offset is where this voice reads on in its next block.
            voice.offset = slot.pull (block, voice.gain, voice.offset);
        });
}

// The member templates are defined in this source file, so the forms that other files use must be
// instantiated here.
template class GlobalReceiveNode<1>;
template class GlobalReceiveNode<numPolyphonicVoices>;

//==============================================================================
GlobalCableNode::GlobalCableNode (DspNetwork* network, juce::ValueTree tree)
    : ModulationSourceNode (network, std::move (tree)), manager (managerOf (network)), connection (PropertyIds::Connection, juce::String())
{
    NodePropertyRegistry::Handle()->addNodeId (nodeId, PropertyIds::IsControlNode);
    NodePropertyRegistry::Handle()->addNodeId (nodeId, PropertyIds::IsFixRuntimeTarget);

    initParameterData (createInternalParameterList());
    connection.initialise (*this);
    connection.setChangeCallback ([this] (const juce::Identifier&, const juce::var& id) { setConnection (id.toString()); });

    // Does the work of initConnection directly, as this class is final and its own parameter list
    // is the one called.
    if (connection.getValue().isNotEmpty())
        setConnection (connection.getValue());

    initConnectionSourceListeners();
}

GlobalCableNode::~GlobalCableNode()
{
    {
        const WriteLock guard (connectionLock);

        // The cable was given a plain pointer to this node, so it is told to drop it before the
        // node goes.
        if (cable != nullptr)
            cable->disconnectTarget (this);

        cable = nullptr;
    }

    if (manager != nullptr)
        manager->removeIdleSlots (SlotType::Cable);
}

NodeParameterDataList GlobalCableNode::createInternalParameterList()
{
    NodeParameterDataList list;
    list.add<&GlobalCableNode::setValue> (this, { .name = "Value", .defaultValue = 1.0 });
    return list;
}

void GlobalCableNode::setValue (double value)
{
    // Stored before the lock is tried, so the value is kept without a cable as well, and
    // setConnection can give it to a new one.
    currentValue = value;

    // Parameters reach the node from the thread that edits the network, and never while it changes its cable.
    const TryReadLock guard (&connectionLock);

    if (guard && cable != nullptr)
        cable->broadcastValue (this, value);
}

void GlobalCableNode::setConnection (const juce::String& cableId)
{
    setSlotColour (*this, cableId);

    {
        const WriteLock guard (connectionLock);

        if (cable != nullptr)
            cable->disconnectTarget (this);

        cable = nullptr;

        if (cableId.isNotEmpty() && manager != nullptr)
        {
            cable = dynamic_cast<GlobalRoutingManager::Cable*> (manager->findOrAddSlot (cableId, SlotType::Cable).get());

            // The first node on a new cable gives it its value.
            if (cable->getNumTargets() == 0)
                cable->broadcastValue (nullptr, currentValue.load());

            // Joins after the broadcast, so that call does not come back to this node. If the
            // first node holds 0.7, the cable gets 0.7; a second node finds one target and leaves
            // the value as it is.
            cable->connectTarget (this);
        }
    }

    if (manager != nullptr)
        manager->removeIdleSlots (SlotType::Cable);
}

// A cable takes no specs, so there is no counterpart here to connectToSignal.
void GlobalCableNode::prepare (PrepareSpecs specs)
{
    NodeBase::prepare (specs);
    initialised = true;
    rebuildConnections();
}

juce::String GlobalCableNode::getTargetId() const { return targetNameOf (*this); }

GlobalRoutingManager::Cable::Ptr GlobalCableNode::readCable() const
{
    const ReadLock guard (connectionLock);
    return cable;
}

juce::Path GlobalCableNode::getTargetIcon() const
{
    // A node: a rounded box with an input and an output.
    juce::Path path;
    // Drawn in a unit square: the box spans 0.2 to 0.8, and the two stubs reach from its sides to
    // 0 and 1.
    path.addRoundedRectangle (0.2f, 0.2f, 0.6f, 0.6f, 0.1f);
    path.addRectangle (0.0f, 0.45f, 0.2f, 0.1f);
    path.addRectangle (0.8f, 0.45f, 0.2f, 0.1f);
    return path;
}
} // namespace nodalis::routing
