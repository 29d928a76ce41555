#include "modules/effects/EffectModules.h"

#include "core/processors/registry/ModuleRegistry.h"
#include "modules/effects/EmptyFX.h"
#include "modules/effects/GainEffect.h"
#include "modules/effects/SlotFX.h"

namespace vexa
{
void registerEffectModules (ModuleRegistry& registry)
{
    registry.add<EmptyFX> (EmptyFX::typeId);
    registry.add<GainEffect> (GainEffect::typeId);
    registry.add<SlotFX> (SlotFX::typeId);
}
} // namespace vexa
