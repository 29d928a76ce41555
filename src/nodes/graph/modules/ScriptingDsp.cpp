/*
 * Implements the signal processing of a set of small audio modules that scale, smooth, filter,
 * delay, measure or generate samples directly on raw channel pointers. prepareToPlay turns the
 * sample rate and block size into ramp lengths and coefficients, processBlock then works through
 * one block, and setParameter changes values by index in between or meanwhile. Single values
 * mostly cross over as atomics, while the gainer, the sine and the noise guard their smoothers and
 * ramps with a spin lock. StereoWidener drives the allpass and width modules as parts of its own,
 * through the same interface. Phases, filter states and levels live in members because they must
 * carry over from block to block.
 */
#include "nodes/graph/modules/ScriptingDsp.h"

#include <cmath>
#include <mutex>
#include <numbers>

namespace vexa::ScriptingDsp
{
// Writes the name without a terminating zero, so the caller has to go by `nameLength`. The buffer
// needs room for maxConstantNameBytes. An index out of range leaves both the buffer and the length
// as they were.
void NamedModule::getConstantName (int index, char* name, int& nameLength) const
{
    if (! juce::isPositiveAndBelow (index, (int) names.size()))
        return;

    // Longer names are cut to the limit, so the copy below can't write past maxConstantNameBytes.
    nameLength = std::min ((int) std::strlen (names[(size_t) index]), maxConstantNameBytes);
    std::memcpy (name, names[(size_t) index], (size_t) nameLength);
}

//==============================================================================
SmoothedGainer::SmoothedGainer() : NamedModule ({ "Gain", "SmoothingTime", "FastMode", "TargetValue" })
{
    // The same time as the `smoothingTime` field starts with, so the getter and the smoother agree
    // before the first call to prepareToPlay.
    smoother.setSmoothingTime (200.0f);
    smoother.resetToValue (1.0f);
}

// Hands the stored time to the smoother again after the new rate. The lock keeps a setter on
// another thread from changing the smoother halfway through.
void SmoothedGainer::prepareToPlay (double sampleRate, int)
{
    const std::scoped_lock sl (smootherLock);
    smoother.prepareToPlay (sampleRate);
    smoother.setSmoothingTime (smoothingTime);
}

// Applies one gain to both channels, so the stereo image stays put. Fast mode uses the one-pole
// filter below and takes no lock; the other path asks the smoother for a factor per sample. The
// two keep separate state, so neither follows while the other runs.
void SmoothedGainer::processBlock (float** data, int numChannels, int numSamples)
{
    if (numChannels != 1 && numChannels != 2)
        return;

    // Read once, so the whole block heads for one target even if a script changes the gain
    // meanwhile.
    const auto target = gain.load();

    if (fastMode)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            // The second weight is 1 minus the single-precision 0.99, so the two add up to 1 and
            // the gain settles on the target itself. From 0 towards 1 it gives 0.01 after one
            // sample and about 0.63 after 100, counted in samples whatever the sample rate.
            fastGain = 0.99f * fastGain + 0.0099999905f * target;

            for (int c = 0; c < numChannels; ++c)
                data[c][i] *= fastGain;
        }

        return;
    }

    // Held for the whole block, so a new smoothing time or a reset from setParameter falls between
    // blocks and not inside one.
    const std::scoped_lock sl (smootherLock);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto factor = smoother.smoothValue (target);

        for (int c = 0; c < numChannels; ++c)
            data[c][i] *= factor;
    }
}

// Index 3 gives the smoother's present value and not the gain it heads for. Only the slow path
// advances the smoother, so in fast mode this value stands still until it is reset.
float SmoothedGainer::getParameter (int index) const
{
    switch (index)
    {
        case 0: return gain;
        case 1: return smoothingTime;
        case 2: return fastMode ? 1.0f : 0.0f;
        case 3: return smoother.getCurrentValue();
        default: return -1.0f;
    }
}

