#pragma once

namespace vexa
{
class MainController;

/** Adds the sampler to the controller's registry, and lets the front end check that the samples of every sample map
    are installed.
*/
void registerSamplerModules (MainController&);
} // namespace vexa
