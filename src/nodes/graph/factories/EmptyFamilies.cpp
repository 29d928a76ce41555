#include "nodes/graph/factories/NodeFactory.h"
#include "nodes/runtime/properties/NodePropertyRegistry.h"
#include "nodes/runtime/properties/PropertyIds.h"

// The families whose node types are still to come. Each gets its table in a file of its own, as the core family has.
namespace nodalis
{
void math::Family::registerTypes (NodeFactory& factory) { factory.sortByNodeId(); }
void envelope::Family::registerTypes (NodeFactory&) {}
void routing::Family::registerTypes (NodeFactory&) { NodePropertyRegistry::Handle()->addNodeId ("public_mod", PropertyIds::IsPublicMod); }

void analyse::Family::registerTypes (NodeFactory&) {}
void fx::Family::registerTypes (NodeFactory&) {}
void control::Family::registerTypes (NodeFactory&) {}
void dynamics::Family::registerTypes (NodeFactory&) {}
void jdsp::Family::registerTypes (NodeFactory&) {}
} // namespace nodalis
