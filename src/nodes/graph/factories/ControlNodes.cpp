#include "nodes/graph/factories/NodeCreators.h"
#include "nodes/library/control/MultiParameter.h"
#include "nodes/library/control/SmoothedParameter.h"

namespace nodalis
{
namespace
{
namespace ml = control::multilogic;

template <typename Logic>
constexpr NodeFactory::Row combined() noexcept
{
    return polyNode<InterpretedCableNode, ml::node<Logic>::template type>();
}
} // namespace

void control::Family::registerTypes (NodeFactory& factory)
{
    static constexpr NodeFactory::Row rows[] {
        combined<ml::bipolar>(), combined<ml::blend>(),    combined<ml::intensity>(), combined<ml::pma>(),
        combined<ml::pma_unscaled>(), combined<ml::minmax>(), combined<ml::logic_op>(), combined<ml::bang>(),
        combined<ml::change>(),  combined<ml::delay_cable>(),
        polyNode<InterpretedModNode, control::smoothed_parameter>(),
        polyNode<InterpretedModNode, control::smoothed_parameter_unscaled>(),
    };

    factory.registerRows (rows);
}
} // namespace nodalis
