#pragma once

namespace vexa
{
class MainController;

/** Adds the creator of every panel of this room to the controller's panel registry. Message thread, before the first tile. */
void registerPanels (MainController&);
} // namespace vexa
