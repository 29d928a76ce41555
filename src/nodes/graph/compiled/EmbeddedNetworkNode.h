#pragma once

#include "nodes/graph/network/DspNetwork.h"
#include "nodes/runtime/VexaDspBase.h"

namespace nodalis
{
class InterpretedModNode;
class InterpretedNode;

/** What a node hosts that runs a whole network nested inside its own: audio, events, modulation and the root's
    parameters pass through to the nested network, or to its compiled node while that network is frozen.

    It has no description, is never polyphonic (the nested network follows the outer one), and takes any channel count.
    Data that arrives before the network is set waits until it is.
*/
class EmbeddedNetworkNode : public VexaDspBase
{
public:
    static constexpr NodeTraits traits { .id = "embedded_network" };

    EmbeddedNetworkNode() = default;

    void setNetwork (DspNetwork*);
    DspNetwork* getNetwork() const noexcept { return network.get(); }

    /** One description for each parameter of the nested root, in stored order, each forwarding its index. */
    void createParameters (NodeParameterDataList&);

    /** Points the tempo syncer's public modulation target at the nested network while that prepares. */
    void prepare (const PrepareSpecs&);
    void reset() noexcept;
    void process (const ProcessDataDyn&) noexcept;
    void processFrame (Frame) noexcept;
    void handleVexaEvent (vexa::VexaEvent&) noexcept;
    bool handleModulation (double& value) noexcept;
    void setExternalData (const plyx::ExternalData&, int slotIndex);

    /** Sets parameter n of the nested network's active parameter handler. */
    void setParameter (int index, double value);

private:
    struct ParameterSetter
    {
        EmbeddedNetworkNode* node;
        int index;
    };

    juce::Array<std::pair<plyx::ExternalData, int>> pendingData;
    DspNetwork::Ptr network;
    std::vector<std::unique_ptr<ParameterSetter>> setters;
};

/** Build a node over the node's tree that runs the network of the stored tree nested inside the parent, with an
    output (the nested network's modulation value) or without. A stored tree that is not valid makes no nested network
    and records an initialisation error for the node, which silences the outer network as any error does, so that its
    input passes unchanged: without the error, the loss of the stored network would go unseen, the node passing its
    input as though it ran it.
*/
InterpretedModNode* createEmbeddedModNode (DspNetwork* parent, juce::ValueTree nodeTree, const juce::ValueTree& networkTree, bool dataFlag);
InterpretedNode* createEmbeddedNode (DspNetwork* parent, juce::ValueTree nodeTree, const juce::ValueTree& networkTree, bool dataFlag);
} // namespace nodalis
