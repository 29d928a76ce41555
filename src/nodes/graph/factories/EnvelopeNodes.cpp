/*
 * Registers the envelope family. The two envelopes send their modulation through a dynamic output
 * list and show it in a display buffer, while the voice nodes are plain hosted nodes without a
 * slot.
 */
#include "nodes/graph/factories/NodeCreators.h"
#include "nodes/library/envelope/Ahdsr.h"
#include "nodes/library/envelope/SilentKiller.h"
#include "nodes/library/envelope/SimpleAr.h"
#include "nodes/library/envelope/VoiceManager.h"
#include "nodes/runtime/parameter/DynamicList.h"

namespace nodalis
{
namespace
{
/** An envelope over its display buffer, with the network's output list. */
template <template <int, typename> typename Envelope>
struct EnvelopeForm
{
    // The envelope's second argument is fixed here, which leaves the number of voices as the one
    // parameter, as polyNode needs.
    template <int NumVoices>
    using Form = wrap::data<Envelope<NumVoices, parameter::dynamic_list>, data::dynamic::displaybuffer>;
};

template <template <int, typename> typename Envelope>
constexpr NodeFactory::Row envelopeRow() noexcept
{
    return polyNode<InterpretedModNode, EnvelopeForm<Envelope>::template Form>();
}
} // namespace

// In the order that users see.
void envelope::Family::registerTypes (NodeFactory& factory)
{
    // The voice manager has one form, so a polyphonic network gets it from the monophonic list.
    static constexpr NodeFactory::Row rows[] {
        envelopeRow<envelope::simple_ar>(),
        envelopeRow<envelope::ahdsr>(),
        monoNode<InterpretedNode, envelope::voice_manager>(),
        polyNode<InterpretedNode, envelope::silent_killer>(),
    };

    factory.registerRows (rows);
}
} // namespace nodalis
