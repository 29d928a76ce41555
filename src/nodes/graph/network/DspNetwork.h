#pragma once

#include "base/tempo/TempoListener.h"
#include "base/threads/SpinReadWriteLock.h"
#include "core/processors/VoiceResetterHolder.h"
#include "data/ExternalData.h"
#include "nodes/graph/node/NodeBase.h"
#include "nodes/runtime/DllBoundaryTempoSyncer.h"
#include "nodes/runtime/NodeErrorList.h"
#include "nodes/runtime/voices/PolyHandler.h"
#include "scripting/language/objects/ObjectInterfaces.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
class Processor;
}

namespace plyx::Types
{
class VoiceResetter;
}

namespace nodalis
{
class NodeFactory;

/** One graph of nodes: a "Network" tree whose first child is the root node, and the node objects built from it.

    It belongs to a processor, which holds it through its Holder and shares that holder's lock with it. The message or
    scripting thread builds and edits it; the audio thread renders it under one try of the holder's read lock a block, and
    never waits, allocates or frees.
*/
class DspNetwork : public vexa::ConstScriptingObject, public vexa::AssignableObject, public NodeBase::Holder, private juce::Timer
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<DspNetwork>;

    /** The part of a processor that owns its networks, and saves them under "Networks". Told that the host renders
        offline, as the processor is, it lets each network pass that on to its nodes at its next block.
    */
    class Holder : public vexa::VoiceResetterHolder, public vexa::NonRealtimeProcessor
    {
    public:
        Holder();
        ~Holder() override;

        void nonRealtimeModeChanged (bool isNonRealtime) override { nonRealtime = isNonRealtime; }
        bool isNonRealtime() const noexcept { return nonRealtime; }

        virtual bool isPolyphonic() const { return false; }

        /** The network of that id, made active; a new one with an empty chain as root if there is none. */
        DspNetwork* getOrCreate (vexa::Processor& owner, const juce::String& id);

        void setActiveNetwork (DspNetwork*);
        DspNetwork* getActiveNetwork() const { return activeNetwork.get(); }
        DspNetwork* getActiveOrFallbackNetwork() const;

        /** The active network's, if it takes the processor's controls, else the given one. */
        vexa::ScriptParameterHandler* getCurrentParameterHandler (vexa::ScriptParameterHandler* defaultHandler) const;

        juce::StringArray getIdList() const;

        /** Every network that the holder saves, the active one among them. */
        const juce::ReferenceCountedArray<DspNetwork>& getNetworks() const noexcept { return networks; }

        vexa::SpinReadWriteLock& getNetworkLock() noexcept { return networkLock; }

        /** The networks leave under the lock, and are deleted after it. */
        void clearAllNetworks();

        /** Ignored unless the holder is polyphonic. The active network gets it too, now and whenever another becomes active. */
        void setVoiceResetter (plyx::Types::VoiceResetter*) override;
        plyx::Types::VoiceResetter* getVoiceResetter() const noexcept { return voiceResetter.get(); }

        /** Audio thread, as a voice starts: gives the network the holder's resetter if it has another one. Left for the
            next voice while another thread binds one.
        */
        void passVoiceResetter (DspNetwork&) noexcept;

        /** Writes nothing without networks. */
        void saveNetworks (juce::ValueTree& state) const;

        /** Leaves the networks as they are if the state has no "Networks". An entry without children names a network
            that the project's file handler keeps.
        */
        void restoreNetworks (vexa::Processor& owner, const juce::ValueTree& state);

        /** A network that runs as one node of the parent: of the same processor, polyphonic if the parent is, and
            rendered with the voices of the parent's outermost network. Without a data holder it uses the processor's
            data. The holder keeps it, apart from the networks that it saves; null if the parent has no owner.
        */
        DspNetwork* addEmbeddedNetwork (DspNetwork* parent, const juce::ValueTree& tree, plyx::ExternalDataHolder* dataHolder);

        int getNumEmbeddedNetworks() const noexcept { return embeddedNetworks.size(); }

