#pragma once

#include "scripting/language/objects/WeakCallbackHolder.h"

#include <atomic>

namespace vexa::ScriptingObjects
{
/** The function by which a handler tells its script of changes. The script's thread replaces it while the message thread
    sends, so both go through a lock, and a call is made on a copy, outside it.
*/
class UpdateCallback
{
public:
    /** Replaces the function and calls it at once, on this thread, with the state. Anything but a function changes nothing.
        The owner is the function's "this", and its name in the debugger is the call source.
    */
    template <typename Owner, typename ReadState>
    void set (Owner& owner, const juce::var& function, const juce::Identifier& callSource, ReadState&& readState)
    {
        if (! isCallableObject (function))
            return;

        WeakCallbackHolder replacement (owner.getScriptHost(), &owner, function, 1);
        replacement.holdCallableStrongly();
        replacement.setSourceObject (&owner);
        replacement.registerCallSource (&owner, callSource);

        {
            const juce::ScopedLock guard (lock);
            holder = replacement;
        }

        wasSet = true;

        const juce::var state = readState();
        replacement.callSynchronously (&state, 1);
    }

    /** Whether a function has been set. Any thread: whether it still lives is for its call to find out, on the scripting
        side, where its engine goes.
    */
    bool isSet() const noexcept { return wasSet; }

    WeakCallbackHolder get() const
    {
        const juce::ScopedLock guard (lock);
        return holder;
    }

private:
    juce::CriticalSection lock;
    WeakCallbackHolder holder;
    std::atomic<bool> wasSet { false };
};
} // namespace vexa::ScriptingObjects
