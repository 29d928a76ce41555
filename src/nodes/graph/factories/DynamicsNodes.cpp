/*
 * Registers the dynamics family, all as modulation nodes over a display buffer. All but the
 * envelope follower use the illegal-poly row.
 */
#include "nodes/graph/factories/NodeCreators.h"
#include "nodes/library/dynamics/DynamicsWrapper.h"
#include "nodes/library/dynamics/EnvelopeFollower.h"
#include "nodes/library/dynamics/UpdownComp.h"

namespace nodalis
{
// In the order that users see.
void dynamics::Family::registerTypes (NodeFactory& factory)
{
    using data::dynamic::displaybuffer;

    static constexpr NodeFactory::Row rows[] {
        illegalPolyNodeWithSlot<InterpretedModNode, dynamics::gate, displaybuffer>(),
        illegalPolyNodeWithSlot<InterpretedModNode, dynamics::comp, displaybuffer>(),
        illegalPolyNodeWithSlot<InterpretedModNode, dynamics::limiter, displaybuffer>(),
        illegalPolyNodeWithSlot<InterpretedModNode, dynamics::updown_comp, displaybuffer>(),
        monoNode<InterpretedModNode, wrap::data<dynamics::envelope_follower, displaybuffer>>(),
    };

    factory.registerRows (rows);
}
} // namespace nodalis