void SmoothedGainer::setParameter (int index, float newValue)
{
    switch (index)
    {
        case 0: gain = newValue; break;
        case 1:
        {
            smoothingTime = newValue;
            const std::scoped_lock sl (smootherLock);
            smoother.setSmoothingTime (newValue);
            break;
        }
        case 2: fastMode = newValue > 0.5f; break;
        case 3:
        {
            // Restarts the smoother at the given value but leaves `gain` alone, so the slow path
            // moves from here back towards the gain.
            const std::scoped_lock sl (smootherLock);
            smoother.resetToValue (newValue);
            break;
        }
        default: break;
    }
}

//==============================================================================
void SignalSmoother::prepareToPlay (double sampleRate, int)
{
    for (auto& smoother : smoothers)
    {
        smoother.prepareToPlay (sampleRate);
        smoother.setSmoothingTime (smoothingTime);
    }
}

// Each channel has its own smoother, so the left history never leaks into the right. Channels from
// the third on pass through unchanged.
void SignalSmoother::processBlock (float** data, int numChannels, int numSamples)
{
    for (int c = 0; c < std::min (numChannels, 2); ++c)
        smoothers[(size_t) c].smoothBuffer ({ data[c], (size_t) numSamples });
}

// The index is ignored, since there is only one parameter. The value is stored too, because
// prepareToPlay applies it again.
void SignalSmoother::setParameter (int, float newValue)
{
    smoothingTime = newValue;

    for (auto& smoother : smoothers)
        smoother.setSmoothingTime (newValue);
}

//==============================================================================
Allpass::Allpass() : NamedModule ({ "DelayLeft", "DelayRight", "SmoothingTime" }) {}

void Allpass::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // The coefficient ramps advance once per block, so their length is counted in blocks: 44100 Hz
    // with 512 samples gives 25.8, so 25 blocks for about 0.3 s. A block size of 0 would divide by
    // zero and gives no ramp instead.
    const auto numBlocks = samplesPerBlock > 0 ? (int) std::floor (sampleRate / samplesPerBlock * 0.3) : 0;

    for (size_t i = 0; i < 2; ++i)
    {
        coefficients[i].setRampLength (numBlocks);
        // Starts at the target, so a restart doesn't glide in from an old coefficient.
        coefficients[i].jumpTo (targets[i]);
        smoothers[i].prepareToPlay (sampleRate);
    }
}

// A first-order allpass: it shifts phase and leaves the level of each frequency alone. With a =
// 0.5 and a cleared state, the input 1, 0, 0 gives -0.5, 0.75, 0.375. With a = 0 the output is
// just the previous input, a delay of one sample. The cap at 0.999 keeps the feedback below 1,
// where the state would no longer fade.
float Allpass::processSample (float& state, float coefficient, float input) noexcept
{
    const auto a = std::min (coefficient, 0.999f);
    const auto output = state - a * input;
    state = a * output + input;
    return output;
}

// Mono takes the left target directly, without a ramp. Stereo moves each channel's coefficient one
// ramp step per block and holds it for all samples of that block. Any other channel count leaves
// the data and the states untouched.
void Allpass::processBlock (float** data, int numChannels, int numSamples)
{
    if (numChannels == 1)
    {
        const auto a = targets[0].load();

        for (int i = 0; i < numSamples; ++i)
            data[0][i] = processSample (states[0], a, data[0][i]);

        return;
    }

    if (numChannels != 2)
        return;

    for (size_t c = 0; c < 2; ++c)
    {
        coefficients[c].setTarget (targets[c]);
        // Must be called once per block and not per sample, as prepareToPlay gave the ramp length
        // in blocks.
        const auto a = coefficients[c].getNextValue();

        for (int i = 0; i < numSamples; ++i)
            data[c][i] = processSample (states[c], a, data[c][i]);
    }
}

// Only the two targets can be read back. The smoothing time, like any unknown index, gives -1.
float Allpass::getParameter (int index) const
{
    return index == 0 || index == 1 ? targets[(size_t) index].load() : -1.0f;
}

