#pragma once

namespace vexa
{
class ModuleRegistry;

/** Adds the built-in modulators and the global modulator container. */
void registerModulatorModules (ModuleRegistry&);
} // namespace vexa
