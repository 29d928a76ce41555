#pragma once

#include "nodes/graph/node/InterpretedNode.h"
#include "nodes/graph/routing/GlobalRoutingManager.h"
#include "nodes/runtime/properties/NodeProperty.h"
#include "nodes/runtime/voices/PolyData.h"

namespace nodalis::routing
{
/** The base of the global send and receive nodes: the signal slot named by "Connection", in the manager of the
    network's controller.

    Connecting and preparing are for the thread that edits the network; the audio thread tries the connection lock and
    skips routing for a block while another thread holds it.
*/
class GlobalRoutingNodeBase : public WrapperNode, public GlobalRoutingManager::SelectableTargetBase
{
public:
    /** Its slot selector and level meter in the graph. */
    class Editor;

    GlobalRoutingNodeBase (DspNetwork*, juce::ValueTree, bool isSendNode);
    ~GlobalRoutingNodeBase() override;

    /** A send node, rather than a receive node. */
    bool isSource() const noexcept { return source; }

    /** Raises the frame error for a block size of 1; otherwise connects with the new specs. */
    void prepare (PrepareSpecs) override;

    juce::String getNodeDescription() const override { return "Send the signal anywhere in Vexa!"; }

    /** Empty when the node is connected as it should be, else why not. */
    juce::String getConnectionResult() const { return lastResult; }

    /** Null while unconnected. */
    GlobalRoutingManager::Signal* getSignal() const noexcept { return signal.get(); }

    /** The slot, held, for a view on another thread than the one that connects. Not for the audio thread. */
    GlobalRoutingManager::Signal::Ptr readSignal() const;
    const GlobalRoutingManager::Ptr& getManager() const noexcept { return manager; }

    /** The gain of "Value", for a level meter. */
    virtual float getGain() const noexcept = 0;

    void selectCallback (juce::Component*) override {}
    juce::String getTargetId() const override;

protected:
    /** The concrete node calls this once its parameters exist. */
    void initConnection();

    /** Audio thread. False while another thread changes the connection. */
    bool tryReadConnection (const std::function<void (GlobalRoutingManager::Signal&)>&) const noexcept;

    mutable vexa::SpinReadWriteLock connectionLock;

private:
    void setConnection (const juce::String& slotId);
    void leaveSignal (bool isGoing);
    juce::String connectToSignal();

    const bool source;
    GlobalRoutingManager::Signal::Ptr signal;
    const GlobalRoutingManager::Ptr manager;
    NodePropertyT<juce::String> connection;
    // Not empty, which reads as a success: a node that never connected would show as connected.
    juce::String lastResult = "Unconnected";

    JUCE_DECLARE_WEAK_REFERENCEABLE (GlobalRoutingNodeBase)
};

/** Writes its block, times "Value", into its slot, and passes it on unchanged. Only the slot's first sender writes. */
class GlobalSendNode final : public GlobalRoutingNodeBase
{
public:
    static constexpr auto nodeId = "global_send";

    GlobalSendNode (DspNetwork*, juce::ValueTree);

    float getGain() const noexcept override { return gain.load(); }

    void process (const ProcessDataDyn&) noexcept override;
    void processFrame (Frame) noexcept override {}
    void reset() noexcept override;
    NodeParameterDataList createInternalParameterList() override;

    void setValue (double value) noexcept { gain = (float) value; }

private:
    std::atomic<float> gain { 1.0f };
};

/** Adds its slot's block, times "Value", to its own. A receiver that runs smaller blocks than the sender reads the slot's
    block piece by piece; the form for every voice starts each voice's reading at the time of its note-on.
*/
template <int NumVoices>
class GlobalReceiveNode final : public GlobalRoutingNodeBase
{
public:
    static constexpr auto nodeId = "global_receive";

    GlobalReceiveNode (DspNetwork*, juce::ValueTree);

    bool isPolyphonic() const override { return NumVoices > 1; }
    bool isProcessingVexaEvent() const override { return NumVoices > 1; }
    float getGain() const noexcept override { return voices.getFirst().gain; }

    void prepare (PrepareSpecs) override;
    void process (const ProcessDataDyn&) noexcept override;
    void processFrame (Frame) noexcept override {}
    void reset() noexcept override;
    void handleVexaEvent (vexa::VexaEvent&) noexcept override;
    NodeParameterDataList createInternalParameterList() override;

    void setValue (double value) noexcept;

private:
    struct Voice
    {
        float gain = 1.0f;
        int offset = 0;
    };

    PolyData<Voice, NumVoices> voices;
    double eventTimeFactor = 1.0; ///< The network's rate over that of the module that runs it.
};

/** The network's end of a cable: "Value" sends into the cable, and what others send comes out of the node's output. */
class GlobalCableNode final : public ModulationSourceNode, public GlobalRoutingManager::CableTargetBase
{
public:
    static constexpr auto nodeId = "global_cable";

    /** Its cable selector, value meter and the strip that its output is dragged from. */
    class Editor;

    GlobalCableNode (DspNetwork*, juce::ValueTree);

    /** Leaves its cable, and removes the cables that nothing uses any more. */
    ~GlobalCableNode() override;

    void prepare (PrepareSpecs) override;
    void process (const ProcessDataDyn&) noexcept override {}
    void processFrame (Frame) noexcept override {}
    void reset() noexcept override {}
    NodeParameterDataList createInternalParameterList() override;

    parameter::dynamic_base_holder* getParameterHolder() override { return &output; }
    bool isUsingNormalisedRange() const override { return true; }

    /** Sends into the cable, which does not send it back here. */
    void setValue (double value);
    double getCurrentValue() const noexcept { return currentValue.load(); }

    GlobalRoutingManager::Cable* getCable() const noexcept { return cable.get(); }

    /** The cable, held, for a view on another thread than the one that connects. Not for the audio thread. */
    GlobalRoutingManager::Cable::Ptr readCable() const;
    const GlobalRoutingManager::Ptr& getManager() const noexcept { return manager; }

    // As the cable's target.
    void selectCallback (juce::Component*) override {}
    juce::String getTargetId() const override;
    void sendValue (double value) override { output.call (value); }
    juce::Path getTargetIcon() const override;

private:
    void setConnection (const juce::String& cableId);

    mutable vexa::SpinReadWriteLock connectionLock;
    GlobalRoutingManager::Cable::Ptr cable;
    const GlobalRoutingManager::Ptr manager;
    NodePropertyT<juce::String> connection;
    parameter::dynamic_base_holder output;
    std::atomic<double> currentValue { 0.0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (GlobalCableNode)
};
} // namespace nodalis::routing
