/*
 * Builds columns of connection editors for the outputs stored under a node's "SwitchTargets" tree.
 * MultiConnectionEditor makes a WrappedOutputEditor for each output and keeps those that have
 * connections; the wrapper puts an OutputEditor into a viewport, and that stacks one
 * ConnectionEditor per child of the output's "Connections" tree. The value tree is the shared
 * state: a delete click only removes a child from it, and the asynchronous listener in
 * OutputEditor then rebuilds the stack. Removals use the undo manager fetched from the node, or
 * none when the node is gone.
 */
#include "nodes/editor/connections/MultiConnectionEditor.h"

#include "nodes/graph/node/NodeBase.h"
#include "ui/style/Fonts.h"

namespace nodalis::parameter::ui
{
namespace
{
juce::UndoManager* getUndoManager (NodeBase* node) { return node != nullptr ? node->getNetworkUndoManager (false) : nullptr; }

constexpr int popupWidth = 416, maxPopupHeight = 500;
} // namespace

//==============================================================================
dynamic_list_editor::MultiConnectionEditor::ConnectionEditor::ConnectionEditor (NodeBase* n, juce::ValueTree connection, int index,
                                                                                int count)
    : outputIndex (index),
      numOutputs (count),
      node (n),
      data (connection),
      propertyEditor (n, true, connection, { "NodeId", "ParameterId", "Enabled" }, false),
      deleteButton ("delete", this, factory)
{
    addAndMakeVisible (propertyEditor);
    addAndMakeVisible (deleteButton);
    // The extra 24 is the title row that paint() draws and resized() keeps free above the
    // properties: 80 pixels of properties make an editor 104 high.
    setSize (propertyEditor.getWidth(), propertyEditor.getPanel().getTotalContentHeight() + 24);
}

dynamic_list_editor::MultiConnectionEditor::ConnectionEditor::~ConnectionEditor() = default;

juce::String dynamic_list_editor::MultiConnectionEditor::ConnectionEditor::getTitle() const
{
    return data["NodeId"].toString() + "." + data["ParameterId"].toString();
}

juce::Colour dynamic_list_editor::MultiConnectionEditor::ConnectionEditor::getSwatchColour() const
{
    // Keeps a count of 0 away from getFadeColour(); WrappedOutputEditor passes 0 for an output
    // without a parent.
    if (numOutputs == 0)
        return juce::Colours::transparentBlack;

    return MultiOutputDragSource::getFadeColour (outputIndex, numOutputs).withAlpha ((juce::uint8) 0x66);
}

void dynamic_list_editor::MultiConnectionEditor::ConnectionEditor::buttonClicked (juce::Button*)
{
    // The output editor hears the removal and deletes this editor later, not inside its own click.
    if (auto parent = data.getParent(); parent.isValid())
    {
        auto* um = getUndoManager (node.get());

        // A transaction of its own lets one undo step bring back just this connection.
        if (um != nullptr)
            um->beginNewTransaction();

        parent.removeChild (data, um);
    }
}

void dynamic_list_editor::MultiConnectionEditor::ConnectionEditor::paint (juce::Graphics& g)
{
    // Both sides are capped at 24, so a normal row gets a 22 by 22 swatch at (1, 1); the std::max
    // calls below keep its size from going negative in a tiny editor.
    const auto t = std::min (getHeight(), 24);
    const auto q = std::min (getWidth(), t);

    g.setColour (getSwatchColour());
    g.fillRoundedRectangle (juce::Rectangle<int> (1, 1, std::max (0, q - 2), std::max (0, t - 2)).toFloat(), 2.0f);

    g.setColour (juce::Colours::white);
    g.setFont (vexa::fonts::bold (14.0f));
    g.drawText (getTitle(), juce::Rectangle<int> (q, 0, getWidth() - q, t), juce::Justification::centred, true);
}

void dynamic_list_editor::MultiConnectionEditor::ConnectionEditor::resized()
{
    const auto s = std::min (getWidth(), 24), t = std::min (getHeight(), 24);
    // At a width of 400 the button sits at x = 378 and measures 20 by 20.
    deleteButton.setBounds (getWidth() - s + 2, 2, std::max (0, s - 4), std::max (0, t - 4));
    propertyEditor.setBounds (0, t, getWidth(), getHeight() - t);
}

//==============================================================================
dynamic_list_editor::MultiConnectionEditor::OutputEditor::OutputEditor (NodeBase* n, juce::ValueTree o, int index, int count)
    : node (n), output (std::move (o)), outputIndex (index), numOutputs (count)
{
    // Filled directly before the listener is set, because WrappedOutputEditor reads the editors
    // and the height right after construction.
    rebuildConnections ({}, false);
    connectionListener.setCallback (getConnectionsTree(), vexa::valuetree::AsyncMode::Asynchronous,
                                    [this] (const juce::ValueTree& child, bool added) { rebuildConnections (child, added); });
}

dynamic_list_editor::MultiConnectionEditor::OutputEditor::~OutputEditor() = default;

juce::ValueTree dynamic_list_editor::MultiConnectionEditor::OutputEditor::getConnectionsTree() const
{
    // A copied ValueTree refers to the same data. The copy gives this const method a handle it may
    // modify, and a missing "Connections" child is added to the real output, so the listener has a
    // tree to watch.
    auto tree = output;
    return tree.getOrCreateChildWithName ("Connections", getUndoManager (node.get()));
}

void dynamic_list_editor::MultiConnectionEditor::OutputEditor::rebuildConnections (const juce::ValueTree&, bool)
{
    editors.clear();
    auto y = 0;

    for (const auto& connection : getConnectionsTree())
    {
        auto* editor = editors.add (std::make_unique<ConnectionEditor> (node.get(), connection, outputIndex, numOutputs));
        editor->setTopLeftPosition (0, y);
        addAndMakeVisible (editor);
        y += editor->getHeight();
    }

    // Without connections y stays 0 and the editor has no height.
    setSize (400, y);
}

//==============================================================================
dynamic_list_editor::MultiConnectionEditor::WrappedOutputEditor::WrappedOutputEditor (NodeBase* node, juce::ValueTree output)
{
    const auto parent = output.getParent();
    outputIndex = parent.isValid() ? parent.indexOf (output) : -1;
    setName ("Output " + juce::String (outputIndex + 1));

    auto editor = std::make_unique<OutputEditor> (node, output, outputIndex, parent.isValid() ? parent.getNumChildren() : 0);
    // The raw pointer is taken before release() hands the editor to the viewport, which deletes it
    // because the second argument is true.
    outputEditor = editor.get();
    viewport.setViewedComponent (editor.release(), true);
    addAndMakeVisible (viewport);

    // Read once, at construction: a column whose connections are deleted later stays in the popup.
    connected = ! outputEditor->getConnectionEditors().isEmpty();
    setSize (popupWidth, std::min (outputEditor->getHeight(), maxPopupHeight));
}

dynamic_list_editor::MultiConnectionEditor::WrappedOutputEditor::~WrappedOutputEditor() = default;

//==============================================================================
dynamic_list_editor::MultiConnectionEditor::MultiConnectionEditor (dynamic_list* list)
{
    setName ("Edit Connections");

    auto* node = list != nullptr ? dynamic_cast<NodeBase*> (list->getParentNode()) : nullptr;
    // Without a list, a node or a "SwitchTargets" child this tree is invalid, the loop runs zero
    // times and the popup ends up 0 by 0.
    const auto outputs = node != nullptr ? node->getValueTree().getChildWithName ("SwitchTargets") : juce::ValueTree();
    auto height = 0;

    for (const auto& output : outputs)
    {
        auto editor = std::make_unique<WrappedOutputEditor> (node, output);

        if (! editor->hasConnections())
            continue;

        height = std::max (height, editor->getHeight());
        addAndMakeVisible (*outputEditors.add (std::move (editor)));
    }

    // Two columns of heights 120 and 300 give a popup of 832 by 300.
    setSize (popupWidth * outputEditors.size(), std::min (height, maxPopupHeight));
}

dynamic_list_editor::MultiConnectionEditor::~MultiConnectionEditor() = default;

void dynamic_list_editor::MultiConnectionEditor::resized()
{
    auto x = 0;

    for (auto* editor : outputEditors)
    {
        // In a popup narrowed to 600 the second column gets 600 - 416 = 184 pixels, and further
        // ones get 0.
        editor->setBounds (x, 0, std::max (0, std::min (popupWidth, getWidth() - x)), getHeight());
        x += popupWidth;
    }
}
} // namespace nodalis::parameter::ui
