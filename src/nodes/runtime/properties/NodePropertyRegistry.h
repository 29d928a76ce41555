#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <mutex>

namespace nodalis
{
/** Where node types announce what they are, as their objects are made. Any thread but the audio thread.

    All instances of the plug-in share one, which lives for as long as somebody holds a Handle.
*/
class NodePropertyRegistry
{
public:
    using Handle = juce::SharedResourcePointer<NodePropertyRegistry>;

    void addNodeId (const juce::Identifier& nodeId, const juce::Identifier& flag);

    /** The ids that have this flag, each once. */
    juce::Array<juce::Identifier> getNodeIds (const juce::Identifier& flag) const;

    /** Records that this parameter of a node type takes its modulation unnormalised. */
    void addToIdList (const juce::Identifier& nodeId, const juce::Identifier& parameterId);
    juce::Array<juce::Identifier> getIdList (const juce::Identifier& nodeId) const;

    /** Records the namespace of the logics that a node type's "Mode" chooses from, such as "smoothers". */
    void addModeNamespace (const juce::Identifier& nodeId, const juce::String& namespaceName);

    /** Empty for a type without one. */
    juce::String getModeNamespace (const juce::Identifier& nodeId) const;

private:
    using Lists = std::map<juce::String, juce::Array<juce::Identifier>>;

    juce::Array<juce::Identifier> find (const Lists&, const juce::Identifier& key) const;

    mutable std::mutex lock; // the instances of the plug-in share it, and make their nodes on threads of their own
    Lists flagLists, idLists;
    std::map<juce::String, juce::String> modeNamespaces;
};
} // namespace nodalis
