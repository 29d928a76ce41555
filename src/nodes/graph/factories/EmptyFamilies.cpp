#include "nodes/graph/factories/NodeFactory.h"

// The families whose node types are still to come. Each gets its table in a file of its own, as the core family has.
namespace nodalis
{
void envelope::Family::registerTypes (NodeFactory&) {}

void fx::Family::registerTypes (NodeFactory&) {}
void dynamics::Family::registerTypes (NodeFactory&) {}
void jdsp::Family::registerTypes (NodeFactory&) {}
} // namespace nodalis
