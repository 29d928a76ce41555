#pragma once

#include "base/valuetree/Listeners.h"
#include "nodes/runtime/parameter/DynamicParameter.h"

namespace nodalis
{
class DspNetwork;
class NodeBase;
class Parameter;

/** The list of "Connection" trees through which one source drives parameters: a modulation output, or a container's
    macro parameter. It binds each connection to its target, keeps the target's "Automated" true while a connection is
    bound to it, drops a connection whose node leaves the network, and has its owner rebuild the runtime target.

    For the thread that edits the network.
*/
class ConnectionSourceManager
{
public:
    ConnectionSourceManager (DspNetwork*, const juce::ValueTree& connectionList);
    virtual ~ConnectionSourceManager();

    /** The owner calls this at the end of its construction. */
    void initConnectionSourceListeners();

    /** The owner makes its runtime target anew from the list. */
    virtual void rebuildConnections() = 0;

    bool isConnectedTo (const Parameter&) const;

    /** Adds a "Connection" to the target, unless it is driven already, and gives a script object for it. */
    juce::var addTarget (Parameter& target);

    /** The list's entry for that target; a new one if there is none. */
    static juce::ValueTree getOrCreateConnection (juce::ValueTree list, const juce::String& nodeId, const juce::String& parameterId,
                                                  juce::UndoManager*);
    juce::ValueTree getConnectionList() const { return connectionList; }

    /** The target that forwards to every connection of the list, or null if it is empty or one connection is broken.

        With scaled, values are taken as lying in the range of the list's parent tree and are moved into each target's range.
    */
    static parameter::dynamic_base::Ptr createConnectionTarget (NodeBase& source, const juce::ValueTree& connectionList, bool scaled);

    /** The node that the list's first connection drives, or null. */
    static NodeBase* findFirstTargetNode (NodeBase& source, const juce::ValueTree& connectionList);

    /** The tree itself if it is a "Node", else its closest ancestor that is. */
    static juce::ValueTree findEnclosingNodeTree (const juce::ValueTree&);

    /** Keeps one connection bound to its target. */
    class CableRemoveListener
    {
    public:
        CableRemoveListener (ConnectionSourceManager&, const juce::ValueTree& connection, const juce::ValueTree& sourceNode);

        ~CableRemoveListener();

        /** False while the target is not there yet. */
        bool initListeners();

        /** Lets the target go, clearing its "Automated" unless another bound connection still drives it. */
        void unbind();

        juce::ValueTree getConnectionTree() const { return connection; }
        juce::ValueTree getTargetParameterTree() const { return targetParameter; }

    private:
        void removeConnection (const juce::ValueTree& removedTree);

        ConnectionSourceManager& manager;
        juce::ValueTree connection, sourceNode, targetNode, targetParameter;
        vexa::valuetree::RemoveListener targetRemoveListener, sourceRemoveListener;
        vexa::valuetree::PropertyListener rangeListener;
        bool bound = false;

        JUCE_DECLARE_WEAK_REFERENCEABLE (CableRemoveListener)
    };

protected:
    juce::WeakReference<DspNetwork> network;
    bool initialised = false;

private:
    juce::ValueTree connectionList;
    juce::OwnedArray<CableRemoveListener> listeners;

    /** Unbound, but kept until the next change: one of them may be the listener whose callback removed its connection. */
    juce::OwnedArray<CableRemoveListener> retired;
    vexa::valuetree::ChildListener childListener;
};
} // namespace nodalis
