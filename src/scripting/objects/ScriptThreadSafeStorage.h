#pragma once

#include "base/threads/SpinReadWriteLock.h"
#include "scripting/language/objects/ScriptingObject.h"

namespace vexa::ScriptingObjects
{
/** One script value that scripts on several threads store and read. Writers spin; tryLoad() never waits, so it is the only
    read for the audio thread. Any thread.
*/
class ScriptThreadSafeStorage final : public ConstScriptingObject
{
public:
    explicit ScriptThreadSafeStorage (ScriptHost*);
    ~ScriptThreadSafeStorage() override;

    juce::Identifier getObjectName() const override { return "ThreadSafeStorage"; }

    /** Arrays and objects are shared with the caller. */
    void store (const juce::var&);
    void storeWithCopy (const juce::var&);
    void clear() { store ({}); }

    juce::var load() const;

    /** The argument when another thread writes. */
    juce::var tryLoad (const juce::var& returnValueIfLocked) const;

    /** What a write holds. Native code that must keep the value still over several calls takes its write side. */
    SpinReadWriteLock& getLock() const noexcept { return lock; }

private:
    mutable SpinReadWriteLock lock;
    juce::var data;
};
} // namespace vexa::ScriptingObjects
