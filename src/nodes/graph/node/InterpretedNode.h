#pragma once

#include "nodes/graph/connections/ConnectionSourceManager.h"
#include "nodes/graph/node/NodeBase.h"
#include "nodes/runtime/SingleWrapper.h"
#include "nodes/runtime/factory/FactoryBase.h"

namespace nodalis
{
class OpaqueNodeDataHolder;

/** Deletes a data holder where its class is known. */
struct OpaqueNodeDataHolderDeleter
{
    void operator() (OpaqueNodeDataHolder*) const noexcept;
};
namespace data::pimpl
{
class dynamic_base;
}

namespace HostHelpers
{
/** Gives the node no data objects of any type. A node that runs an embedded network uses the data of its network's
    processor, so the tree is not read.
*/
void setNumDataObjectsFromValueTree (OpaqueNode&, const juce::ValueTree& nodeTree) noexcept;
} // namespace HostHelpers

/** A node that hosts signal code, whose parameters it makes from the code's own descriptions. */
class WrapperNode : public NodeBase
{
public:
    using NodeBase::NodeBase;

    /** Makes a Parameter for each description, over the stored tree of that id or a new one. A stored list in another
        order keeps its values and records an error.
    */
    void initParameterData (const NodeParameterDataList&);

    /** The slot that binds the hosted object's data, for its editor. Null if it has none. */
    data::pimpl::dynamic_base* getDataSlot() const noexcept { return dataSlot; }

    /** Connects the switch output of that index (the source info) to the target: an entry in that output's
        "Connections", found or appended. An index past the outputs, or an output without a list, makes no entry.
    */
    juce::var addConnectionTo (const juce::var& sourceInfo, Parameter* target) override;

    /** Set by the creator: it points into the hosted object, and lives as long as that. */
    data::pimpl::dynamic_base* dataSlot = nullptr;
};

/** A node whose output drives parameters of other nodes through its "ModulationTargets". */
class ModulationSourceNode : public WrapperNode, public ConnectionSourceManager
{
public:
    ModulationSourceNode (DspNetwork*, juce::ValueTree);
    ~ModulationSourceNode() override;

    /** The holder that the runtime target goes into. A source without an output has none, and builds no target. */
    virtual parameter::dynamic_base_holder* getParameterHolder() { return nullptr; }

    /** Whether values lie in 0 to 1, to be moved into each target's range. */
    virtual bool isUsingNormalisedRange() const = 0;

    void rebuildConnections() override;

    /** Through a switch output when the node has "SwitchTargets", else a target of "ModulationTargets". */
    juce::var addConnectionTo (const juce::var& sourceInfo, Parameter* target) override;

    /** Made, at the end of the node's tree, if missing. */
    juce::ValueTree getModulationTargetTree();

protected:
    /** The base's prepare and the connections first, then the hosted code; an error of any is recorded for the node. */
    void prepareWithHosted (PrepareSpecs, OpaqueNode&);
};

/** The part of the three interpreted nodes that owns the hosted object. */
template <typename T>
class InterpretedNodeBase
{
public:
    /** A factory that filled the node is told first, and a library releases what it made; then the data holder goes, then
        the node with the object that it still holds. */
    virtual ~InterpretedNodeBase()
    {
        if (factory != nullptr && ! getOpaqueNode().isEmpty())
            factory->deInitOpaqueNode (getOpaqueNode());

        dataHolder.reset();
    }

    OpaqueNode& getOpaqueNode() noexcept
    {
        if constexpr (std::same_as<T, OpaqueNode>)
            return obj;
        else
            return obj.getOpaqueNode();
    }

    const OpaqueNode& getOpaqueNode() const noexcept { return const_cast<InterpretedNodeBase*> (this)->getOpaqueNode(); }
    const NodeTraits& getHostedTraits() const noexcept { return getOpaqueNode().getTraits(); }

    /** The hosted initialise, with the node that hosts it: once the object is made, before postInit(). */
    void initialiseHosted (NodeContext& hostingNode) { obj.initialise (hostingNode); }

    /** What the hosted code describes, through the wrapper where there is one. */
    NodeParameterDataList getHostedParameters()
    {
        NodeParameterDataList list;

        if constexpr (std::same_as<T, OpaqueNode>)
        {
            for (const auto& parameter : obj.getParameters())
                list.add (parameter);
        }
        else
            obj.createParameters (list);

        return list;
    }

    /** What the graph editor shows below the node. */
    enum class ExtraComponent
    {
        None,
        ModulationDragger, ///< A handle to drag the output from.
        DataEditor,        ///< An editor for each data slot of the hosted compiled node.
        DataEditorWithDragger
    };

    /** Gives a hosted compiled node a data slot for each object that it declares, replacing the slots it had, and
        chooses what the editor shows. The holder, or null if the node declares no data.
    */
    plyx::ExternalDataHolder* setupDataEditor (NodeBase& hostingNode, bool withDragArea);

