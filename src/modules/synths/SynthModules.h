#pragma once

namespace vexa
{
class ModuleRegistry;

/** Adds the built-in sound generators (all but the containers, which the registry has from the start, the sampler, the
    script synthesiser and the modulator sources) and the voice killer, which lets a generator's network end its voices.
*/
void registerSynthModules (ModuleRegistry&);
} // namespace vexa