    private:
        DspNetwork* addNetwork (vexa::Processor& owner, const juce::ValueTree& tree);

        vexa::SpinReadWriteLock networkLock;
        juce::WeakReference<plyx::Types::VoiceResetter> voiceResetter;
        juce::WeakReference<DspNetwork> fallbackNetwork, activeNetwork;
        juce::ReferenceCountedArray<DspNetwork> networks, embeddedNetworks;
        std::atomic<bool> nonRealtime { false };

        JUCE_DECLARE_WEAK_REFERENCEABLE (Holder)
    };

    /** An editor that shows which nodes are selected. Message thread. */
    class SelectionListener
    {
    public:
        virtual ~SelectionListener() = default;
        virtual void selectionChanged (const juce::Array<NodeBase::WeakPtr>& selection) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (SelectionListener)
    };

    using Selection = juce::SelectedItemSet<NodeBase::WeakPtr>;

    /** What the user has picked in the editor. Message thread. */
    Selection& getSelection() noexcept { return selection; }

    /** A click on the node, with the bits of juce::ModifierKeys: shift adds it, ctrl toggles it, neither makes it the only
        one. With either, a node inside a selected container is left alone. A click on the only selected node clears all.
    */
    void selectNodeWithModifiers (NodeBase*, int modifierFlags);
    void deselect (NodeBase*);

    /** Told of each change, later, on the message thread. Held weakly. */
    void addSelectionListener (SelectionListener*);
    void removeSelectionListener (SelectionListener*);

    /** Hands Faust files to the nodes that compile them. */
    class FaustManager;
    FaustManager& getFaustManager() noexcept { return *faustManager; }

    /** The root's parameters, by index and name, as a processor offers its own. */
    class NetworkParameterHandler final : public vexa::ScriptParameterHandler
    {
    public:
        int getNumParameters() const override;
        juce::Identifier getParameterId (int index) const override;
        int getParameterIndex (const juce::Identifier&) const override;
        void setParameter (int index, float value) override;
        float getParameter (int index) const override;

        NodeBase::WeakPtr root;
    };

    /** The compiled counterpart of a network: the node that the product's factory offers under the network's id. While
        it is enabled ("frozen") it runs in place of the root, and its parameters are the network's. Defined in
        nodes/graph/compiled/ProjectNodeHolder.h.
    */
    class ProjectNodeHolder;

    DspNetwork (vexa::Processor& owner, juce::ValueTree networkTree, bool isPolyphonic, plyx::ExternalDataHolder* dataHolder = nullptr);
    ~DspNetwork() override;

    juce::Identifier getObjectName() const override { return "DspNetwork"; }
    juce::String describeValue() const override { return networkId; }

    // The index operator of scripts: network[i] and network["id"]. An index outside the node list gives an object
    // that holds no node.
    void assign (int, const juce::var&) override {}
    juce::var getAssignedValue (int index) const override;
    int toIndex (const juce::var& subscript) const override;

    //==============================================================================
    juce::ValueTree getValueTree() const { return data; }
    juce::String getId() const { return networkId; }
    bool isPolyphonic() const noexcept { return polyphonic; }
    vexa::Processor* getOwner() const { return owner.get(); }
    DspNetwork* getParentNetwork() const { return parentNetwork.get(); }
    void setParentNetwork (DspNetwork* parent) { parentNetwork = parent; }

    NodeErrorList& getErrorList() noexcept { return errorList; }

    /** The holder's lock, which its networks share, or the network's own if no holder owns it. */
    vexa::SpinReadWriteLock& getNetworkLock() noexcept;
    plyx::ExternalDataHolder* getExternalDataHolder() const { return externalDataHolder.get(); }
    plyx::Types::PolyHandler& getPolyHandler() noexcept { return polyHandler; }
    plyx::Types::DllBoundaryTempoSyncer& getTempoSyncer() noexcept { return tempoSyncer; }

