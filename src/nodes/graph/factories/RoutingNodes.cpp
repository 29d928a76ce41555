/*
 * Registers the routing family. The local nodes are hosted in an InterpretedNode, and the global
 * ones are node classes that take the network and the tree themselves. It also adds an entry to
 * the property registry, which the other families don't do.
 */
#include "nodes/graph/factories/NodeCreators.h"
#include "nodes/graph/routing/GlobalRoutingNodes.h"
#include "nodes/graph/routing/MatrixOwner.h"
#include "nodes/library/routing/MidSide.h"
#include "nodes/library/routing/PublicMod.h"
#include "nodes/library/routing/Selector.h"
#include "nodes/library/routing/SendReceive.h"
#include "nodes/runtime/properties/NodePropertyRegistry.h"
#include "nodes/runtime/properties/PropertyIds.h"

namespace nodalis
{
// In the order that users see. A family's types that are not built yet are left out.
void routing::Family::registerTypes (NodeFactory& factory)
{
    // Ties the IsPublicMod property to the node id. The id is written out here but comes from the
    // type's traits in the table, so the two must match. This runs again for each routing factory
    // that is built.
    NodePropertyRegistry::Handle()->addNodeId ("public_mod", PropertyIds::IsPublicMod);

    // The global receiver is the one type here with a polyphonic form.
    static constexpr NodeFactory::Row rows[] {
        monoNode<InterpretedNode, routing::MatrixOwner>(),
        monoNode<InterpretedNode, routing::send<cable::dynamic>>(),
        monoNode<InterpretedNode, routing::receive<cable::dynamic>>(),
        monoNode<InterpretedNode, routing::ms_encode>(),
        monoNode<InterpretedNode, routing::ms_decode>(),
        monoNode<InterpretedNode, routing::public_mod>(),
        monoNode<InterpretedNode, routing::selector>(),
        { routing::GlobalSendNode::nodeId, &createNodeOfClass<routing::GlobalSendNode> },
        { routing::GlobalReceiveNode<1>::nodeId, &createNodeOfClass<routing::GlobalReceiveNode<1>>,
          &createNodeOfClass<routing::GlobalReceiveNode<numPolyphonicVoices>> },
        { routing::GlobalCableNode::nodeId, &createNodeOfClass<routing::GlobalCableNode> },
    };

    factory.registerRows (rows);
}
} // namespace nodalis
