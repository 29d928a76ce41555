/*
 * Fills the registry with eight module types, each under the typeId that its own class declares,
 * so the key has a single definition.
 */
#include "modules/synths/SynthModules.h"

#include "core/processors/registry/ModuleRegistry.h"
#include "modules/synths/AudioLooper.h"
#include "modules/synths/ModulatorSynthGroup.h"
#include "modules/synths/NodalisVoiceKiller.h"
#include "modules/synths/NoiseSynth.h"
#include "modules/synths/SilentSynth.h"
#include "modules/synths/SineSynth.h"
#include "modules/synths/WaveSynth.h"
#include "modules/synths/WavetableSynth.h"

namespace vexa
{
void registerSynthModules (ModuleRegistry& registry)
{
    // For a class such as SineSynth the key is also what getType returns, so a module's type
    // matches its entry here.
    registry.add<SineSynth> (SineSynth::typeId);
    registry.add<WaveSynth> (WaveSynth::typeId);
    registry.add<NoiseSynth> (NoiseSynth::typeId);
    registry.add<WavetableSynth> (WavetableSynth::typeId);
    registry.add<AudioLooper> (AudioLooper::typeId);
    registry.add<SilentSynth> (SilentSynth::typeId);
    registry.add<ModulatorSynthGroup> (ModulatorSynthGroup::typeId);
    registry.add<NodalisVoiceKiller> (NodalisVoiceKiller::typeId);
}
} // namespace vexa
