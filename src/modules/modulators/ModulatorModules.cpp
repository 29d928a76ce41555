/*
 * Fills the given registry with the modulators and their two container-like sound generators,
 * binding each class to the type id that it declares itself. No state is kept here, so what a call
 * does shows only in the registry passed in.
 */
#include "modules/modulators/ModulatorModules.h"

#include "core/processors/registry/ModuleRegistry.h"
#include "modules/modulators/AhdsrEnvelope.h"
#include "modules/modulators/ControlModulator.h"
#include "modules/modulators/GlobalModulatorContainer.h"
#include "modules/modulators/GlobalModulators.h"
#include "modules/modulators/LfoModulator.h"
#include "modules/modulators/MPEModulator.h"
#include "modules/modulators/MacroModulationSource.h"
#include "modules/modulators/MacroModulator.h"
#include "modules/modulators/PitchwheelModulator.h"
#include "modules/modulators/SimpleEnvelope.h"
#include "modules/modulators/TableEnvelope.h"
#include "modules/modulators/VoiceStartModulators.h"

namespace vexa
{
// Reading typeId needs the complete class, so a module added here also needs its header included
// above. MPEModulator, for one, returns the same constant from getType, which keeps the registered
// id equal to the one the module reports.
void registerModulatorModules (ModuleRegistry& registry)
{
    registry.add<SimpleEnvelope> (SimpleEnvelope::typeId);
    registry.add<AhdsrEnvelope> (AhdsrEnvelope::typeId);
    registry.add<TableEnvelope> (TableEnvelope::typeId);
    registry.add<MPEModulator> (MPEModulator::typeId);
    registry.add<LfoModulator> (LfoModulator::typeId);
    registry.add<ControlModulator> (ControlModulator::typeId);
    registry.add<PitchwheelModulator> (PitchwheelModulator::typeId);
    registry.add<MacroModulator> (MacroModulator::typeId);
    registry.add<ConstantModulator> (ConstantModulator::typeId);
    registry.add<VelocityModulator> (VelocityModulator::typeId);
    registry.add<KeyModulator> (KeyModulator::typeId);
    registry.add<RandomModulator> (RandomModulator::typeId);
    registry.add<ArrayModulator> (ArrayModulator::typeId);
    registry.add<GlobalModulatorContainer> (GlobalModulatorContainer::typeId);
    // This one derives from ModulatorSynth and is no modulator itself; it belongs here because its
    // chains take time-variant modulators to drive the macros.
    registry.add<MacroModulationSource> (MacroModulationSource::typeId);
    registry.add<GlobalEnvelopeModulator> (GlobalEnvelopeModulator::typeId);
    registry.add<GlobalTimeVariantModulator> (GlobalTimeVariantModulator::typeId);
    registry.add<GlobalStaticTimeVariantModulator> (GlobalStaticTimeVariantModulator::typeId);
    registry.add<GlobalVoiceStartModulator> (GlobalVoiceStartModulator::typeId);
}
} // namespace vexa
