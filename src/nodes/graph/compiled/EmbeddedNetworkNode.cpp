/*
 * Runs a whole nested network as one node of its parent network. createEmbedded() builds the
 * hosting node, has the parent's owner add the nested network, hands that over with setNetwork()
 * and then copies the nested root's parameters to the node. Audio, frames, events, modulation and
 * parameter changes then go straight on to the nested network; without one they do nothing, while
 * prepare() throws. External data that arrives before the network is kept and passed on by
 * setNetwork().
 */
#include "nodes/graph/compiled/EmbeddedNetworkNode.h"

#include "core/processors/Processor.h"
#include "nodes/graph/compiled/ProjectNodeHolder.h"
#include "nodes/graph/node/InterpretedNode.h"
#include "nodes/runtime/properties/PropertyIds.h"

namespace nodalis
{
void EmbeddedNetworkNode::setNetwork (DspNetwork* newNetwork)
{
    if (newNetwork != network.get())
        network = newNetwork;

    if (network == nullptr)
        return;

    // These blocks came in through setExternalData() while there was no network; the list keeps
    // them, so a further call passes them on again.
    for (const auto& [block, slot] : pendingData)
        if (block.obj != nullptr)
        {
            const vexa::SpinReadWriteLock::ScopedWriteLock guard (block.obj->getDataLock());
            network->getProjectNodeHolder().getNode().setExternalData (block, slot);
        }
}

void EmbeddedNetworkNode::createParameters (NodeParameterDataList& list)
{
    if (network == nullptr || network->getRootNode() == nullptr)
        return;

    // Every parameter forwards, however many the nested root has: a fixed number of forwarders would leave the knobs
    // past it on the node's face moving nothing in the nested network.
    for (const auto& child : network->getRootNode()->getParameterTree())
    {
        NodeParameterData description (child);
        const auto index = description.index;

        // Fills up to the index, so indices 0 and 3 make four setters. Each is allocated on its
        // own, because the callbacks keep its address, which a growing vector would otherwise
        // move.
        while ((int) setters.size() <= index)
            setters.push_back (std::make_unique<ParameterSetter> (ParameterSetter { this, (int) setters.size() }));

        description.callback = { setters[(size_t) index].get(),
                                 [] (void* target, double value)
                                 {
                                     auto* setter = static_cast<ParameterSetter*> (target);
                                     setter->node->setParameter (setter->index, value);
                                 } };
        list.add (std::move (description));
    }
}

void EmbeddedNetworkNode::setParameter (int index, double value)
{
    if (network != nullptr)
        network->getCurrentParameterHandler()->setParameter (index, (float) value);
}

void EmbeddedNetworkNode::prepare (const PrepareSpecs& specs)
{
    // A stored network that could not be read leaves the node without one; it says so at every prepare.
    if (network == nullptr)
        throwNodeError (ErrorCode::InitialisationError);

    auto* syncer = specs.polyHandler != nullptr ? specs.polyHandler->getTempoSyncer() : nullptr;
    auto* previousTarget = syncer != nullptr ? syncer->publicModValue : nullptr;

    // The nested "public_mod" nodes bind, while they prepare, to the nested network's own value.
    const struct RestoreTarget
    {
        // Done in a destructor so that the parent network's target comes back even if preparing
        // the nested network throws.
        ~RestoreTarget()
        {
            if (syncer != nullptr)
                syncer->publicModValue = previous;
        }

        plyx::Types::DllBoundaryTempoSyncer* syncer;
        plyx::Types::DllBoundaryTempoSyncer::ModValue* previous;
    } restore { syncer, previousTarget };

    if (syncer != nullptr)
        syncer->publicModValue = &network->getModulationValue();

    // The count has to match before prepareToPlay(), which is given only the rate and the block
    // size.
    if (specs.numChannels != network->getNumChannels())
        network->setNumChannels (specs.numChannels);

    network->prepareToPlay (specs.sampleRate, specs.blockSize);
}

void EmbeddedNetworkNode::reset() noexcept
{
    if (network != nullptr)
        network->resetNetwork();
}

void EmbeddedNetworkNode::process (const ProcessDataDyn& block) noexcept
{
    if (network != nullptr)
        network->renderBlock (block);
}

void EmbeddedNetworkNode::processFrame (Frame frame) noexcept
{
    // The pointer array below has maxNumChannels entries, so a larger frame would write past its
    // end.
    if (network == nullptr || frame.empty() || frame.size() > (size_t) ProcessDataDyn::maxNumChannels)
        return;

    // The frame as a block of one sample, processed in place.
    std::array<float*, ProcessDataDyn::maxNumChannels> channels {};

    // The samples of a frame lie side by side, so channel i starts at data() + i and is one sample
    // long.
    for (size_t i = 0; i < frame.size(); ++i)
        channels[i] = frame.data() + i;

    network->renderBlock ({ { channels.data(), frame.size() }, 1 });
}

void EmbeddedNetworkNode::handleVexaEvent (vexa::VexaEvent& event) noexcept
{
    if (network != nullptr)
        network->handleEvent (event);
}

bool EmbeddedNetworkNode::handleModulation (double& value) noexcept
{
    return network != nullptr && network->handleModulation (value);
}

void EmbeddedNetworkNode::setExternalData (const plyx::ExternalData& block, int slotIndex)
{
    // There are three cases: no network keeps the block for later, a compiled node takes it now,
    // and a network without a compiled node ignores it.
    if (network == nullptr)
        pendingData.add ({ block, slotIndex });
    else if (network->hasCompiledNode())
        network->getProjectNodeHolder().getNode().setExternalData (block, slotIndex);
}

//==============================================================================
namespace
{
template <typename Node>
Node* createEmbedded (DspNetwork* parent, juce::ValueTree nodeTree, const juce::ValueTree& networkTree)
{
    auto node = std::make_unique<Node> (parent, std::move (nodeTree));
    auto& hosted = node->getOpaqueNode().template create<EmbeddedNetworkNode>();
    node->initialiseHosted (*node);

    // The nested network has no data slots of its own, and so uses its processor's data.
    HostHelpers::setNumDataObjectsFromValueTree (node->getOpaqueNode(), node->getValueTree());
    auto* dataHolder = node->setupDataEditor (*node, std::same_as<Node, InterpretedModNode>);
    auto* owner = parent != nullptr ? dynamic_cast<DspNetwork::Holder*> (parent->getOwner()) : nullptr;

    // A stored tree without children counts as unreadable, like a missing one; the node is still
    // made, and with a parent the error is recorded below.
    if (owner != nullptr && networkTree.isValid() && networkTree.getNumChildren() > 0)
        if (auto* nested = owner->addEmbeddedNetwork (parent, networkTree, dataHolder))
        {
            // The network has to be set first, since createParameters() adds nothing without one.
            hosted.setNetwork (nested);

            NodeParameterDataList parameters;
            hosted.createParameters (parameters);
            node->getOpaqueNode().setParameters (std::move (parameters));
        }

    node->postInit();

    if (auto* nested = hosted.getNetwork())
        node->setEmbeddedNetwork (nested);
    else if (parent != nullptr)
        parent->getErrorList().recordError (*node, { ErrorCode::InitialisationError }, "The stored network of `" + node->getId() + "` can't be read");

    // The caller takes over the node; until here an exception would have deleted it.
    return node.release();
}
} // namespace

// Differs from createEmbeddedNode() in the node type, which also sets the flag passed to
// setupDataEditor(). The last argument is not used.
InterpretedModNode* createEmbeddedModNode (DspNetwork* parent, juce::ValueTree nodeTree, const juce::ValueTree& networkTree, bool)
{
    return createEmbedded<InterpretedModNode> (parent, std::move (nodeTree), networkTree);
}

InterpretedNode* createEmbeddedNode (DspNetwork* parent, juce::ValueTree nodeTree, const juce::ValueTree& networkTree, bool)
{
    return createEmbedded<InterpretedNode> (parent, std::move (nodeTree), networkTree);
}
} // namespace nodalis
