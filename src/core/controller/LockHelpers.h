#pragma once

#include <juce_core/juce_core.h>

namespace vexa
{
class MainController;

/** What a thread is to a controller. Scripts see these numbers. */
enum class TargetThread
{
    MessageThread = 0,
    SampleLoadingThread = 1,
    AudioThread = 2,
    AudioExportThread = 3,
    ScriptingThread = 4,
    UnknownThread = 6,
    Free = 7 ///< The holder of a lock that nobody holds.
};

/** A controller's four locks, and the order that keeps them from deadlocking. */
namespace LockHelpers
{
/** Take them in rising order. A sampler's own sound list lock ranks between the sample lock and the iterator lock: what
    changes the list takes the sample lock first (ModulatorSampler::ScopedSoundWriteLock), as the list's writers may take
    the sample lock again while they hold the list, and nothing that holds the list takes the script or the sample lock
    for the first time.
*/
enum class Type
{
    MessageLock = 0, ///< JUCE's own, which is never handed out here.
    ScriptLock = 1,
    SampleLock = 2,
    IteratorLock = 3,
    AudioLock = 4
};

constexpr int numLockTypes = 5;

juce::String getLockName (Type);

struct BadLockException
{
    enum class Reason
    {
        LockedBySameThread = 0,
        WhyULockMessageThread = 1,
        MessageThreadIsLocked = 2,
        PossibleDeadlock = 3,
        SampleLockWhileIterating = 4
    };

    juce::String getErrorMessage() const;

    Type type;
    Reason reason;
};

/** The locks, and who holds each. */
class LockSet
{
public:
    /** Why the calling thread must not take that lock now, if it must not. The audio thread, which never holds JUCE's
        message lock, is spared the test for it: that test reads the message thread's id without a guard.
    */
    std::optional<BadLockException::Reason> findObjection (Type, TargetThread caller = TargetThread::UnknownThread) const noexcept;

    bool isHeldByThisThread (Type) const noexcept;
    TargetThread getHolder (Type) const noexcept;

    /** No order is checked and no holder is recorded. */
    const juce::CriticalSection& getUnchecked (Type type) const noexcept { return find (type).section; }

private:
    friend class ScopedTypeLock;

    struct Lock
    {
        juce::CriticalSection section;
        // By thread, not by role: a second thread of the role that holds the lock would take it for its own and go on without it.
        mutable std::atomic<juce::Thread::ThreadID> thread { nullptr };
        mutable std::atomic<TargetThread> role { TargetThread::Free };
    };

    const Lock& find (Type) const noexcept;

    std::array<Lock, numLockTypes> locks;
};

/** Holds one of the locks for a scope. It holds nothing if the thread has that lock already, or if the order forbids it. */
class ScopedTypeLock
{
public:
    ScopedTypeLock (const MainController*, Type, bool enabled = true);
    ~ScopedTypeLock();

    bool holdsLock() const noexcept { return held != nullptr; }

private:
    const LockSet::Lock* held = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ScopedTypeLock)
};

bool isLockedByCurrentThread (const MainController*, Type) noexcept;

/** False only on a background thread that has stopped the message thread with a MessageManagerLock. */
bool isMessageThreadOrUnlocked() noexcept;
} // namespace LockHelpers
} // namespace vexa