void Allpass::setParameter (int index, float newValue)
{
    if (index == 0 || index == 1)
        targets[(size_t) index] = newValue;
    else if (index == 2)
        for (auto& smoother : smoothers)
            smoother.setSmoothingTime (newValue);
}

//==============================================================================
void MidSideEncoder::processBlock (float** data, int numChannels, int numSamples)
{
    if (numChannels != 2)
        return;

    const auto w = width.load();

    for (int i = 0; i < numSamples; ++i)
    {
        const auto l = data[0][i] * 0.5f, r = data[1][i] * 0.5f;
        // Half the difference, scaled by the width, is moved between the channels around their
        // mean. For left 1 and right 0, width 1 returns 1 and 0, width 0 gives 0.5 on both, and
        // width 2 gives 1.5 and -0.5. The sum of the two stays the same at any width.
        const auto d = (r - l) * w;
        data[0][i] = l + r - d;
        data[1][i] = l + r + d;
    }
}

void MidSideEncoder::setParameter (int index, float newValue)
{
    if (index == 0)
        width = newValue;
}

//==============================================================================
PeakMeter::PeakMeter()
    : NamedModule ({ "EnablePeak", "EnableRMS", "StereoMode", "PeakDecayFactor", "RMSDecayFactor", "PeakLevelLeft", "PeakLevelRight",
                     "RMSLevelLeft", "RMSLevelRight" })
{
}

// Converts the decay factors, given per reference block, to the actual block length, so that the
// meter falls equally fast in real time at any block size. A factor of 0.3 becomes 0.09 for a
// block twice as long and about 0.55 for one half as long. It has to run after a change of either
// factor or of the block duration.
void PeakMeter::updateCoefficients() noexcept
{
    const auto exponent = blockDuration / referenceBlockDuration;
    peakCoefficient = (float) std::pow ((double) peakDecay, exponent);
    rmsCoefficient = (float) std::pow ((double) rmsDecay, exponent);
}

void PeakMeter::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // Without a usable size and rate the last duration stays, which keeps the exponent finite.
    if (samplesPerBlock != 0 && sampleRate > 0.0)
        blockDuration = samplesPerBlock / sampleRate;

    updateCoefficients();
}

void PeakMeter::processBlock (float** data, int numChannels, int numSamples)
{
    // The second channel is measured only for exactly two channels in stereo mode. Otherwise just
    // the first is, and the right levels keep their last values.
    const auto numMeasured = numChannels == 2 && stereoMode ? 2 : std::min (numChannels, 1);

    for (int c = 0; c < numMeasured; ++c)
    {
        // Rises at once and falls by one factor per block, but not below the current level. From
        // 1.0 with a coefficient of 0.3, silent blocks give 0.3 and then 0.09, while a block at
        // level 0.5 gives 0.5.
        const auto follow = [] (std::atomic<float>& stored, float level, float coefficient)
        { stored = level > stored ? level : std::max (level, stored * coefficient); };

        if (peakEnabled)
        {
            const auto range = juce::FloatVectorOperations::findMinAndMax (data[c], numSamples);
            // The larger magnitude of the lowest and the highest sample is the absolute peak: -0.8
            // and 0.5 give 0.8.
            follow (peakLevels[(size_t) c], std::max (std::abs (range.getStart()), std::abs (range.getEnd())), peakCoefficient);
        }

        if (rmsEnabled)
        {
            double sum = 0.0;

            for (int i = 0; i < numSamples; ++i)
                sum += (double) data[c][i] * data[c][i];

            // An empty block counts as silence, so the mean isn't divided by zero and the level
            // still decays.
            follow (rmsLevels[(size_t) c], numSamples > 0 ? (float) std::sqrt (sum / numSamples) : 0.0f, rmsCoefficient);
        }
    }
}

