#pragma once

#include "scripting/content/Guarded.h"
#include "scripting/language/objects/WeakCallbackHolder.h"

namespace vexa
{
/** Holds one script function, which the script may replace while another thread calls it. */
class ScriptCallbackSlot
{
public:
    using Holder = std::shared_ptr<const WeakCallbackHolder>;

    /** The owner becomes the function's "this". A value that cannot be called empties the slot. */
    void set (ConstScriptingObject& owner, const juce::var& function, int numArguments, const juce::Identifier& callbackName,
              ScriptHost::Priority priority)
    {
        auto replacement = std::make_shared<WeakCallbackHolder> (owner.getScriptHost(), &owner, function, numArguments);
        replacement->holdCallableStrongly();
        replacement->setSourceObject (&owner);
        replacement->setHighPriority (priority == ScriptHost::Priority::High);
        replacement->registerCallSource (&owner, callbackName);
        holder.set (std::move (replacement));
    }

    void clear() { holder.set (nullptr); }

    /** Null unless a call would run something. */
    Holder get() const
    {
        auto current = holder.get();
        return current != nullptr && *current ? current : nullptr;
    }

    /** Queues the call. */
    void call (std::initializer_list<juce::var> arguments = {}) const
    {
        if (const auto current = get())
            current->callWithArgs (arguments.begin(), (int) arguments.size());
    }

private:
    Guarded<Holder> holder;
};
} // namespace vexa
