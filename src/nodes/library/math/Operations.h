/*
 * A sample x and its operand v go through a static op, or a whole block goes through
 * processVector(), where the operation's type picks the branch at compile time. processVector()
 * works in place and returns whether it did the block; on false the samples are untouched and op
 * is still to be applied to each of them. The operations hold no state, so one type can serve any
 * number of voices and channels.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

/** The functions of the math operator nodes, one type each: its node id, description, default operand and formula, and
    for some a vector form for blocks, which gives the same samples.
*/
namespace nodalis::math::Operations
{
// The name becomes both the type and, as text, the node id, so renaming an operation changes its
// id. The types hide the C functions of the same names in this namespace, which is why the
// formulas call std::tanh, std::sqrt and the like. Commas in a formula must stand inside
// parentheses, as in std::fmod (x, v), or the preprocessor takes them for further arguments.
#define VEXA_MATH_OPERATION(name, text, defaultOperand, formula)                                                                           \
    struct name                                                                                                                            \
    {                                                                                                                                      \
        static constexpr const char* id = #name;                                                                                           \
        static constexpr const char* description = text;                                                                                   \
        static constexpr double defaultValue = defaultOperand;                                                                             \
        static float op ([[maybe_unused]] float x, [[maybe_unused]] float v) noexcept { return formula; }                                  \
    };

// The number before each formula is its default operand; where the formula ignores v, it has no
// effect on the samples. The intensity formula blends between 1 and the signal: v = 0.25 and x =
// 0.5 give 1 - 0.25 + 0.125 = 0.875.
VEXA_MATH_OPERATION (add, "Adds a scalar value to the signal", 0, x + v)
VEXA_MATH_OPERATION (sub, "Subtracts a scalar value from the signal", 0, x - v)
VEXA_MATH_OPERATION (mul, "Multiplies the signal with a scalar value", 1, x* v)
VEXA_MATH_OPERATION (div, "Divides the signal by scalar value != 0.0", 1, v > 0.0f ? x * (1.0f / v) : 0.0f)
VEXA_MATH_OPERATION (tanh, "Applies the tanh function on the signal.", 1, std::tanh (v* x))
VEXA_MATH_OPERATION (fmod, "Calculates the floating point modulo from the signal.", 1, v == 0.0f ? x : std::fmod (x, v))
VEXA_MATH_OPERATION (clip, "Truncates the signal range (on both ends) using the Value as limit", 1, x < -v ? -v : (x > v ? v : x))
VEXA_MATH_OPERATION (square, "Multiplies the signal with itself.", 1, x* x)
VEXA_MATH_OPERATION (sqrt, "Applies the sqrt function on the signal.", 1, std::sqrt (x))
VEXA_MATH_OPERATION (pow, "Calculates the pow function of the signal with the Value as exponent.", 1, std::pow (x, v))
VEXA_MATH_OPERATION (intensity, "Applies the Vexa intensity formula to the input signal", 0, 1.0f - v + v * x)
VEXA_MATH_OPERATION (fill1, "Fills the signal with a constant 1.0", 0, 1.0f)
VEXA_MATH_OPERATION (clear, "Clears the signal (sets it to zero).", 0, 0.0f)
VEXA_MATH_OPERATION (sin, "Applies the sin function on the signal.", 2, std::sin (x))
VEXA_MATH_OPERATION (pi, "Multiplies the signal with PI (3.13)", 2, x*(v * 3.1415927f))
VEXA_MATH_OPERATION (sig2mod, "Converts a -1...1 signal to a 0...1 signal.", 0, x * 0.5f + 0.5f)
VEXA_MATH_OPERATION (mod2sig, "Converts a 0...1 signal to a -1...1 signal.", 0, x * 2.0f - 1.0f)
VEXA_MATH_OPERATION (rect, "Rectifies a normalised signal to 0 or 1", 0, x >= 0.5f ? 1.0f : 0.0f)
VEXA_MATH_OPERATION (mod_inv, "Inverts a modulation signal from 0-1 to 1-0", 0, 1.0f - x)
VEXA_MATH_OPERATION (inv, "Inverts the phase of a signal", 0, -x)
VEXA_MATH_OPERATION (abs, "Calculates the absolute signal (folds negative values).", 0, x > 0.0f ? x : -x)

#undef VEXA_MATH_OPERATION

using Vector = juce::FloatVectorOperations;

/** The vector form of a block, where an operation has one. */
template <typename Operation>
bool processVector (float* x, int n, float v) noexcept
{
    // Operations without a branch, such as tanh, fmod or pow, end in the last else and return
    // false.
    if constexpr (std::is_same_v<Operation, add>)
        Vector::add (x, v, n);
    else if constexpr (std::is_same_v<Operation, sub>)
        Vector::add (x, -v, n);
    else if constexpr (std::is_same_v<Operation, mul>)
        Vector::multiply (x, v, n);
    else if constexpr (std::is_same_v<Operation, div>)
    {
        // Without a positive divisor the output is silence, even where the input is not a number.
        if (v > 0.0f)
            Vector::multiply (x, 1.0f / v, n);
        else
            Vector::clear (x, n);
    }
    else if constexpr (std::is_same_v<Operation, pi>)
        Vector::multiply (x, v * 3.1415927f, n);
    else if constexpr (std::is_same_v<Operation, inv>)
        Vector::negate (x, x, n);
    else if constexpr (std::is_same_v<Operation, clip>)
    {
        // Negated, so that a limit that is not a number is turned away too. With a negative limit
        // the bounds cross: for v = -1 and x = 0, op gives 1 because x < -v is tested first, and a
        // vector clip need not follow that order.
        if (! (v >= 0.0f))
            return false;

        Vector::clip (x, x, -v, v, n);
    }
    else if constexpr (std::is_same_v<Operation, square>)
        Vector::multiply (x, x, n);
    else if constexpr (std::is_same_v<Operation, abs>)
        Vector::abs (x, x, n);
    else if constexpr (std::is_same_v<Operation, fill1>)
        Vector::fill (x, 1.0f, n);
    else if constexpr (std::is_same_v<Operation, clear>)
        Vector::clear (x, n);
    else
        return false;

    return true;
}
} // namespace nodalis::math::Operations
