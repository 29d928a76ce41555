/*
 * Keeps three forms of one routing in step: the editable matrix, its saved XML text and the tables
 * of the signal node. An edit arrives through the change callbacks and a saved state through
 * restore, and both end in update, which stores the text and rebuilds the tables. The isUpdating
 * flag stops the two directions from setting each other off.
 */
#include "nodes/graph/routing/MatrixOwner.h"

#include "nodes/graph/network/DspNetwork.h"
#include "nodes/graph/node/NodeBase.h"

namespace nodalis::routing
{
void MatrixOwner::initialise (NodeContext& context)
{
    undoManager = context.getUndoManager();

    // The channels are the hosting module's; without one the matrix stays its own.
    if (auto* hosted = dynamic_cast<NodeBase*> (&context))
        if (auto* network = hosted->getRootNetwork())
            getMatrix().setTargetProcessor (network->getOwner());

    embeddedData.setChangeCallback ([this] (const juce::Identifier&, const juce::var& value) { restore (value.toString()); });
    embeddedData.initialise (context);
    update (nullptr);
}

void MatrixOwner::prepare (const PrepareSpecs& specs)
{
    node.prepare (specs);

    // A prepare is no edit of the matrix.
    const juce::ScopedValueSetter<juce::UndoManager*> withoutUndo (undoManager, nullptr);

    // Changing a count can call back into update with undoManager, which is null until this method
    // returns. Without channels the counts stay.
    if (specs.numChannels > 0)
    {
        getMatrix().setNumSourceChannels (specs.numChannels);
        getMatrix().setNumDestinationChannels (specs.numChannels);
    }

    update (nullptr);
}

void MatrixOwner::restore (const juce::String& text)
{
    if (isUpdating || text.isEmpty())
        return;

    if (const auto xml = juce::parseXML (text))
    {
        const juce::ScopedValueSetter<bool> guard (isUpdating, true);
        getMatrix().restoreFromValueTree (juce::ValueTree::fromXml (*xml));
    }

    // Runs once the guard is released, since update returns at once while it is set.
    update (nullptr);
}

void MatrixOwner::update (juce::UndoManager* manager)
{
    if (isUpdating)
        return;

    const juce::ScopedValueSetter<bool> guard (isUpdating, true);
    const auto& matrix = getMatrix();

    if (embeddedData.getPropertyTree().isValid())
        embeddedData.storeValue (matrix.exportAsValueTree().toXmlString (juce::XmlElement::TextFormat().singleLine()), manager);

    std::array<int, dynamic_matrix::maxNumChannels> targets {}, sends {};

    // The tables have a fixed size: with 2 source channels, entries from 2 upwards become none.
    for (int i = 0; i < dynamic_matrix::maxNumChannels; ++i)
    {
        const auto isSource = i < matrix.getNumSourceChannels();
        targets[(size_t) i] = isSource ? matrix.getConnectionForSourceChannel (i) : dynamic_matrix::none;
        sends[(size_t) i] = isSource ? matrix.getSendForSourceChannel (i) : dynamic_matrix::none;
    }

    node.setConnections (targets, sends, matrix.getNumDestinationChannels());
}
} // namespace nodalis::routing
