/*
 * Ties the hosted inference object to a neural network that the controller holds under the id in
 * "Model". A change of the property ends in setModel(), which makes or drops the connection, and
 * the destructor drops whatever is left.
 */
#include "nodes/graph/node/NeuralNode.h"

#include "core/controller/MainController.h"
#include "core/processors/Processor.h"
#include "nodes/graph/network/DspNetwork.h"

namespace nodalis::math
{
template <int NumVoices>
NeuralNode<NumVoices>::NeuralNode (DspNetwork* network, juce::ValueTree tree) : NodeBase (network, std::move (tree))
{
    model.setChangeCallback ([this] (const juce::Identifier&, const juce::var& value) { setModel (value.toString()); });
    model.initialise (*this);
}

template <int NumVoices>
NeuralNode<NumVoices>::~NeuralNode()
{
    // The source hears of the going first.
    if (const auto& c = obj.getConnection(); c.source != nullptr)
        obj.connectToRuntimeTarget (false, c);
}

template <int NumVoices>
void NeuralNode<NumVoices>::setModel (const juce::String& id)
{
    if (id.isEmpty())
    {
        if (const auto& c = obj.getConnection(); c.source != nullptr)
            obj.connectToRuntimeTarget (false, c);

        return;
    }

    auto* network = getRootNetwork();
    auto* owner = network != nullptr ? network->getOwner() : nullptr;
    auto* controller = owner != nullptr ? owner->getMainController() : nullptr;

    // No controller means no registry to look in, so the present connection stays as it is.
    if (controller == nullptr)
        return;

    auto source = controller->template getService<vexa::NeuralNetwork::Holder>().getOrCreate (juce::Identifier (id));
    obj.setWantedSource (source->getRuntimeHash());
    obj.connectToRuntimeTarget (true, source->makeConnection());
}

template <int NumVoices>
void NeuralNode<NumVoices>::prepare (PrepareSpecs specs)
{
    NodeBase::prepare (specs);
    obj.prepare (specs);
}

// The bodies are in this file, so the voice counts in use have to be instantiated here, matching
// the extern declarations in the header.
template class NeuralNode<1>;
template class NeuralNode<numPolyphonicVoices>;
} // namespace nodalis::math
