#pragma once

#include "nodes/editor/MultiOutputDragSource.h"
#include "nodes/editor/NodalisExtraComponent.h"
#include "nodes/runtime/parameter/DynamicList.h"
#include "ui/style/PathFactory.h"
#include "ui/widgets/controls/VexaShapeButton.h"

#include <functional>
#include <memory>
#include <vector>

namespace nodalis
{
class NodeBase;
}

namespace nodalis::parameter::ui
{
/** The icons of the output list editors: "add", "delete", "drag" and "edit". */
struct Factory final : vexa::IconPathFactory
{
    Factory();
};

/** The editor of a node whose outputs form a dynamic list: buttons that add an output, remove the last one and edit
    every output's connections, and one handle per output that the user drags onto a knob to connect it. Message thread.
*/
class dynamic_list_editor : public NodalisExtraComponent<dynamic_list>, public juce::Button::Listener
{
public:
    /** The text under or beside an output's handle. */
    using TextFunction = std::function<juce::String (int outputIndex)>;

    /** The handle of one output: dragged onto a knob it connects the output there; a right-click edits the output's
        connections.
    */
    class DragComponent : public juce::Component, public MultiOutputDragSource
    {
    public:
        DragComponent (dynamic_list*, int outputIndex);
        ~DragComponent() override;

        NodeBase* getOwnerNode() const override;
        int getOutputIndex() const override { return index; }
        int getNumOutputs() const override;
        bool matchesParameter (const Parameter&) const override;
        juce::Component& asComponent() override { return *this; }

        /** The index plus one unless replaced. */
        void setTextFunction (TextFunction f);
        juce::String getText() const;

        juce::Rectangle<int> getIconArea() const noexcept { return iconArea; }
        juce::Rectangle<int> getTextArea() const noexcept { return textArea; }

        /** The colour that the icon and text are drawn in: the output's colour at the alpha of the mouse state. */
        juce::Colour getDrawColour() const;

        /** What a drop hands to the knob: the node's "ID", the output as "ParameterId", and "SwitchTarget". */
        juce::var createDragDescription() const;

        void paint (juce::Graphics&) override;
        void resized() override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

    private:
        const int index;
        TextFunction textFunction;
        juce::Path dragPath;
        juce::Rectangle<int> iconArea, textArea;
        juce::WeakReference<dynamic_list> list;
        juce::WeakReference<NodeContext> node;
    };

    class MultiConnectionEditor;

    dynamic_list_editor (dynamic_list*, vexa::PooledUIUpdater*);
    ~dynamic_list_editor() override;

    /** The node that holds the list, or null once either has gone. */
    NodeBase* getNode() const;

    void buttonClicked (juce::Button*) override;
    void timerCallback() override;
    void resized() override;

    /** Entries replace the texts of the handles of their index on the next tick. */
    std::vector<TextFunction> textFunctions;

    const std::vector<std::unique_ptr<DragComponent>>& getDragComponents() const noexcept { return dragComponents; }

    vexa::VexaShapeButton& getAddButton() noexcept { return addButton; }
    vexa::VexaShapeButton& getDeleteButton() noexcept { return deleteButton; }
    vexa::VexaShapeButton& getEditButton() noexcept { return editButton; }

private:
    void rebuildDragComponents();

    Factory factory;
    vexa::VexaShapeButton addButton, deleteButton, editButton;
    std::vector<std::unique_ptr<DragComponent>> dragComponents;
};
} // namespace nodalis::parameter::ui
