#include "scripting/objects/ScriptThreadSafeStorage.h"

#include "scripting/language/values/ScriptValues.h"

namespace vexa::ScriptingObjects
{
ScriptThreadSafeStorage::ScriptThreadSafeStorage (ScriptHost* owner) : ConstScriptingObject (owner)
{
    addMethod<&ScriptThreadSafeStorage::clear> ("clear");
    addMethod<&ScriptThreadSafeStorage::store> ("store");
    addMethod<&ScriptThreadSafeStorage::storeWithCopy> ("storeWithCopy");
    addMethod<&ScriptThreadSafeStorage::load> ("load");
    addMethod<&ScriptThreadSafeStorage::tryLoad> ("tryLoad");
}

// What it holds goes first, through the lock, while the object is still whole.
ScriptThreadSafeStorage::~ScriptThreadSafeStorage() { clear(); }

void ScriptThreadSafeStorage::store (const juce::var& value)
{
    // The old value goes after the lock: releasing it may free much, and nobody should spin meanwhile.
    auto replaced = value;

    {
        const SpinReadWriteLock::ScopedWriteLock writing (lock);
        data.swapWith (replaced);
    }
}

void ScriptThreadSafeStorage::storeWithCopy (const juce::var& value)
{
    store (value.isString() ? juce::var (juce::String (value.toString().toRawUTF8())) : cloneValue (value));
}

juce::var ScriptThreadSafeStorage::load() const
{
    const SpinReadWriteLock::ScopedReadLock reading (lock);
    return data;
}

juce::var ScriptThreadSafeStorage::tryLoad (const juce::var& returnValueIfLocked) const
{
    const SpinReadWriteLock::ScopedTryReadLock reading (&lock);
    return reading ? data : returnValueIfLocked;
}
} // namespace vexa::ScriptingObjects
