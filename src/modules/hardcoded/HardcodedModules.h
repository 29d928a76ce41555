#pragma once

namespace vexa
{
class ModuleRegistry;

/** Adds the three modules that run the networks of ProjectInfo::networkFactory. */
void registerHardcodedModules (ModuleRegistry&);
} // namespace vexa
