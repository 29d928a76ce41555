#pragma once

#include "base/threads/SpinLock.h"

#include <mutex>
#include <utility>

namespace vexa
{
/** A value that a script sets while the window or the audio thread reads it. For types that are cheap to copy. */
template <typename Value>
class Guarded
{
public:
    Guarded() = default;
    explicit Guarded (Value initial) : value (std::move (initial)) {}

    Value get() const
    {
        const std::scoped_lock guard (lock);
        return value;
    }

    /** Returns the old value, which is thereby released outside the lock. */
    Value set (Value replacement)
    {
        {
            const std::scoped_lock guard (lock);
            std::swap (value, replacement);
        }

        return replacement;
    }

private:
    mutable SpinLock lock;
    Value value {};
};
} // namespace vexa
