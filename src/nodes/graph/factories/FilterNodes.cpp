/*
 * Registers the filter family. Each filter is FilterNodeBase with a different algorithm type from
 * vexa, in a one-voice and a polyphonic form. Convolution stands apart: it has one form and reads
 * an audio file slot instead of a filter slot.
 */
#include "nodes/graph/data/DynamicDataSlot.h"
#include "nodes/graph/factories/NodeCreators.h"
#include "nodes/library/filters/Convolution.h"
#include "nodes/library/filters/FilterNodeBase.h"

namespace nodalis
{
namespace
{
/** A filter type over its filter data slot, which shows its response. */
template <typename SubType>
struct Filter
{
    template <int NumVoices>
    using Node = wrap::data<filters::FilterNodeBase<SubType, NumVoices>, data::dynamic::filter>;
};

// A new filter needs just its algorithm type in a row. The id is read from the traits of the
// wrapped one-voice form.
template <typename SubType>
constexpr NodeFactory::Row filterRow() noexcept
{
    return polyNode<InterpretedNode, Filter<SubType>::template Node>();
}
} // namespace

// In the order that users see.
void filters::Family::registerTypes (NodeFactory& factory)
{
    // Two rows stand on each line, and they are registered from left to right, then down.
    static constexpr NodeFactory::Row rows[] {
        filterRow<vexa::SimpleOnePoleSubType>(),   filterRow<vexa::StateVariableFilterSubType>(),
        filterRow<vexa::StateVariableEqSubType>(), filterRow<vexa::StaticBiquadSubType>(),
        filterRow<vexa::LadderSubType>(),          filterRow<vexa::RingmodFilterSubType>(),
        filterRow<vexa::MoogFilterSubType>(),      filterRow<vexa::PhaseAllpassSubType>(),
        filterRow<vexa::LinkwitzRiley>(),          monoNode<InterpretedNode, wrap::data<filters::convolution, data::dynamic::audiofile>>(),
    };

    factory.registerRows (rows);
}
} // namespace nodalis
