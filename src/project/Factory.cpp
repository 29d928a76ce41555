#include "project/Factory.h"

#include "nodes/runtime/voices/IllegalPoly.h"
#include "project/ScriptFx1.h"

namespace project
{
Factory::Factory() { registerPolyNode<ScriptFx1, nodalis::wrap::illegal_poly<ScriptFx1>>(); }
} // namespace project