    /** Where the network's "public_mod" nodes write the value of its modulation output. */
    plyx::Types::DllBoundaryTempoSyncer::ModValue& getModulationValue() noexcept { return modulationValue; }

    /** The handler of the outermost network. */
    plyx::Types::PolyHandler* getRootPolyHandler();

    bool isCpuProfilingEnabled() const noexcept { return cpuProfiling; }
    void setCpuProfilingEnabled (bool shouldProfile) noexcept { cpuProfiling = shouldProfile; }

    /** While on, the nodes record the peak levels of what they process, which the editor shows on its cables. */
    bool isSignalDisplayEnabled() const noexcept { return signalDisplay; }
    void setSignalDisplayEnabled (bool shouldDisplay) noexcept { signalDisplay = shouldDisplay; }

    bool isForwardingControlsToParameters() const noexcept { return forwardControls; }
    void setForwardControlsToParameters (bool shouldForward) noexcept { forwardControls = shouldForward; }

    /** Whether it is building nodes from a stored tree, when no change is recorded. */
    bool isLoading() const noexcept { return loading > 0; }

    /** Counts the time of a restore as loading. */
    struct ScopedLoading
    {
        explicit ScopedLoading (DspNetwork& n) : network (n) { ++network.loading; }
        ~ScopedLoading() { --network.loading; }
        DspNetwork& network;
    };

    //==============================================================================
    void prepareToPlay (double sampleRate, double blockSize);

    /** Prepares again with the stored rate and block size. Nothing if the count is the same. */
    void setNumChannels (int);
    int getNumChannels() const noexcept { return currentSpecs.numChannels; }
    const PrepareSpecs& getCurrentSpecs() const noexcept { return currentSpecs; }
    bool isPrepared() const noexcept { return prepared; }

    /** Audio thread. Leaves the block as it is while unprepared, while another thread writes, and while the graph
        runs with an error recorded or the compiled node runs without having taken the last specs. First tells the
        nodes if the host has started or stopped rendering offline since the last block.
    */
    void renderBlock (const ProcessDataDyn&) noexcept;

    /** Whether the host renders offline, as the holder was told; a node takes it as it is prepared. */
    bool isNonRealtime() const noexcept;
    void process (juce::AudioBuffer<float>&, std::span<vexa::VexaEvent> events = {}) noexcept;
    void handleEvent (vexa::VexaEvent&) noexcept;

    /** True with a new value from the network's modulation output. */
    bool handleModulation (double& value) noexcept;

    void resetNetwork();

    bool hasTail() const;
    bool isSuspendedOnSilence() const;

    /** The compiled node's holder while the network is frozen, else the root's parameters. */
    vexa::ScriptParameterHandler* getCurrentParameterHandler();

    //==============================================================================
    /** Whether the product's factory has a compiled node of this network's id. */
    bool hasCompiledNode() const noexcept;

    /** Whether the compiled node runs in place of the graph. */
    bool isFrozen() const noexcept;

    /** Switches between the compiled node and the graph, and moves the parameter values across by index. Nothing
        without a compiled node. Prepares the compiled node first if the network is prepared; an Error that it throws
        there passes, and the network stays as it was. Not for the audio thread.
    */
    void setUseFrozenNode (bool shouldBeFrozen);

    ProjectNodeHolder& getProjectNodeHolder() noexcept { return *projectNodeHolder; }

    /** Hands a data object to the compiled node, frozen or not, so that it has it once frozen; nothing without one. The
        graph's nodes bind theirs through their slots.
    */
    void setExternalData (const plyx::ExternalData&, int index);

    /** Records an error for a root whose "ID" is not the network's, or clears it once they agree. A prepare that clears
        the root's errors asks again, since only a rename cures this one.
    */
    void checkRootId();

    /** Hands every polyphonic node the host's way of ending voices. */
    void setVoiceResetter (plyx::Types::VoiceResetter*);

    /** The resetter that a polyphonic network asks to end its voices; null for another network. */
    plyx::Types::VoiceResetter* getVoiceResetter() noexcept;

