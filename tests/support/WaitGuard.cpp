#include "support/WaitGuard.h"

#include "support/NextDefinition.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace
{
thread_local long blockingLocks = 0;

std::atomic<int (*) (pthread_mutex_t*) noexcept> realMutexLock;
std::atomic<int (*) (pthread_rwlock_t*) noexcept> realReadLock, realWriteLock;

int getThreadId() noexcept
{
    static thread_local const auto id = gettid();
    return id;
}
} // namespace

// Every lock of JUCE, the standard library and our own goes through these.
extern "C"
{
    VEXA_PASSES_THROUGH int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
    {
        // A recursive mutex that this thread holds already is entered at once. Other threads write the owner as they lock.
        blockingLocks += __atomic_load_n (&mutex->__data.__owner, __ATOMIC_RELAXED) == getThreadId() ? 0 : 1;
        return vexa::test::findNextDefinition (realMutexLock, "pthread_mutex_lock") (mutex);
    }

    VEXA_PASSES_THROUGH int pthread_rwlock_rdlock (pthread_rwlock_t* lock) noexcept
    {
        ++blockingLocks;
        return vexa::test::findNextDefinition (realReadLock, "pthread_rwlock_rdlock") (lock);
    }

    VEXA_PASSES_THROUGH int pthread_rwlock_wrlock (pthread_rwlock_t* lock) noexcept
    {
        ++blockingLocks;
        return vexa::test::findNextDefinition (realWriteLock, "pthread_rwlock_wrlock") (lock);
    }
}

namespace vexa::test
{
WaitGuard::WaitGuard() noexcept : locksAtStart (blockingLocks) {}

WaitGuard::~WaitGuard()
{
    if (const auto locks = blockingLocks - locksAtStart; locks != 0)
        ADD_FAILURE() << "The audio thread took a lock that can block " << locks << " times";
}

long long getHeapBytesInUse()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return (long long) __sanitizer_get_current_allocated_bytes();
#else
    const auto info = mallinfo2();
    return (long long) (info.uordblks + info.hblkhd);
#endif
}
} // namespace vexa::test
