/*
 * Lets the window call functions of a script synchronously. Each call takes the script lock before
 * it looks at the content or the function, and holds it until the function has returned.
 */
#include "scripting/rendering/ScriptCall.h"

#include "core/controller/LockHelpers.h"
#include "scripting/content/Content.h"

namespace vexa
{
WeakCallbackHolder makeScriptCall (ScriptComponent& component, const juce::var& function, int numArguments)
{
    WeakCallbackHolder holder (component.getScriptHost(), nullptr, function, numArguments);
    holder.holdCallableStrongly();
    holder.setThisObject (&component);
    return holder;
}

std::optional<juce::var> callScriptNow (ScriptComponent& component, const WeakCallbackHolder& holder,
                                        std::initializer_list<juce::var> arguments)
{
    const LockHelpers::ScopedTypeLock lock (component.getMainController(), LockHelpers::Type::ScriptLock);

    // Checked under the lock, so that the state can't change between the check and the call.
    if (const auto* content = component.getContent(); content == nullptr || ! content->isInitialised() || ! holder)
        return {};

    juce::var result;
    // A function that succeeds without returning anything gives an optional that holds an empty
    // var; only a failed call gives nullopt.
    return holder.callSynchronously (arguments.begin(), (int) arguments.size(), &result).wasOk() ? std::optional (result) : std::nullopt;
}

std::optional<juce::var> callScriptNow (ScriptComponent& component, const std::function<juce::var()>& readFunction,
                                        std::initializer_list<juce::var> arguments)
{
    const LockHelpers::ScopedTypeLock lock (component.getMainController(), LockHelpers::Type::ScriptLock);

    // The inner call takes the script lock a second time on the same thread. The number of
    // arguments comes from the list itself, so the two can't differ.
    if (const auto function = readFunction(); isCallableObject (function))
        return callScriptNow (component, makeScriptCall (component, function, (int) arguments.size()), arguments);

    return {};
}
} // namespace vexa
