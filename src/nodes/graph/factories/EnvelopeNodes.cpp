#include "nodes/graph/factories/NodeCreators.h"
#include "nodes/library/envelope/SilentKiller.h"
#include "nodes/library/envelope/VoiceManager.h"

namespace nodalis
{
// In the order that users see.
void envelope::Family::registerTypes (NodeFactory& factory)
{
    static constexpr NodeFactory::Row rows[] {
        monoNode<InterpretedNode, envelope::voice_manager>(),
        polyNode<InterpretedNode, envelope::silent_killer>(),
    };

    factory.registerRows (rows);
}
} // namespace nodalis
