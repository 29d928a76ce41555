#include "modules/sampler/SamplerModules.h"

#include "core/processors/registry/ModuleRegistry.h"
#include "modules/sampler/ModulatorSampler.h"

namespace vexa
{
void registerSamplerModules (ModuleRegistry& registry) { registry.add<ModulatorSampler> (ModulatorSampler::typeId); }
} // namespace vexa
