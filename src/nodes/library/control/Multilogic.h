/*
 * Combines the written parameters of a control node into one value to send. A write goes through
 * set<Index>, where Index is the position of the parameter in getParameterRows, so the rows and
 * set must keep the same order. The write stores the input and decides whether a send is due; the
 * caller then asks isReady and fetches the value with computeOutput. The delay also needs advance,
 * called with the samples that pass, since its writes never make it ready by themselves. The
 * records are plain members without a lock, so calls on one record must not overlap.
 */
#pragma once

#include "base/values/ParameterRange.h"
#include "nodes/runtime/parameter/NodeParameterData.h"

#include <array>
#include <cmath>

/** The logics of the combined-parameter nodes: a record for each voice, what each parameter writes into it, and the
    value that it sends.

    A logic has an id, its parameter rows, `set<Index>`, `isReady` (whether the last write asks for a send) and
    `computeOutput`, which clears that flag. A logic whose output is no position in 0 to 1 lists the inputs that it passes
    through unscaled in `unscaledInputs`.
*/
namespace nodalis::control::multilogic
{
using Row = NodeParameterDataList::Row;

// Bends and scales the distance of the value from the centre 0.5. At the initial scale of 0 the
// output stays at 0.5; a negative scale mirrors the value around the centre.
struct bipolar
{
    static constexpr const char* id = "bipolar";
    static constexpr const char* description = "Creates a bipolar mod signal from a 0...1 range";
    static constexpr bool isNormalised = true;

    static std::array<Row, 3> getParameterRows()
    {
        return { Row { .name = "Value" }, Row { .name = "Scale", .min = -1.0 },
                 Row { .name = "Gamma", .min = 0.5, .max = 2.0, .centre = 1.0, .defaultValue = 1.0 } };
    }

    template <int Index>
    void set (double input) noexcept
    {
        *std::array { &value, &scale, &gamma }[Index] = input;
        dirty = true;
    }

    bool isReady() const noexcept { return dirty; }

    double computeOutput() noexcept
    {
        dirty = false;
        auto v = value - 0.5;

        // The sign is taken off before the power and put back after it, as std::pow of a negative
        // base with a fractional exponent gives no number. Doubling v first keeps the ends in
        // place: value 0.75 with gamma 2 gives v = 0.25, then 0.5 * 0.5^2 = 0.125, so 0.625 at
        // scale 1. Gamma 1 would leave v unchanged.
        if (gamma != 1.0)
            v = (v >= 0.0 ? 0.5 : -0.5) * std::pow (std::abs (2.0 * v), gamma);

        return 0.5 + scale * v;
    }

    double value = 0.5, scale = 0.0, gamma = 1.0;
    bool dirty = false;
};

// A linear crossfade: alpha 0 gives value1, alpha 1 gives value2. A write to any of the three asks
// for a send.
struct blend
{
    static constexpr const char* id = "blend";
    static constexpr const char* description = "Blends the two input values based on the Alpha parameter.";
    static constexpr bool isNormalised = false;

    static std::array<Row, 3> getParameterRows() { return { Row { .name = "Alpha" }, Row { .name = "Value1" }, Row { .name = "Value2" } }; }

    template <int Index>
    void set (double input) noexcept
    {
        *std::array { &alpha, &value1, &value2 }[Index] = input;
        dirty = true;
    }

    bool isReady() const noexcept { return dirty; }

    double computeOutput() noexcept
    {
        dirty = false;
        // Alpha 0.25 between 2 and 6 gives 0.75 * 2 + 0.25 * 6 = 3. Alpha is not limited here, so
        // one outside 0 to 1 goes past the two values.
        return (1.0 - alpha) * value1 + alpha * value2;
    }

    double alpha = 0.0, value1 = 0.0, value2 = 0.0;
    bool dirty = false;
};

// Fades between the constant 1, which leaves a multiplied target as it is, and the full value.
struct intensity
{
    static constexpr const char* id = "intensity";
    static constexpr const char* description = "applies the Vexa modulation intensity to the value";
    static constexpr bool isNormalised = true;

    static std::array<Row, 2> getParameterRows() { return { Row { .name = "Value" }, Row { .name = "Intensity", .defaultValue = 1.0 } }; }

    template <int Index>
    void set (double input) noexcept
    {
        // Only the intensity is limited: with it in 0 to 1, the output lies between the value and
        // 1.
        if constexpr (Index == 0)
            value = input;
        else
            amount = std::clamp (input, 0.0, 1.0);

        dirty = true;
    }

    bool isReady() const noexcept { return dirty; }

    double computeOutput() noexcept
    {
        dirty = false;
        // Value 0.4 at intensity 0.25 gives 0.1 + 0.75 = 0.85.
        return amount * value + (1.0 - amount);
    }

