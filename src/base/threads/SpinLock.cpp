#include "base/threads/SpinLock.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#endif

namespace vexa
{
void SpinWait::pause() noexcept
{
    const auto numPauses = numTries < 5 ? 0 : numTries < 15 ? 1 : 10;

    if (numTries < 15)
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
