/*
 * Slows a busy wait by how many tries have failed.
 */
#include "base/threads/SpinLock.h"

#include <thread>

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#endif

namespace vexa
{
void SpinWait::pause() noexcept
{
    if (numTries >= 20)
        return std::this_thread::yield();

    // The first 20 calls make 60 pauses: five of none, ten of one, five of ten.
    const auto numPauses = numTries < 5 ? 0 : numTries < 15 ? 1 : 10;
    ++numTries;

    for (int i = 0; i < numPauses; ++i)
    {
#if defined(__x86_64__) || defined(_M_X64)
        _mm_pause();
#elif defined(__aarch64__)
        asm volatile("yield");
#endif
    }
}
} // namespace vexa
