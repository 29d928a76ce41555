/*
 * Makes the master, polyphonic and modulator hosts of compiled networks known to the module
 * registry, each under the type id that its own class declares.
 */
#include "modules/hardcoded/HardcodedModules.h"

#include "core/processors/registry/ModuleRegistry.h"
#include "modules/hardcoded/HardcodedMasterFX.h"
#include "modules/hardcoded/HardcodedPolyphonicFX.h"
#include "modules/hardcoded/HardcodedTimeVariantModulator.h"

namespace vexa
{
void registerHardcodedModules (ModuleRegistry& registry)
{
    registry.add<HardcodedMasterFX> (HardcodedMasterFX::typeId);
    registry.add<HardcodedPolyphonicFX> (HardcodedPolyphonicFX::typeId);
    registry.add<HardcodedTimeVariantModulator> (HardcodedTimeVariantModulator::typeId);
}
} // namespace vexa
