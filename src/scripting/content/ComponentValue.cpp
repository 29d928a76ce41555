#include "scripting/content/ComponentValue.h"

#include <cmath>
#include <limits>
#include <mutex>

namespace vexa
{
ComponentValue::Kind ComponentValue::kindOf (const juce::var& v) noexcept
{
    if (v.isVoid())
        return Kind::undefined;

    if (v.isInt())
        return Kind::integer;

    if (v.isDouble())
        return Kind::number;

    if (v.isBool())
        return Kind::boolean;

    // A 64-bit integer would not survive a double, and the rest are counted objects.
    return Kind::held;
}

juce::var ComponentValue::get() const
{
    switch (kind.load (std::memory_order_acquire))
    {
        case Kind::undefined: return {};
        case Kind::integer:
        {
            // Writers of two kinds at once may leave the kind of one with the number of the other.
            const auto n = number.load (std::memory_order_relaxed);
            return n == std::floor (n) && std::abs (n) <= std::numeric_limits<int>::max() ? juce::var ((int) n) : juce::var (n);
        }
        case Kind::number: return number.load (std::memory_order_relaxed);
        case Kind::boolean: return number.load (std::memory_order_relaxed) != 0.0;
        case Kind::held: break;
    }

    const std::scoped_lock guard (lock);
    return held;
}

void ComponentValue::set (const juce::var& newValue)
{
    const auto newKind = kindOf (newValue);

    if (newKind == Kind::held)
    {
        auto replacement = newValue;

        {
            const std::scoped_lock guard (lock);
            std::swap (held, replacement);
            kind.store (Kind::held, std::memory_order_release);
        }

        return; // the old value is released outside the lock
    }

    number.store (newKind == Kind::boolean ? (bool) newValue ? 1.0 : 0.0 : (double) newValue, std::memory_order_relaxed);

    // Only where a held value is given up is the lock taken, to let go of it: an object that refers to the component
    // would otherwise keep it alive.
    if (kind.exchange (newKind, std::memory_order_acq_rel) == Kind::held)
    {
        juce::var released;
        const std::scoped_lock guard (lock);

        if (kind.load (std::memory_order_relaxed) != Kind::held)
            std::swap (held, released);
    }
}
} // namespace vexa
