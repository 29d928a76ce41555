#pragma once

#include "base/valuetree/Listeners.h"
#include "nodes/editor/NodeComponentFactory.h"
#include "nodes/graph/network/DspNetwork.h"
#include "ui/markdown/ComponentWithDocumentation.h"
#include "ui/widgets/controls/VexaShapeButton.h"

namespace nodalis
{
class DspNetworkGraph;

/** The box of one node on the canvas: a 24-pixel header, the node's error, the selection outline and, while dragged
    as a copy, the copy marker. Containers and node editors fill the body. Message thread.
*/
class NodeComponent : public juce::Component, public DspNetwork::SelectionListener, public vexa::ComponentWithDocumentation
{
public:
    static constexpr int headerHeight = 24;

    /** Power, parameter and delete buttons and the title. Selects on a click, folds on a double-click, and drags the
        node into another container after 26 pixels.
    */
    class Header final : public juce::Component, private juce::Button::Listener, public juce::DragAndDropTarget
    {
    public:
        explicit Header (NodeComponent& parent);
        ~Header() override;

        void resized() override;
        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;

        bool isInterestedInDragSource (const SourceDetails&) override;
        void itemDragEnter (const SourceDetails&) override;
        void itemDragMove (const SourceDetails&) override;
        void itemDragExit (const SourceDetails&) override;
        void itemDropped (const SourceDetails&) override;

        juce::Colour getColour() const noexcept { return colour; }

        /** Until the node's "NodeColour" next changes. */
        void setColour (juce::Colour newColour)
        {
            colour = newColour;
            repaint();
        }
        bool isDragging() const noexcept { return dragging; }

        /** The on and off icons of the power button for a factory path. */
        static std::pair<juce::String, juce::String> getPowerButtonIcons (const juce::String& factoryPath);

        /** The title: the id, " [poly]", and the load while profiling. */
        juce::String getTitle() const;

        vexa::VexaShapeButton& getPowerButton() noexcept { return powerButton; }
        vexa::VexaShapeButton& getParameterButton() noexcept { return parameterButton; }
        vexa::VexaShapeButton& getDeleteButton() noexcept { return deleteButton; }
        vexa::VexaShapeButton& getFreezeButton() noexcept { return freezeButton; }

        /** Follows whether the network can run its compiled node, and whether it does. */
        void updateFreezeButton();

    private:
        void buttonClicked (juce::Button*) override;
        void updateDragHover (const SourceDetails&);
        void updateBypassSource();

        NodeComponent& parent;
        NodeComponentFactory factory;
        juce::Colour colour { 0x00000000 };
        std::array<vexa::valuetree::RecursiveTypedChildListener, 3> structureListeners;
        vexa::valuetree::PropertyListener bypassListener, colourListener;
        vexa::VexaShapeButton powerButton, deleteButton, parameterButton, freezeButton;
        bool dragging = false, dragHover = false;
        juce::ComponentDragger dragger;
    };

    /** The bar of a node that wraps another network: go to it, switch it to its compiled node, and a warning. */
    class EmbeddedNetworkBar final : public juce::Component, private juce::Button::Listener
    {
    public:
        /** Its icons: "freeze", "goto" and "warning", matched exactly. */
        class Factory final : public vexa::PathFactory
        {
        public:
            Factory();
            juce::Path createPath (const juce::String& name) const override;
        };

        explicit EmbeddedNetworkBar (NodeBase*);

        void resized() override;
        void paint (juce::Graphics&) override;

        vexa::VexaShapeButton& getGotoButton() noexcept { return gotoButton; }
        vexa::VexaShapeButton& getFreezeButton() noexcept { return freezeButton; }

    private:
        void buttonClicked (juce::Button*) override;

        Factory factory;
        vexa::VexaShapeButton gotoButton, freezeButton, warningButton;
        vexa::valuetree::PropertyListener propertyListener;
        NodeBase::WeakPtr node;
        juce::WeakReference<DspNetwork> network;
    };

    NodeComponent (DspNetworkGraph&, NodeBase*);
    ~NodeComponent() override;

    NodeBase* getNode() const noexcept { return node.get(); }
    DspNetworkGraph& getGraph() const noexcept { return graph; }
    Header& getHeader() noexcept { return header; }
    EmbeddedNetworkBar* getEmbeddedNetworkBar() const noexcept { return embeddedNetworkBar.get(); }

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    void selectionChanged (const juce::Array<NodeBase::WeakPtr>&) override;

    /** The menu of a node. */
    virtual void fillContextMenu (juce::PopupMenu&);

    /** Its results take no action. */
    virtual void handlePopupMenuResult (int) {}

    /** The root shows its processor's colour, a node with an error red, else the node's colour or grey. */
    virtual juce::Colour getHeaderColour() const;

    /** The help page of the node's type: "nodalis/list/" and the factory path as folders. None once the node is gone. */
    vexa::DocLink getDocumentationLink() const override;

    bool isSelected() const;
    bool isFolded() const;
    bool isRoot() const;
    bool isBeingDragged() const;
    bool isCopyDragged() const;
    juce::Colour getOutlineColour() const;

    /** Whether the network's error list holds a message for the node. */
    juce::String getErrorMessage() const;

    /** A vertical gradient from black at that alpha to nothing, over the top of the area. */
    static void drawTopShadow (juce::Graphics&, juce::Rectangle<int> area, float alpha, int maxHeight);

protected:
    DspNetworkGraph& graph;
    juce::ValueTree dataReference;
    NodeBase::Ptr node;
    Header header;
    std::unique_ptr<EmbeddedNetworkBar> embeddedNetworkBar;

private:
    bool selected = false;
    vexa::valuetree::PropertyListener propertyListener;

    JUCE_DECLARE_WEAK_REFERENCEABLE (NodeComponent)
};

/** The grey placeholder that a container shows where a dragged node was. */
class DeactivatedComponent final : public NodeComponent
{
public:
    DeactivatedComponent (DspNetworkGraph&, NodeBase*);

    void resized() override {}
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override {}
};
} // namespace nodalis