float PeakMeter::getParameter (int index) const
{
    switch (index)
    {
        case 0: return peakEnabled ? 1.0f : 0.0f;
        case 1: return rmsEnabled ? 1.0f : 0.0f;
        case 2: return stereoMode ? 1.0f : 0.0f;
        case 3: return peakDecay;
        case 4: return rmsDecay;
        case 5: return peakLevels[0];
        case 6: return peakLevels[1];
        case 7: return rmsLevels[0];
        case 8: return rmsLevels[1];
        default: return 0.0f;
    }
}

// Indices 5 to 8 are the measured levels and can't be set; they fall through to the default.
// Setting either enable switch clears its levels, even if the switch doesn't change, so no old
// reading remains after a measurement is turned off.
void PeakMeter::setParameter (int index, float newValue)
{
    switch (index)
    {
        case 0:
            peakEnabled = newValue > 0.5f;
            peakLevels[0] = peakLevels[1] = 0.0f;
            break;
        case 1:
            rmsEnabled = newValue > 0.5f;
            rmsLevels[0] = rmsLevels[1] = 0.0f;
            break;
        case 2: stereoMode = newValue > 0.5f; break;
        case 3:
            peakDecay = newValue;
            updateCoefficients();
            break;
        case 4:
            rmsDecay = newValue;
            updateCoefficients();
            break;
        default: break;
    }
}

//==============================================================================
StereoWidener::StereoWidener() : NamedModule ({ "Width", "PseudoStereoAmount" })
{
    for (auto& allpass : allpasses)
    {
        allpass.setParameter (0, 0.0f);
        allpass.setParameter (1, 0.0f);
        allpass.setParameter (2, 20.0f);
    }
}

void StereoWidener::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    sampleRate = newSampleRate;

    for (auto& allpass : allpasses)
        allpass.prepareToPlay (newSampleRate, samplesPerBlock);

    encoder.prepareToPlay (newSampleRate, samplesPerBlock);
}

// Shifts the phases of left and right differently with three allpasses in series, then sets the
// width with the encoder. The order matters: on a mono signal the encoder has no difference to
// widen until the allpasses have made one.
void StereoWidener::processBlock (float** data, int numChannels, int numSamples)
{
    if (numChannels != 2 || sampleRate <= 0.0)
        return;

    // The allpass states feed on their own output, so a NaN that got in would stay there for good.
    // A channel whose range shows one is silenced before it reaches them.
    for (int c = 0; c < 2; ++c)
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (data[c], numSamples);

        if (std::isnan (range.getStart()) || std::isnan (range.getEnd()))
            juce::FloatVectorOperations::clear (data[c], numSamples);
    }

    // Advances in seconds, one block at a time, so the slow movement below keeps its speed at any
    // sample rate or block size.
    time += numSamples / sampleRate;

    static constexpr std::array rates { 0.84, 0.53, 0.74, 0.33, 0.24, 0.07 };
    static constexpr std::array bases { 0.4f, 0.87f, 0.93f, 0.83f, 0.23f, 0.7f };
    const auto a = amount.load();

    // Entry i belongs to allpass i / 2 and channel i % 2. The rates are radians per second, so
    // 0.84 takes about 7.5 s per cycle. At amount 1 the first coefficient moves within 0.4 ±
    // 0.013. At amount 0 all six are 0, and the chain merely delays both channels by three
    // samples.
    for (size_t i = 0; i < rates.size(); ++i)
        allpasses[i / 2].setParameter ((int) (i % 2), (float) std::sin (time * rates[i]) * a * 0.013f + a * bases[i]);

    for (auto& allpass : allpasses)
        allpass.processBlock (data, numChannels, numSamples);

    encoder.processBlock (data, numChannels, numSamples);
}

float StereoWidener::getParameter (int index) const
{
    return index == 0 ? width.load() : index == 1 ? amount.load() : 0.0f;
}

void StereoWidener::setParameter (int index, float newValue)
{
    if (index == 0)
    {
        width = newValue;
        // The audio path reads the encoder's width; the copy kept here only answers getParameter.
        encoder.setParameter (0, newValue);
    }
    else if (index == 1)
        amount = juce::jlimit (0.0f, 1.0f, newValue);
}

