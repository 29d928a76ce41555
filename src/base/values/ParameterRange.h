#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace vexa
{
/** Maps between a parameter's value and its position from 0 to 1. Nothing is clamped. */
struct ParameterRange
{
    /** The names under which start, end, step and skew are stored. */
    enum class Scheme
    {
        Node = 0,          ///< "MinValue", "MaxValue", "StepSize", "SkewFactor". Inversion swaps the first two.
        ScriptSlider = 1,  ///< "min", "max", "stepSize", "middlePosition", and "Inverted".
        Automation = 2,    ///< "Start", "End", "Interval", "Skew", and "Inverted".
        FullAutomation = 3 ///< "FullStart", "FullEnd", "Interval", "Skew", and "Inverted".
    };

    /** A linear range snaps down to a multiple of its interval, counted from zero. A skewed one does not snap. */
    double toNormalised (double value, bool applyInversion = true) const noexcept;
    double fromNormalised (double position, bool applyInversion = true) const noexcept;

    /** Sets the skew so that this value lies at the middle of the travel. */
    void skewAroundCentre (double centre) noexcept;

    bool isIdentityRange() const noexcept { return start == 0.0 && end == 1.0 && skew == 1.0 && ! inverted; }

    /** From this call on, an identity range passes values through untouched, whatever its interval. */
    void updateIdentityFlag() noexcept { identity = isIdentityRange(); }

    bool operator== (const ParameterRange&) const noexcept;
    bool approximatelyEqual (const ParameterRange&, double tolerance) const noexcept;

    /** As in "[20.0 - 1000.0 - 20000.0]". */
    juce::String toString() const;

    static juce::Array<juce::Identifier> getRangePropertyIds (bool includeValue = false, Scheme = Scheme::Node);
    static bool isRangeProperty (const juce::Identifier&);
    static bool isInvertedTree (const juce::ValueTree&);

    /** Also removes "Enabled". */
    static void removeRangeProperties (juce::ValueTree&, juce::UndoManager*);

    /** What is read is made usable: the range is not empty, the step lies in 0 to 1 and the skew in 0.001 to 100. */
    static ParameterRange fromValueTree (const juce::ValueTree&, Scheme = Scheme::Node);
    static ParameterRange fromDynamicObject (const juce::var&, Scheme = Scheme::Node);

    void storeToValueTree (juce::ValueTree&, juce::UndoManager*) const;

    /** A value that holds no object is given a new one. */
    void storeToDynamicObject (juce::var&, Scheme = Scheme::Node) const;

    double start = 0.0, end = 1.0, interval = 0.0, skew = 1.0;
    bool inverted = false, identity = false;
};
} // namespace vexa
