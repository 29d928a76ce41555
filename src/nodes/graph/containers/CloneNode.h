#pragma once

#include "nodes/graph/containers/NodeContainer.h"
#include "nodes/runtime/containers/CloneBase.h"

namespace nodalis
{
/** "clone": a number of alike child containers, the clones, of which the first "NumClones" run one after another, on
    silence added to the input, or on copies of the input ("SplitSignal"). Watched properties and connections changed
    inside one clone are repeated at the same place in the others.
*/
class CloneNode final : public SerialNode, private juce::ValueTree::Listener
{
public:
    /** What the clone core runs: the container's children. */
    struct DynamicCloneData
    {
        CloneNode* parent = nullptr;

        int getNumClones() const noexcept { return (int) parent->getChildren().size(); }
        void process (int index, const ProcessDataDyn& block) noexcept { parent->getChildren()[(size_t) index]->process (block); }
        void reset (int index) noexcept { parent->getChildren()[(size_t) index]->reset(); }
        void handleVexaEvent (int index, vexa::VexaEvent& e) noexcept { parent->getChildren()[(size_t) index]->handleVexaEvent (e); }
        std::vector<parameter::dynamic_base::Ptr> getCloneTargets (const parameter::dynamic_base& target)
        {
            return parent->findCloneTargets (target);
        }
    };

    using CloneData = wrap::clone_base<DynamicCloneData, 3>;

    CloneNode (DspNetwork*, juce::ValueTree);
    ~CloneNode() override;

    void process (const ProcessDataDyn&) noexcept override;
    void processFrame (Frame) noexcept override {}
    void handleVexaEvent (vexa::VexaEvent& event) noexcept override { cloneData.handleVexaEvent (event); }
    void reset() noexcept override { cloneData.reset(); }
    void prepare (PrepareSpecs) override;
    juce::String getNodeDescription() const override { return "An array of equal nodes with dynamic resizing"; }
    juce::uint32 getContainerColour() const override { return 0xff949494; }

    bool parametersAreFixed() const override { return true; }
    NodeParameterDataList createInternalParameterList() override;

    wrap::clone_manager* getCloneManager() noexcept override { return &cloneData; }
    CloneData& getCloneData() noexcept { return cloneData; }

    void setNumClones (double) noexcept;
    void setSplitSignal (double) noexcept;

    /** Appends copies of the first clone, with ids of their own, until there are as many more as the count (clamped to
        1 to 128) minus 1. Through the undo manager; for the thread that edits the network.
    */
    void createClones (int numClones);

    /** Leaves only the first clone, and forgets "DisplayedClones". The removed nodes are deleted on a later turn of
        the message loop, if nothing uses them by then.
    */
    void removeAllButFirstClone();

    /** "ShowClones", or else the clones that "DisplayedClones" names, 1-based ("1,3-4"); only the first if it names none. */
    bool isShowingClone (int index) const;

    /** The child indexes from the "Nodes" tree down to the tree, the first being the clone's; empty outside the clones. */
    std::vector<int> getIndexPath (const juce::ValueTree&) const;

    /** The tree at the path below a clone root. */
    static juce::ValueTree getTreeAtPath (juce::ValueTree cloneRoot, std::span<const int> pathBelowRoot);

private:
    std::vector<parameter::dynamic_base::Ptr> findCloneTargets (const parameter::dynamic_base&);

    void checkStructure (bool wasAdded);
    void recordStructureErrors();
    void updateDisplayedClones();

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

    /** A connection added to or removed from a list inside one clone is added or removed at the same place in the others. */
    void mirrorConnection (const juce::ValueTree& list, const juce::ValueTree& connection, bool wasAdded);

    /** Applies the change to the same place in every other clone. */
    void forEachTwin (const juce::ValueTree& tree, const std::function<void (juce::ValueTree)>&);
    juce::ValueTree translateConnection (const juce::ValueTree& connection, int sourceClone, int targetClone) const;

    CloneData cloneData { { this } };
    juce::ValueTree nodesTree;
    vexa::valuetree::ChildListener structureListener;
    vexa::valuetree::PropertyListener displayListener;
    juce::BigInteger displayedClones;
    juce::Array<juce::Identifier> idsInProgress;
    bool mirroringConnections = false;
    int numChildrenSeen = 0;
};
} // namespace nodalis
