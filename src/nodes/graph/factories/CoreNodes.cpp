/*
 * Registers the core family: sound sources, players, modulation sources and simple processors.
 * Most rows come straight from monoNode or polyNode, and polyNodeWithSlot adds a data slot to both
 * forms and picks the wrapper from the type's traits. Readers of the host's modulation have their
 * own creator, which builds the node first and then binds the hosted reader to the network. The
 * stretch player uses its one-voice form in both columns, so it is the same node in either kind of
 * network.
 */
#include "nodes/graph/data/DynamicDataSlot.h"
#include "nodes/graph/network/DspNetwork.h"
#include "nodes/graph/factories/NodeCreators.h"
#include "nodes/graph/node/HostModulationBinding.h"
#include "nodes/library/core/ClockRamp.h"
#include "nodes/library/core/Faust.h"
#include "nodes/library/core/FilePlayer.h"
#include "nodes/library/core/FixDelay.h"
#include "nodes/library/core/Fm.h"
#include "nodes/library/core/Gain.h"
#include "nodes/library/core/Granulator.h"
#include "nodes/library/core/HostModulation.h"
#include "nodes/library/core/Mono2Stereo.h"
#include "nodes/library/core/Oscillator.h"
#include "nodes/library/core/Peak.h"
#include "nodes/library/core/Phasor.h"
#include "nodes/library/core/Ramp.h"
#include "nodes/library/core/Recorder.h"
#include "nodes/library/core/Smoother.h"
#include "nodes/library/core/StretchPlayer.h"
#include "nodes/library/core/Table.h"

namespace nodalis
{
namespace
{
using data::dynamic::audiofile;
using data::dynamic::displaybuffer;

/** A type with two forms, each over its data slot. */
template <template <int> typename Node, typename Slot>
struct WithSlot
{
    // Moves the number of voices to the outside of wrap::data, so that polyNode can fill it in
    // with 1 or numPolyphonicVoices.
    template <int NumVoices>
    using Form = wrap::data<Node<NumVoices>, Slot>;
};

// The traits of the one-voice form choose the wrapper for both forms: InterpretedModNode if the
// type has a modulation output, InterpretedNode if not. The two forms of a type therefore never
// differ in their wrapper.
template <template <int> typename Node, typename Slot>
constexpr NodeFactory::Row polyNodeWithSlot() noexcept
{
    return polyNode<std::conditional_t<Node<1>::traits.hasModulationOutput, InterpretedModNode, InterpretedNode>,
                    WithSlot<Node, Slot>::template Form>();
}

using Kind = vexa::HostModulationProvider::Kind;

/** A reader of the host's modulation, bound to the module that serves it as it is built. */
template <typename Reader, Kind kind>
NodeBase* createHostModulationReader (DspNetwork* network, juce::ValueTree tree)
{
    using Wrapped = wrap::data<Reader, displaybuffer>;
    // The reader has to exist before it can be bound, so binding comes after the whole node is
    // built and its parameters are set up.
    auto* node = createInterpretedNode<InterpretedModNode, Wrapped> (network, std::move (tree));

    // The factory holds its network weakly and may pass null. Binding needs both the network and
    // the hosted object; without either, the node is returned unbound.
    if (auto* wrapped = static_cast<Wrapped*> (node->getObjectPtr()); wrapped != nullptr && network != nullptr)
    {
        // PitchModulationBinding takes no kind, so the kind in the row of pitch_mod has no effect
        // on its binding.
        if constexpr (std::same_as<Reader, core::pitch_mod>)
            PitchModulationBinding::bind (*network, wrapped->node);
        else
            HostModulationBinding::bind (*network, wrapped->node, kind);
    }

    return node;
}

// A Creator is a plain function pointer and can't carry a value, so the kind is a template
// argument and each pair of reader and kind gets a function of its own.
template <typename Reader, Kind kind>
constexpr NodeFactory::Row hostModulationReader() noexcept
{
    return { Reader::traits.id, &createHostModulationReader<Reader, kind> };
}

/** One voice, in monophonic and polyphonic networks alike. */
using StretchPlayer = wrap::data<core::stretch_player<1>, audiofile>;
} // namespace

// In the order that users see. A family's types that are not built yet are left out.
void core::Family::registerTypes (NodeFactory& factory)
{
    static constexpr NodeFactory::Row rows[] {
        monoNode<InterpretedNode, core::fix_delay>(),
        monoNode<InterpretedNode, core::fm>(),
        monoNode<InterpretedModNode, wrap::data<core::table, data::dynamic::table>>(),
        polyNodeWithSlot<core::file_player, audiofile>(),
        { StretchPlayer::traits.id, &createInterpretedNode<InterpretedNode, StretchPlayer>,
          &createInterpretedNode<InterpretedNode, StretchPlayer> },
        monoNode<InterpretedNode, wrap::data<core::recorder, audiofile>>(),
        polyNode<InterpretedNode, core::gain>(),
        polyNode<InterpretedNode, core::smoother>(),
        monoNode<InterpretedNode, core::faust>(),
        hostModulationReader<core::extra_mod, Kind::OwnChains>(),
        hostModulationReader<core::pitch_mod, Kind::OwnChains>(),
        hostModulationReader<core::global_mod, Kind::GlobalModulators>(),
        monoNode<InterpretedModNode, wrap::data<core::peak, displaybuffer>>(),
        polyNodeWithSlot<core::ramp, displaybuffer>(),
        polyNodeWithSlot<core::clock_ramp, displaybuffer>(),
        monoNode<InterpretedNode, core::mono2stereo>(),
        polyNodeWithSlot<core::oscillator, displaybuffer>(),
        polyNode<InterpretedNode, core::phasor>(),
        polyNode<InterpretedNode, core::phasor_fm>(),
        monoNode<InterpretedNode, wrap::data<core::granulator, audiofile>>(),
    };

    factory.registerRows (rows);
}
} // namespace nodalis