    ExtraComponent extraComponent = ExtraComponent::None;

    /** The factory whose code fills the hosted node, kept alive as long as the node. */
    std::shared_ptr<dll::FactoryBase> factory;
    T obj;

    /** The slots of a compiled node's data objects, if it declares any. */
    std::unique_ptr<OpaqueNodeDataHolder, OpaqueNodeDataHolderDeleter> dataHolder;
};

/** An audio node: hosted code without an output, behind a bypass switch. */
class InterpretedNode final : public WrapperNode, public InterpretedNodeBase<bypass::simple<OpaqueNode>>
{
public:
    InterpretedNode (DspNetwork*, juce::ValueTree);
    ~InterpretedNode() override;

    void process (const ProcessDataDyn&) noexcept override;
    void processFrame (Frame) noexcept override;
    void processMonoFrame (std::span<float, 1>) noexcept override;
    void processStereoFrame (std::span<float, 2>) noexcept override;
    void handleVexaEvent (vexa::VexaEvent&) noexcept override;
    void reset() noexcept override;
    void prepare (PrepareSpecs) override;
    void setBypassed (bool) override;
    void setNonRealtime (bool isNonRealtime) noexcept override { getOpaqueNode().setNonRealtime (isNonRealtime); }

    bool isProcessingVexaEvent() const override { return getHostedTraits().isProcessingVexaEvent; }
    bool isPolyphonic() const override { return getHostedTraits().isPoly; }
    juce::String getNodeDescription() const override { return getHostedTraits().description; }
    NodeParameterDataList createInternalParameterList() override { return getHostedParameters(); }
    void* getObjectPtr() override { return getOpaqueNode().getObjectPtr(); }

    /** The creator's step after the hosted object is initialised: the parameters, over what the tree stores. */
    void postInit();
};

/** Hosted code with an output, which handleModulation() feeds, behind a bypass switch. */
class InterpretedModNode final : public ModulationSourceNode,
                                 public InterpretedNodeBase<bypass::simple<wrap::mod<parameter::dynamic_base_holder, OpaqueNode>>>
{
public:
    InterpretedModNode (DspNetwork*, juce::ValueTree);
    ~InterpretedModNode() override;

    void process (const ProcessDataDyn&) noexcept override;
    void processFrame (Frame) noexcept override;
    void processMonoFrame (std::span<float, 1>) noexcept override;
    void processStereoFrame (std::span<float, 2>) noexcept override;
    void handleVexaEvent (vexa::VexaEvent&) noexcept override;
    void reset() noexcept override;
    void prepare (PrepareSpecs) override;
    void setBypassed (bool) override;
    void setNonRealtime (bool isNonRealtime) noexcept override { getOpaqueNode().setNonRealtime (isNonRealtime); }

    parameter::dynamic_base_holder* getParameterHolder() override { return &obj.obj.holder; }
    bool isUsingNormalisedRange() const override { return getHostedTraits().isNormalisedModulation; }

    bool isProcessingVexaEvent() const override { return getHostedTraits().isProcessingVexaEvent; }
    bool isPolyphonic() const override { return getHostedTraits().isPoly; }
    juce::String getNodeDescription() const override { return getHostedTraits().description; }
    NodeParameterDataList createInternalParameterList() override { return getHostedParameters(); }
    void* getObjectPtr() override { return getOpaqueNode().getObjectPtr(); }

    void postInit();

private:
    void forwardModulation() noexcept { obj.obj.forwardModulation(); }
};

/** A control node, whose hosted code carries its own output. It has no bypass. */
class InterpretedCableNode final : public ModulationSourceNode, public InterpretedNodeBase<OpaqueNode>
{
public:
    InterpretedCableNode (DspNetwork*, juce::ValueTree);
    ~InterpretedCableNode() override;

    void process (const ProcessDataDyn&) noexcept override;
    void processFrame (Frame) noexcept override;
    void handleVexaEvent (vexa::VexaEvent&) noexcept override;
    void reset() noexcept override {}
    void prepare (PrepareSpecs) override;
    void setNonRealtime (bool isNonRealtime) noexcept override { getOpaqueNode().setNonRealtime (isNonRealtime); }

    /** The hosted code's, or null. */
    parameter::dynamic_base_holder* getParameterHolder() override;
    bool isUsingNormalisedRange() const override { return getHostedTraits().isNormalisedModulation; }

    bool isProcessingVexaEvent() const override { return getHostedTraits().isProcessingVexaEvent; }
    bool isPolyphonic() const override { return getHostedTraits().isPoly; }
    juce::String getNodeDescription() const override { return getHostedTraits().description; }
    NodeParameterDataList createInternalParameterList() override { return getHostedParameters(); }
    void* getObjectPtr() override { return getOpaqueNode().getObjectPtr(); }

    void postInit();
};
} // namespace nodalis
