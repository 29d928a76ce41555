#pragma once

#include "data/ComplexDataUIBase.h"
#include "nodes/graph/network/DspNetwork.h"
#include "nodes/runtime/OpaqueNode.h"

namespace nodalis::dll
{
class FactoryBase;
}

namespace nodalis
{
/** Holds a network's compiled counterpart in an opaque node, and stands for its parameters.

    Parameter ids come from the graph's root, since the compiled node knows only indices; the count is the compiled
    node's. The holder keeps the last value set for every parameter, so that switching back to the graph moves them over.
    Any thread may set a parameter; the network calls the rest under its lock.
*/
class DspNetwork::ProjectNodeHolder final : public vexa::ScriptParameterHandler, private vexa::ComplexDataUIUpdaterBase::EventListener
{
public:
    explicit ProjectNodeHolder (DspNetwork&);
    ~ProjectNodeHolder() override;

    /** Fills the node from each entry of the factory whose id is the network's "ID"; the last one decides. The holder
        keeps the factory alive for as long as it holds the node.
    */
    void init (std::shared_ptr<dll::FactoryBase>);

    bool isLoaded() const noexcept { return loaded; }
    bool isEnabled() const noexcept { return enabled; }

    /** Nothing unless loaded. Enabling prepares the node with the network's specs if it has been prepared. The values
        move to the handler that becomes active; a source without parameters moves none.
    */
    void setEnabled (bool shouldBeEnabled);

    /** Prepares and then resets the node. The node is ready once this has returned, and not while an Error from it
        stands.
    */
    void prepare (const PrepareSpecs&);

    /** Whether the node took the last specs it was given; a preparation of the network that failed before the node's
        turn withdraws them too. The network renders the node only while it is ready.
    */
    bool isReady() const noexcept { return ready; }
    void setNotReady() noexcept { ready = false; }

    /** Audio thread. Measures the block for the root while the network profiles. */
    void process (const ProcessDataDyn&) noexcept;

    bool handleModulation (double& value) noexcept;

    OpaqueNode& getNode() noexcept { return node; }

    // ScriptParameterHandler
    int getNumParameters() const override;
    juce::Identifier getParameterId (int index) const override;
    int getParameterIndex (const juce::Identifier&) const override;
    void setParameter (int index, float value) override;
    float getParameter (int index) const override;

private:
    /** Passes the network's data objects to the node, each under its write lock, and again whenever their content
        changes.
    */
    void sendExternalData();
    void onComplexDataEvent (vexa::ComplexDataUIUpdaterBase::EventType, juce::var) override;

    struct DataObject
    {
        vexa::ComplexDataUIBase::Ptr object;
        plyx::ExternalData::DataType type;
        int index;
    };

    DspNetwork& network;
    std::shared_ptr<dll::FactoryBase> factory;
    OpaqueNode node;
    std::unique_ptr<std::atomic<float>[]> lastValues;
    std::vector<DataObject> dataObjects;
    int numValues = 0;
    bool loaded = false;
    std::atomic<bool> enabled { false }, ready { false };
};
} // namespace nodalis
