#pragma once

#include "base/valuetree/Listeners.h"
#include "nodes/runtime/NodeContext.h"
#include "nodes/runtime/NodeErrorList.h"
#include "nodes/runtime/PrepareSpecs.h"
#include "nodes/runtime/ProcessDataDyn.h"
#include "nodes/runtime/parameter/NodeParameterData.h"
#include "scripting/language/objects/ScriptingObject.h"

namespace nodalis
{
class CloneNode;
class DspNetwork;
class Parameter;

namespace parameter
{
class dynamic_base;
}

/** A node of a network that can be edited: a thin object over one "Node" tree, which holds all that is saved.

    The tree is the truth. Listeners on the thread that edits it (message or scripting thread) keep the object in step,
    and values reach the signal code at once. The audio thread calls only process(), the frame calls, handleVexaEvent()
    and reset(), under the network's read lock.
*/
class NodeBase : public vexa::ConstScriptingObject, public NodeContext
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<NodeBase>;
    using WeakPtr = juce::WeakReference<NodeBase>;
    using List = juce::ReferenceCountedArray<NodeBase>;

    /** Owns a set of nodes: a network, or what builds nodes for it elsewhere. */
    class Holder
    {
    public:
        virtual ~Holder();

        NodeBase* getRootNode() const noexcept { return rootNode.get(); }
        void setRootNode (NodeBase*);

        const List& getNodeList() const noexcept { return nodes; }

        /** Appends the node unless the list holds it already. */
        void addToNodeList (NodeBase* node) { nodes.addIfNotAlreadyThere (node); }

