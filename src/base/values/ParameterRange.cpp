/*
 * Converts parameter values to positions and back, and reads and writes ranges under four sets of
 * property names. Trees and script objects share readRange() and writeRange(), so names and
 * inversion are treated alike in both directions. In memory the direction is the inverted flag;
 * the Node scheme stores it as exchanged ends instead, and those two functions translate. Both
 * conversions rely on the identity flag, which they do not refresh, so updateIdentityFlag() has to
 * follow a change of the fields it is derived from.
 */
#include "base/values/ParameterRange.h"

namespace vexa
{
namespace
{
using Scheme = ParameterRange::Scheme;

struct PropertyNames
{
    const char *start, *end, *step, *skew;
};

// Indexed by the scheme's number, so the rows must keep the order of the enum.
constexpr PropertyNames schemes[] { { "MinValue", "MaxValue", "StepSize", "SkewFactor" },
                                    { "min", "max", "stepSize", "middlePosition" },
                                    { "Start", "End", "Interval", "Skew" },
                                    { "FullStart", "FullEnd", "Interval", "Skew" } };

// The cast turns a negative number into a huge one, so a single comparison rejects both sides.
bool isKnown (Scheme scheme) noexcept { return (size_t) scheme < std::size (schemes); }

/** The source is a tree or an object. */
template <typename Source>
ParameterRange readRange (const Source& source, Scheme scheme)
{
    if (! isKnown (scheme))
        return {};

    const auto& names = schemes[(size_t) scheme];

    // A missing skew reads 1: read as 0 and clamped to 0.001, it made a range stored without one all but a step.
    ParameterRange range { .start = source.getProperty (names.start, 0.0),
                           .end = source.getProperty (names.end, 1.0),
                           .interval = std::clamp<double> (source.getProperty (names.step, 0.0), 0.0, 1.0),
                           .skew = std::clamp<double> (source.getProperty (names.skew, 1.0), 0.001, 100.0) };

    // Equal ends would make toNormalised() divide by zero. Two ends at 5 become 5 to 5.01.
    if (range.start == range.end)
        range.end += 0.01;

    // An object's "Inverted" is read too: storeToDynamicObject() writes it, and a range lost its inversion on the way back.
    range.inverted = scheme == Scheme::Node ? range.start > range.end : (bool) source.getProperty ("Inverted", false);

    // A Node tree with MinValue 10 and MaxValue 0 becomes 0 to 10 with the flag set.
    if (scheme == Scheme::Node && range.inverted)
        std::swap (range.start, range.end);

    return range;
}

template <typename Setter>
void writeRange (const ParameterRange& range, Scheme scheme, Setter&& set)
{
    if (! isKnown (scheme))
        return;

    const auto& names = schemes[(size_t) scheme];
    // Undoes the swap in readRange(): 0 to 10 with the flag set goes back to MinValue 10 and
    // MaxValue 0.
    const auto swapsEnds = scheme == Scheme::Node && range.inverted;
    set (names.start, swapsEnds ? range.end : range.start);
    set (names.end, swapsEnds ? range.start : range.end);

    if (scheme != Scheme::Node)
        set ("Inverted", range.inverted);

    set (names.step, range.interval);
    set (names.skew, range.skew);
}

double snapDown (double value, double interval) noexcept
{
    // A step of 0 means no steps, and a remainder by 0 would be NaN.
    if (interval == 0.0)
        return value;

    // In binary, 1 falls just short of a hundred steps of 0.01. A gap as small as a float's rounding is no gap.
    const auto gapToNearestStep = std::remainder (value, interval);
    // The tolerance grows with the value and is about 0.00012 at 1000. On a step the signed gap
    // leads to the nearest multiple, even upwards. Off a step, 1.3 with an interval of 0.5 loses
    // the 0.3 from fmod and gives 1.
    const auto isOnStep = std::abs (gapToNearestStep) <= std::abs (value) * std::numeric_limits<float>::epsilon();
    return value - (isOnStep ? gapToNearestStep : std::fmod (value, interval));
}
} // namespace

double ParameterRange::toNormalised (double value, bool applyInversion) const noexcept
{
    if (identity)
        return value;

    // With a skew of 0.5, a value a quarter of the way up lands at 0.5. A value before the start
    // makes the base negative, and a fractional skew then gives NaN.
    const auto position =
        skew != 1.0 ? std::pow ((value - start) / (end - start), skew) : (snapDown (value, interval) - start) / (end - start);
    return applyInversion && inverted ? 1.0 - position : position;
}

double ParameterRange::fromNormalised (double position, bool applyInversion) const noexcept
{
    if (identity)
        return position;

    // toNormalised() inverts last, so the inversion has to come off first, before the skew.
    if (applyInversion && inverted)
        position = 1.0 - position;

    // The reciprocal undoes the skew: for 0 to 100 with a skew of 0.5, position 0.5 is squared to
    // 0.25 and gives 25.
    return skew != 1.0 ? start + (end - start) * std::pow (position, 1.0 / skew) : snapDown (start + (end - start) * position, interval);
}

// Solves proportion ^ skew = 0.5. For 0 to 100 and a centre of 25 the skew is log 0.5 / log 0.25 =
// 0.5. The centre must lie strictly between the ends, where the logarithm is finite and not 0.
void ParameterRange::skewAroundCentre (double centre) noexcept { skew = std::log (0.5) / std::log ((centre - start) / (end - start)); }

bool ParameterRange::operator== (const ParameterRange& other) const noexcept
{
    return start == other.start && end == other.end && interval == other.interval && skew == other.skew && inverted == other.inverted;
}

bool ParameterRange::approximatelyEqual (const ParameterRange& other, double tolerance) const noexcept
{
    const auto isNear = [tolerance] (double a, double b) { return std::abs (a - b) < std::abs (tolerance); };

    // The exact comparison comes first because isNear() is strict: with a tolerance of 0 it would
    // reject even equal ranges.
    return *this == other
           || (inverted == other.inverted && isNear (start, other.start)
               && isNear (std::max (start, end), std::max (other.start, other.end)) && isNear (interval, other.interval)
               && isNear (skew, other.skew));
}

juce::String ParameterRange::toString() const
{
    // A step of 0.01 gives two decimals. Without a step, a range wider than 2 gets one decimal and
    // a narrower one two.
    const auto decimals = interval > 0.0 ? (int) -std::log10 (interval) : std::max (start, end) - start > 2.0 ? 1 : 2;
    const auto print = [decimals] (double number) { return decimals > 0 ? juce::String (number, decimals) : juce::String (number); };
    // The ends appear in the direction of travel. The middle needs no such care, since inverting
    // 0.5 gives 0.5.
    return "[" + print (inverted ? end : start) + " - " + print (fromNormalised (0.5)) + " - " + print (inverted ? start : end) + "]";
}

juce::Array<juce::Identifier> ParameterRange::getRangePropertyIds (bool includeValue, Scheme scheme)
{
    juce::Array<juce::Identifier> ids;

    if (isKnown (scheme))
    {
        const auto& names = schemes[(size_t) scheme];
        ids = { names.start, names.end, names.step, names.skew };
    }

    if (includeValue)
        ids.add ("Value");

    return ids;
}

bool ParameterRange::isRangeProperty (const juce::Identifier& id) { return getRangePropertyIds().contains (id); }

bool ParameterRange::isInvertedTree (const juce::ValueTree& tree) { return (double) tree["MaxValue"] < (double) tree["MinValue"]; }

void ParameterRange::removeRangeProperties (juce::ValueTree& tree, juce::UndoManager* undo)
{
    for (const auto& id : getRangePropertyIds())
        tree.removeProperty (id, undo);

    tree.removeProperty ("Enabled", undo);
}

ParameterRange ParameterRange::fromValueTree (const juce::ValueTree& tree, Scheme scheme) { return readRange (tree, scheme); }

ParameterRange ParameterRange::fromDynamicObject (const juce::var& object, Scheme scheme) { return readRange (object, scheme); }

void ParameterRange::storeToValueTree (juce::ValueTree& tree, juce::UndoManager* undo) const
{
    writeRange (*this, Scheme::Node, [&] (const char* name, const juce::var& value) { tree.setProperty (name, value, undo); });
}

void ParameterRange::storeToDynamicObject (juce::var& object, Scheme scheme) const
{
    if (object.getDynamicObject() == nullptr)
        object = new juce::DynamicObject();

    writeRange (*this, scheme, [&] (const char* name, const juce::var& value) { object.getDynamicObject()->setProperty (name, value); });
}
} // namespace vexa