//==============================================================================
SineGenerator::SineGenerator() : NamedModule ({ "ResetPhase", "Frequency", "Phase", "Amplitude", "GlideTime" })
{
    increment.jumpTo (getIncrement());
}

// Radians per sample: 220 Hz at 44100 Hz gives about 0.0313.
double SineGenerator::getIncrement() const noexcept { return 2.0 * std::numbers::pi * frequency / sampleRate; }

// Stores the rate first, because the increment is derived from it. Both ramps then jump to their
// targets, so a restart brings no glide, while the phase runs on from where it was. The amplitude
// ramp lasts 20 ms, which is 960 samples at 48000 Hz.
void SineGenerator::prepareToPlay (double newSampleRate, int)
{
    const std::scoped_lock sl (lock);
    sampleRate = newSampleRate;
    amplitude.setRampLength ((int) std::floor (sampleRate * 0.02));
    amplitude.jumpTo (amplitude.getTarget());
    increment.setRampLength ((int) std::floor (glideTime * sampleRate));
    increment.jumpTo (getIncrement());
}

void SineGenerator::processBlock (float** data, int numChannels, int numSamples)
{
    if (numChannels != 1 && numChannels != 2)
        return;

    const std::scoped_lock sl (lock);

    for (int i = 0; i < numSamples; ++i)
    {
        // `phaseOffset` is added only here, so changing it leaves the running phase alone.
        const auto out = (float) std::sin (phase + phaseOffset) * amplitude.getNextValue();
        data[0][i] += out;

        if (numChannels == 2)
            data[1][i] = data[0][i];

        // The phase adds up increments and isn't computed from the time, so a glide in frequency
        // bends the wave without a jump.
        phase += increment.getNextValue();
    }
}

// The lock covers the ramps and the phase, which processBlock also changes, so a new value takes
// effect between two blocks.
void SineGenerator::setParameter (int index, float newValue)
{
    const std::scoped_lock sl (lock);

    switch (index)
    {
        case 0: phase = 0.0; break;
        case 1:
            frequency = newValue;
            increment.setTarget (getIncrement());
            break;
        case 2: phaseOffset = newValue; break;
        case 3: amplitude.setTarget (newValue); break;
        case 4:
            glideTime = newValue;
            // A new glide time ends a glide in progress by jumping to its target; the new length
            // counts from the next change of frequency. At 44100 Hz, 0.5 s is 22050 samples.
            increment.setRampLength ((int) std::floor (glideTime * sampleRate));
            increment.jumpTo (increment.getTarget());
            break;
        default: break;
    }
}

//==============================================================================
NoiseGenerator::NoiseGenerator() : NamedModule ({ "Gain" })
{
    random.setSeedRandomly();

    // 0.02 s at 44100 Hz, with 0.02 in single precision: 881.99998, so 881 samples.
    gain.setRampLength ((int) ((double) 0.02f * 44100.0));
    gain.setTarget (1.0f);
}

void NoiseGenerator::prepareToPlay (double sampleRate, int)
{
    const std::scoped_lock sl (lock);
    // Only the length of the ramp changes, to 0.2 s or 9600 samples at 48000 Hz; unlike in the
    // sine generator, no jump to the target follows.
    gain.setRampLength ((int) std::floor (sampleRate * 0.2));
}

void NoiseGenerator::processBlock (float** data, int numChannels, int numSamples)
{
    if (numChannels != 1 && numChannels != 2)
        return;

    const std::scoped_lock sl (lock);

    for (int i = 0; i < numSamples; ++i)
    {
        // nextFloat gives 0 up to but not including 1, so the noise runs from -1 up to just below
        // 1 before the gain. One value serves both channels, which places the noise in the centre.
        const auto n = (2.0f * random.nextFloat() - 1.0f) * gain.getNextValue();

        // Mono replaces the input, while stereo adds the noise to it.
        if (numChannels == 1)
            data[0][i] = n;
        else
        {
            data[0][i] += n;
            data[1][i] += n;
        }
    }
}

