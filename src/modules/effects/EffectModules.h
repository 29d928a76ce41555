#pragma once

namespace vexa
{
class ModuleRegistry;

/** Adds the built-in effects: every effect type but the scripted and the hard-coded ones. */
void registerEffectModules (ModuleRegistry&);
} // namespace vexa
