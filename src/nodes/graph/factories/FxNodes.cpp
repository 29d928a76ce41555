/*
 * Registers the effects, none of which has a data slot.
 */
#include "nodes/graph/factories/NodeCreators.h"
#include "nodes/library/fx/Bitcrush.h"
#include "nodes/library/fx/Haas.h"
#include "nodes/library/fx/PhaseDelay.h"
#include "nodes/library/fx/Reverb.h"
#include "nodes/library/fx/SampleAndHold.h"

namespace nodalis
{
// In the order that users see.
void fx::Family::registerTypes (NodeFactory& factory)
{
    static constexpr NodeFactory::Row rows[] {
        illegalPolyNode<InterpretedNode, fx::reverb>(),        polyNode<InterpretedNode, fx::sampleandhold>(),
        polyNode<InterpretedNode, fx::bitcrush>(),             polyNode<InterpretedNode, fx::haas>(),
        polyNode<InterpretedNode, fx::phase_delay>(),
    };

    factory.registerRows (rows);
}
} // namespace nodalis
