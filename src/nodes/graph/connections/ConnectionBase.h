#pragma once

#include "scripting/language/objects/ScriptingObject.h"

namespace nodalis
{
class DspNetwork;
class NodeBase;
class Parameter;

/** What a script is given for one connection: its ends, and a way to remove it. It reads everything from the tree, so it
    goes stale, never dangling, when the connection or its nodes go.
*/
class ConnectionBase final : public vexa::ConstScriptingObject
{
public:
    ConnectionBase (DspNetwork*, const juce::ValueTree& connection);

    juce::Identifier getObjectName() const override { return "Connection"; }
    bool objectExists() const override { return data.getParent().isValid(); }
    bool objectDeleted() const override { return ! data.getParent().isValid(); }

    juce::var getTarget() const;

    /** The node that owns the list, or with signalSource the node whose signal drives it. */
    juce::var getSourceNode (bool signalSource) const;

    void disconnect();
    bool isConnected() const { return data.getParent().isValid(); }
    int getConnectionType() const noexcept { return connectionType; }

    /** The block size that the container around both ends last processed. */
    int getUpdateRate() const;

private:
    juce::WeakReference<DspNetwork> network;
    juce::WeakReference<NodeBase> sourceNode, signalSourceNode, commonContainer;
    int connectionType = 0;
    juce::ValueTree data;
    juce::WeakReference<Parameter> target;
};

/** The first of a and its ancestors that holds b below it, or an invalid tree. */
juce::ValueTree findCommonParentTree (const juce::ValueTree& a, const juce::ValueTree& b);

/** The node whose signal drives what this one sends: itself, unless it is a cable node, whose value comes from the
    source that drives its first parameter. Null for a cable node that nothing drives, and for a loop of cables.
*/
NodeBase* findSignalSourceNode (NodeBase*);
} // namespace nodalis
