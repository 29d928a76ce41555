/*
 * Registers the control family, whose rows differ mainly in the wrapper that hosts the type: a
 * cable node, a modulation node or a plain node. The small constexpr helpers bind the parameter
 * holder, the output list or the data slot to a library template, so that the table names just the
 * type. Types with clone holders go through a creator of their own, which builds the node as usual
 * and then connects the holder's clone count callback. The finished table goes to registerRows,
 * which puts every type in the monophonic list and those with two forms in the polyphonic one too.
 */
#include "nodes/graph/factories/NodeCreators.h"
#include "nodes/library/control/ClockNodes.h"
#include "nodes/library/control/CloneNodes.h"
#include "nodes/library/control/Converter.h"
#include "nodes/library/control/FileAnalyser.h"
#include "nodes/library/control/MidiNodes.h"
#include "nodes/library/control/MultiOutputNodes.h"
#include "nodes/library/control/MultiParameter.h"
#include "nodes/library/control/PackNodes.h"
#include "nodes/library/control/SmoothedParameter.h"
#include "nodes/library/control/Timer.h"
#include "nodes/library/control/ValueNodes.h"
#include "nodes/runtime/parameter/CloneHolder.h"
#include "nodes/runtime/parameter/DynamicList.h"

namespace nodalis
{
namespace
{
namespace ml = control::multilogic;
using Holder = parameter::dynamic_base_holder;

// The logic is fixed first, which leaves ml::node<Logic>::type as a template over the number of
// voices alone. That is the shape that polyNode needs to make both forms.
template <typename Logic>
constexpr NodeFactory::Row combined() noexcept
{
    return polyNode<InterpretedCableNode, ml::node<Logic>::template type>();
}

// For types whose one template argument is the holder. They have one form, which a polyphonic
// network gets as well.
template <template <typename> typename Node>
constexpr NodeFactory::Row cable() noexcept
{
    return monoNode<InterpretedCableNode, Node<Holder>>();
}

using sliderpack = data::dynamic::sliderpack;

// A plain node, as the resizer is: it writes its pack and sends nothing, so a cable from it would never move a knob.
template <int NumParameters>
constexpr NodeFactory::Row writer() noexcept
{
    return monoNode<InterpretedNode, wrap::data<control::pack_writer<NumParameters>, sliderpack>>();
}

using List = parameter::dynamic_list;
using Clones = parameter::clone_holder;

/** A clone node hears the clone count of the container that its holder connects to. */
template <typename NodeClass>
NodeBase* createCloneNode (DspNetwork* network, juce::ValueTree tree)
{
    // The cast holds because createInterpretedNode makes exactly the wrapper type that it is
    // given, and returns it as its base.
    auto* node = static_cast<InterpretedCableNode*> (createInterpretedNode<InterpretedCableNode, NodeClass> (network, std::move (tree)));
    // The type here must stay the one that was passed to createInterpretedNode above, as that is
    // the object that the wrapper hosts.
    auto& object = *static_cast<NodeClass*> (node->getObjectPtr());
    // A type inside wrap::data has its holder one level down, in object.node, as clone_pack does
    // here; the others have it themselves. The explicit auto& return type matters: without it the
    // lambda would return a copy, and the callback below would be set on that copy.
    auto& cloneNode = [&]() -> auto& {
        if constexpr (requires { object.node.holder; })
            return object.node;
        else
            return object;
    }();

    // The callback refers to the hosted object and is stored in that object's own holder, so it
    // doesn't outlive what it refers to.
    cloneNode.holder.onNumClonesChanged = [&cloneNode] (int numClones) { cloneNode.numClonesChanged (numClones); };
    return node;
}

// The id comes from the outer type, so for a type with a data slot it is read through wrap::data.
template <typename NodeClass>
constexpr NodeFactory::Row cloneRow() noexcept
{
    return { NodeClass::traits.id, &createCloneNode<NodeClass> };
}

// Fixes the timer's second argument, since polyNode takes a template with the number of voices as
// its one parameter.
template <int NumVoices>
using plyx_timer_node = control::timer<NumVoices, control::plyx_timer>;
} // namespace

void control::Family::registerTypes (NodeFactory& factory)
{
    // Built at compile time, so each id must be a constant expression.
    static constexpr NodeFactory::Row rows[] {
        combined<ml::bipolar>(),
        combined<ml::blend>(),
        combined<ml::intensity>(),
        combined<ml::pma>(),
        combined<ml::pma_unscaled>(),
        combined<ml::minmax>(),
        combined<ml::logic_op>(),
        combined<ml::bang>(),
        combined<ml::change>(),
        combined<ml::delay_cable>(),
        // A plain node, with no drag source on its editor: it sends nothing, so a cable from it would never move a knob.
        monoNode<InterpretedNode, wrap::data<control::pack_resizer, sliderpack>>(),
        writer<2>(),
        writer<3>(),
        writer<4>(),
        writer<5>(),
        writer<6>(),
        writer<7>(),
        writer<8>(),
        monoNode<InterpretedCableNode, wrap::data<control::sliderbank<List>, data::dynamic::sliderbank_pack>>(),
        monoNode<InterpretedCableNode, wrap::data<control::cable_pack<Holder>, sliderpack>>(),
        monoNode<InterpretedCableNode, wrap::data<control::cable_table<Holder>, data::dynamic::table>>(),
        cable<control::normaliser>(),
        cable<control::random>(),
        cable<control::input_toggle>(),
        monoNode<InterpretedCableNode, control::converter<Holder, conversion_logic::dynamic>>(),
        cloneRow<control::clone_forward<Clones>>(),
        cloneRow<control::clone_cable<Clones, duplilogic::dynamic>>(),
        cloneRow<wrap::data<control::clone_pack<Clones>, sliderpack>>(),
        monoNode<InterpretedCableNode, control::xfader<List, faders::dynamic>>(),
        monoNode<InterpretedCableNode, control::xy<List>>(),
        cable<control::resetter>(),
        polyNode<InterpretedModNode, control::smoothed_parameter>(),
        polyNode<InterpretedModNode, control::smoothed_parameter_unscaled>(),
        monoNode<InterpretedModNode, control::midi<midi_logic::dynamic>>(),
        polyNode<InterpretedModNode, plyx_timer_node>(),
        cable<control::midi_cc>(),
        cable<control::voice_bang>(),
        monoNode<InterpretedCableNode,
                 wrap::data<control::file_analyser<Holder, file_analysers::dynamic>, data::dynamic::audiofile>>(),
        polyNode<InterpretedModNode, control::tempo_sync>(),
        polyNode<InterpretedModNode, control::transport>(),
        polyNode<InterpretedModNode, control::ppq>(),
    };

    factory.registerRows (rows);
}
} // namespace nodalis
