#pragma once

namespace vexa
{
class ModuleRegistry;

/** Adds the sampler. */
void registerSamplerModules (ModuleRegistry&);
} // namespace vexa
