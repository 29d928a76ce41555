/*
 * Gives scripts their access to a network: building and clearing its nodes, setting parameters and
 * rendering buffers. createFromJSON builds on createAndAdd and that on create, so the three treat
 * an id already in use alike. Edits to parameter values and to the root's tree are made with the
 * network's undo manager, which undo steps back through. Whether a node is in the signal path is
 * read from the value trees and not from the node list.
 */
#include "nodes/graph/network/DspNetwork.h"

#include "base/async/Prompts.h"
#include "core/controller/MainController.h"
#include "core/processors/Processor.h"
#include "data/ExternalDataHolder.h"
#include "data/VariantBuffer.h"
#include "nodes/graph/compiled/FrontendHostFactory.h"
#include "nodes/graph/compiled/ProjectNodeHolder.h"
#include "nodes/graph/containers/NodeContainer.h"
#include "nodes/graph/factories/NodeFactory.h"
#include "nodes/graph/modules/DspFactory.h"
#include "nodes/graph/network/FaustManager.h"
#include "nodes/graph/node/Parameter.h"
#include "nodes/runtime/properties/PropertyIds.h"
#include "pools/expansions/ExpansionHandler.h"

#include <cmath>

// What a network offers scripts: its methods, building nodes from descriptions, and its own processBlock.

