/*
 * Provides the Math class of the language: arithmetic that keeps integers apart from doubles, the
 * usual functions on doubles, random numbers, and conversion between a range and the span from 0
 * to 1. The constructor of MathClass registers the free functions and lambdas under their script
 * names. For the range conversions, toRange first builds a ParameterRange out of a script object
 * by trying several naming schemes through readRange. The only state that changes after
 * construction is the atomic counter behind random, which randInt draws on too.
 */
#include "base/values/ParameterRange.h"
#include "scripting/language/builtins/BuiltIns.h"
#include "scripting/language/fixobj/ObjectReference.h"
#include "scripting/language/objects/ApiHelpers.h"

#include <numbers>

namespace vexa::script
{
namespace
{
using juce::var;
using Int = juce::int64;

/** An integer result has 32 bits, unless it needs more. */
var narrow (Int value) { return value == (int) value ? var ((int) value) : var (value); }

// The lower limit is tested first, so reversed limits still have a defined result: 5 between 10
// and 0 gives 10. A NaN value fails both comparisons and comes back as it is.
template <typename Number>
Number limit (Number value, Number lower, Number upper) noexcept
{
    return value < lower ? lower : value > upper ? upper : value;
}

var absolute (const var& x)
{
    // The negation is unsigned because the smallest 64-bit integer has no positive counterpart; it
    // wraps back to itself instead of overflowing. For -2147483648 the result is 2147483648, which
    // no longer fits an int, so narrow leaves it at 64 bits.
    return isInteger (x) ? narrow ((Int) x < 0 ? Int (0 - juce::uint64 ((Int) x)) : (Int) x) : var (std::abs ((double) x));
}
var nearest (const var& x) { return isInteger (x) ? narrow (x) : var (ApiHelpers::roundToSafeInt ((double) x)); }
// Only two integers are compared as integers. One double among them makes the result a double: 1
// and 2.5 give 1.0. larger follows the same rule.
var smaller (const var& a, const var& b)
{
    return isInteger (a) && isInteger (b) ? narrow (std::min<Int> (a, b)) : var (std::min<double> (a, b));
}
var larger (const var& a, const var& b)
{
    return isInteger (a) && isInteger (b) ? narrow (std::max<Int> (a, b)) : var (std::max<double> (a, b));
}

// The type of the value alone decides. For an integer the limits are cut to integers as well, so 5
// between 0.5 and 3.7 gives 3.
var range (const var& value, const var& lower, const var& upper)
{
    return isInteger (value) ? narrow (limit<Int> (value, lower, upper)) : var (limit<double> (value, lower, upper));
}

var sign (const var& x)
{
    // The difference of the two tests is 1, 0 or -1, and 0 for NaN. The result is an integer only
    // if x was one.
    const auto direction = ((double) x > 0.0) - ((double) x < 0.0);
    return isInteger (x) ? var (direction) : var ((double) direction);
}

double smoothstep (double input, const var& lower, const var& upper)
{
    // Equal or reversed limits give 0, which also keeps a zero width out of the division.
    if (! (upper > lower))
        return 0.0;

    // t is the place between the limits, from 0 to 1. For 2.5 between 0 and 10 it is 0.25, and the
    // curve gives (3 - 0.5) * 0.0625 = 0.15625.
    const auto t = limit ((input - (double) lower) / ((double) upper - (double) lower), 0.0, 1.0);
    return limit ((3.0 - 2.0 * t) * t * t, 0.0, 1.0);
}

// fmod keeps the sign of its first operand, so a negative value is first counted back from the
// end: -1 with end 4 becomes 4 - 1 = 3. The outer fmod turns a result equal to the end into 0, as
// for -4 with end 4.
double wrap (double value, double end) { return std::fmod (value >= 0.0 ? value : end - std::fmod (-value, end), end); }
// Gives the exponent that takes the centre's place in the range to one half. For 0 to 100 with
// centre 25 it is log 0.5 / log 0.25 = 0.5, and 0.25 to the power 0.5 is indeed 0.5. The centre
// must lie strictly between start and end.
double skewForCentre (double start, double end, double centre) { return std::log (0.5) / std::log ((centre - start) / (end - start)); }

struct RangeNames
{
    juce::Identifier start, end, interval, skew;
    // True if the property named by skew holds the value at the middle of the range, which has to
    // be turned into an exponent first.
    bool skewIsCentre;
};

// The order matters, as readRange takes the first scheme that matches.
const RangeNames rangeNames[] { { "MinValue", "MaxValue", "StepSize", "SkewFactor", false },
                                { "min", "max", "stepSize", "middlePosition", true },
                                { "Start", "End", "StepSize", "Skew", false } };

const juce::Identifier invertedId ("Inverted"), intervalId ("Interval");

/** The function gives a property, or nothing. Nothing comes back for an object that follows none of the schemes. */
template <typename Read>
std::optional<ParameterRange> readRange (Read&& read)
{
    for (const auto& names : rangeNames)
    {
        // The last scheme is recognised by its start, the others by their end. The remaining
        // properties of a recognised scheme may be absent and then take their defaults.
        if (! read (&names == std::end (rangeNames) - 1 ? names.start : names.end).has_value())
            continue;

        ParameterRange result;
        result.start = read (names.start).value_or (0.0);
        result.end = read (names.end).value_or (1.0);
        result.interval = read (names.interval).value_or (0.0);

        // Needs the start and end read above, because a centre can only be converted in relation
        // to them. Without this property the skew stays at the default of ParameterRange.
        if (const auto skew = read (names.skew))
            result.skew = names.skewIsCentre ? skewForCentre (result.start, result.end, *skew) : *skew;

        return result;
    }

    return {};
}

// A fixed object that follows no scheme is an error, but any other value without one quietly gives
// the default range.
ParameterRange toRange (const var& value)
{
    if (const auto* fixed = objectAs<fixobj::ObjectReference> (value))
    {
        const auto read = [fixed] (const juce::Identifier& name)
        {
            auto* member = fixed->findMember (name);
            return member != nullptr ? std::optional ((double) member->read()) : std::nullopt;
        };

        auto result = readRange (read);

        if (! result.has_value())
            throw "unknown type layout " + toJson (value, true);

        // A member named Interval takes precedence over the step size the scheme has read.
        result->interval = read (intervalId).value_or (result->interval);
        result->inverted = read (invertedId).value_or (0.0) > 0.5;
        return *result;
    }

    const auto read = [&] (const juce::Identifier& name)
    { return value.hasProperty (name) ? std::optional ((double) value[name]) : std::nullopt; };

    auto result = readRange (read).value_or (ParameterRange());
    // A missing property reads as a void var, which converts to false.
    result.inverted = value[invertedId];
    return result;
}

class MathClass final : public ApiClass
{
public:
    MathClass()
    {
        // random and randInt go without this mark, because equal arguments do not give equal
        // results there.
        constexpr auto pure = Purity::Pure;

        // clang-format off
        addMethod<&absolute> ("abs", pure);
        addMethod<&nearest> ("round", pure);
        addMethod<&MathClass::random> ("random");
        addMethod<&MathClass::randInt> ("randInt");
        addMethod<&smaller> ("min", pure);
        addMethod<&larger> ("max", pure);
        addMethod<&range> ("range", pure);
        addMethod<&sign> ("sign", pure);
        addMethod ("toDegrees", [] (double x) { return x * 57.29577951308232; }, pure);
        addMethod ("toRadians", [] (double x) { return x * 0.017453292519943295; }, pure);
        addMethod ("sin",   [] (double x) { return std::sin (x); }, pure);
        addMethod ("asin",  [] (double x) { return std::asin (x); }, pure);
        addMethod ("sinh",  [] (double x) { return std::sinh (x); }, pure);
        addMethod ("asinh", [] (double x) { return std::asinh (x); }, pure);
        addMethod ("cos",   [] (double x) { return std::cos (x); }, pure);
        addMethod ("acos",  [] (double x) { return std::acos (x); }, pure);
        addMethod ("cosh",  [] (double x) { return std::cosh (x); }, pure);
        addMethod ("acosh", [] (double x) { return std::acosh (x); }, pure);
        addMethod ("tan",   [] (double x) { return std::tan (x); }, pure);
        addMethod ("atan",  [] (double x) { return std::atan (x); }, pure);
        addMethod ("tanh",  [] (double x) { return std::tanh (x); }, pure);
        addMethod ("atanh", [] (double x) { return std::atanh (x); }, pure);
        addMethod ("log",   [] (double x) { return std::log (x); }, pure);
        addMethod ("log10", [] (double x) { return std::log10 (x); }, pure);
        addMethod ("exp",   [] (double x) { return std::exp (x); }, pure);
        addMethod ("pow",   [] (double base, double exponent) { return std::pow (base, exponent); }, pure);
        addMethod ("sqr",   [] (double x) { return x * x; }, pure);
        addMethod ("sqrt",  [] (double x) { return std::sqrt (x); }, pure);
        addMethod ("ceil",  [] (double x) { return std::ceil (x); }, pure);
        addMethod ("floor", [] (double x) { return std::floor (x); }, pure);
        addMethod ("fmod",  [] (double value, double divisor) { return std::fmod (value, divisor); }, pure);
        addMethod<&smoothstep> ("smoothstep", pure);
        addMethod<&wrap> ("wrap", pure);
        addMethod ("from0To1", [] (double position, const var& limits) { return toRange (limits).fromNormalised (position); }, pure);
        addMethod ("to0To1",   [] (double value, const var& limits) { return toRange (limits).toNormalised (value); }, pure);
        addMethod<&skewForCentre> ("skew", pure);
        // clang-format on

        // What this platform's own functions give, which may differ from the exact values in the last place.
        addConstant ("PI", std::numbers::pi);
        addConstant ("E", std::exp (1.0));
        addConstant ("SQRT2", std::sqrt (2.0));
        addConstant ("SQRT1_2", std::sqrt (0.5));
        addConstant ("LN2", std::log (2.0));
        addConstant ("LN10", std::log (10.0));
        addConstant ("LOG2E", std::log2 (std::exp (1.0)));
        addConstant ("LOG10E", std::log10 (std::exp (1.0)));
    }