    /** Null while undo is off; also, unless ignorePending, while the network loads and while the manager undoes or redoes. */
    juce::UndoManager* getUndoManager (bool ignorePending = false);
    void setEnableUndoManager (bool shouldBeEnabled);

    /** A function that runs before the next prepare, and then again before each until it answers true. */
    void addPostInitFunction (std::function<bool()>);
    void runPendingCallbacks();

    //==============================================================================
    /** Builds the node of a stored tree through the factories, with its children. Null if no factory can; the error is
        then shown. The node joins the network's list.
    */
    NodeBase* createNodeFromTree (const juce::ValueTree&, bool createPolyIfAvailable = true, bool forceCreation = false);

    /** A new node of that path with a unique id; it joins the list, but no container. An object holding nothing if
        nothing can make it.
    */
    juce::var create (const juce::String& path, const juce::String& id);

    /** The node of that id, or void. */
    juce::var get (const juce::var& id) const;
    NodeBase* getNodeWithId (const juce::String& id) const;

    /** The node built from that very tree. While another holder is current, one it lacks is built into it. */
    NodeBase* getNodeForValueTree (const juce::ValueTree&);

    /** While it lives, the nodes that the network creates, looks up or finds by tree belong to another holder than
        the network (a preview, say), and keep the ids they bring. Scopes nest.
    */
    class ScopedNodeHolder
    {
    public:
        ScopedNodeHolder (DspNetwork& n, NodeBase::Holder* h) : network (n), previous (n.currentNodeHolder)
        {
            network.currentNodeHolder = h != &network ? h : nullptr;
        }

        ~ScopedNodeHolder() { network.currentNodeHolder = previous; }

    private:
        DspNetwork& network;
        juce::WeakReference<NodeBase::Holder> previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedNodeHolder)
    };

    /** The holder set by a living ScopedNodeHolder, else the network itself. */
    NodeBase::Holder& getCurrentHolder() const noexcept;

    /** The id, or the id with the lowest number after it that no node has and that is not in the used list, which the
        new id then joins.
    */
    juce::String makeUniqueNodeId (const juce::String& wanted) const;
    juce::String makeUniqueNodeId (const juce::String& wanted, juce::StringArray& used) const;

    struct IdChange
    {
        juce::String oldId, newId;
    };

    /** A copy to paste: each node that would clash gets a new id, noted in the changes, and the copy's references follow
        them when changeIds is set. The copy drives no parameter yet.
    */
    juce::ValueTree cloneValueTreeWithNewIds (const juce::ValueTree&, juce::Array<IdChange>& changes, bool changeIds) const;

    /** Rewrites every reference to a node that was renamed, as its connections' "NodeId". */
    static void changeNodeId (juce::ValueTree& tree, const juce::String& oldId, const juce::String& newId, juce::UndoManager*);

    /** The nodes that stand in no container. */
    juce::StringArray getListOfUnusedNodeIds() const;
    juce::Array<NodeBase::WeakPtr> getListOfUnusedNodes() const;

    /** The nodes of a type, given as getPath() gives it ("core::gain"). */
    juce::Array<NodeBase::WeakPtr> getListOfNodesWithPath (const juce::String& path, bool includeUnusedNodes) const;
    bool deleteIfUnused (const juce::String& id);

    /** The paths of every type that some factory has, as "core.gain". */
    juce::StringArray getListOfAllAvailableModuleIds() const;
    juce::StringArray getFactoryList() const;

    /** A family of node types after the built-in ones, for a host or test that brings types of its own. Nodes of the
        stored tree were made before it, so it serves only nodes added later.
    */
    void addFactory (std::unique_ptr<NodeFactory>);

    /** The nodes of one kind that are in the graph, in the order of the node list. One that was taken out but is kept
        for an undo is left out.
    */
    template <typename NodeClass>
    juce::Array<juce::WeakReference<NodeBase>> getListOfUsedNodes() const
    {
        juce::Array<juce::WeakReference<NodeBase>> list;

        for (auto* node : nodes)
            if (dynamic_cast<NodeClass*> (node) != nullptr && isInSignalPath (node))
                list.add (node);

        return list;
    }

    juce::Array<juce::WeakReference<Parameter>> getListOfMarkedParameters() const;

    bool isInSignalPath (const NodeBase*) const;
    juce::StringArray getListOfUsedNodeIds() const;

    //==============================================================================
    // What scripts call.

    /** Renders the buffers of the array in place, one a channel, up to 16. Nothing if they differ in length. */
    void processBlock (const juce::var& buffers);

    /** create(), then setParent() under the parent: a node, its id, or this network for the root. */
    juce::var createAndAdd (const juce::String& path, const juce::String& id, const juce::var& parent);

    /** An object with "FactoryPath", "ID" and maybe "Nodes", which are made inside it. */
    juce::var createFromJSON (const juce::var& description, const juce::var& parent);

    /** "node.parameter": value, for each property. Always true. */
    bool setParameterDataFromJSON (const juce::var& values);

    /** Empties the root's "Nodes" and "Parameters", and deletes the nodes that stand nowhere. Those are deleted later,
        on the message thread, so that no thread here waits for its lock.
    */
    void clear (bool removeNodesFromSignalChain, bool removeUnusedNodes);

    /** False with undo off, or with nothing to undo. */
    bool undo();

