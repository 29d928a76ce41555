/*
 * Turns a mode number into a transfer function and applies it to one value or, in place, to whole
 * channels. The entry points share one dispatcher, which builds the function as a lambda and hands
 * it to the caller's code, so a curve drawn with single values matches what a block undergoes. A
 * mode that the family doesn't fill, or a curve mode without a table, never reaches that code, and
 * the signal stays as it was. Nothing is kept between calls: the table and the saturation come in
 * with the context.
 */
#include "modules/effects/Shapers.h"

#include <cmath>

namespace vexa::shapers
{
namespace
{
// These lists decide what each family accepts. A function added to the switch below stays silent
// until its mode is listed here too.
constexpr int masterModes[] { Linear, Atan, Tanh, Sin, Asinh, Saturate, Square, SquareRoot, Curve };
constexpr int voiceModes[] { Linear, Atan, Sin, Asinh, TanCos, Chebichev1, Chebichev2, Chebichev3, Curve, AsymetricalCurve };

const char* getName (int mode) noexcept
{
    switch (mode)
    {
        case Linear: return "Linear";
        case Atan: return "Atan";
        case Tanh: return "Tanh";
        case Sin: return "Sin";
        case Asinh: return "Asinh";
        case Saturate: return "Saturate";
        case Square: return "Square";
        case SquareRoot: return "SquareRoot";
        case TanCos: return "TanCos";
        case Chebichev1: return "Chebichev1";
        case Chebichev2: return "Chebichev2";
        case Chebichev3: return "Chebichev3";
        case Curve: return "Curve";
        case AsymetricalCurve: return "Asymetrical Curve";
        default: return "unused";
    }
}

// Zero and NaN both give 0, so the odd-symmetric functions built on this return 0 for a NaN sample
// where they multiply by a finite magnitude.
float sign (float x) noexcept { return x > 0.0f ? 1.0f : x < 0.0f ? -1.0f : 0.0f; }

/** Reads the table between its points, from a position that is already limited to 0 to 511. */
float interpolate (std::span<const float> table, float position, bool wraps) noexcept
{
    // The cast truncates, which equals rounding down because the position is never negative.
    // Position 10.25 gives index 10 and t = 0.25, hence 0.75 of point 10 plus 0.25 of point 11.
    const auto index = (size_t) position;
    // Without wrapping, the last point is its own neighbour, so position 511 doesn't read past the
    // table.
    const auto next = wraps ? (index + 1) % table.size() : std::min (index + 1, table.size() - 1);
    const auto t = position - (float) index;
    return (1.0f - t) * table[index] + t * table[next];
}

/** Calls the function with the transfer function of the slot, or with nothing for a slot that passes through. */
template <typename Function>
void withTransferFunction (Family family, int mode, const Context& context, Function&& function) noexcept
{
    const auto& table = context.table;
    const auto lastIndex = (float) table.size() - 1.0f;
    // With 512 points the master scales by 511 and the voice by 512. An input of 0.5 lands on
    // 255.5 in the first case, between two points, and on 256 in the second.
    const auto curveScale = family == Family::master ? lastIndex : (float) table.size();
    const auto k = context.saturation;

    // The empty-table test has to come before the lambdas, since lastIndex is -1 for an empty
    // table and the lookup would have no point to read.
    if (mode == Linear || ! isAvailable (family, mode) || ((mode == Curve || mode == AsymetricalCurve) && table.empty()))
        return;

    switch (mode)
    {
        case Atan: return function ([] (float x) { return std::atan (x); });
        case Tanh: return function ([] (float x) { return std::tanh (x); });
        case Sin: return function ([] (float x) { return std::sin (x); });
        case Asinh: return function ([] (float x) { return std::asinh (x); });
        // Full scale stays at 1 for whatever k, as (1 + k) / (1 + k) = 1, while smaller values are
        // lifted: with k = 1, 0.5 becomes 1 / 1.5 = 0.67. A k of at least 0 keeps the divisor from
        // falling below 1.
        case Saturate: return function ([k] (float x) { return (1.0f + k) * x / (1.0f + k * std::abs (x)); });
        // Multiplying by the sign keeps the negative half negative: -0.5 becomes -0.25.
        case Square: return function ([] (float x) { return std::clamp (sign (x) * x * x, -1.0f, 1.0f); });
        case SquareRoot: return function ([] (float x) { return sign (x) * std::sqrt (std::abs (x)); });
        case TanCos: return function ([] (float x) { return std::atan (2.0f * x) * std::cos (x * 0.5f); });
        case Chebichev1:
            return function (
                [] (float x)
                {
                    // The input is quartered before the cubic 4a³ - 3a, so an input of 1 gives
                    // 0.0625 - 0.75 = -0.6875.
                    const auto a = x * 0.25f;
                    return 4.0f * a * a * a - 3.0f * a;
                });
        case Chebichev2:
            return function (
                [] (float x)
                {
                    // The fifth-order polynomial 16x⁵ - 20x³ + 5x in nested form. It stays within
                    // ±1 for inputs within ±1, but grows steeply beyond: 2 gives 362.
                    const auto x2 = x * x;
                    return ((16.0f * x2 - 20.0f) * x2 + 5.0f) * x;
                });
        case Chebichev3:
            return function (
                [] (float x)
                {
                    const auto x2 = x * x;
                    return (((64.0f * x2 - 112.0f) * x2 + 56.0f) * x2 - 7.0f) * x;
                });
        case Curve:
            return function (
                [&, family] (float x)
                {
                    // The limits keep the position at or below the last point, for an infinite
                    // input too; a NaN passes through std::min and is caught by the finite check
                    // in the next statement.
                    const auto magnitude = family == Family::master ? std::min (std::abs (x), 1.0f) * curveScale
                                                                    : std::min (std::abs (x) * curveScale, lastIndex);
                    return sign (x) * interpolate (table, std::isfinite (magnitude) ? magnitude : 0.0f, false);
                });
        case AsymetricalCurve:
            return function (
                [&] (float x)
                {
                    // Maps -1 to the first point and 0 to point 256 of 512; 1 would give 512 and
                    // is held at 511. The result is then stretched from 0 to 1 onto -1 to 1, so a
                    // table value of 0.5 means silence.
                    const auto position = std::clamp ((x + 1.0f) * (float) table.size() * 0.5f, 0.0f, lastIndex);
                    return 2.0f * interpolate (table, std::isfinite (position) ? position : 0.0f, true) - 1.0f;
                });
        default: return;
    }
}
} // namespace

bool isAvailable (Family family, int mode) noexcept
{
    const auto modes = family == Family::master ? std::span<const int> (masterModes) : std::span<const int> (voiceModes);
    return std::find (modes.begin(), modes.end(), mode) != modes.end();
}

juce::StringArray getModeNames (Family family)
{
    juce::StringArray names;

    // The loop runs over all slots, gaps included, so that the position of a name in the list
    // equals its mode number.
    for (int mode = 0; mode < numSlots; ++mode)
        names.add (isAvailable (family, mode) ? getName (mode) : "unused");

    return names;
}

float shapeValue (Family family, int mode, float x, const Context& context) noexcept
{
    // Starting from the input makes pass-through the result when the lambda isn't called.
    auto y = x;
    withTransferFunction (family, mode, context, [&] (auto&& f) { y = f (x); });
    return y;
}

void shapeBlock (Family family, int mode, std::span<float* const> channels, int numSamples, const Context& context) noexcept
{
    // The mode is resolved once per call, outside the sample loop, and the loop is compiled
    // separately for each function. The saturation is likewise fixed for the block.
    withTransferFunction (family, mode, context,
                          [&] (auto&& f)
                          {
                              for (auto* channel : channels)
                                  for (int i = 0; i < numSamples; ++i)
                                      channel[i] = f (channel[i]);
                          });
}
} // namespace vexa::shapers
