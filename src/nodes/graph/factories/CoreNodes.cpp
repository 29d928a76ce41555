#include "nodes/graph/factories/NodeCreators.h"
#include "nodes/library/core/Gain.h"

namespace nodalis
{
// In the order that users see. A family's types that are not built yet are left out.
void core::Family::registerTypes (NodeFactory& factory)
{
    static constexpr NodeFactory::Row rows[] {
        polyNode<InterpretedNode, core::gain>(),
    };

    factory.registerRows (rows);
}
} // namespace nodalis
