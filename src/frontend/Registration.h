#pragma once

namespace vexa
{
class MainController;

/** Fills a controller's seams with everything that the rooms above it provide: modules, script objects and panels. */
void registerRuntime (MainController&);
} // namespace vexa
