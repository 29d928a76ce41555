/*
 * Turns value trees into nodes and looks after the list that holds them. In createNodeFromTree the
 * children are built before their container, the factories are asked in turn, and the result is
 * prepared and stored in the current holder, which is the network itself unless another one is
 * set. Lookups by id or by tree search that same holder, while the lists of unused nodes and
 * marked parameters walk the network's own nodes. New ids are checked against the existing ones,
 * and a cloned tree can have its connections rewritten to match.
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

// The nodes of a network: made from their trees, named uniquely, looked up and listed.

namespace nodalis
{
// Gives null for an invalid tree and when no factory can make the node. Unless creation is forced,
// the node that already stands for this very tree is returned. ValueTree compares by identity, so
// a copy with equal content still gets a node of its own.
NodeBase* DspNetwork::createNodeFromTree (const juce::ValueTree& tree, bool createPolyIfAvailable, bool forceCreation)
{
    if (! tree.isValid())
        return nullptr;

    const auto id = tree[PropertyIds::ID].toString();

    if (! forceCreation)
        if (auto* existing = getNodeWithId (id); existing != nullptr && existing->getValueTree() == tree)
            return existing;

    auto& target = getCurrentHolder();
    const auto intoOtherHolder = &target != this;

    // The children first, so that the container finds them when it attaches to its "Nodes".
    for (const auto& child : tree.getChildWithName (PropertyIds::Nodes))
    {
        auto* created = createNodeFromTree (child, createPolyIfAvailable, forceCreation);

        // A child that cannot be made is reported and left out, and the container is still
        // created.
        if (created == nullptr)
            showError ("Error at node `" + id + "`:  \n> Can't create node with factory path `" + child[PropertyIds::FactoryPath].toString()
                       + "`");
        else if (intoOtherHolder)
            target.addToNodeList (created);
    }

    NodeBase::Ptr node;

    for (auto* factory : factories)
    {
        // The network is set on the factory before each request. Factories are asked in list
        // order, and the first one to return a node ends the search.
        factory->setNetworkToUse (this);

        if ((node = factory->createNode (tree, createPolyIfAvailable)) != nullptr)
            break;
    }

    if (node == nullptr)
        return nullptr;

    // Without a sample rate and channels there is nothing to prepare with, and the node is stored
    // unprepared.
    if (currentSpecs.sampleRate > 0.0 && currentSpecs.numChannels > 0)
    {
        try
        {
            node->prepare (currentSpecs);
            node->reset();
        }
        catch (const Error& error)
        {
            // The error is noted against the node, which is kept, so one failing node does not
            // stop the rest from being built.
            errorList.recordError (*node, error);
        }
    }

    // A node for another holder leaves here, before the renaming, and keeps the id from its tree.
    if (intoOtherHolder)
    {
        target.addToNodeList (node.get());
        return node.get();
    }

    // As long as there is no root, ids stay as the tree has them, and connections that name them
    // still fit. Later on, a taken id is replaced before the node joins the list, since afterwards
    // the search would find the node itself.
    if (getRootNode() != nullptr)
        if (const auto uniqueId = makeUniqueNodeId (id); uniqueId != id)
            node->setNodeProperty (PropertyIds::ID, uniqueId);

    nodes.add (node);
    return node.get();
}

// The message is dropped when the owner is gone or the call comes from a thread other than the
// message thread.
void DspNetwork::showError (const juce::String& message) const
{
    auto* processor = owner.get();

    if (processor != nullptr && juce::MessageManager::getInstance()->isThisTheMessageThread())
        processor->getMainController()->getPrompts().showMessage ("Error", message, vexa::Prompts::Severity::Error);
}

// An id in use returns the existing node, even if the path names another type. An empty id is
// derived from the path: "container.chain" asks for "chain", and gets "chain1" if that is taken.
juce::var DspNetwork::create (const juce::String& path, const juce::String& id)
{
    if (auto* existing = getNodeWithId (id))
        return juce::var (existing);

    // A path without a family or a node id names nothing, and makes no empty identifier.
    const auto parts = NodeFactory::splitPath (path);

    if (! parts.has_value())
        return makeNodeObject (nullptr);

    juce::ValueTree tree (PropertyIds::Node);
    tree.setProperty (PropertyIds::ID, id.isNotEmpty() ? id : makeUniqueNodeId (parts->second), nullptr);
    tree.setProperty (PropertyIds::FactoryPath, path, nullptr);

    return makeNodeObject (createNodeFromTree (tree, polyphonic, false));
}

// Takes a node, which is handed back, or an id. The network's own id is tried before the node ids
// and gives the root, also when the root bears another name. An unknown id gives an undefined
// value.
juce::var DspNetwork::get (const juce::var& id) const
{
    if (auto* node = dynamic_cast<NodeBase*> (id.getObject()))
        return juce::var (node);

    if (id.toString() == data[PropertyIds::ID].toString() && getRootNode() != nullptr)
        return juce::var (getRootNode());

    auto* node = getNodeWithId (id.toString());
    return node != nullptr ? juce::var (node) : juce::var();
}

NodeBase::Holder& DspNetwork::getCurrentHolder() const noexcept
{
    if (auto* current = currentNodeHolder.get())
        return *current;

    // The const is cast away because const lookups need the holder too, and it is returned as
    // mutable.
    return const_cast<DspNetwork&> (*this);
}

NodeBase* DspNetwork::getNodeWithId (const juce::String& id) const
{
    for (auto* node : getCurrentHolder().getNodeList())
        if (node->getId() == id)
            return node;

    return nullptr;
}

NodeBase* DspNetwork::getNodeForValueTree (const juce::ValueTree& tree)
{
    for (auto* node : getCurrentHolder().getNodeList())
        if (node->getValueTree() == tree)
            return node;

    // In another holder a missing node is made on demand. In the network's own list a miss gives
    // null.
    return &getCurrentHolder() != this ? createNodeFromTree (tree, polyphonic, true) : nullptr;
}

juce::String DspNetwork::makeUniqueNodeId (const juce::String& wanted) const
{
    juce::StringArray used;
    return makeUniqueNodeId (wanted, used);
}

// The used list carries ids that were handed out but belong to no node yet, so that successive
// calls do not give the same numbered id twice.
juce::String DspNetwork::makeUniqueNodeId (const juce::String& wanted, juce::StringArray& used) const
{
    const auto isTaken = [&] (const juce::String& id) { return getNodeWithId (id) != nullptr || used.contains (id); };

    if (getRootNode() == nullptr)
    {
        used.add (wanted);
        return wanted;
    }

    if (getNodeWithId (wanted) == nullptr)
        return wanted;

    // "gain" gives "gain1", "osc0" gives "osc01" and "filter-2" gives "filter-1".
    const auto digits = wanted.length() - wanted.trimCharactersAtEnd ("0123456789").length();
    // Without trailing digits this is 0. "osc9" gives 9, the base "osc" and the first candidate
    // "osc10".
    auto number = wanted.getLastCharacters (digits).getIntValue();

    if (digits > 0 && wanted.dropLastCharacters (digits).endsWithChar ('-'))
        number = -number;

    auto base = wanted;

    // The number is cut off as text, so leading zeros stay in the base: "osc07" has the number 7,
    // the base "osc0" and the first candidate "osc08". A 0 is not cut off, which is why "osc0"
    // keeps its digit.
    if (number != 0)
        if (const auto position = wanted.lastIndexOf (juce::String (number)); position >= 0)
            base = wanted.substring (0, position);

    // A negative number counts up through zero, so "filter-1" is followed by "filter0".
    for (auto k = number + 1;; ++k)
        if (const auto candidate = base + juce::String (k); ! isTaken (candidate))
        {
            used.add (candidate);
            return candidate;
        }
}

// Works on a copy, so the tree passed in stays as it is. The pairs of old and new ids are appended
// to changes, and a caller that clones several trees can pass the same array each time to keep
// their new ids apart.
juce::ValueTree DspNetwork::cloneValueTreeWithNewIds (const juce::ValueTree& tree, juce::Array<IdChange>& changes, bool changeIds) const
{
    auto copy = tree.createCopy();

    const std::function<void (juce::ValueTree)> dropAutomation = [&] (juce::ValueTree t)
    {
        if ((bool) t[PropertyIds::Automated])
            t.removeProperty (PropertyIds::Automated, nullptr);

        for (auto child : t)
            dropAutomation (child);
    };

    dropAutomation (copy);

    juce::StringArray used;

    for (auto* node : nodes)
        used.add (node->getId());

    // The new ids of earlier clones may not belong to a node yet, and getNodeWithId would miss
    // them.
    for (const auto& change : changes)
        used.add (change.newId);

    const std::function<void (juce::ValueTree)> renew = [&] (juce::ValueTree t)
    {
        // Only an id that a node already bears is renewed. With "gain" and "gain1" both present,
        // cloning the two gives "gain2" and "gain3", because "gain1" is in use and "gain2" has
        // just been reserved.
        if (const auto id = t[PropertyIds::ID].toString(); t.hasType (PropertyIds::Node) && getNodeWithId (id) != nullptr)
        {
            const auto newId = makeUniqueNodeId (id, used);
            changes.add ({ id, newId });
            t.setProperty (PropertyIds::ID, newId, nullptr);
        }

        for (auto child : t)
            renew (child);
    };

    renew (copy);

    // An id renewed above was borne by a node and its replacement by none, so a reference
    // rewritten for one of these pairs is not caught by another of them.
    if (changeIds)
        for (const auto& change : changes)
            changeNodeId (copy, change.oldId, change.newId, nullptr);

    return copy;
}

// Rewrites what refers to a node, at any depth below the tree, and leaves the ID of the node
// itself alone. With a null undo manager the changes cannot be undone.
void DspNetwork::changeNodeId (juce::ValueTree& tree, const juce::String& oldId, const juce::String& newId, juce::UndoManager* um)
{
    if (oldId == newId)
        return;

    for (auto child : tree)
    {
        if ((child.hasType (PropertyIds::Connection) || child.hasType (PropertyIds::ModulationTarget)
             || child.hasType (PropertyIds::SwitchTarget))
            && child[PropertyIds::NodeId].toString() == oldId)
            child.setProperty (PropertyIds::NodeId, newId, um);

        // A reference can also be stored as the value of a property called "Connection", in place
        // of a NodeId.
        if (child.hasType (PropertyIds::Property) && child[PropertyIds::ID].toString() == "Connection"
            && child[PropertyIds::Value].toString() == oldId)
            child.setProperty (PropertyIds::Value, newId, um);

        changeNodeId (child, oldId, newId, um);
    }
}

juce::StringArray DspNetwork::getListOfUnusedNodeIds() const
{
    juce::StringArray ids;

    for (auto& node : getListOfUnusedNodes())
        ids.add (node->getId());

    return ids;
}

// The entries are weak, so the list keeps no node alive.
juce::Array<NodeBase::WeakPtr> DspNetwork::getListOfUnusedNodes() const
{
    juce::Array<NodeBase::WeakPtr> list;

    // A node inside a container that stands nowhere goes with that container, and is not listed itself.
    for (auto* node : nodes)
        if (! node->isInNetwork (false))
            list.add (node);

    return list;
}

juce::Array<NodeBase::WeakPtr> DspNetwork::getListOfNodesWithPath (const juce::String& path, bool includeUnusedNodes) const
{
    juce::Array<NodeBase::WeakPtr> list;

    for (auto* node : nodes)
        if (node->getPath() == path && (includeUnusedNodes || isInSignalPath (node)))
            list.add (node);

    return list;
}

// False means either that the id is unknown or that the node is still in the signal path. The loop
// has to end with the removal, which changes the list it walks.
bool DspNetwork::deleteIfUnused (const juce::String& id)
{
    for (auto* node : nodes)
        if (node->getId() == id && ! isInSignalPath (node))
        {
            nodes.removeObject (node);
            return true;
        }

    return false;
}

juce::StringArray DspNetwork::getListOfAllAvailableModuleIds() const
{
    juce::StringArray ids;

    for (auto* factory : factories)
        ids.addArray (factory->getModuleList());

    return ids;
}

// The list takes over the released pointer. A factory added earlier is asked earlier by
// createNodeFromTree.
void DspNetwork::addFactory (std::unique_ptr<NodeFactory> factory) { factories.add (factory.release()); }

juce::StringArray DspNetwork::getFactoryList() const
{
    juce::StringArray ids;

    for (auto* factory : factories)
        if (! factory->getModuleList().isEmpty())
            ids.add (factory->getId().toString());

    return ids;
}

// The mark is set by setParameterDataFromJSON. Marked parameters of nodes outside the signal path
// are left out.
juce::Array<juce::WeakReference<Parameter>> DspNetwork::getListOfMarkedParameters() const
{
    juce::Array<juce::WeakReference<Parameter>> list;

    for (auto* node : nodes)
        if (isInSignalPath (node))
            for (auto* parameter : node->getParameters())
                if (parameter->isMarked)
                    list.add (parameter);

    return list;
}

void DspNetwork::reorderNodeList()
{
    juce::Array<NodeBase*> order;

    if (auto* root = getRootNode())
    {
        order.add (root);

        if (auto* container = dynamic_cast<NodeContainer*> (root))
            for (auto& node : container->collectDescendants())
                order.add (node.get());
    }

    // The root has index 0 and its descendants follow. Nodes outside the root have index -1, so
    // they come before it, and the stable sort keeps their order among themselves.
    std::stable_sort (nodes.begin(), nodes.end(), [&order] (NodeBase* a, NodeBase* b) { return order.indexOf (a) < order.indexOf (b); });
}

// Calling this again after a rename brings the error up to date: it is cleared once the root bears
// the network's id.
void DspNetwork::checkRootId()
{
    auto* root = getRootNode();

    if (root == nullptr)
        return;

    if (root->getId() != networkId)
        errorList.recordError (*root, { ErrorCode::IdMismatch },
                               "ID mismatch between DSP network file and root container.  \n> Rename the root container back to `"
                                   + networkId + "` in order to clear this error.");
    else
        errorList.clearErrors (root, ErrorCode::IdMismatch);
}
} // namespace nodalis
