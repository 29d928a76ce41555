#pragma once

#include "base/valuetree/Listeners.h"
#include "nodes/editor/PropertyEditor.h"
#include "nodes/editor/connections/DynamicListEditor.h"

namespace nodalis::parameter::ui
{
/** "Edit Connections": the connections of every output of a list side by side, one column of 416 pixels each for the
    outputs that have any. Message thread.
*/
class dynamic_list_editor::MultiConnectionEditor : public juce::Component
{
public:
    /** One connection of an output: a swatch of the output's colour, the title "NodeId.ParameterId", a delete button, and
        the connection's other properties in two columns.
    */
    class ConnectionEditor : public juce::Component, public juce::Button::Listener
    {
    public:
        ConnectionEditor (NodeBase* node, juce::ValueTree connection, int outputIndex, int numOutputs);
        ~ConnectionEditor() override;

        juce::ValueTree getConnection() const { return data; }
        juce::String getTitle() const;

        /** The swatch: the output's colour at alpha 0x66, transparent when the count of outputs is 0. */
        juce::Colour getSwatchColour() const;

        vexa::VexaShapeButton& getDeleteButton() noexcept { return deleteButton; }

        /** Removes the connection at once, through the network's undo manager. */
        void buttonClicked (juce::Button*) override;
        void paint (juce::Graphics&) override;
        void resized() override;

    private:
        const int outputIndex, numOutputs;
        juce::WeakReference<NodeBase> node;
        Factory factory;
        juce::ValueTree data;
        PropertyEditor propertyEditor;
        vexa::VexaShapeButton deleteButton;
    };

    /** The connection editors of one output, stacked, 400 wide. It rebuilds whenever a connection comes or goes,
        from anywhere, undo included.
    */
    class OutputEditor : public juce::Component
    {
    public:
        OutputEditor (NodeBase* node, juce::ValueTree output, int outputIndex, int numOutputs);
        ~OutputEditor() override;

        /** The callback of the child listener; the arguments are not used. */
        void rebuildConnections (const juce::ValueTree&, bool wasAdded);

        const juce::OwnedArray<ConnectionEditor>& getConnectionEditors() const noexcept { return editors; }

    private:
        juce::ValueTree getConnectionsTree() const;

        juce::WeakReference<NodeBase> node;
        juce::ValueTree output;
        const int outputIndex, numOutputs;
        juce::OwnedArray<ConnectionEditor> editors;
        vexa::valuetree::ChildListener connectionListener;
    };

    /** The popup of one output: its connections in a viewport at most 500 high. Named "Output " + its position from 1;
        "Output 0" for an output that lies in no list.
    */
    class WrappedOutputEditor : public juce::Component
    {
    public:
        WrappedOutputEditor (NodeBase* node, juce::ValueTree output);
        ~WrappedOutputEditor() override;

        bool hasConnections() const noexcept { return connected; }
        int getOutputIndex() const noexcept { return outputIndex; }
        OutputEditor& getOutputEditor() const noexcept { return *outputEditor; }
        juce::Viewport& getViewport() noexcept { return viewport; }

        void resized() override { viewport.setBounds (getLocalBounds()); }

    private:
        bool connected = false;
        int outputIndex = -1;
        juce::Viewport viewport;
        OutputEditor* outputEditor = nullptr;
    };

    explicit MultiConnectionEditor (dynamic_list*);
    ~MultiConnectionEditor() override;

    const juce::OwnedArray<WrappedOutputEditor>& getOutputEditors() const noexcept { return outputEditors; }

    void resized() override;

private:
    juce::OwnedArray<WrappedOutputEditor> outputEditors;
};
} // namespace nodalis::parameter::ui
