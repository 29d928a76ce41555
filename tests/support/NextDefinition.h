#pragma once

// For the guards, which define functions of glibc to count the calls to them.

#include <atomic>

#include <dlfcn.h>

namespace vexa::test
{
/** The next definition of a function after ours: glibc's, or the thread sanitizer's, which calls glibc's in turn. Looked
    up on first use; two threads that race store the same. */
template <typename Function>
Function* findNextDefinition (std::atomic<Function*>& cache, const char* name) noexcept
{
    auto* function = cache.load (std::memory_order_relaxed);

    if (function == nullptr)
        cache.store (function = reinterpret_cast<Function*> (dlsym (RTLD_NEXT, name)), std::memory_order_relaxed);

    return function;
}
} // namespace vexa::test

/** For a definition that counts and then ends in a jump to the next one, so that the thread sanitizer still sees the
    library that called as its caller: it skips some libraries' calls whole (tsan.supp), and would otherwise see only
    half of their locking. */
#define VEXA_PASSES_THROUGH [[gnu::no_sanitize_thread, gnu::optimize ("O2")]]
