/*
 * Keeps the runtime target of one switch output in step with its connection list. The base class
 * watches the list and calls rebuildConnections(), which puts a new target, or null, into the
 * holder. A list with entries but a null target therefore means that some connection could not be
 * resolved.
 */
#include "nodes/graph/connections/SwitchTargetConnections.h"

#include "nodes/graph/network/DspNetwork.h"
#include "nodes/runtime/properties/PropertyIds.h"

namespace nodalis
{
SwitchTargetConnections::SwitchTargetConnections (NodeBase& sourceNode, const juce::ValueTree& switchTarget,
                                                  parameter::dynamic_base_holder& outputHolder)
    : ConnectionSourceManager (sourceNode.getRootNetwork(),
                               switchTarget.getChildWithName (PropertyIds::Connections)),
      source (sourceNode), holder (&outputHolder)
{
    // Called last, because it ends in rebuildConnections(), which uses source and holder; both
    // must be set by then.
    initConnectionSourceListeners();
}

void SwitchTargetConnections::rebuildConnections()
{
    if (initialised)
        holder->setParameter (findFirstTargetNode (source, getConnectionList()), createConnectionTarget (source, getConnectionList(), true));
}

bool SwitchTargetConnections::hasUnresolvedConnections() const
{
    return getConnectionList().getNumChildren() > 0 && holder->getParameter() == nullptr;
}

bool SwitchTargetConnections::isConnectedTo (const juce::ValueTree& parameterTree) const
{
    const auto nodeTree = findEnclosingNodeTree (parameterTree.getParent());

    for (const auto& connection : getConnectionList())
        if (connection[PropertyIds::NodeId] == nodeTree[PropertyIds::ID] && connection[PropertyIds::ParameterId] == parameterTree[PropertyIds::ID])
            return true;

    return false;
}
} // namespace nodalis
