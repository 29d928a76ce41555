/*
 * Registers the analyser types, each hosted in an InterpretedNode over a display buffer slot, and
 * SpecNode, which is a node class of its own.
 */
#include "nodes/graph/data/DynamicDataSlot.h"
#include "nodes/graph/factories/NodeCreators.h"
#include "nodes/graph/node/SpecNode.h"
#include "nodes/library/analyse/Analyser.h"

namespace nodalis
{
// In the order that users see.
void analyse::Family::registerTypes (NodeFactory& factory)
{
    using data::dynamic::displaybuffer;

    // The specs row has the same creator in both columns, so either kind of network builds the
    // same class.
    static constexpr NodeFactory::Row rows[] {
        monoNode<InterpretedNode, wrap::data<analyse::fft, displaybuffer>>(),
        monoNode<InterpretedNode, wrap::data<analyse::oscilloscope, displaybuffer>>(),
        monoNode<InterpretedNode, wrap::data<analyse::goniometer, displaybuffer>>(),
        { "specs", &createNodeOfClass<SpecNode>, &createNodeOfClass<SpecNode> },
    };

    factory.registerRows (rows);
}
} // namespace nodalis
