#pragma once

namespace vexa
{
class MainController;

/** Lets script components and custom automation slots connect to the global cables of the node graph. */
void registerGlobalCables (MainController&);
} // namespace vexa
