#pragma once

#include "base/valuetree/Listeners.h"
#include "nodes/runtime/parameter/DynamicParameter.h"
#include "nodes/runtime/properties/NodeProperty.h"

#include <memory>
#include <vector>

namespace nodalis::parameter
{
/** The outputs of a control node that has a number of them (envelopes, XY pads, slider banks). Their count is the
    node property "NumParameters"; each output is a "SwitchTarget" of the node's "SwitchTargets" tree, whose
    "Connections" say what it drives.

    Values go out on any thread, the audio thread included. Everything else belongs to the thread that edits the
    network: the output list is replaced under a lock that the senders honour, and the old one is freed there.
*/
class dynamic_list
{
public:
    /** One output: its "SwitchTarget" tree, and the holder that forwards its values to what it is connected to. */
    class MultiOutputSlot
    {
    public:
        /** Makes the "Connections" child if it is missing and binds it, where the node can be connected. */
        MultiOutputSlot (NodeContext& node, const juce::ValueTree& switchTarget);
        ~MultiOutputSlot();

        dynamic_base_holder& getHolder() noexcept { return *holder; }
        juce::ValueTree getSwitchTarget() const { return switchTarget; }

        /** Whether it holds connections while its holder has no target: their nodes are not there yet. */
        bool isWaitingForTargets() const;

        /** Whether one of its connections drives that "Parameter" tree. */
        bool isConnectedTo (const juce::ValueTree& parameterTree) const;

    private:
        juce::ValueTree switchTarget;
        juce::WeakReference<NodeContext> parentNode;
        juce::ReferenceCountedObjectPtr<dynamic_base_holder> holder;
        std::unique_ptr<NodeContext::OutputConnections> connections;
    };

    dynamic_list();
    ~dynamic_list();

    /** Binds the list to the node's tree and its "NumParameters", and makes the outputs that the tree holds. An old
        "ModulationTargets" child goes. Outputs whose targets do not exist yet are made again before the network's
        next prepare.
    */
    void initialise (NodeContext&);

    /** The node that the list was initialised with; null before that or once it has gone. */
    NodeContext* getParentNode() const noexcept { return parentNode.get(); }

    /** Any thread. */
    int getNumOutputs() const noexcept { return numOutputs.load(); }

    /** Stores "NumParameters" (through the network's undo manager with useUndo) and makes or drops outputs at the end
        to match it.
    */
    void setNumOutputs (int newNumOutputs, bool useUndo = true);

    /** Keeps the value as the output's last and sends it. Any thread; nothing while the outputs are replaced, or for an
        index past them.
    */
    void call (int index, double value) noexcept;

    /** The last value sent on that output, or 0. */
    double getLastValue (int index) const noexcept;

    /** Null past the end. For the thread that edits the network. */
    MultiOutputSlot* getOutput (int index) const noexcept;

    /** Makes every output anew from "SwitchTargets", each starting at its last value. False while an output holds
        connections whose nodes are not there yet.
    */
    bool rebuildMultiOutputSlots();

private:
    struct Outputs
    {
        std::vector<std::unique_ptr<MultiOutputSlot>> slots;
        std::unique_ptr<std::atomic<double>[]> lastValues;
        int numLastValues = 0;
    };

    void updateNumOutputs();

    juce::WeakReference<NodeContext> parentNode;
    juce::ValueTree switchTargets;
    NodePropertyT<int> numParameters { "NumParameters", 0 };
    vexa::valuetree::ChildListener switchTargetListener;
    bool rebuilding = false;

    mutable vexa::SpinReadWriteLock outputLock;
    std::unique_ptr<Outputs> outputs;
    std::atomic<int> numOutputs { 0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (dynamic_list)
    JUCE_DECLARE_NON_COPYABLE (dynamic_list)
};
} // namespace nodalis::parameter
