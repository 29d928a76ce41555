#pragma once

#include "scripting/content/ScriptComponent.h"

namespace vexa
{
/** A function of the component's script for the window to call, with the component as "this". It calls nothing once the script has
    been compiled again, so that the new script never runs a function of the old one.
*/
WeakCallbackHolder makeScriptCall (ScriptComponent&, const juce::var& function, int numArguments);

/** Runs it for the window, at once and under the script lock. Gives nothing if the call fails, and while the content is being built. */
std::optional<juce::var> callScriptNow (ScriptComponent&, const WeakCallbackHolder&, std::initializer_list<juce::var> arguments);

/** Reads the function under the script lock first, so that a compilation can't replace it in between. Nothing if it is none. */
std::optional<juce::var> callScriptNow (ScriptComponent&, const std::function<juce::var()>& readFunction,
                                        std::initializer_list<juce::var> arguments);
} // namespace vexa
