#pragma once

namespace vexa
{
class ModuleRegistry;

/** Adds the built-in effects, every effect type but the scripted and the hard-coded ones, and the choke group. */
void registerEffectModules (ModuleRegistry&);
} // namespace vexa
