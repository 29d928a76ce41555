#pragma once

#include "core/processors/modulators/Modulation.h"
#include "dsp/LinearRamp.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vexa
{
/** Mixed into a modulator that renders a value for every sample. Audio thread only, once prepared. */
class TimeModulation : public virtual Modulation
{
public:
    /** Writes raw values from 0 to 1 into getCalculatedValues(), from startSample on. */
    virtual void calculateBlock (int startSample, int numSamples) = 0;

    /** The start of the block, in memory that is lent for one calculateBlock(). */
    float* getCalculatedValues() noexcept { return internalBuffer.data(); }
    void setInternalBufferTarget (float* scratch, int length) noexcept { internalBuffer = { scratch, (size_t) length }; }

    /** Combines the calculated values with those in the destination, by mode and intensity. */
    void applyTimeModulation (float* destination, int startSample, int numSamples) noexcept;

    /** Calculates a range in the scratch block and applies it to the destination. */
    void render (float* destination, float* scratch, int startSample, int numSamples);

    /** From now on, changes of the intensity take this long. A ramp under way goes on where rate and time are as before. */
    void prepareToModulate (double sampleRate, double intensityRampSeconds = 0.05);
    bool isInitialised();

    /** Converts only the two ends exactly, and draws a line between them. */
    static void convertOctavesToPitchFactor (std::span<float> values) noexcept;

private:
    template <typename NextIntensity>
    void combine (std::span<float> values, float* destination, NextIntensity) noexcept;

    std::span<float> internalBuffer;
    LinearRamp<float> smoothedIntensity;
};
} // namespace vexa
