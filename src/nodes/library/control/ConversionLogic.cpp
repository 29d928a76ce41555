/*
 * Turns one control value into another unit by the formula of the current mode, then drops a
 * result that is infinite or not a number.
 */
#include "nodes/library/control/ConversionLogic.h"

namespace nodalis::conversion_logic
{
std::optional<double> dynamic::convert (double x) const noexcept
{
    // Loaded once, so that the zero test and the division in case 4 use the same rate even if
    // prepare() runs meanwhile.
    const double rate = sampleRate;

    const auto result = [&]
    {
        switch (getMode())
        {
            case 0:
            case 1: return x != 0.0 ? 1000.0 / x : 0.0; // a period in ms and a frequency in Hz are each other's 1000 / x
            case 2: return x > (double) 0.001f ? rate / x : 0.0;
            case 3: return x * 0.001 * rate;
            case 4: return rate != 0.0 ? x / rate * 1000.0 : 0.0;
            case 5: return 60.0 / (std::max (1.0, x) * 0.001);
            case 6: return std::log2 (x) * 12.0;
            case 7: return std::pow (2.0, x / 12.0);
            case 8: return std::log2 (x) * 1200.0;
            case 9: return std::pow (2.0, x / 1200.0);
            // The input is a note number divided by 127: 69 / 127 rounds to note 69 and gives 440
            // Hz.
            case 10: return 440.0 * std::pow (2.0, (std::round ((float) (x * 127.0)) - 69.0) / 12.0);
            case 11: return x * 0.00005;
            case 12: return x > 0.0 ? std::max (20.0 * std::log10 (x), -100.0) : -100.0;
            case 13: return x > -100.0 ? std::pow (10.0, x * 0.05) : 0.0;
            default: return x;
        }
    }();

    return std::isfinite (result) ? std::optional (result) : std::nullopt;
}
} // namespace nodalis::conversion_logic