    double amount = 1.0, value = 1.0;
    bool dirty = false;
};

/** Value times Multiply plus Add: limited to 0 to 1 when Limited, else passed on as it is. */
template <bool Limited>
struct pma_base
{
    static constexpr bool isNormalised = Limited;

    static std::array<Row, 3> getParameterRows()
    {
        return { Row { .name = "Value" }, Row { .name = "Multiply", .min = -1.0, .defaultValue = 1.0 }, Row { .name = "Add", .min = -1.0 } };
    }

    template <int Index>
    void set (double input) noexcept
    {
        *std::array { &value, &mulValue, &addValue }[Index] = input;
        dirty = true;
    }

    bool isReady() const noexcept { return dirty; }

    double computeOutput() noexcept
    {
        dirty = false;
        const auto result = value * mulValue + addValue;

        // Value 0.8, Multiply 1 and Add 0.5 make 1.3, which goes out as 1 when limited and as 1.3
        // otherwise.
        if constexpr (Limited)
            return result < 0.0 ? 0.0 : std::min (result, 1.0);
        else
            return result;
    }

    double value = 0.0, mulValue = 1.0, addValue = 0.0;
    bool dirty = false;
};

// The limit keeps the output a position in 0 to 1, as isNormalised promises.
struct pma : pma_base<true>
{
    static constexpr const char* id = "pma";
    static constexpr const char* description = "Scales and offsets a modulation signal";
};

struct pma_unscaled : pma_base<false>
{
    static constexpr const char* id = "pma_unscaled";
    static constexpr const char* description = "multiplies and adds an offset to an unscaled modulation signal";
    // The value and the offset share the unit of the output; Multiply is a plain factor and is
    // therefore not listed. The names must match those in getParameterRows.
    static constexpr std::array<const char*, 2> unscaledInputs { "Value", "Add" };
};

// Maps a position in 0 to 1 into a range that is itself set by parameters, with skew, step and
// polarity.
struct minmax
{
    static constexpr const char* id = "minmax";
    static constexpr const char* description = "Scales the input value to a modifyable range";
    static constexpr bool isNormalised = false;
    // Empty although the output is in the unit of the range, since Value is read as a position in
    // it.
    static constexpr std::array<const char*, 0> unscaledInputs {};

    static std::array<Row, 6> getParameterRows()
    {
        return { Row { .name = "Value" },
                 Row { .name = "Minimum" },
                 Row { .name = "Maximum", .defaultValue = 1.0 },
                 Row { .name = "Skew", .min = 0.1, .max = 10.0, .centre = 1.0, .defaultValue = 1.0 },
                 Row { .name = "Step" },
                 Row { .name = "Polarity", .step = 1.0, .valueNames = { "Normal", "Inverted" } } };
    }

    template <int Index>
    void set (double input) noexcept
    {
        // The skew is kept within the limits of its row, which also keeps it above zero. Polarity
        // counts as inverted above 0.5.
        if constexpr (Index == 0)
            value = input;
        else if constexpr (Index == 1)
            range.start = input;
        else if constexpr (Index == 2)
            range.end = input;
        else if constexpr (Index == 3)
            range.skew = std::clamp (input, 0.1, 10.0);
        else if constexpr (Index == 4)
            range.interval = input;
        else
            range.inverted = input > 0.5;

        // The range's fields are written directly, so it has to bring its flag up to date before
        // the next conversion.
        range.updateIdentityFlag();
        dirty = true;
    }

    bool isReady() const noexcept { return dirty; }

    double computeOutput() noexcept
    {
        dirty = false;
        auto x = range.fromNormalised (value);

        // The snap of a legal value: to the nearest step, then into the range. An empty range gives its start.
        if (range.interval > 0.0)
            x = range.start + range.interval * std::floor ((x - range.start) / range.interval + 0.5);

        // The limit comes after the snap because rounding can overshoot: from 0 to 1 with a step
        // of 0.6, x = 1 snaps to 1.2 and is cut back to 1. The end is tested against the start
        // first, so that a reversed range does not give its lower end.
        return x <= range.start || range.end <= range.start ? range.start : std::min (x, range.end);
    }

    double value = 0.0;
    ParameterRange range;
    bool dirty = false;
};

// Treats two inputs as switches and waits until both are known before a change of either asks for
// a send.
struct logic_op
{
    static constexpr const char* id = "logic_op";
    static constexpr const char* description = "Combines the (binary) input signals using a logic operator";
    static constexpr bool isNormalised = true;

    /** An input's state: not set since construction or reset, off or on. */
    enum State : int32_t
    {
        unset = 0,
        off = 1,
        on = 2
    };

    static std::array<Row, 3> getParameterRows()
    {
        return { Row { .name = "Left" }, Row { .name = "Right" }, Row { .name = "Operator", .max = 2.0, .step = 1.0, .valueNames = { "AND", "OR", "XOR" } } };
    }

