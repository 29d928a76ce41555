/*
 * Forwards a value into a slot that prepare() looks up until it finds one; while the handler,
 * syncer or slot is null, the next prepare tries again.
 */
#include "nodes/library/routing/PublicMod.h"

#include "nodes/runtime/voices/PolyHandler.h"

namespace nodalis::routing
{
void public_mod::createParameters (NodeParameterDataList& list) { list.add<&public_mod::setValue> (this, { .name = "Value" }); }

void public_mod::setValue (double value) noexcept
{
    // Compared as float, the precision that is handed over.
    if (auto* target = slot.load(); target != nullptr && (float) target->value.load() != (float) value)
        target->setModValue ((float) value);
}

void public_mod::prepare (const PrepareSpecs& specs) noexcept
{
    if (slot != nullptr || specs.polyHandler == nullptr)
        return;

    if (auto* syncer = specs.polyHandler->getTempoSyncer())
        slot = syncer->publicModValue;
}
} // namespace nodalis::routing
