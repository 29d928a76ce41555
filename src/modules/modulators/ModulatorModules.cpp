#include "modules/modulators/ModulatorModules.h"

#include "core/processors/registry/ModuleRegistry.h"
#include "modules/modulators/GlobalModulatorContainer.h"
#include "modules/modulators/GlobalModulators.h"

namespace vexa
{
void registerModulatorModules (ModuleRegistry& registry)
{
    registry.add<GlobalModulatorContainer> (GlobalModulatorContainer::typeId);
    registry.add<GlobalEnvelopeModulator> (GlobalEnvelopeModulator::typeId);
    registry.add<GlobalTimeVariantModulator> (GlobalTimeVariantModulator::typeId);
    registry.add<GlobalStaticTimeVariantModulator> (GlobalStaticTimeVariantModulator::typeId);
    registry.add<GlobalVoiceStartModulator> (GlobalVoiceStartModulator::typeId);
}
} // namespace vexa
