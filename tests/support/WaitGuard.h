#pragma once

namespace vexa::test
{
/** Makes the calling thread an audio thread for a scope: the test fails if it takes a mutex or a read-write lock in a way
    that can block, whether or not another thread held it at the time. Trying a lock is allowed.
*/
class WaitGuard
{
public:
    WaitGuard() noexcept;
    ~WaitGuard();

    WaitGuard (const WaitGuard&) = delete;
    WaitGuard& operator= (const WaitGuard&) = delete;

private:
    long locksAtStart;
};

/** The bytes that the process holds on the heap now. */
long long getHeapBytesInUse();
} // namespace vexa::test
