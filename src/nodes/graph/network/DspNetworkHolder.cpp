/*
 * Keeps the networks of a processor: the listed ones that are saved with it, the embedded ones
 * that belong to a parent network, and the one that is active. Creating and restoring both run
 * through addNetwork, which ends in setActiveNetwork, so the network added last is the active one.
 * A change of the active network or of the voice resetter takes networkLock for writing, because
 * passVoiceResetter reads the resetter under the same lock.
 */
#include "nodes/graph/network/DspNetwork.h"

#include "base/async/Prompts.h"
#include "core/controller/MainController.h"
#include "core/processors/Processor.h"
#include "data/ExternalDataHolder.h"
#include "data/VariantBuffer.h"
#include "nodes/graph/compiled/FrontendHostFactory.h"
#include "nodes/graph/compiled/ProjectNodeHolder.h"
#include "nodes/graph/containers/NodeContainer.h"
#include "nodes/graph/factories/NodeFactory.h"
#include "nodes/graph/modules/DspFactory.h"
#include "nodes/graph/network/FaustManager.h"
#include "nodes/graph/node/Parameter.h"
#include "nodes/runtime/properties/PropertyIds.h"
#include "pools/expansions/ExpansionHandler.h"

// The holder of a processor's networks: making, activating, saving and restoring them.

