/*
 * Registers the math family. Most rows are OpNode over one operation: pair gives it a form for
 * each kind of network, and single a one-voice form that both share. The lookup tables read a data
 * slot, and the neural node is a class of its own with two forms. This family sorts its lists
 * after it has registered them.
 */
#include "nodes/graph/data/DynamicDataSlot.h"
#include "nodes/graph/factories/NodeCreators.h"
#include "nodes/graph/node/NeuralNode.h"
#include "nodes/library/math/ComplexDataLut.h"
#include "nodes/library/math/OpNode.h"

namespace nodalis
{
namespace
{
namespace op = math::Operations;

template <typename Operation>
struct Operator
{
    template <int NumVoices>
    using Node = math::OpNode<Operation, NumVoices>;
};

template <typename Operation>
constexpr NodeFactory::Row pair() noexcept
{
    return polyNode<InterpretedNode, Operator<Operation>::template Node>();
}

// With no polyphonic entry, createNode gives this one-voice form to polyphonic networks too.
template <typename Operation>
constexpr NodeFactory::Row single() noexcept
{
    return monoNode<InterpretedNode, math::OpNode<Operation, 1>>();
}
} // namespace

// Listed alphabetically, whatever the order of the rows.
void math::Family::registerTypes (NodeFactory& factory)
{
    static constexpr NodeFactory::Row rows[] {
        pair<op::add>(),
        single<op::fill1>(),
        pair<op::tanh>(),
        pair<op::fmod>(),
        pair<op::mul>(),
        pair<op::sub>(),
        pair<op::div>(),
        pair<op::clip>(),
        single<op::clear>(),
        single<op::sin>(),
        single<op::pi>(),
        single<op::sig2mod>(),
        single<op::mod2sig>(),
        single<op::rect>(),
        single<op::mod_inv>(),
        single<op::inv>(),
        single<op::abs>(),
        pair<op::square>(),
        pair<op::sqrt>(),
        pair<op::pow>(),
        pair<op::intensity>(),
        monoNode<InterpretedNode, math::map>(),
        monoNode<InterpretedNode, wrap::data<math::complex_data_lut<512>, data::dynamic::table>>(),
        monoNode<InterpretedNode, wrap::data<math::complex_data_lut<0>, data::dynamic::sliderpack>>(),
        { "neural", &createNodeOfClass<math::NeuralNode<1>>, &createNodeOfClass<math::NeuralNode<numPolyphonicVoices>> },
    };

    factory.registerRows (rows);
    // Must come after registerRows, as it orders just what the lists hold at that moment. Rows
    // added later would stay at the end.
    factory.sortByNodeId();
}
} // namespace nodalis