    protected:
        Ptr rootNode;
        List nodes;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Holder)
    };

    NodeBase (DspNetwork*, juce::ValueTree);
    ~NodeBase() override;

    // NodeContext
    juce::String getId() const override;
    juce::ValueTree getValueTree() const override { return data; }
    juce::UndoManager* getUndoManager() const override { return getNetworkUndoManager (false); }
    NodeContext* getParentContext() const override { return findParentNode(); }
    NodeErrorList& getErrorList() const override;
    plyx::ExternalDataHolder* getExternalDataHolder() const override;
    std::vector<HostedNode> findHostedNodes (const juce::String& path, bool includeUnused) const override;
    std::unique_ptr<OutputConnections> createOutputConnections (const juce::ValueTree& outputTree, parameter::dynamic_base_holder&) override;
    void addPostInitFunction (std::function<bool()>) override;

    /** Switches the node at run time, leaving "Bypassed" alone. Any thread. */
    void setBypassed (bool shouldBeBypassed) override;

    // The audio thread's calls.
    virtual void process (const ProcessDataDyn&) noexcept = 0;
    virtual void processFrame (Frame) noexcept = 0;
    virtual void processMonoFrame (std::span<float, 1> frame) noexcept { processFrame (frame); }
    virtual void processStereoFrame (std::span<float, 2> frame) noexcept { processFrame (frame); }
    virtual void handleVexaEvent (vexa::VexaEvent&) noexcept {}
    virtual void reset() noexcept = 0;

    /** Whether the host renders offline. A node that hosts code passes it on. Under the network's lock. */
    virtual void setNonRealtime (bool /*isNonRealtime*/) noexcept {}

    /** Under the network's write lock. Stores the specs and sends every parameter that no connection drives its value. */
    virtual void prepare (PrepareSpecs);

    /** Calls the function for this node, and a container for each node below it in order, until one answers true. */
    virtual bool forEach (const std::function<bool (WeakPtr)>&);

    virtual bool isProcessingVexaEvent() const { return false; }
    virtual juce::String getNodeDescription() const { return {}; }

    /** The parameters that the hosted signal code describes. */
    virtual NodeParameterDataList createInternalParameterList() { return {}; }

    /** Makes this node's output named by the source description drive the parameter. Void if it makes no connection. */
    virtual juce::var addConnectionTo (const juce::var& sourceInfo, Parameter* target);

    /** Told the time of the last block while the network measures its load. */
    virtual void setLastProcessedBlock (double /*cpuTime*/, int numSamples) { lastBlockSize = numSamples; }

    virtual bool isPolyphonic() const { return false; }
    virtual int getNumChannelsToProcess() const { return lastSpecs.numChannels; }

    /** The hosted signal code, for an editor, or null. */
    virtual void* getObjectPtr() { return nullptr; }

    /** The network that runs nested inside this node. If it has a compiled counterpart, the node property "Frozen"
        (true unless the tree has it already) switches between the two; an Error from switching is recorded for the node.
    */
    void setEmbeddedNetwork (DspNetwork*);
    DspNetwork* getEmbeddedNetwork() const;

    juce::Identifier getObjectName() const override { return "Node"; }

    //==============================================================================
    /** "core.gain" as core::gain. */
    juce::String getPath() const;
    juce::String getInitialId() const { return initialId; }

    DspNetwork* getRootNetwork() const;
    Holder* getNodeHolder() const { return nodeHolder.get(); }

    /** Null while undo is off, while the network loads (unless ignoreLoading), and while the manager undoes or redoes. */
    juce::UndoManager* getNetworkUndoManager (bool ignoreLoading) const;

    juce::ValueTree getParameterTree();
    juce::ValueTree getPropertyTree();

    int getNumParameters() const noexcept { return parameters.size(); }
    Parameter* getParameterAt (int index) const;
    Parameter* findParameterById (const juce::String& id) const;
    const juce::ReferenceCountedArray<Parameter>& getParameters() const noexcept { return parameters; }

    /** Keeps the list in the order of the "Parameters" children. */
    void addParameter (Parameter*);
    void removeParameter (int index);

    bool hasProperty (const juce::Identifier&) const;

    /** Makes an empty "Properties" child if there is none. Void for an unknown property. */
    juce::var getPropertyValue (const juce::Identifier&);
    void setPropertyValue (const juce::Identifier&, const juce::var&);

    /** A value bound to the entry's "Value" that hears every change at once and writes through the node's undo
        manager; one that refers to nothing when there is no such entry. */
    juce::Value getPropertyValueObject (const juce::Identifier&);

    /** A property of the node tree itself, through the undo manager. */
    void setNodeProperty (const juce::Identifier&, const juce::var&);

    /** Only if the tree lacks it, and without undo. */
    void setDefaultValue (const juce::Identifier&, const juce::var&);

    bool isBypassed() const noexcept { return bypassed; }

    /** Null for the root. */
    NodeBase* findParentNode() const;

    /** The closest clone container above the node, or null. The node itself is never the answer. */
    CloneNode* findParentCloneNode() const;

    /** Whether a clone container lies above the node. */
    bool isInsideClone() const { return findParentCloneNode() != nullptr; }
    void setParentNode (NodeBase*);

    /** While setParent() moves it or an ancestor. */
    bool isBeingMoved() const;

    /** With untilNetworkRoot, whether the tree lies below a "Network" tree; otherwise whether it has a parent at all. */
    bool isInNetwork (bool untilNetworkRoot) const;
    int getIndexInParent() const;

    const PrepareSpecs& getLastSpecs() const noexcept { return lastSpecs; }
    int getLastBlockSize() const noexcept { return lastBlockSize; }
    double getCpuUsage() const noexcept { return cpuTime; }

    /** The rows of the signal levels: the peaks before and after the node's block. */
    enum SignalRow
    {
        inputRow = 0,
        outputRow = 1
    };

    /** The peak magnitude of the channel (0 to 15) in that row for the node's last recorded block; 0 until one was
        recorded, and for a channel or row outside the table. */
    float getSignalLevel (int channel, int row) const noexcept;
    void setSignalLevel (int channel, int row, float level) noexcept;

    /** Measures the block while the network's profiling is on, and records its input and output peaks while the
        network's signal display is on. Audio thread. */
    class ScopedCpuMeter
    {
    public:
        /** The sample count reported is the block's unless one is given (an oversampled block reports its own). */
        ScopedCpuMeter (NodeBase&, const ProcessDataDyn&, int numSamplesToReport = -1) noexcept;
        ~ScopedCpuMeter();

    private:
        void recordPeaks (bool input) const noexcept;

        NodeBase& node;
        const ProcessDataDyn& block;
        const int numSamples;
        const bool measuresPeaks;
        const double start;
    };

    /** Sets a flag on the node for as long as it lives, which parameters read to tell a move from a deletion. */
    class ScopedMoveFlag
    {
    public:
        explicit ScopedMoveFlag (NodeBase&);
        ~ScopedMoveFlag();

    private:
        NodeBase& node;
        const bool previous;
    };

    static bool isBeingMovedByParent (const NodeBase*);

    /** The parameter at or below the start node whose runtime target is that object, or null. */
    static Parameter* findParameterWithTarget (NodeBase& start, const parameter::dynamic_base* target);

    /** Throws unless events reach the node: in a polyphonic network, or inside a "midichain" container. */
    static void checkMidiChainParent (const NodeBase*);

    //==============================================================================
    // What the graph view asks.

    /** "node.parameter" or "node[output]" of the connection that drives the bypass. With update, found anew in the tree. */
    juce::String getDynamicBypassSource (bool update);

    /** " - 12.3%" of a block's time, or nothing before a prepare. */
    juce::String getCpuUsageText() const;

    /** False while the node or a container around it is folded. */
    bool isShownInGraph() const;

    /** A number, or a text in decimal or as "0x" and hex. Anything else is 0. */
    static int parseIntFromVar (const juce::var&);

    /** The first "NodeColour" with some opacity, from this tree up; 0 if there is none. */
    static int getEffectiveNodeColour (const juce::ValueTree&);

    //==============================================================================
    // What scripts call.

    /** A property entry of that id and a property of the node tree of that id both take the value. */
    void set (const juce::var& id, const juce::var& value);
    /** The value of the property entry of that id; undefined for an empty name, as for an id that has no entry. */
    juce::var get (const juce::var& id);

    /** Moves the node into a container, given as a node, its id, or the network for the root. Out of the graph if there is
        none. Its connections stay.
    */
    void setParent (const juce::var& parent, int indexInParent);

    /** By index or id. A container makes a macro parameter of an id that it lacks. */
    juce::var getParameterFromScript (const juce::var& indexOrId);

    /** Connects the source described, or with no object, drops the connection of the bypass. */
    void connectBypassFromDescription (const juce::var& sourceDescription);

    /** Chooses the network's object of that number for a data slot: "Index" of "ComplexData/{dataType}s" child slot. */
    bool setComplexDataIndex (const juce::String& dataType, int slot, int index);

    juce::var getChildNodes (bool recursive);

protected:
    juce::ValueTree data;
    PrepareSpecs lastSpecs;
    double cpuTime = 0.0;

private:
    friend class ScopedCpuMeter;
    friend class ScopedMoveFlag;

    void registerScriptMethods();

    int lastBlockSize = 0;
    std::array<std::array<std::atomic<float>, ProcessDataDyn::maxNumChannels>, 2> levels {};
    bool beingMovedByParent = false, currentlyMoved = false;
    std::atomic<bool> bypassed { false };

    vexa::valuetree::PropertyListener bypassListener, frozenListener;
    juce::WeakReference<DspNetwork> embeddedNetwork;
    juce::WeakReference<DspNetwork> rootNetwork;
    juce::WeakReference<Holder> nodeHolder;
    juce::String initialId;
    juce::ReferenceCountedArray<Parameter> parameters;
    WeakPtr parentNode;
    mutable std::unique_ptr<NodeErrorList> orphanErrors;

    JUCE_DECLARE_WEAK_REFERENCEABLE (NodeBase)
};
} // namespace nodalis
