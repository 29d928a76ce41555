#pragma once

#include "base/valuetree/RestorableObject.h"

namespace vexa
{
/** Whether and how the sampler time-stretches its samples. Scripts see it as an object, presets store it as a tree. */
struct TimestretchOptions : public RestorableObject
{
    /** Stored by name; -1 stands for a name that is none of these. */
    enum class Mode
    {
        Unknown = -1,
        Disabled = 0,
        VoiceStart = 1,
        TimeVariant = 2,
        TempoSynced = 3
    };

    static juce::Identifier getStaticId() { return "TimestretchOptions"; }

    /** Empty for Unknown. */
    static juce::String getModeName (Mode);

    /** Letter case counts. */
    static Mode getModeForName (const juce::String&);

    /** "Tonality", "SkipLatency", "Mode", "NumQuarters", "PreferredEngine", in that order. */
    juce::var toJSON() const;

    /** A property that is missing takes its default; the tonality is kept to 0 ... 1. */
    void fromJSON (const juce::var&);

    juce::ValueTree exportAsValueTree() const override;

    /** A tree of any other type resets every field. */
    void restoreFromValueTree (const juce::ValueTree&) override;

    bool isEnabled() const noexcept { return mode != Mode::Disabled; }
    bool operator== (const TimestretchOptions& other) const;

    Mode mode = Mode::Disabled;
    double tonality = 0.0;
    bool skipLatency = false;
    double numQuarters = 0.0;
    juce::Identifier preferredEngine;
};
} // namespace vexa
