#pragma once

#include "scripting/content/ScriptComponent.h"

namespace vexa
{
/** Runs a script function for the window, at once and under the script lock, with the component as "this".

    Gives nothing if the value is no function, if the call fails, and while the script is being compiled.
*/
std::optional<juce::var> callScriptNow (ScriptComponent&, const juce::var& function, std::initializer_list<juce::var> arguments);
} // namespace vexa
