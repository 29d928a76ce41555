/*
 * Counts the calling thread's heap calls and fails the running test if the count moved while an
 * AllocationGuard lived. Under the address or thread sanitizer the count comes from the
 * sanitizer's hooks, plus wrappers for aligned allocations under the latter. Otherwise the C
 * allocation functions are defined here and forward to glibc's. The guard compares the counter at
 * both ends of its scope, so it must be destroyed on the thread that made it.
 */
#include "support/AllocationGuard.h"

#include "support/NextDefinition.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace
{
// One counter for each thread, so other threads' allocations don't count and no atomic is needed.
thread_local long heapCalls = 0;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

// The sanitizers own malloc, and call these hooks from it.
extern "C"
{
    [[gnu::visibility ("default"), gnu::no_sanitize_thread]] void __sanitizer_malloc_hook (const volatile void*, size_t) { ++heapCalls; }
    [[gnu::visibility ("default"), gnu::no_sanitize_thread]] void __sanitizer_free_hook (const volatile void*) { ++heapCalls; }
}

#if defined(__SANITIZE_THREAD__)

// The thread sanitizer calls no hook from its aligned allocations, the way that FFTW's allocator takes.
namespace
{
std::atomic<int (*) (void**, size_t, size_t) noexcept> realPosixMemalign;
// These two share a type but need a cache each, or one would get the other's function.
std::atomic<void*(*) (size_t, size_t) noexcept> realMemalign, realAlignedAlloc;
} // namespace

extern "C"
{
    VEXA_PASSES_THROUGH int posix_memalign (void** block, size_t alignment, size_t size) noexcept
    {
        ++heapCalls;
        // A plain call by name would come back to this definition and never end.
        return vexa::test::findNextDefinition (realPosixMemalign, "posix_memalign") (block, alignment, size);
    }

    VEXA_PASSES_THROUGH void* memalign (size_t alignment, size_t size) noexcept
    {
        ++heapCalls;
        return vexa::test::findNextDefinition (realMemalign, "memalign") (alignment, size);
    }

    VEXA_PASSES_THROUGH void* aligned_alloc (size_t alignment, size_t size) noexcept
    {
        ++heapCalls;
        return vexa::test::findNextDefinition (realAlignedAlloc, "aligned_alloc") (alignment, size);
    }
}

#endif

#else

// JUCE's containers call malloc directly, so replacing operator new would not be enough.
extern "C"
{
    // These names reach glibc's allocator past the definitions below.
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);

    void* malloc (size_t size) noexcept { return ++heapCalls, __libc_malloc (size); }
    void* calloc (size_t count, size_t size) noexcept { return ++heapCalls, __libc_calloc (count, size); }
    void* realloc (void* block, size_t size) noexcept { return ++heapCalls, __libc_realloc (block, size); }
    void* memalign (size_t alignment, size_t size) noexcept { return ++heapCalls, __libc_memalign (alignment, size); }
    // Counted once, in memalign.
    void* aligned_alloc (size_t alignment, size_t size) noexcept { return memalign (alignment, size); }

    // FFTW's allocator takes this way.
    int posix_memalign (void** block, size_t alignment, size_t size) noexcept
    {
        // The alignment must be a power of two and a multiple of the pointer size. With 8-byte
        // pointers, 24 passes the second test but 24 & 23 is 16, so it is refused, uncounted and
        // with *block untouched.
        if (alignment == 0 || alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
            return EINVAL;

        auto* const result = memalign (alignment, size);

        if (result == nullptr)
            return ENOMEM;

        *block = result;
        return 0;
    }

    void free (void* block) noexcept
    {
        // Freeing null releases nothing, so it doesn't count.
        heapCalls += block != nullptr ? 1 : 0;
        __libc_free (block);
    }
}

#endif

namespace vexa::test
{
AllocationGuard::AllocationGuard() noexcept : callsAtStart (heapCalls) {}

AllocationGuard::~AllocationGuard()
{
    // The difference is taken before the failure message is built, as that allocates too.
    if (const auto calls = heapCalls - callsAtStart; calls != 0)
        ADD_FAILURE() << "The audio thread allocated or freed memory " << calls << " times";
}
} // namespace vexa::test
