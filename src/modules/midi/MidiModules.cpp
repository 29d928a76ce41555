/*
 * Hands the registry each MIDI processor class together with the class's own typeId, so that the
 * id is spelled in one place.
 */
#include "modules/midi/MidiModules.h"

#include "core/processors/registry/ModuleRegistry.h"
#include "modules/midi/ChokeGroupProcessor.h"
#include "modules/midi/MidiPlayer.h"
#include "modules/midi/Transposer.h"

namespace vexa
{
void registerMidiModules (ModuleRegistry& registry)
{
    registry.add<Transposer> (Transposer::typeId);
    registry.add<MidiPlayer> (MidiPlayer::typeId);
    registry.add<ChokeGroupProcessor> (ChokeGroupProcessor::typeId);
}
} // namespace vexa