private:
    void timerCallback() override { undoManager.beginNewTransaction(); }

    /** What scripts get where a node was asked for and there is none: an object, unlike an empty value. */
    static juce::var makeNodeObject (NodeBase*);

    void registerScriptMethods();
    void reorderNodeList();

    /** Through the owner's prompts, which never wait. Only on the message thread. */
    void showError (const juce::String&) const;

    juce::WeakReference<vexa::Processor> owner;
    juce::ValueTree data;
    juce::String networkId;
    const bool polyphonic;

    /** Forwards the selection's changes, once it is registered on the message thread. It goes after the selection, which
        so never needs to be told of its going, and no thread waits for the message thread's lock.
    */
    struct SelectionUpdater final : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override;

        DspNetwork* network = nullptr;
        juce::Array<juce::WeakReference<SelectionListener>> listeners;
    };

    SelectionUpdater selectionUpdater;
    Selection selection;

    std::unique_ptr<FaustManager> faustManager;
    NetworkParameterHandler parameterHandler;
    std::unique_ptr<ProjectNodeHolder> projectNodeHolder;

    /** The loader of DSP module libraries for the owning processor, which keeps the shared libraries alive. */
    juce::ReferenceCountedObjectPtr<vexa::ApiClass> libraryLoader;
    std::vector<std::function<bool()>> pendingFunctions;
    std::atomic<bool> cpuProfiling { false }, signalDisplay { false }, forwardControls { true };
    plyx::Types::DllBoundaryTempoSyncer::ModValue modulationValue;

    juce::WeakReference<plyx::ExternalDataHolder> externalDataHolder;
    juce::WeakReference<DspNetwork> parentNetwork;
    juce::WeakReference<Holder> holder;
    juce::WeakReference<NodeBase::Holder> currentNodeHolder;
    vexa::SpinReadWriteLock ownLock; // for a network that no holder owns

    PrepareSpecs currentSpecs;
    NodeErrorList errorList;
    bool undoEnabled = false;
    std::atomic<bool> prepared { false };
    std::atomic<bool> nodesRenderOffline { false }; // what the nodes were last told
    int loading = 0;
    juce::UndoManager undoManager { 30000, 30 };
    plyx::Types::DllBoundaryTempoSyncer tempoSyncer;
    plyx::Types::PolyHandler polyHandler;

    juce::OwnedArray<NodeFactory> factories;

    vexa::valuetree::PropertyListener rootIdListener;
    vexa::valuetree::RecursivePropertyListener idListener;
    vexa::valuetree::RecursiveTypedChildListener removalListener, orderListener;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DspNetwork)
};
} // namespace nodalis