    juce::Identifier getObjectName() const override { return "Math"; }

private:
    /** SplitMix64, whose state is a counter: any thread may draw, and none waits. */
    double random() noexcept
    {
        // The atomic addition gives back the new state, so threads that draw at once each get a
        // state of their own. The mixing that follows works on that local copy alone.
        auto bits = counter += 0x9e3779b97f4a7c15;
        bits = (bits ^ (bits >> 30)) * 0xbf58476d1ce4e5b9;
        bits = (bits ^ (bits >> 27)) * 0x94d049bb133111eb;
        // The shift leaves 53 bits, as many as a double holds exactly. Scaling them by 2 to the
        // power -53 gives a number from 0 up to but not including 1.
        return (double) ((bits ^ (bits >> 31)) >> 11) * 0x1p-53;
    }

    // low can come up, high can't: for 0 and 3, a draw of 0.9 gives 2.7, cut to 2. The width is
    // computed as a double because high - low can overflow an int. An empty or reversed range
    // gives low.
    int randInt (int low, int high) noexcept { return high > low ? int (low + Int (random() * ((double) high - low))) : low; }

    std::atomic<juce::uint64> counter { (juce::uint64) juce::Random().nextInt64() };
};
} // namespace

ApiClass::Ptr createMathClass() { return new MathClass; }
} // namespace vexa::script
