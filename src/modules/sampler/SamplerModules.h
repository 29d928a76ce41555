#pragma once

namespace vexa
{
class MainController;

/** Adds the sampler to the controller's registry, lets the front end check that the samples of every sample map are
    installed, and lets audio slots load sample maps and SFZ files as sample sets.
*/
void registerSamplerModules (MainController&);
} // namespace vexa
