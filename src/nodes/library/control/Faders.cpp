#include "nodes/library/control/Faders.h"

#include "dsp/Signal.h"

#include <numbers>

namespace nodalis::faders
{
double dynamic::getFadeValue (int k, int n, double x) const noexcept
{
    using std::numbers::pi;

    // A triangle one output wide, at its peak where x * (n - 1) is k.
    const auto linear = n == 1 ? 1.0 - x : std::clamp (1.0 - std::abs ((double) k - x * (n - 1)), 0.0, 1.0);

    switch (getMode())
    {
        case 0:
        {
            // Past the 32-bit range the index matches no output.
            const auto scaled = std::trunc ((double) n * x);
            const auto index = scaled >= -2147483648.0 && scaled < 2147483648.0 ? (int) scaled : std::numeric_limits<int>::min();
            return std::min (index, n - 1) == k ? 1.0 : 0.0;
        }
        case 1: return linear;
        case 2: return vexa::getOverlapGain (x, k, n);
        case 3: return linear * linear;
        case 4: return std::sqrt (linear);
        case 5: return (std::sin (linear * pi - pi / 2.0) + 1.0) / 2.0;
        case 6: return std::sin (linear * pi / 2.0);
        case 7: return x * (k + 1);
        case 8: return x >= (double) k / n ? 1.0 : 0.0;
        default: return 0.0;
    }
}
} // namespace nodalis::faders