namespace nodalis
{
// The strings are the names that scripts call, so changing one breaks scripts even when the C++
// method stays the same.
void DspNetwork::registerScriptMethods()
{
    addMethod<&DspNetwork::processBlock> ("processBlock");
    addMethod ("prepareToPlay", [] (DspNetwork& n, double sampleRate, double blockSize) { n.prepareToPlay (sampleRate, blockSize); });
    addMethod<&DspNetwork::create> ("create");
    addMethod<&DspNetwork::createAndAdd> ("createAndAdd");
    addMethod<&DspNetwork::get> ("get");
    addMethod<&DspNetwork::setForwardControlsToParameters> ("setForwardControlsToParameters");
    addMethod<&DspNetwork::setParameterDataFromJSON> ("setParameterDataFromJSON");
    addMethod ("createTest", [] (DspNetwork&, const juce::var&) { return juce::var(); });
    addMethod<&DspNetwork::clear> ("clear");
    addMethod<&DspNetwork::createFromJSON> ("createFromJSON");
    addMethod<&DspNetwork::undo> ("undo");
}

// No samples are copied: renderBlock gets pointers into the script's own buffers.
void DspNetwork::processBlock (const juce::var& buffers)
{
    if (! buffers.isArray())
        return;

    std::array<float*, ProcessDataDyn::maxNumChannels> channels {};
    size_t numChannels = 0;
    // No buffer has been seen while this is -1, and the first one sets the length. With 512
    // samples followed by 256, the second buffer ends the call before anything is rendered.
    int numSamples = -1;

    for (const auto& element : *buffers.getArray())
    {
        auto* buffer = vexa::VariantBuffer::fromVar (element);

        // Elements that are no buffers are passed over, and so are those beyond maxNumChannels,
        // which would not fit the array. Their length is not compared.
        if (buffer == nullptr || numChannels == channels.size())
            continue;

        // Buffers of different lengths: nothing is processed, rather than a shorter one overrun.
        if (numSamples >= 0 && buffer->size() != numSamples)
            return;

        numSamples = buffer->size();
        channels[numChannels++] = buffer->getSamples().data();
    }

    if (numChannels > 0)
        renderBlock ({ { channels.data(), numChannels }, numSamples });
}

juce::var DspNetwork::createAndAdd (const juce::String& path, const juce::String& id, const juce::var& parent)
{
    const auto result = create (path, id);

    // create may have returned a node that already existed, which is then given the new parent. A
    // result without a node is handed back as it is.
    if (auto* node = dynamic_cast<NodeBase*> (result.getObject()))
        node->setParent (parent, -1);

    return result;
}

// Builds a node first and then its "Nodes", with the new node as their parent. A description that
// is no object gives false, and a node that cannot be made gives an undefined value. A failing
// child ends the whole call, and the nodes made up to then stay.
juce::var DspNetwork::createFromJSON (const juce::var& description, const juce::var& parent)
{
    if (! description.isObject())
        return false;

    const auto node = createAndAdd (description["FactoryPath"].toString(), description["ID"].toString(), parent);

    if (dynamic_cast<NodeBase*> (node.getObject()) == nullptr)
        return {};

    if (const auto* children = description["Nodes"].getArray())
        for (const auto& child : *children)
            if (! createFromJSON (child, node).isObject())
                return {};

    return node;
}

// Keys are split at the first dot: "gain.Value" means the parameter "Value" of the node "gain",
// and a key without a dot is skipped for want of a parameter. Unknown names are skipped too, and
// the result is true in every case.
bool DspNetwork::setParameterDataFromJSON (const juce::var& values)
{
    if (auto* object = values.getDynamicObject())
    {
        for (const auto& [name, value] : object->getProperties())
        {
            const auto text = name.toString();
            const auto nodeId = text.upToFirstOccurrenceOf (".", false, false);
            const auto parameterId = text.fromFirstOccurrenceOf (".", false, false);

            // A value that is no finite number, such as a script's 0 / 0, would reach the node's code as it is.
            if (nodeId.isEmpty() || parameterId.isEmpty() || ! std::isfinite ((double) value))
                continue;

            if (auto* node = getNodeWithId (nodeId))
                if (auto* parameter = node->findParameterById (parameterId))
                {
                    parameter->getTreeWithValue().setProperty (PropertyIds::Value, (double) value, getUndoManager());
                    parameter->isMarked = true;
                }
        }
    }

    return true;
}

void DspNetwork::clear (bool removeNodesFromSignalChain, bool removeUnusedNodes)
{
    // The chain is emptied first, so the nodes it loses can already count as unused in the second
    // step. The root itself survives both.
    if (auto* root = getRootNode(); root != nullptr && removeNodesFromSignalChain)
    {
        root->getValueTree().getOrCreateChildWithName (PropertyIds::Nodes, getUndoManager()).removeAllChildren (getUndoManager());
        root->getParameterTree().removeAllChildren (getUndoManager());
    }

    if (! removeUnusedNodes)
        return;

    // The nodes leave the list now, and are deleted on the message thread, which no lock here waits for.
    auto leaving = std::make_shared<juce::ReferenceCountedArray<NodeBase>>();

    for (int i = 0; i < nodes.size(); ++i)
        if (auto* node = nodes.getObjectPointerUnchecked (i); node != getRootNode() && ! node->isInNetwork (true))
        {
            // Adding the node before removing it keeps its reference count above zero, so it is
            // not deleted here. Stepping the index back makes the loop visit the element that
            // moves into the gap.
            leaving->add (node);
            nodes.remove (i--);
        }

    if (! leaving->isEmpty())
        juce::MessageManager::callAsync ([leaving] { leaving->clear(); });
}

// While undo is disabled the undo manager is not called and the result is false.
bool DspNetwork::undo() { return undoEnabled && undoManager.undo(); }

// Descent from the root counts at any depth, and the root itself counts too. Without a root no
// node is in the path.
bool DspNetwork::isInSignalPath (const NodeBase* node) const
{
    auto* root = getRootNode();

    if (root == nullptr || node == nullptr)
        return false;

    return node == root || node->getValueTree().isAChildOf (root->getValueTree());
}

// This is not the exact opposite of getListOfUnusedNodeIds: a node inside a loose container
// appears in neither list.
juce::StringArray DspNetwork::getListOfUsedNodeIds() const
{
    juce::StringArray ids;

    for (auto* node : nodes)
        if (isInSignalPath (node))
            ids.add (node->getId());

    return ids;
}
} // namespace nodalis