void NoiseGenerator::setParameter (int, float newValue)
{
    // Kept apart from the ramp so that getParameter can answer without the lock.
    gainTarget = newValue;
    const std::scoped_lock sl (lock);
    gain.setTarget (newValue);
}

//==============================================================================
void AdditiveSynthesiser::processBlock (float** data, int numChannels, int numSamples)
{
    if (numChannels != 1 && numChannels != 2)
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        float sum = 0.0f;

        for (int k = 0; k < numPartials; ++k)
        {
            // The weights add up to 1, so each partial glides to its amplitude without clicks and
            // covers about 63% of a change in 1000 samples.
            smoothed[(size_t) k] = keep * smoothed[(size_t) k] + take * amplitudes[(size_t) k].load();
            // Partial k sounds at k + 1 times the base frequency, so index 0 is the fundamental
            // and index 5 its sixth harmonic.
            sum += smoothed[(size_t) k] * (float) std::sin ((k + 1) * phase);
        }

        phase += phaseIncrement;
        data[0][i] = sum;

        if (numChannels == 2)
            data[1][i] = sum;
    }
}

float AdditiveSynthesiser::getParameter (int index) const
{
    return juce::isPositiveAndBelow (index, numPartials) ? amplitudes[(size_t) index].load() : 0.0f;
}

void AdditiveSynthesiser::setParameter (int index, float newValue)
{
    if (juce::isPositiveAndBelow (index, numPartials))
        amplitudes[(size_t) index] = newValue;
}

//==============================================================================
GlitchCreator::GlitchCreator() : NamedModule ({ "EnableGlitches", "SlowParameter" }), table (8192, 0.0f) { random.setSeedRandomly(); }

// Tests four independent draws in order, and the first one above 0.992 decides: a block of huge
// noise, then one huge, infinite or NaN first sample. Each has a chance of 0.8%, so about 3.2% of
// the calls change a channel. At 44100 Hz and 512 samples that is between two and three per second
// and channel.
void GlitchCreator::createGlitches (float* channel, int numSamples) noexcept
{
    juce::Random r;
    r.setSeedRandomly();
    const auto b = r.nextFloat(), c = r.nextFloat(), d = r.nextFloat(), e = r.nextFloat();
    constexpr auto largest = 3.4028235e38f;

    if (b > 0.992f)
        for (int i = 0; i < numSamples; ++i)
            channel[i] = (2.0f * r.nextFloat() - 1.0f) * largest;
    else if (c > 0.992f && numSamples > 0)
        channel[0] = (2.0f * r.nextFloat() - 1.0f) * largest;
    else if (d > 0.992f && numSamples > 0)
        channel[0] = std::numeric_limits<float>::infinity();
    else if (e > 0.992f && numSamples > 0)
        channel[0] = std::numeric_limits<float>::quiet_NaN();
}

void GlitchCreator::processBlock (float** data, int numChannels, int numSamples)
{
    if (! enabled || (numChannels != 1 && numChannels != 2))
        return;

    for (int c = 0; c < numChannels; ++c)
        createGlitches (data[c], numSamples);
}

// Index 1 ignores its value and keeps the calling thread busy with 100 passes over 8192 entries,
// which is 819,200 sines.
void GlitchCreator::setParameter (int index, float newValue)
{
    if (index == 0)
        enabled = newValue > 0.5f;
    else if (index == 1)
        for (int pass = 0; pass < 100; ++pass)
            for (auto& entry : table)
                entry = std::sin (entry + 2.0f) * std::min (random.nextFloat(), 0.9999999f);
}

//==============================================================================
void Delay::prepareToPlay (double sampleRate, int)
{
    for (auto& line : lines)
        line.prepare (sampleRate);
}