    template <int Index>
    void set (double input) noexcept
    {
        if constexpr (Index == 2)
        {
            // Truncated toward zero; a value that is no number counts as the first.
            op = std::isnan (input) ? 0 : (int32_t) std::clamp (std::trunc (input), 0.0, 2.0);
            // A new operator asks for a send even while an input is unset; computeOutput counts
            // that input as not on.
            dirty = true;
        }
        else
        {
            auto& own = Index == 0 ? leftState : rightState;
            const auto other = Index == 0 ? rightState : leftState;
            const int32_t newState = input > 0.5 ? on : off;

            // The old state must be compared before it is overwritten. Left on as the first write
            // sends nothing, as right is unset; right off then makes it dirty. The flag follows
            // the input states and not the result, so AND may send 0 twice. The |= keeps an
            // earlier request that has not been fetched.
            dirty |= newState != own && other != unset;
            own = newState;
        }
    }

    // Both inputs must be written again before one of them can ask for a send; the operator stays.
    void reset() noexcept
    {
        leftState = rightState = unset;
        dirty = false;
    }

    bool isReady() const noexcept { return dirty; }

    double computeOutput() noexcept
    {
        dirty = false;
        const auto l = leftState == on, r = rightState == on;
        const auto result = op == 0 ? (l && r) : op == 1 ? (l || r) : (l != r);
        return result ? 1.0 : 0.0;
    }

    int32_t leftState = unset, rightState = unset, op = 0;
    bool dirty = false;
};

// Holds the value silently until a bang arrives.
struct bang
{
    static constexpr const char* id = "bang";
    static constexpr const char* description = "send the value when the bang input changes";
    static constexpr bool isNormalised = false;
    static constexpr std::array<const char*, 1> unscaledInputs { "Value" };

    static std::array<Row, 2> getParameterRows() { return { Row { .name = "Value" }, Row { .name = "Bang", .step = 1.0 } }; }

    template <int Index>
    void set (double input) noexcept
    {
        // Each bang above 0.5 triggers, also without a return to 0 in between. One at or below 0.5
        // withdraws a trigger that has not been fetched.
        if constexpr (Index == 0)
            value = input;
        else
            triggered = input > 0.5;
    }

    bool isReady() const noexcept { return triggered; }

    double computeOutput() noexcept
    {
        triggered = false;
        return value;
    }

    double value = 0.0;
    bool triggered = false;
};

// Compares with the previous write. The stored value starts at 0, so a first write of 0 counts as
// a repetition.
struct change
{
    static constexpr const char* id = "change";
    static constexpr const char* description = "Filters out repetitions of the same value";
    static constexpr bool isNormalised = false;
    static constexpr std::array<const char*, 1> unscaledInputs { "Value" };

    static std::array<Row, 1> getParameterRows() { return { Row { .name = "Value" } }; }

    template <int>
    void set (double input) noexcept
    {
        // The flag is replaced and not gathered: 0.3 written twice before a fetch leaves it false,
        // so isReady must be asked after each write.
        changed = ! (input == value); // a value that is no number always differs
        value = input;
    }

    bool isReady() const noexcept { return changed; }

    double computeOutput() noexcept
    {
        changed = false;
        return value;
    }

    double value = 0.0;
    bool changed = false;
};

/** Sends a value once the processed samples since it arrived reach the delay. Reset leaves a waiting value alone. */
struct delay_cable
{
    static constexpr const char* id = "delay_cable";
    static constexpr const char* description = "Delays the message by a given amount";
    static constexpr bool isNormalised = false;
    static constexpr std::array<const char*, 1> unscaledInputs { "Value" };

    static std::array<Row, 2> getParameterRows() { return { Row { .name = "Value" }, Row { .name = "DelayTimeSamples", .max = 44100.0 } }; }

    template <int Index>
    void set (double input) noexcept
    {
        if constexpr (Index == 0)
        {
            // A new value replaces a waiting one, and also one that is ready but not fetched, and
            // its delay starts from zero.
            value = input;
            counter = 0.0;
            pending = true;
            ready = false;
        }
        else
        {
            // Applies to a value that is already waiting, from the next advance on.
            delayTime = input;
        }
    }

    void advance (double numSamples) noexcept
    {
        if (! pending)
            return;

        counter += numSamples;

        // The delay ends on a call of advance, not between two: with a delay of 1000 and blocks of
        // 512, the value is ready after the second block, at 1024 samples. A delay of 0 still
        // needs one call.
        if (counter >= delayTime)
        {
            pending = false;
            ready = true;
            counter = 0.0;
        }
    }

    bool isReady() const noexcept { return ready; }

    double computeOutput() noexcept
    {
        ready = false;
        return value;
    }

    double value = 0.0, delayTime = 0.0, counter = 0.0;
    bool pending = false, ready = false;
};
} // namespace nodalis::control::multilogic
