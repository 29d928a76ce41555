#pragma once

namespace vexa
{
class ModuleRegistry;

/** Adds the built-in MIDI processors: the transposer, the MIDI player and the choke group processor. */
void registerMidiModules (ModuleRegistry&);
} // namespace vexa
