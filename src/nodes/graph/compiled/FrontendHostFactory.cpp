/*
 * Offers the entries of a static library factory as nodes and builds one when the network asks for
 * it. The constructor registers a callback for each entry, which later calls createProjectNode
 * with the network and the node's tree. That method chooses by two facts: whether the entry has a
 * modulation output, and whether it carries a stored network as text, which takes precedence over
 * compiled code. Stored text is decoded and expanded into a tree that runs nested, while compiled
 * code is hosted in an interpreted node.
 */
#include "nodes/graph/compiled/FrontendHostFactory.h"

#include "base/files/Decoding.h"
#include "compression/zstd/ZCompressor.h"
#include "nodes/graph/compiled/EmbeddedNetworkNode.h"
#include "nodes/graph/compiled/OpaqueNodeDataHolder.h"
#include "nodes/graph/network/DspNetwork.h"
#include "nodes/graph/node/InterpretedNode.h"
#include "nodes/runtime/factory/StaticLibraryHostFactory.h"

namespace vexa
{
namespace
{
using namespace nodalis;

template <typename Node>
NodeBase* createCompiledNode (const std::shared_ptr<dll::FactoryBase>& factory, int index, DspNetwork* network, juce::ValueTree tree)
{
    // Owned here until the end, so that a failed initialisation below destroys the half-built
    // node. A null network counts as not polyphonic.
    auto node = std::make_unique<Node> (network, std::move (tree));

    if (! factory->initOpaqueNode (node->getOpaqueNode(), index, network != nullptr && network->isPolyphonic()))
        return nullptr;

    node->factory = factory;

    // Initialised before its data holder binds its objects, so that its initialise can't undo them.
    node->initialiseHosted (*node);
    // The flag is true just for the variant with a modulation output, settled at compile time by
    // the template argument.
    node->setupDataEditor (*node, std::same_as<Node, InterpretedModNode>);
    node->postInit();
    // Ownership passes to the caller as a raw pointer.
    return node.release();
}

/** The stored network of an embedded entry, or an invalid tree if its text does not decode or expand. */
juce::ValueTree expandNetworkData (const juce::String& text)
{
    juce::ValueTree tree;

    // Both steps have to succeed. On failure a fresh invalid tree is returned instead of the local
    // one, which a failed expansion could have partly filled.
    if (const auto block = decodeBase64 (text))
        if (zstd::ZCompressor<>().expandToValueTree (*block, tree).wasOk())
            return tree;

    return {};
}
} // namespace

FrontendHostFactory::FrontendHostFactory (DspNetwork* network, std::shared_ptr<dll::FactoryBase> factory)
    : NodeFactory (network), projectFactory (std::dynamic_pointer_cast<dll::StaticLibraryHostFactory> (std::move (factory)))
{
    // Only the product's own compiled nodes are offered here; a factory of another kind lists none.
    if (projectFactory == nullptr)
        return;

    // The callback holds its own reference to the factory and a copy of i, so it depends neither
    // on this object nor on the loop variable.
    for (int i = 0; i < projectFactory->getNumNodes(); ++i)
        registerMonoNode ([f = projectFactory, i] (DspNetwork* n, juce::ValueTree tree) { return createProjectNode (f, i, n, std::move (tree)); },
                          juce::Identifier (projectFactory->getNodeId (i)));
}

FrontendHostFactory::~FrontendHostFactory() = default;

juce::Identifier FrontendHostFactory::getId() const
{
    static const juce::Identifier id ("project");
    return id;
}

NodeBase* FrontendHostFactory::createProjectNode (const std::shared_ptr<dll::FactoryBase>& factory, int index, DspNetwork* network,
                                                  juce::ValueTree nodeTree)
{
    // With three entries, indices 0 to 2 pass, while -1 and 3 give null.
    if (factory == nullptr || ! juce::isPositiveAndBelow (index, factory->getNumNodes()))
        return nullptr;

    const auto hasOutput = factory->getWrapperType (index) == 1;

    if (auto* staticFactory = dynamic_cast<dll::StaticLibraryHostFactory*> (factory.get()))
        if (const auto text = staticFactory->getEmbeddedNetworkData (index); text.isNotEmpty())
        {
            // Text that can't be expanded still goes on as an invalid tree, so that the embedded
            // node is made and records the error, rather than the compiled path being tried.
            const auto networkTree = expandNetworkData (text);

            if (hasOutput)
                return createEmbeddedModNode (network, std::move (nodeTree), networkTree, true);

            return createEmbeddedNode (network, std::move (nodeTree), networkTree, false);
        }

    if (hasOutput)
        return createCompiledNode<InterpretedModNode> (factory, index, network, std::move (nodeTree));

    return createCompiledNode<InterpretedNode> (factory, index, network, std::move (nodeTree));
}
} // namespace vexa
