#include "nodes/graph/factories/NodeCreators.h"
#include "nodes/library/jdsp/JChorus.h"
#include "nodes/library/jdsp/JCompressor.h"
#include "nodes/library/jdsp/JDelay.h"
#include "nodes/library/jdsp/JLinkwitzRiley.h"
#include "nodes/library/jdsp/JPanner.h"

namespace nodalis
{
namespace
{
/** A delay of one interpolation, in both forms. */
template <typename Interpolation>
struct Delay
{
    // Fixes the interpolation and leaves the number of voices open for polyNode.
    template <int NumVoices>
    using Form = jdsp::jdelay_base<Interpolation, NumVoices>;
};

template <typename Interpolation>
constexpr NodeFactory::Row delayRow() noexcept
{
    return polyNode<InterpretedNode, Delay<Interpolation>::template Form>();
}
} // namespace

// In the order that users see.
void jdsp::Family::registerTypes (NodeFactory& factory)
{
    static constexpr NodeFactory::Row rows[] {
        illegalPolyNode<InterpretedNode, jdsp::jchorus>(),
        monoNode<InterpretedNode, wrap::data<jdsp::jlinkwitzriley, data::dynamic::filter>>(),
        delayRow<jdsp::jdelay>(),
        delayRow<jdsp::jdelay_thiran>(),
        delayRow<jdsp::jdelay_cubic>(),
        illegalPolyNodeWithSlot<InterpretedModNode, jdsp::jcompressor, data::dynamic::displaybuffer>(),
        polyNode<InterpretedNode, jdsp::jpanner>(),
    };

    factory.registerRows (rows);
}
} // namespace nodalis
