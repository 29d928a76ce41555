#include "support/WaitGuard.h"

#include <gtest/gtest.h>

#include <atomic>

#include <dlfcn.h>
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
}

#if ! defined(__SANITIZE_THREAD__)

namespace
{
/** The next definition after ours, which is glibc's. Looked up on first use; two threads that race store the same. */
template <typename Function>
Function* findReal (std::atomic<Function*>& cache, const char* name) noexcept
{
    auto* function = cache.load (std::memory_order_relaxed);

    if (function == nullptr)
        cache.store (function = reinterpret_cast<Function*> (dlsym (RTLD_NEXT, name)), std::memory_order_relaxed);

    return function;
}

std::atomic<int (*) (pthread_mutex_t*)> realMutexLock;
std::atomic<int (*) (pthread_rwlock_t*)> realReadLock, realWriteLock;

int getThreadId() noexcept
{
    static thread_local const auto id = gettid();
    return id;
}
} // namespace

// Every lock of JUCE, the standard library and our own goes through these.
extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
    {
        // A recursive mutex that this thread holds already is entered at once.
        blockingLocks += mutex->__data.__owner == getThreadId() ? 0 : 1;
        return findReal (realMutexLock, "pthread_mutex_lock") (mutex);
    }

    int pthread_rwlock_rdlock (pthread_rwlock_t* lock) noexcept
    {
        ++blockingLocks;
        return findReal (realReadLock, "pthread_rwlock_rdlock") (lock);
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* lock) noexcept
    {
        ++blockingLocks;
        return findReal (realWriteLock, "pthread_rwlock_wrlock") (lock);
    }
}

#endif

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
