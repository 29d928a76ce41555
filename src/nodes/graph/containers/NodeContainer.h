#pragma once

#include "nodes/graph/connections/ConnectionSourceManager.h"
#include "nodes/graph/node/NodeBase.h"
#include "nodes/graph/node/Parameter.h"
#include "scripting/language/objects/ObjectInterfaces.h"

namespace nodalis
{
/** What every container adds to its node: the children, which follow the "Nodes" tree, and the macro parameters,
    which follow "Parameters". The child list that the audio thread reads changes only under the network's write lock.
*/
class NodeContainer : public vexa::AssignableObject
{
public:
    /** A parameter of the container that drives parameters of its children through its "Connections". */
    class MacroParameter final : public Parameter, public ConnectionSourceManager
    {
    public:
        MacroParameter (NodeBase* container, const juce::ValueTree& parameterTree);
        ~MacroParameter() override;

        /** The given target goes behind the holder, which stays the parameter's own target. */
        void setDynamicParameter (parameter::dynamic_base::Ptr) override;
        void rebuildConnections() override;

        /** Whether the knob of the parameter is a source of new connections, so that a rebuilt knob stays one. */
        bool isInEditMode() const noexcept { return editMode; }
        void setEditMode (bool on) noexcept { editMode = on; }

    private:
        bool editMode = false;
        juce::ReferenceCountedObjectPtr<parameter::dynamic_base_holder> holder;
        vexa::valuetree::PropertyListener rangeListener;
    };

    explicit NodeContainer (NodeBase& self);
    ~NodeContainer() override;

    NodeBase& asNode() noexcept { return self; }

    /** Made if missing. */
    juce::ValueTree getNodeTree();

    /** Once, by each container's constructor. The existing children are made at once. */
    void attachTreeListeners (bool withParameterListener);

    /** Stores what it was given, then prepares each child; an error of one child is recorded for it, and the rest go on. */
    void prepareChildren (PrepareSpecs);
    void resetChildren() noexcept;

    /** The container first, then each child's forEach(). */
    bool visitChildren (const std::function<bool (NodeBase::WeakPtr)>&);

    /** Every node below, depth first. */
    juce::Array<NodeBase::WeakPtr> collectDescendants() const;

    /** Whether what lies inside runs per voice: the parent container's answer, else the root network's polyphony. */
    bool isPolyphonicContext() const;

    std::span<NodeBase* const> getChildren() const noexcept { return { children.data(), children.size() }; }

    /** True where the type makes its own parameter list and takes no macro parameters. */
    virtual bool parametersAreFixed() const { return false; }

    /** The header colour as ARGB; transparent for a container without one of its own. */
    virtual juce::uint32 getContainerColour() const { return 0; }
    virtual int getChildBlockSize() const { return receivedSpecs.blockSize; }
    virtual double getChildSampleRate() const { return receivedSpecs.sampleRate; }

    /** A parameter over each of the node's built-in descriptions, over the stored tree of that name or a new one. */
    void createBuiltInParameters();

    /** Throws unless the specs are for blocks at the network's own rate, as containers need that cut blocks at events
        or change the rate.
    */
    void checkBlocksAtNetworkRate (const PrepareSpecs&) const;

    /** What the container was last given to prepare; empty before. */
    const PrepareSpecs& getReceivedSpecs() const noexcept { return receivedSpecs; }

    /** Prepares the container again with what it was last given, under the network's write lock, when what its
        children get has changed (bypass, block size, factor); then the network's pending functions run. Nothing
        before the first prepare.
    */
    void prepareAgain();

    /** Makes a connection from the macro parameter of that id. Void if there is none. */
    juce::var connectMacroParameter (const juce::var& sourceInfo, Parameter* target);

    // Scripts: container[i] = node, and container[i].
    void assign (int index, const juce::var& value) override;
    juce::var getAssignedValue (int index) const override;
    int toIndex (const juce::var& subscript) const override;

protected:
    PrepareSpecs receivedSpecs;

private:
    void childTreeChanged (const juce::ValueTree& child, bool wasAdded);
    void parameterTreeChanged (const juce::ValueTree& child, bool wasAdded);
    void refreshChannelLayout();

    NodeBase& self;

    /** What the audio thread walks: swapped under the write lock. */
    std::vector<NodeBase*> children;
    NodeBase::List ownedChildren;
    vexa::valuetree::ChildListener nodeListener, parameterListener;
};

/** A container whose children run one after the other. */
class SerialNode : public NodeBase, public NodeContainer
{
public:
    /** The serial pass: every call goes to each child in list order, on the same block or frame, so each child
        sees what the one before it left. No state but the container it walks; audio thread.
    */
    class DynamicSerialProcessor
    {
    public:
        void initialise (NodeContainer& c) noexcept { container = &c; }

        void process (const ProcessDataDyn&) noexcept;
        void processMonoFrame (std::span<float, 1>) noexcept;
        void processStereoFrame (std::span<float, 2>) noexcept;

        /** The frame to each child's processFrame, which takes the widths that it can. */
        void processFrame (Frame) noexcept;
        void reset() noexcept;
        void handleVexaEvent (vexa::VexaEvent&) noexcept;

