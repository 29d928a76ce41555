#pragma once

#include "nodes/graph/data/DynamicDataSlot.h"
#include "nodes/graph/factories/NodeFactory.h"
#include "nodes/graph/node/InterpretedNode.h"
#include "nodes/runtime/voices/IllegalPoly.h"
#include "nodes/runtime/voices/PolyData.h"

namespace nodalis
{
/** Builds a node whose type is hosted in an OpaqueNode: the wrapper over the tree, the hosted object inside it, then
    the hosted initialise and the parameters, which keep what the tree has stored.
*/
template <typename Wrapper, typename NodeClass>
NodeBase* createInterpretedNode (DspNetwork* network, juce::ValueTree tree)
{
    auto node = std::make_unique<Wrapper> (network, std::move (tree));
    auto& object = node->getOpaqueNode().template create<NodeClass>();

    if constexpr (requires { object.slot; })
        node->dataSlot = &object.slot;

    node->initialiseHosted (*node);
    node->postInit();
    return node.release();
}

/** A row of a family's table, for a type that has one form. */
template <typename Wrapper, typename NodeClass>
constexpr NodeFactory::Row monoNode() noexcept
{
    return { NodeClass::traits.id, &createInterpretedNode<Wrapper, NodeClass> };
}

/** A row for a type with a form for one voice and a form for every voice. */
template <typename Wrapper, template <int> typename NodeClass>
constexpr NodeFactory::Row polyNode() noexcept
{
    return { NodeClass<1>::traits.id, &createInterpretedNode<Wrapper, NodeClass<1>>,
             &createInterpretedNode<Wrapper, NodeClass<numPolyphonicVoices>> };
}

/** A row for a type whose code can't run for each voice: a polyphonic network gets a stand-in that keeps its parameters
    and data, passes the audio, and records an error when it is prepared.
*/
template <typename Wrapper, typename NodeClass>
constexpr NodeFactory::Row illegalPolyNode() noexcept
{
    return { NodeClass::traits.id, &createInterpretedNode<Wrapper, NodeClass>,
             &createInterpretedNode<Wrapper, wrap::illegal_poly<NodeClass>> };
}

/** The same over a data slot, which stays outside the stand-in, so that its object is bound in either network. */
template <typename Wrapper, typename NodeClass, typename Slot>
constexpr NodeFactory::Row illegalPolyNodeWithSlot() noexcept
{
    return { NodeClass::traits.id, &createInterpretedNode<Wrapper, wrap::data<NodeClass, Slot>>,
             &createInterpretedNode<Wrapper, wrap::data<wrap::illegal_poly<NodeClass>, Slot>> };
}

/** A row for a node class of its own, which takes the network and the tree. */
template <typename NodeClass>
NodeBase* createNodeOfClass (DspNetwork* network, juce::ValueTree tree)
{
    return new NodeClass (network, std::move (tree));
}
} // namespace nodalis
