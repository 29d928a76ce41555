#include "scripting/rendering/ScriptCall.h"

#include "core/controller/LockHelpers.h"
#include "scripting/content/Content.h"

namespace vexa
{
std::optional<juce::var> callScriptNow (ScriptComponent& component, const juce::var& function, std::initializer_list<juce::var> arguments)
{
    if (const auto* content = component.getContent(); content == nullptr || ! content->isInitialised() || ! isCallableObject (function))
        return {};

    const LockHelpers::ScopedTypeLock lock (component.getMainController(), LockHelpers::Type::ScriptLock);
    WeakCallbackHolder holder (component.getScriptHost(), nullptr, function, (int) arguments.size());
    holder.setThisObject (&component);

    juce::var result;
    return holder && holder.callSynchronously (arguments.begin(), (int) arguments.size(), &result).wasOk() ? std::optional (result)
                                                                                                           : std::nullopt;
}
} // namespace vexa
