#pragma once

namespace vexa
{
class MainController;

/** Gives panels their Graphics object, and the content its makers of paths and the other drawing objects. */
void registerScriptGraphics (MainController&);
} // namespace vexa