namespace nodalis
{
namespace
{
using WriteLock = vexa::SpinReadWriteLock::ScopedWriteLock;
} // namespace

DspNetwork::Holder::Holder() = default;

DspNetwork::Holder::~Holder()
{
    // Weak references to the holder turn null before the networks go, so code that runs during
    // their destruction cannot reach the holder through one.
    masterReference.clear();
    networks.clear();
    embeddedNetworks.clear();
}

// Asking for a known id also makes that network the active one. An unknown id gets a minimal tree,
// a Network with a single container.chain node of the same id, which is the name checkRootId
// expects of the root.
DspNetwork* DspNetwork::Holder::getOrCreate (vexa::Processor& ownerProcessor, const juce::String& id)
{
    for (auto* network : networks)
        if (network->getValueTree()[PropertyIds::ID].toString() == id)
        {
            setActiveNetwork (network);
            return network;
        }

    juce::ValueTree tree (PropertyIds::Network, { { PropertyIds::ID, id } });
    tree.addChild (juce::ValueTree (PropertyIds::Node, { { PropertyIds::FactoryPath, "container.chain" }, { PropertyIds::ID, id } }), -1,
                   nullptr);
    return addNetwork (ownerProcessor, tree);
}

DspNetwork* DspNetwork::Holder::addNetwork (vexa::Processor& ownerProcessor, const juce::ValueTree& tree)
{
    // The reference-counted list takes ownership at networks.add. The raw pointer that is returned
    // does not keep the network alive.
    auto* network = new DspNetwork (ownerProcessor, tree, isPolyphonic());

    if (auto* resetter = voiceResetter.get())
        network->setVoiceResetter (resetter);

    networks.add (network);
    setActiveNetwork (network);
    return network;
}

// An embedded network takes processor and polyphony from its parent, so without a parent, or with
// one that has no owner, null is returned. It is not made active, and saveNetworks does not write
// it.
DspNetwork* DspNetwork::Holder::addEmbeddedNetwork (DspNetwork* parent, const juce::ValueTree& tree, plyx::ExternalDataHolder* dataHolder)
{
    auto* ownerProcessor = parent != nullptr ? parent->getOwner() : nullptr;

    if (ownerProcessor == nullptr)
        return nullptr;

    DspNetwork::Ptr network (new DspNetwork (*ownerProcessor, tree, parent->isPolyphonic(), dataHolder));
    network->setParentNetwork (parent);

    {
        const WriteLock guard (networkLock);
        embeddedNetworks.add (network);
    }

    return network.get();
}

// Null is allowed and leaves no network active. The slots are updated after the locked scope has
// closed, so updateParameterSlots runs without networkLock being held.
void DspNetwork::Holder::setActiveNetwork (DspNetwork* network)
{
    {
        const WriteLock guard (networkLock);
        activeNetwork = network;

        if (auto* resetter = voiceResetter.get(); network != nullptr && resetter != nullptr)
            network->setVoiceResetter (resetter);
    }

    // The active network's parameters count among the processor's, so its slots follow the count, also when no
    // network is left active. The processor is the class that mixes the holder in.
    if (auto* owner = network != nullptr ? network->getOwner() : dynamic_cast<vexa::Processor*> (this))
        owner->updateParameterSlots();
}

DspNetwork* DspNetwork::Holder::getActiveOrFallbackNetwork() const
{
    if (auto* active = activeNetwork.get())
        return active;

    return fallbackNetwork.get();
}

// The network's own handler is used only while the network forwards controls to its parameters. In
// the other cases the caller gets its default back.
vexa::ScriptParameterHandler* DspNetwork::Holder::getCurrentParameterHandler (vexa::ScriptParameterHandler* defaultHandler) const
{
    if (auto* network = getActiveOrFallbackNetwork(); network != nullptr && network->isForwardingControlsToParameters())
        return network->getCurrentParameterHandler();

    return defaultHandler;
}

juce::StringArray DspNetwork::Holder::getIdList() const
{
    juce::StringArray ids;

    for (auto* network : networks)
        ids.add (network->getValueTree()[PropertyIds::ID].toString());

    return ids;
}

void DspNetwork::Holder::clearAllNetworks()
{
    // Both lists outlive the locked scope below. Under the lock only the contents are exchanged,
    // and the references are dropped when the function ends, so nobody spins on networkLock while
    // networks are destroyed.
    juce::ReferenceCountedArray<DspNetwork> leaving;

    juce::ReferenceCountedArray<DspNetwork> leavingEmbedded;

    {
        const WriteLock guard (networkLock);
        leaving.swapWith (networks);
        // The nested networks of the ones that go: kept, they would pile up with every restore, never to be used again.
        leavingEmbedded.swapWith (embeddedNetworks);
        activeNetwork = nullptr;
    }
}

void DspNetwork::Holder::setVoiceResetter (plyx::Types::VoiceResetter* resetter)
{
    if (! isPolyphonic())
        return;

    // The audio thread reads it as voices start.
    const WriteLock guard (networkLock);
    // Null is stored and passed on as well, which takes the resetter away from the active network.
    voiceResetter = resetter;

    if (auto* network = getActiveNetwork())
        network->setVoiceResetter (resetter);
}

// The lock is tried, not waited for. While a writer holds it the network keeps the resetter it
// has, and a later call can catch up.
void DspNetwork::Holder::passVoiceResetter (DspNetwork& network) noexcept
{
    if (const vexa::SpinReadWriteLock::ScopedTryReadLock guard (&networkLock); guard)
        if (auto* resetter = voiceResetter.get(); resetter != network.getVoiceResetter())
            network.setVoiceResetter (resetter);
}

void DspNetwork::Holder::saveNetworks (juce::ValueTree& state) const
{
    if (networks.isEmpty())
        return;

    juce::ValueTree list ("Networks");

    // A value tree can have only one parent, so a copy goes into the state and the network keeps
    // its own tree.
    for (auto* network : networks)
        list.addChild (network->getValueTree().createCopy(), -1, nullptr);

    state.addChild (list, -1, nullptr);
}

// A state without a "Networks" child leaves the present networks alone. With one, even an empty
// one, they are all replaced.
void DspNetwork::Holder::restoreNetworks (vexa::Processor& ownerProcessor, const juce::ValueTree& state)
{
    const auto list = state.getChildWithName ("Networks");

    if (! list.isValid())
        return;

    clearAllNetworks();

    auto& files = ownerProcessor.getMainController()->getExpansionHandler().getCurrentFileHandler();

    for (const auto& child : list)
    {
        // An entry without children is a mere reference, whose content is looked up by its ID. The
        // copy below keeps edits to the running network out of the state passed in.
        const auto tree = child.getNumChildren() == 0 ? files.getEmbeddedTree (child[PropertyIds::ID].toString()) : child;
        addNetwork (ownerProcessor, tree.createCopy());
    }
}
} // namespace nodalis
