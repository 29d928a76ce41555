/*
 * Computes the value of a single clone from its index, the clone count, the input and a gamma, by
 * a formula that the mode picks.
 */
#include "nodes/library/control/DupliLogic.h"

#include <numbers>

namespace nodalis::duplilogic
{
double dynamic::getValue (int i, int n, double x, double g) const noexcept
{
    using std::numbers::pi;
    // For a single clone this is 0.0 / 0.0, not a number, so each mode that uses e or f handles n
    // == 1 itself.
    const auto e = (double) i / (double) (n - 1);
    auto f = e - 0.5;

    switch (getMode())
    {
        case spread:
            if (n == 1)
                return 0.5;

            if (g != 0.0)
                f = std::sin (f * pi) * 0.5 * g + (1.0 - g) * f;

            // With x = 1 and g = 0, three clones get 0, 0.5 and 1; x = 0 puts them all at 0.5.
            return f * x + 0.5;

        case scale:
        {
            if (n == 1)
                return x;

            const auto r = x * e;
            return g != 1.0 ? std::pow (r, g + 1.0) : r;
        }

        case harmonics: return (i + 1) * x;

        case random:
        {
            juce::Random generator;
            generator.setSeedRandomly();
            const auto v = (double) (uint32_t) generator.nextInt() * std::ldexp (1.0, -32);
            return std::clamp ((2.0 * v - 1.0) * x + (n == 1 ? 0.5 : e), 0.0, 1.0);
        }

        case triangle:
        {
            if (n == 1)
                return 1.0;

            auto t = 2.0 * std::abs (f);

            if (g != 0.0)
                t = std::pow (std::sin (t * pi / 2.0), 2.0) * g + (1.0 - g) * t;

            return 1.0 - t * x;
        }

        case fixed: return x;

        case nyquist:
        {
            // h falls from 1 where (i + 1) * x is g to 0 where it reaches 1, and the next line
            // smooths it. The cap of 0.99 keeps the divisor from becoming 0.
            const auto h = std::clamp (((i + 1) * x - 1.0) / (std::min (g, 0.99) - 1.0), 0.0, 1.0);
            return std::clamp ((3.0 - 2.0 * h) * h * h, 0.0, 1.0);
        }

        case ducker:
        {
            const auto r = 1.0 / std::max (n, 1);
            return g != 0.0 ? std::pow (r, 1.0 - g) : r;
        }

        case toggle: return x >= (double) i / n ? 1.0 : 0.0;
        default: return 0.0;
    }
}
} // namespace nodalis::duplilogic
