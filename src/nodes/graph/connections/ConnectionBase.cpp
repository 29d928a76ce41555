/*
 * Resolves the stored tree of a connection to the live objects at its ends and offers them to
 * scripts. The constructor does the lookups once: the node around the tree is the source, and the
 * stored node and parameter ids name the target. From the source it follows cable nodes back to
 * the node where the signal starts, and then finds the container that holds both ends, whose block
 * size serves as the update rate. An end that isn't found stays empty, and the getters answer with
 * undefined or zero.
 */
#include "nodes/graph/connections/ConnectionBase.h"

#include "nodes/graph/connections/ConnectionSourceManager.h"
#include "nodes/graph/network/DspNetwork.h"
#include "nodes/graph/node/InterpretedNode.h"
#include "nodes/graph/node/Parameter.h"
#include "nodes/runtime/properties/PropertyIds.h"

namespace nodalis
{
ConnectionBase::ConnectionBase (DspNetwork* n, const juce::ValueTree& connection)
    : ConstScriptingObject (n != nullptr ? n->getScriptHost() : nullptr), network (n), data (connection)
{
    addMethod<&ConnectionBase::getTarget> ("getTarget");
    addMethod<&ConnectionBase::getSourceNode> ("getSourceNode");
    addMethod<&ConnectionBase::disconnect> ("disconnect");
    addMethod<&ConnectionBase::isConnected> ("isConnected");
    addMethod<&ConnectionBase::getConnectionType> ("getConnectionType");
    addMethod<&ConnectionBase::getUpdateRate> ("getUpdateRate");

    // The script methods are registered before this return, so an object without a network still
    // answers calls, with empty ends.
    if (n == nullptr)
        return;

    sourceNode = n->getNodeForValueTree (ConnectionSourceManager::findEnclosingNodeTree (data));

    if (auto* targetNode = n->getNodeWithId (data[PropertyIds::NodeId].toString()))
        target = targetNode->findParameterById (data[PropertyIds::ParameterId].toString());

    signalSourceNode = findSignalSourceNode (sourceNode.get());

    if (auto* source = signalSourceNode.get(); source != nullptr && target != nullptr)
    {
        // The container whose node list holds both ends. A source that contains its target, as a macro does, has
        // none: its parent is a list of nodes or the network.
        const auto parent = findCommonParentTree (source->getValueTree(), target->getTreeWithValue()).getParent();

        if (parent.hasType (PropertyIds::Node))
            commonContainer = n->getNodeForValueTree (parent);
    }
}

juce::var ConnectionBase::getTarget() const { return target != nullptr ? juce::var (target.get()) : juce::var::undefined(); }

juce::var ConnectionBase::getSourceNode (bool signalSource) const
{
    // A node that was found is not enough: once the connection no longer stands, the script gets
    // undefined.
    auto* node = signalSource ? signalSourceNode.get() : sourceNode.get();
    return node != nullptr && isConnected() ? juce::var (node) : juce::var::undefined();
}

void ConnectionBase::disconnect()
{
    // A tree that was already removed has no parent, so a second call does nothing. Without a
    // network the removal can't be undone.
    if (auto list = data.getParent(); list.isValid())
        list.removeChild (data, network != nullptr ? network->getUndoManager() : nullptr);
}

int ConnectionBase::getUpdateRate() const
{
    // In samples, as of the container's last block; zero when there is no common container.
    auto* container = commonContainer.get();
    return container != nullptr ? container->getLastBlockSize() : 0;
}

juce::ValueTree findCommonParentTree (const juce::ValueTree& a, const juce::ValueTree& b)
{
    // Starts at a itself, so a is the result when it contains b. For nodes A and B in one list and
    // a parameter of B, A fails the test and the list passes. Trees with different roots give an
    // invalid tree.
    for (auto candidate = a; candidate.isValid(); candidate = candidate.getParent())
        if (b.isAChildOf (candidate))
            return candidate;

    return {};
}

namespace
{
    NodeBase* findSignalSourceNode (NodeBase* node, juce::Array<NodeBase*>& visited)
    {
        // Ends the search at a node that is not a cable. Null fails the cast too and is returned
        // as it is.
        if (dynamic_cast<InterpretedCableNode*> (node) == nullptr)
            return node;

        auto* network = node->getRootNetwork();
        auto* first = node->getParameterAt (0);

        // A cable is followed through its parameter 0, which has to be automated. The visited list
        // stops a ring: if two cables drive each other, coming back to the first gives null
        // instead of endless recursion.
        if (network == nullptr || first == nullptr || ! (bool) first->getTreeWithValue()[PropertyIds::Automated] || visited.contains (node))
            return nullptr;

        visited.add (node);

        // The first match in list order decides, with no return to later candidates. If node M
        // drives the cable's parameter, M is examined next, and is the answer unless it is a cable
        // itself.
        for (auto* candidate : network->getNodeList())
            if (auto* source = dynamic_cast<ModulationSourceNode*> (candidate); source != nullptr && network->isInSignalPath (candidate))
                if (source->isConnectedTo (*first))
                    return findSignalSourceNode (candidate, visited);

        return nullptr;
    }
} // namespace

NodeBase* findSignalSourceNode (NodeBase* node)
{
    // A new list for each query, so that earlier searches don't block nodes in this one.
    juce::Array<NodeBase*> visited;
    return findSignalSourceNode (node, visited);
}
} // namespace nodalis
