#include "nodes/graph/data/DynamicDataSlot.h"
#include "nodes/graph/factories/NodeCreators.h"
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
#include "nodes/library/core/Table.h"

namespace nodalis
{
namespace
{
using data::dynamic::displaybuffer;

template <int NumVoices>
using oscillator = wrap::data<core::oscillator<NumVoices>, displaybuffer>;

template <int NumVoices>
using ramp = wrap::data<core::ramp<NumVoices>, displaybuffer>;

template <int NumVoices>
using file_player = wrap::data<core::file_player<NumVoices>, data::dynamic::audiofile>;

template <int NumVoices>
using clock_ramp = wrap::data<core::clock_ramp<NumVoices>, displaybuffer>;
} // namespace

// In the order that users see. A family's types that are not built yet are left out.
void core::Family::registerTypes (NodeFactory& factory)
{
    static constexpr NodeFactory::Row rows[] {
        monoNode<InterpretedNode, core::fix_delay>(),
        monoNode<InterpretedNode, core::fm>(),
        monoNode<InterpretedModNode, wrap::data<core::table, data::dynamic::table>>(),
        polyNode<InterpretedNode, file_player>(),
        monoNode<InterpretedNode, wrap::data<core::recorder, data::dynamic::audiofile>>(),
        polyNode<InterpretedNode, core::gain>(),
        polyNode<InterpretedNode, core::smoother>(),
        monoNode<InterpretedNode, core::faust>(),
        monoNode<InterpretedModNode, wrap::data<core::extra_mod, displaybuffer>>(),
        monoNode<InterpretedModNode, wrap::data<core::pitch_mod, displaybuffer>>(),
        monoNode<InterpretedModNode, wrap::data<core::global_mod, displaybuffer>>(),
        monoNode<InterpretedModNode, wrap::data<core::peak, displaybuffer>>(),
        polyNode<InterpretedModNode, ramp>(),
        polyNode<InterpretedModNode, clock_ramp>(),
        monoNode<InterpretedNode, core::mono2stereo>(),
        polyNode<InterpretedNode, oscillator>(),
        polyNode<InterpretedNode, core::phasor>(),
        polyNode<InterpretedNode, core::phasor_fm>(),
        monoNode<InterpretedNode, wrap::data<core::granulator, data::dynamic::audiofile>>(),
    };

    factory.registerRows (rows);
}
} // namespace nodalis
