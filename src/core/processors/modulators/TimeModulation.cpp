/*
 * Turns a modulator's raw block into changes of a destination buffer. render() lends the scratch
 * memory, lets calculateBlock() fill it and then applies it, with the intensity smoothed from
 * sample to sample. prepareToModulate() comes first, as it gives the smoother its rate and ramp
 * time.
 */
#include "core/processors/modulators/TimeModulation.h"

#include "core/processors/Processor.h"

namespace vexa
{
void TimeModulation::prepareToModulate (double sampleRate, double intensityRampSeconds)
{
    // A modulator whose intensity was never set fades in from 0. One that was set, as by a restore, starts there, as a
    // change does while the smoother has no ramp length yet.
    if (wasIntensitySet() && smoothedIntensity.getRampLength() == 0)
        smoothedIntensity.jumpTo (getIntensity());

    // The sample rate is -1 until the processor has been prepared, hence the lower limit of 0.
    smoothedIntensity.setValueAndRampTime (getIntensity(), std::max (0.0, sampleRate), intensityRampSeconds);
}

bool TimeModulation::isInitialised() { return getProcessor()->getSampleRate() != -1.0; }

void TimeModulation::render (float* destination, float* scratch, int startSample, int numSamples)
{
    // The length includes startSample, because values are written and read at their position in
    // the block, not from the start of the scratch memory.
    setInternalBufferTarget (scratch, startSample + numSamples);
    calculateBlock (startSample, numSamples);
    applyTimeModulation (destination, startSample, numSamples);
}

void TimeModulation::applyTimeModulation (float* destination, int startSample, int numSamples) noexcept
{
    const auto values = internalBuffer.subspan ((size_t) startSample, (size_t) numSamples);
    // Picks up a changed intensity once per block; without a ramp, the whole block uses one
    // constant.
    smoothedIntensity.setTarget (getIntensity());

    if (smoothedIntensity.isRamping())
        combine (values, destination + startSample, [this] { return smoothedIntensity.getNextValue(); });
    else
        combine (values, destination + startSample, [constant = smoothedIntensity.getTarget()] { return constant; });
}

template <typename NextIntensity>
void TimeModulation::combine (std::span<float> values, float* destination, NextIntensity nextIntensity) noexcept
{
    const auto combination = getMode();
    // Two-sided values map 0 to -1, 0.5 to 0 and 1 to 1.
    const auto polarise = [twoSided = isBipolar()] (float value) { return twoSided ? 2.0f * value - 1.0f : value; };

    if (combination == Mode::PitchMode)
    {
        // Overwrites the scratch values with octaves: a bipolar 0.75 at intensity 1 becomes 0.5, a
        // factor of about 1.41.
        for (auto& value : values)
            value = polarise (value) * nextIntensity();

        convertOctavesToPitchFactor (values);
        juce::FloatVectorOperations::multiply (destination, values.data(), values.size());
    }
    else if (combination == Mode::PanMode)
    {
        for (const auto value : values)
            *destination++ += polarise (value) * nextIntensity();
    }
    else if (combination == Mode::AuxMode && isBipolar())
    {
        std::copy (values.begin(), values.end(), destination);
    }
    else
    {
        for (const auto value : values)
        {
            // Read once per sample, since each call advances the ramp. An amount of 0.5 turns
            // value 0 into factor 0.5 and value 1 into 1; amount 0 changes nothing.
            const auto amount = nextIntensity();
            *destination++ *= 1.0f - amount + amount * value;
        }
    }
}

void TimeModulation::convertOctavesToPitchFactor (std::span<float> values) noexcept
{
    // front() and back() need at least one value.
    if (values.empty())
        return;

    const auto first = std::exp2 (values.front()), last = std::exp2 (values.back());

    if (std::abs (last - first) < 0.0003f)
        return std::fill (values.begin(), values.end(), (first + last) / 2.0f);

    // Dividing by the size leaves the last step to the next block: four values from 1 towards 2
    // are 1, 1.25, 1.5 and 1.75.
    const auto step = (last - first) / (float) values.size();

    for (size_t i = 0; i < values.size(); ++i)
        values[i] = first + (float) i * step;
}
} // namespace vexa
