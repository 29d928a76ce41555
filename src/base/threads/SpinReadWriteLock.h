#pragma once

#include <juce_core/juce_core.h>

namespace vexa
{
/** Lets many readers or one writer at data that the audio thread reads. Nobody sleeps, so keep write sections short.

    The writer may read and write again inside its own section, and reads may nest. A reader must not start to write.
*/
class SpinReadWriteLock
{
public:
    /** A disabled lock is never taken. For objects that only ever see one thread. */
    void setEnabled (bool shouldBeEnabled) noexcept { enabled = shouldBeEnabled; }

    /** True if a reader was registered, which exitRead() must then undo. */
    bool enterRead() noexcept;
    bool tryEnterRead() noexcept;
    void exitRead() noexcept;

    /** True if the writer's role was taken, which exitWrite() must then give up. */
    bool enterWrite() noexcept;
    bool tryEnterWrite() noexcept;
    void exitWrite() noexcept;

    bool isWrittenByThisThread() const noexcept { return writerThread.load() == juce::Thread::getCurrentThreadId(); }

    class ScopedReadLock
    {
    public:
        explicit ScopedReadLock (SpinReadWriteLock& l) noexcept : lock (l), holdsLock (l.enterRead()) {}

        ~ScopedReadLock()
        {
            if (holdsLock)
                lock.exitRead();
        }

    private:
        SpinReadWriteLock& lock;
        const bool holdsLock;

        JUCE_DECLARE_NON_COPYABLE (ScopedReadLock)
    };

    /** The audio thread's way in. A null lock guards nothing, and so can always be read. */
    class ScopedTryReadLock
    {
    public:
        explicit ScopedTryReadLock (SpinReadWriteLock* l) noexcept : lock (l), holdsLock (l != nullptr && l->tryEnterRead()) {}

        ~ScopedTryReadLock()
        {
            if (holdsLock)
                lock->exitRead();
        }

        /** False when another thread is writing: the data must then be left alone. */
        explicit operator bool() const noexcept { return holdsLock || lock == nullptr || lock->needsNoLocking(); }

    private:
        SpinReadWriteLock* const lock;
        const bool holdsLock;

        JUCE_DECLARE_NON_COPYABLE (ScopedTryReadLock)
    };

    class ScopedWriteLock
    {
    public:
        explicit ScopedWriteLock (SpinReadWriteLock& l) noexcept : lock (l), holdsLock (l.enterWrite()) {}

        ~ScopedWriteLock()
        {
            if (holdsLock)
                lock.exitWrite();
        }

    private:
        SpinReadWriteLock& lock;
        const bool holdsLock;

        JUCE_DECLARE_NON_COPYABLE (ScopedWriteLock)
    };

    /** The audio thread's way to write: it takes the writer's role only if nobody reads or writes. */
    class ScopedTryWriteLock
    {
    public:
        explicit ScopedTryWriteLock (SpinReadWriteLock& l) noexcept : lock (l), holdsLock (l.tryEnterWrite()) {}

        ~ScopedTryWriteLock()
        {
            if (holdsLock)
                lock.exitWrite();
        }

        /** False when another thread reads or writes: the data must then be left alone. */
        explicit operator bool() const noexcept { return holdsLock || lock.needsNoLocking(); }

    private:
        SpinReadWriteLock& lock;
        const bool holdsLock;

        JUCE_DECLARE_NON_COPYABLE (ScopedTryWriteLock)
    };

private:
    static constexpr int writing = -1;

    bool needsNoLocking() const noexcept { return ! enabled || isWrittenByThisThread(); }
    bool addReader() noexcept;

    std::atomic<int> numReaders { 0 }; // or `writing`
    std::atomic<juce::Thread::ThreadID> writerThread { nullptr };
    std::atomic<bool> enabled { true };
};
} // namespace vexa
