#pragma once

#include "base/async/PooledUIUpdater.h"
#include "nodes/editor/HelpManager.h"
#include "nodes/editor/NodeComponent.h"
#include "nodes/editor/NodeDropTarget.h"

namespace nodalis
{
class NodeContainer;

/** The component of a container: one component for each shown child, the parameter row, the drop target of node
    drags, the marker of where a click adds a node, and a lasso. The layouts give its geometry.
*/
class ContainerComponent : public NodeComponent,
                           public NodeDropTarget,
                           public juce::DragAndDropContainer,
                           public HelpManager::Listener,
                           private juce::Value::Listener,
                           public vexa::PooledUIUpdater::SimpleTimer,
                           public juce::LassoSource<NodeBase::WeakPtr>
{
public:
    /** The row under the header while "ShowParameters" is set: a tab that the container type chooses, then a knob for
        each parameter.
    */
    class ParameterComponent final : public juce::Component, private juce::ValueTree::Listener, private juce::AsyncUpdater
    {
    public:
        explicit ParameterComponent (ContainerComponent&);
        ~ParameterComponent() override;

        void rebuildKnobs();
        void paint (juce::Graphics&) override;
        void resized() override;

        juce::Component* getTabComponent() const noexcept { return tabComponent.get(); }
        ContainerComponent& getOwner() const noexcept { return parent; }
        const juce::OwnedArray<juce::Component>& getKnobs() const noexcept { return knobs; }

        /** Whether a change of the "Parameters" tree has asked for new knobs that are not made yet. */
        bool isRebuildPending() const noexcept { return isUpdatePending(); }

    private:
        void handleAsyncUpdate() override { rebuildKnobs(); }
        void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
        void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
        void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override;
        void structureChanged (const juce::ValueTree& child);

        ContainerComponent& parent;
        juce::ValueTree parameterTree;
        std::unique_ptr<juce::Component> tabComponent;
        juce::OwnedArray<juce::Component> knobs;
    };

    /** The tab of ordinary containers: "add" asks for the name of a new macro parameter, "drag" makes the knobs drag
        sources of connections.
    */
    class MacroToolbar final : public juce::Component, private juce::Button::Listener
    {
    public:
        MacroToolbar();

        void resized() override;
        void setParametersFixed (bool);

        vexa::VexaShapeButton& getAddButton() noexcept { return addButton; }
        vexa::VexaShapeButton& getDragButton() noexcept { return dragButton; }

    private:
        void buttonClicked (juce::Button*) override;
        void askForName (ParameterComponent&, const juce::String& message);

        vexa::IconPathFactory factory;
        vexa::VexaShapeButton dragButton, addButton;
        bool parametersFixed = false;
    };

    ContainerComponent (DspNetworkGraph&, NodeBase*);
    ~ContainerComponent() override;

    NodeContainer* getContainer() const;

    void rebuildChildComponents();
    void resized() override;

    const juce::OwnedArray<NodeComponent>& getChildComponents() const noexcept { return childComponents; }
    ParameterComponent& getParameterComponent() noexcept { return *parameterRow; }
    juce::Component* getCloneOverlay() const noexcept { return cloneOverlay.get(); }

    int getHoverIndex() const noexcept { return hoverIndex; }
    int getCurrentDropIndex() const noexcept { return dropIndex; }

    virtual float getSignalDotSize() const = 0;

    /** The size of the dots on a cable: of the container's own input or output for index -1, else of that child's; 0
        while the network's signal display is off.
    */
    float getCableLevel (int childIndex, int channel, bool input) const;

    /** The index before which a node at that point lands; the number of children means the end. */
    virtual int getDropIndex (juce::Point<int>) const = 0;
    virtual juce::Rectangle<int> getInsertMarker (int /*index*/) const { return {}; }

    // NodeDropTarget
    void showDropMarker (juce::Point<int>) override;
    void takeOutDraggedNode (NodeComponent*) override;
    void dropNode (NodeComponent*, bool copyNode) override;
    void hideDropMarker() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    void findLassoItemsInArea (juce::Array<NodeBase::WeakPtr>& items, const juce::Rectangle<int>& area) override;
    juce::SelectedItemSet<NodeBase::WeakPtr>& getLassoSelection() override;

    void helpChanged (float, float) override;
    void repaintHelp() override { repaint(); }
    /** Moves the signal dots while the network's signal display is on. */
    void timerCallback() override;

    // The canvas draws a connection drag from its source, which JUCE keeps to itself.
    void dragOperationStarted (const juce::DragAndDropTarget::SourceDetails&) override;
    void dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&) override;

    /** The width of the help box beside the child, if it shows one. */
    int getHelpPanelWidth (NodeBase&) const;

protected:
    void drawHelpPanels (juce::Graphics&);
    void drawDropMarkers (juce::Graphics&);

    /** Where the parameter row ends: 24 or 110. */
    int getBodyTop() const;

    float paintTime = 0.0f;

private:
    class Updater;

    void valueChanged (juce::Value&) override;

    juce::Value orientationValue;
    juce::OwnedArray<NodeComponent> childComponents;
    int dropIndex = -1, hoverIndex = -1;
    bool showingSignal = false;
    std::unique_ptr<juce::Component> cloneOverlay;
    std::unique_ptr<Updater> updater;
    std::unique_ptr<ParameterComponent> parameterRow;
    juce::LassoComponent<NodeBase::WeakPtr> lasso;
};

/** A container whose children stand in a column, with a cable for each channel through them. */
class SerialNodeComponent final : public ContainerComponent
{
public:
    using ContainerComponent::ContainerComponent;

    void paint (juce::Graphics&) override;
    void resized() override;
    juce::Colour getHeaderColour() const override;

    float getSignalDotSize() const override { return 4.0f; }
    int getDropIndex (juce::Point<int>) const override;
    juce::Rectangle<int> getInsertMarker (int index) const override;
};

/** A container whose children stand side by side: the parallel types, and a serial one that is not "IsVertical". */
class ParallelNodeComponent final : public ContainerComponent
{
public:
    using ContainerComponent::ContainerComponent;

    void paint (juce::Graphics&) override;
    void resized() override;
    juce::Colour getHeaderColour() const override;

    float getSignalDotSize() const override { return 6.0f; }
    int getDropIndex (juce::Point<int>) const override;
    juce::Rectangle<int> getInsertMarker (int index) const override;
};

/** The offset of channel c of n from the centre line: 24 pixels apart. */
int getChannelOffset (int channel, int numChannels) noexcept;

/** Arrowheads that travel along the line at 20 pixels a second. */
void addCableArrows (juce::Path&, juce::Line<float>, float time, float size);
} // namespace nodalis
