/*
 * Keeps what node types announce in maps keyed by the text of an identifier: flags to node ids,
 * node ids to parameter ids, and node ids to a namespace. Each access takes the one lock, and
 * lookups return copies, so a caller can go through a result while other threads add to the
 * registry.
 */
#include "nodes/runtime/properties/NodePropertyRegistry.h"

namespace nodalis
{
void NodePropertyRegistry::addNodeId (const juce::Identifier& nodeId, const juce::Identifier& flag)
{
    const std::scoped_lock guard (lock);
    flagLists[flag.toString()].addIfNotAlreadyThere (nodeId);
}

void NodePropertyRegistry::addToIdList (const juce::Identifier& nodeId, const juce::Identifier& parameterId)
{
    const std::scoped_lock guard (lock);
    idLists[nodeId.toString()].addIfNotAlreadyThere (parameterId);
}

void NodePropertyRegistry::addModeNamespace (const juce::Identifier& nodeId, const juce::String& namespaceName)
{
    const std::scoped_lock guard (lock);
    // A later call for the same node type replaces the earlier namespace.
    modeNamespaces[nodeId.toString()] = namespaceName;
}

juce::String NodePropertyRegistry::getModeNamespace (const juce::Identifier& nodeId) const
{
    const std::scoped_lock guard (lock);
    const auto entry = modeNamespaces.find (nodeId.toString());
    return entry != modeNamespaces.end() ? entry->second : juce::String();
}

juce::Array<juce::Identifier> NodePropertyRegistry::getNodeIds (const juce::Identifier& flag) const { return find (flagLists, flag); }
juce::Array<juce::Identifier> NodePropertyRegistry::getIdList (const juce::Identifier& nodeId) const { return find (idLists, nodeId); }

// The callers pass the map by reference without locking; the lock is taken here, before the map is
// read. It is not recursive, so find() must not be called with it held.
juce::Array<juce::Identifier> NodePropertyRegistry::find (const Lists& lists, const juce::Identifier& key) const
{
    const std::scoped_lock guard (lock);
    const auto entry = lists.find (key.toString());
    return entry != lists.end() ? entry->second : juce::Array<juce::Identifier>();
}
} // namespace nodalis
