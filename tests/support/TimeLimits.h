#pragma once

#include <algorithm>
#include <climits>
#include <cstdlib>

// GCC names its sanitizers in macros of their own, Clang as features.
#if defined(__has_feature)
#define VEXA_TEST_HAS_FEATURE(feature) __has_feature (feature)
#else
#define VEXA_TEST_HAS_FEATURE(feature) 0
#endif

namespace vexa::test
{
/** How many times longer than a plain build on an idle machine this build may take to get anywhere. A sanitizer's build
    runs several times slower; VEXA_TEST_TIME_SCALE, where it is set to a number above 0, multiplies that further, for a
    machine that is slower still.
*/
inline double getTimeScale()
{
#if defined(__SANITIZE_THREAD__) || VEXA_TEST_HAS_FEATURE(thread_sanitizer)
    constexpr double build = 5.0;
#elif defined(__SANITIZE_ADDRESS__) || VEXA_TEST_HAS_FEATURE(address_sanitizer)
    constexpr double build = 3.0;
#else
    constexpr double build = 1.0;
#endif

    static const double machine = []
    {
        const auto* text = std::getenv ("VEXA_TEST_TIME_SCALE");
        const auto value = text != nullptr ? std::strtod (text, nullptr) : 0.0;
        return value > 0.0 ? value : 1.0;
    }();

    return build * machine;
}

/** A time limit in milliseconds, given as for a plain build on an idle machine, made as long as this build needs. It
    bounds a wait for something that comes, so that a test fails rather than hangs when it never does.
*/
inline int scaleTimeLimit (int milliseconds)
{
    return (int) std::min (milliseconds * getTimeScale(), (double) INT_MAX);
}
} // namespace vexa::test
