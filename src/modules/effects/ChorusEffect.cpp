/*
 * Mixes each channel with a delayed copy of itself whose delay time moves along a parabola, and
 * feeds part of that copy back into the delay line. The attributes are stored as they come, and
 * updateCoefficients() turns them into increment, sweep range and feedback gain when a value or
 * the sample rate changes. applyEffect() takes these once per block and runs both channels on one
 * phase and one write position. prepareToPlay() must have sized the scratch buffer before that.
 */
#include "modules/effects/ChorusEffect.h"

#include "base/platform/DeviceSimulator.h"

namespace vexa
{
ChorusEffect::ChorusEffect (MainController* controller, const juce::String& initialId) : MasterEffectProcessor (controller, initialId)
{
    finaliseModChains();
    addParameterIds ({ { "Rate", "The rate of the chorus" },
                       { "Width", "The stereo width of the chorus" },
                       { "Feedback", "The feedback amount of the chorus" },
                       { "Delay", "The delay amount of the chorus" } });
    updateCoefficients();
}

float ChorusEffect::getAttribute (int index) const
{
    return juce::isPositiveAndBelow (index, numParameters) ? values[(size_t) index].load() : 1.0f;
}

void ChorusEffect::setInternalAttribute (int index, float value)
{
    if (! juce::isPositiveAndBelow (index, numParameters))
        return;

    values[(size_t) index] = value;

    if (index == Feedback)
        resetPhase = true;

    updateCoefficients();
}

void ChorusEffect::updateCoefficients() noexcept
{
    // Beyond a rate of 12 the frequency would be no finite number.
    const float rate = std::min ((float) values[Rate], 12.0f), width = values[Width], delay = values[Delay];
    const auto sampleRate = getSampleRate();

    // A sweep of a cycle or more per sample lands where the rest of a cycle would take it, and so the phase stays
    // within one wrap.
    const auto frequency = std::pow (10.0f, 3.0f * rate - 2.0f);
    // The phase runs from -1 to 1, so a cycle is 2 long, hence the factor. The default rate of 0.3
    // gives 10^-1.1, about 0.079 Hz, and at 44100 Hz an increment of about 0.0000036. A rate below
    // 0.01 or a sample rate not yet known stops the sweep.
    phaseIncrement = rate < 0.01f || sampleRate <= 0.0 ? 0.0f : (float) std::fmod (2.0 * frequency / sampleRate, 2.0);

    // Beyond a width of 1 the sweep would read past the ring, and beyond a feedback of 1 the echoes would grow.
    const auto span = 2000.0f * std::min (width * width, 1.0f);
    // The delay sweeps between offset and span, in samples. The default width of 0.43 gives a span
    // of about 370: a delay of 1 sweeps from 0 to 370, 0.5 from 185 to 370, and 0 stands still at
    // 370.
    offset = span - span * std::clamp (delay, 0.0f, 1.0f);
    depth = span - offset;
    // Maps 0 to 1 onto -0.95 to 0.95: 0.5 means no feedback, and the default of 0.3 gives -0.38.
    feedbackGain = 1.9f * std::clamp ((float) values[Feedback], 0.0f, 1.0f) - 0.95f;

    if (rate < 0.01f)
        resetPhase = true;
}

void ChorusEffect::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    MasterEffectProcessor::prepareToPlay (sampleRate, samplesPerBlock);

    // A mobile plug-in lives on a small allowance of memory, so its copy of the block shrinks with the block too.
    if (const auto length = scratch.getNumSamples();
        samplesPerBlock > 0 && samplesPerBlock != length && (samplesPerBlock > length || DeviceSimulator::isMobilePlugin()))
    {
        // The old content may go, since applyEffect() fills the buffer before reading it.
        scratch.setSize (2, samplesPerBlock);
        scratch.clear();
    }

    updateCoefficients();
}

void ChorusEffect::applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    // A mono buffer, or a block longer than the scratch buffer, passes unchanged; nothing is
    // allocated here.
    if (buffer.getNumChannels() < 2 || numSamples > scratch.getNumSamples())
        return;

    const struct
    {
        float phaseIncrement, depth, offset, feedback;
    } c { phaseIncrement, depth, offset, feedbackGain };

    // Other methods ask for a restart through the flag, so that phase is written only here. At
    // phase 0 the delay is at its longest.
    if (resetPhase.exchange (false))
        phase = 0.0f;

    for (int channel = 0; channel < 2; ++channel)
        scratch.copyFrom (channel, 0, buffer, channel, startSample, numSamples);

    const float* inputs[] { scratch.getReadPointer (0), scratch.getReadPointer (1) };
    float* outputs[] { buffer.getWritePointer (0, startSample), buffer.getWritePointer (1, startSample) };
    const auto dryGain = 1.0f - wetAmount;

    for (int i = 0; i < numSamples; ++i)
    {
        phase += c.phaseIncrement;

        // Wraps the upper end to the lower one: 1.2 becomes -0.8.
        if (phase > 1.0f)
            phase -= 2.0f;

        // The position moves backwards, so a sample written n steps ago lies n places above it.
        // The mask turns -1 into 2047.
        writePosition = (writePosition - 1) & ringMask;

        // Longest at phase 0 and shortest at either end, where just the offset is left. A delay of
        // 369.8 splits into 369 and 0.8, and the result lies four fifths of the way from the
        // sample 369 steps back to the one 370 back.
        const auto d = (1.0f - phase * phase) * c.depth + c.offset;
        const auto whole = (int) d;
        const auto fraction = d - (float) whole;
        const auto r = (writePosition + whole) & ringMask, r1 = (r + 1) & ringMask;

        for (size_t channel = 0; channel < 2; ++channel)
        {
            auto& ring = rings[channel];
            // Written before the read below, because a delay of 0 reads this very sample.
            ring[(size_t) writePosition] = inputs[channel][i] + c.feedback * lastDelayed[channel];

            const auto delayed = ring[(size_t) r] + (ring[(size_t) r1] - ring[(size_t) r]) * fraction;
            // The dry share is 0.53, and the delayed signal is subtracted at 0.47.
            outputs[channel][i] = inputs[channel][i] * dryGain - wetAmount * delayed;
            lastDelayed[channel] = delayed;
        }
    }

    if (std::abs ((double) lastDelayed[0]) <= 1.0e-10)
        lastDelayed = {};
}

juce::ValueTree ChorusEffect::exportAsValueTree() const
{
    auto tree = MasterEffectProcessor::exportAsValueTree();

    for (int i = 0; i < numParameters; ++i)
        saveAttribute (tree, i);

    return tree;
}

void ChorusEffect::restoreFromValueTree (const juce::ValueTree& tree)
{
    MasterEffectProcessor::restoreFromValueTree (tree);

    for (int i = 0; i < numParameters; ++i)
        loadAttribute (tree, i);
}
} // namespace vexa