    private:
        std::span<NodeBase* const> children() const noexcept;

        NodeContainer* container = nullptr;
    };

    SerialNode (DspNetwork*, juce::ValueTree);

    /** The node's own prepare, then the children's with what getChildBlockSize and getChildSampleRate give. */
    void prepare (PrepareSpecs) override;

    bool forEach (const std::function<bool (WeakPtr)>& f) override { return visitChildren (f); }
    juce::var addConnectionTo (const juce::var& sourceInfo, Parameter* target) override
    {
        return connectMacroParameter (sourceInfo, target);
    }

protected:
    DynamicSerialProcessor serial;
};

/** "chain": each child on the same block in turn. */
class ChainNode final : public SerialNode
{
public:
    ChainNode (DspNetwork*, juce::ValueTree);

    void process (const ProcessDataDyn&) noexcept override;
    void processFrame (Frame) noexcept override;
    void processMonoFrame (std::span<float, 1>) noexcept override;
    void processStereoFrame (std::span<float, 2>) noexcept override;
    void handleVexaEvent (vexa::VexaEvent&) noexcept override;

    /** A bypassed chain resets nothing, as it processes nothing. */
    void reset() noexcept override;
    void prepare (PrepareSpecs) override;
    juce::String getNodeDescription() const override { return "A container for serial processing of nodes"; }
};

/** "modchain": its children make control signals on a buffer of its own, and the audio passes untouched. */
class ModulationChainNode final : public SerialNode
{
public:
    ModulationChainNode (DspNetwork*, juce::ValueTree);

    void process (const ProcessDataDyn&) noexcept override;
    void processFrame (Frame) noexcept override;
    void handleVexaEvent (vexa::VexaEvent&) noexcept override;
    void reset() noexcept override { serial.reset(); }
    void prepare (PrepareSpecs) override;
    int getChildBlockSize() const override { return std::max (1, receivedSpecs.blockSize); }
    juce::String getNodeDescription() const override { return "a serial chain optimized for modulation sources"; }
    juce::uint32 getContainerColour() const override { return 0xffbe952c; }

private:
    std::vector<float> modulationBuffer;
};

/** A container whose children each have their own view of the signal. */
class ParallelNode : public NodeBase, public NodeContainer
{
public:
    ParallelNode (DspNetwork*, juce::ValueTree);

    bool forEach (const std::function<bool (WeakPtr)>& f) override { return visitChildren (f); }
    juce::var addConnectionTo (const juce::var& sourceInfo, Parameter* target) override
    {
        return connectMacroParameter (sourceInfo, target);
    }
};

/** "split": every active child on a copy of the input, and the outputs summed. */
class SplitNode final : public ParallelNode
{
public:
    SplitNode (DspNetwork*, juce::ValueTree);

    void process (const ProcessDataDyn&) noexcept override;
    void processFrame (Frame) noexcept override;
    void processMonoFrame (std::span<float, 1>) noexcept override;
    void processStereoFrame (std::span<float, 2>) noexcept override;
    void handleVexaEvent (vexa::VexaEvent&) noexcept override;
    void reset() noexcept override { resetChildren(); }
    void prepare (PrepareSpecs) override;
    juce::String getNodeDescription() const override { return "Processes each node independently and sums up the output."; }

private:
    /** The split frame pass: the first child renders the frame in place, every later one a fresh copy of the
        input, which is added on. Every child is called, whatever its bypass.
    */
    template <size_t NumChannels>
    void splitFrame (std::span<float, NumChannels>) noexcept;

    std::vector<float> savedInput, workBuffer;
};

/** "multi": each child on its own group of channels. */
class MultiChannelNode final : public ParallelNode
{
public:
    MultiChannelNode (DspNetwork*, juce::ValueTree);

    void process (const ProcessDataDyn&) noexcept override;
    void processFrame (Frame) noexcept override;
    void handleVexaEvent (vexa::VexaEvent&) noexcept override;
    void reset() noexcept override { resetChildren(); }
    void prepare (PrepareSpecs) override;
    juce::String getNodeDescription() const override { return "Process every channel with a different child node"; }

private:
    std::array<juce::Range<int>, ProcessDataDyn::maxNumChannels> channelRanges {};
};

/** "branch": only the child that "Index" chooses. */
class BranchNode final : public ParallelNode
{
public:
    BranchNode (DspNetwork*, juce::ValueTree);

    void process (const ProcessDataDyn&) noexcept override;
    void processFrame (Frame) noexcept override;
    void handleVexaEvent (vexa::VexaEvent&) noexcept override;
    void reset() noexcept override { resetChildren(); }
    void prepare (PrepareSpecs) override;
    juce::String getNodeDescription() const override { return "Processes a single child based on the branch index"; }

    bool parametersAreFixed() const override { return true; }
    NodeParameterDataList createInternalParameterList() override;

    void setIndex (double value) noexcept;

private:
    NodeBase* getCurrentChild() const noexcept;

    std::atomic<int> currentIndex { 0 };
    vexa::valuetree::ChildListener indexRangeListener;
};
} // namespace nodalis
