#pragma once

#include "base/async/PooledUIUpdater.h"
#include "base/valuetree/Listeners.h"
#include "nodes/graph/network/DspNetwork.h"

#include <map>

namespace vexa
{
class ZoomableViewport;
}

namespace nodalis
{
class HelpManager;
class NodeComponent;
class NodeDropTarget;
class NodeLayout;

/** The canvas of one network: the component of its root node, which holds the components of all other nodes, and
    over them every cable that is not audio: modulation, macro, bypass and send cables, the cable of a drag, probe
    marks and, while profiling, sample counts. It carries the state of a node drag and the fade of a modulation drag.

    It keeps the layout of its nodes (sizes, help boxes and extra components), which the node components measure
    through getLayout(). Message thread.
*/
class DspNetworkGraph : public juce::Component, private juce::AsyncUpdater, private DspNetwork::SelectionListener
{
public:
    class WrapperWithMenuBar;
    class ActionButton;
    struct Actions;

    /** Repaints the canvas on every tick while the network measures its load. */
    class PeriodicRepainter final : public vexa::PooledUIUpdater::SimpleTimer
    {
    public:
        PeriodicRepainter (DspNetworkGraph&, vexa::PooledUIUpdater*);
        void timerCallback() override { graph.repaint(); }

    private:
        DspNetworkGraph& graph;
    };

    /** The fade that darkens all but the knobs while a modulation output is dragged: 0.1 a step every 30 ms. */
    class DragOverlay final : private juce::Timer
    {
    public:
        explicit DragOverlay (DspNetworkGraph& g) : graph (g) {}
        ~DragOverlay() override { stopTimer(); }

        void setEnabled (bool shouldBeEnabled);
        bool isEnabled() const noexcept { return enabled; }
        float getAlpha() const noexcept { return alpha; }

    private:
        void timerCallback() override;

        DspNetworkGraph& graph;
        bool enabled = false;
        float alpha = 0.0f;
    };

    explicit DspNetworkGraph (DspNetwork*);
    ~DspNetworkGraph() override;

    DspNetwork* getNetwork() const noexcept { return network.get(); }
    NodeLayout& getLayout() noexcept { return *layout; }

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

    /** Makes the root's component anew, then resizeNodes(). */
    void rebuildNodes();

    /** Lays the tree out again and takes the size that it needs. */
    void resizeNodes();

    juce::Component* getRootComponent() const noexcept { return rootComponent.get(); }

    //==============================================================================
    // A node drag, which the headers drive.

    /** Takes the component out of its container into the canvas. False unless its parent is a drop target. */
    bool startNodeDrag (NodeComponent*);
    void updateDragging (juce::Point<int> positionInCanvas, bool copyNode);

    /** Drops into the current target, if there is one, and rebuilds. */
    void finishDrag();

    NodeComponent* getDraggedComponent() const noexcept { return draggedComponent.get(); }
    bool isCopyDragged() const noexcept { return copyDraggedNode; }

    /** The anchor of a cable on the component, in canvas coordinates: 6 by 6 pixels, moved by its "circleOffsetX" and
        "circleOffsetY" properties. Empty outside a canvas.
    */
    static juce::Rectangle<int> getCableDotArea (juce::Component*, bool fromTop);

    /** The colour of the nearest node component around it, if that has a saturated one. */
    static juce::Colour getParentNodeColour (juce::Component*, juce::Colour defaultColour);

    /** Draws "64 samples" in a rounded box: what the common container of both nodes processed in its last call. */
    void drawSampleCountLabel (juce::Graphics&, juce::Point<float> centre, juce::Colour, float alpha, NodeBase* a, NodeBase* b);

    void flipParameterProbing();

    /** The source of the drag in progress, as the root container noted it. */
    void setDragSource (juce::Component* source) { dragSource = source; }
    juce::Component* getDragSource() const { return dragSource.getComponent(); }

    bool showCables = true;
    bool probeMode = false;
    DragOverlay dragOverlay { *this };
    std::unique_ptr<PeriodicRepainter> periodicRepainter;

private:
    void handleAsyncUpdate() override { rebuildNodes(); }
    void selectionChanged (const juce::Array<NodeBase::WeakPtr>&) override {}

    void createRootComponent();

    juce::ValueTree networkTree;
    bool copyDraggedNode = false;

    vexa::valuetree::RecursivePropertyListener bypassListener, displayListener;
    vexa::valuetree::RecursiveTypedChildListener nodeListener, parameterListListener;

    std::unique_ptr<NodeLayout> layout;
    std::unique_ptr<juce::Component> rootComponent;
    juce::WeakReference<NodeDropTarget> currentDropTarget;
    std::unique_ptr<NodeComponent> draggedComponent;
    juce::Component::SafePointer<juce::Component> dragSource;
    DspNetwork::Ptr network;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DspNetworkGraph)
};

/** The order of two nodes in a pre-order walk of their tree: 1 when a comes first, -1 when later. Sorting with it
    puts the last node first.
*/
struct NodeTreeOrder
{
    static int compareElements (const NodeBase::WeakPtr& a, const NodeBase::WeakPtr& b);

    /** 1-based, pre-order, from the top of the tree that holds it. */
    static int getTreeIndex (const juce::ValueTree&);
};
} // namespace nodalis