void Delay::processBlock (float** data, int numChannels, int numSamples)
{
    // The delayed signal takes the place of the caller's.
    for (int c = 0; c < std::min (numChannels, 2); ++c)
        lines[(size_t) c].processBlock ({ data[c], (size_t) numSamples });
}

void Delay::setParameter (int, float newValue)
{
    // Fractions are dropped, so 100.7 gives 100 samples, and the result is held within 0 to 65535.
    // getParameter returns this adjusted value and not the one passed in.
    delay = juce::jlimit (0, 65535, (int) newValue);

    for (auto& line : lines)
        line.setDelayTimeSamples (delay);
}

//==============================================================================
Biquad::Biquad() : NamedModule ({ "Frequency", "Q", "Gain", "Mode" })
{
    // The Butterworth low-pass at the first frequency, whatever "Q" says, until a parameter changes.
    const auto k = 1.0 / std::tan (std::numbers::pi * 20000.0 / 44100.0);
    // `k` is the reciprocal of the prewarped cutoff, here about 0.147, which makes `n` about
    // 0.813. Both coefficient sums come to 4n, so the gain at 0 Hz is exactly 1.
    const auto n = 1.0 / (1.0 + std::numbers::sqrt2 * k + k * k);
    const juce::IIRCoefficients initial (n, 2.0 * n, n, 1.0, 2.0 * (1.0 - k * k) * n, (1.0 - std::numbers::sqrt2 * k + k * k) * n);

    for (auto& filter : filters)
        filter.setCoefficients (initial);
}

// Expects `lock` to be held, as it reads all the parameter fields together.
void Biquad::updateCoefficients()
{
    // JUCE's filter designs need a frequency above 0 and no more than half the rate. At 32000 Hz,
    // a setting of 20000 is therefore taken as 15968. The field keeps the value that was set.
    const auto f = juce::jlimit (1.0, sampleRate * 0.499, (double) frequency);
    const auto quality = std::max (0.001, (double) q);
    juce::IIRCoefficients c;

    switch (mode)
    {
        case 1: c = juce::IIRCoefficients::makeHighPass (sampleRate, f); break;
        // JUCE takes the gain as a linear factor and not in decibels, so 1 leaves the level alone.
        // The low-pass and high-pass use neither the gain nor "Q".
        case 2: c = juce::IIRCoefficients::makeLowShelf (sampleRate, f, quality, gain); break;
        case 3: c = juce::IIRCoefficients::makeHighShelf (sampleRate, f, quality, gain); break;
        case 4: c = juce::IIRCoefficients::makePeakFilter (sampleRate, f, quality, gain); break;
        default: c = juce::IIRCoefficients::makeLowPass (sampleRate, f); break;
    }

    for (auto& filter : filters)
        filter.setCoefficients (c);
}

void Biquad::prepareToPlay (double newSampleRate, int)
{
    const std::scoped_lock sl (lock);
    sampleRate = newSampleRate;

    // Clears the filters' memory, so the tail of an earlier signal doesn't ring into the new one.
    for (auto& filter : filters)
        filter.reset();
}

// Does without `lock`, since juce::IIRFilter guards its coefficients with a lock of its own
// against a change from setParameter.
void Biquad::processBlock (float** data, int numChannels, int numSamples)
{
    for (int c = 0; c < std::min (numChannels, 2); ++c)
        filters[(size_t) c].processSamples (data[c], numSamples);
}

float Biquad::getParameter (int index) const
{
    switch (index)
    {
        case 0: return frequency;
        case 1: return q;
        case 2: return gain;
        case 3: return (float) mode;
        default: return -1.0f;
    }
}

void Biquad::setParameter (int index, float newValue)
{
    const std::scoped_lock sl (lock);

    switch (index)
    {
        case 0: frequency = newValue; break;
        case 1: q = newValue; break;
        case 2: gain = newValue; break;
        case 3: mode = juce::jlimit (0, 4, (int) newValue); break;
        // An unknown index changes nothing, so the filters aren't designed again.
        default: return;
    }

    updateCoefficients();
}
} // namespace vexa::ScriptingDsp
