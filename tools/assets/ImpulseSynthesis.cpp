// A response is noise whose echoes grow denser, cut into half-octave bands that each rise and decay in their own way.
// Noise has no modes to ring, and each channel has noise of its own, so the two are uncorrelated.

#include "assets/ImpulseSynthesis.h"

#include "dsp/Fft.h"

#include <bit>
#include <numbers>

namespace assets
{
namespace
{
using std::numbers::pi;

constexpr int numBands = 20;
constexpr double lowestBand = 31.25;

double getBandFrequency (int band) { return lowestBand * std::exp2 (band / 2.0); }

/** Neighbouring bands overlap, and add up to 1. */
double getBandWeight (int band, double frequency)
{
    const auto distance = std::abs (2.0 * std::log2 (frequency / lowestBand) - band);
    return distance < 1.0 ? juce::square (std::cos (0.5 * pi * distance)) : 0.0;
}

/** A line over octaves through 125 Hz, 1 kHz and 8 kHz, level below the first and carried on above the last. */
double interpolateOverOctaves (double frequency, double low, double mid, double high)
{
    const auto position = std::log2 (frequency / 1000.0) / 3.0;
    return position < 0.0 ? std::lerp (mid, low, std::min (-position, 1.0)) : std::lerp (mid, high, position);
}

double getDecayTime (const ImpulseRecipe& r, double frequency)
{
    const auto air = frequency > 8000.0 ? std::sqrt (8000.0 / frequency) : 1.0;
    return air * std::exp (interpolateOverOctaves (frequency, std::log (r.decay.low), std::log (r.decay.mid), std::log (r.decay.high)));
}

double getLevel (const ImpulseRecipe& r, double frequency)
{
    const auto rumble = std::min (1.0, juce::square (frequency / 70.0));
    const auto fizz = std::min (1.0, juce::square (10000.0 / frequency));
    return rumble * fizz * std::pow (10.0, interpolateOverOctaves (frequency, r.tone.low, 0.0, r.tone.high) / 20.0);
}

double smoothRise (double time, double duration) { return time >= duration ? 1.0 : juce::square (std::sin (0.5 * pi * time / duration)); }

/** Rises to 1 at the given time, and dies away after it. */
double bloom (double time, double peakTime) { return juce::square (time / peakTime * std::exp (1.0 - time / peakTime)); }

int getLength (const ImpulseRecipe& r)
{
    const auto longestDecay = std::max ({ r.decay.low, r.decay.mid, r.decay.high });
    return (int) (impulseSampleRate * (r.predelay + r.swell + std::abs (r.sweep) + 1.12 * longestDecay));
}

class ChannelMaker
{
public:
    ChannelMaker (const ImpulseRecipe& recipe, int channelIndex, std::span<float> destination)
        : r (recipe), channel (channelIndex), output (destination), random (juce::String (r.name).hashCode64() + channel)
    {
    }

    void make()
    {
        vexa::Fft fft (std::bit_ceil (output.size()));
        makeEchoes (fft.getSamples().first (output.size()));
        fft.forward();
        const std::vector spectrum (fft.getBins().begin(), fft.getBins().end());
        const auto hertzPerBin = impulseSampleRate / (double) fft.getSamples().size();

        for (int band = 0; band < numBands; ++band)
        {
            const auto bins = fft.getBins();
            const auto end = std::min (bins.size(), (size_t) (getBandFrequency (band + 1) / hertzPerBin));
            std::fill (bins.begin(), bins.end(), 0.0f);

            for (auto bin = (size_t) (getBandFrequency (band - 1) / hertzPerBin); bin < end; ++bin)
                bins[bin] = spectrum[bin] * (float) (getBandWeight (band, (double) bin * hertzPerBin) / (double) fft.getSamples().size());

            fft.inverse();
            addBand (band, fft.getSamples());
        }

        addEarlyReflections();
        removeDcAndFadeOut();
    }

private:
    double nextBipolar() { return 2.0 * random.nextDouble() - 1.0; }

    /** As in a room, the number of echoes grows with the square of time. The few at the start are made only somewhat louder. */
    void makeEchoes (std::span<float> samples)
    {
        for (size_t i = 0; i < samples.size(); ++i)
        {
            const auto time = std::max (0.0, (double) i / impulseSampleRate - r.predelay);
            const auto density = std::min (1.0, 0.02 + juce::square (time / r.diffusion));
            const auto strength = nextBipolar();
            samples[i] = random.nextDouble() < density ? (float) (strength * std::pow (density, -0.2)) : 0.0f;
        }
    }

    double getEchoGain (double time) const
    {
        if (r.echo.level == 0.0)
            return 1.0;

        const auto count = (int) (time / r.echo.interval);
        const auto side = count == 0 ? 0.0 : count % 2 == channel ? 1.0 : 0.25;
        return 1.0 + r.echo.level * side * bloom (time - count * r.echo.interval, 0.018);
    }

    void addBand (int band, std::span<const float> noise)
    {
        const auto frequency = getBandFrequency (band);
        const auto height = std::clamp (std::log2 (frequency / 125.0) / 6.5, 0.0, 1.0);
        const auto onset = r.predelay + std::abs (r.sweep) * (r.sweep > 0.0 ? height : 1.0 - height);
        const auto level = getLevel (r, frequency), decayTime = getDecayTime (r, frequency);
        const auto shimmer = r.shimmer.level * std::clamp (std::log2 (frequency / 2000.0), 0.0, 1.0);
        const auto rippleRate = r.ripple.rate * (1.0 + 0.35 * nextBipolar()), ripplePhase = pi * nextBipolar();

        const auto getGain = [&] (size_t sample)
        {
            const auto time = (double) sample / impulseSampleRate - onset;

            if (time <= 0.0)
                return 0.0;

            return level * smoothRise (time, r.swell) * std::pow (10.0, -3.0 * (time - r.swell) / decayTime) * getEchoGain (time)
                   * (shimmer > 0.0 ? 1.0 + shimmer * bloom (time, r.shimmer.delay) : 1.0)
                   * (1.0 + r.ripple.depth * std::sin (2.0 * pi * rippleRate * time + ripplePhase));
        };

        constexpr size_t stride = 32;

        for (size_t start = 0; start < output.size(); start += stride)
        {
            const auto from = getGain (start), step = (getGain (start + stride) - from) / stride;

            for (auto i = start; i < std::min (start + stride, output.size()); ++i)
                output[i] += noise[i] * (float) (from + step * (double) (i - start));
        }
    }

    /** A reflection is a short burst and not one sample, as off a rough wall. Later ones are weaker and duller. */
    void addEarlyReflections()
    {
        for (int n = 0; n < r.early.count; ++n)
        {
            const auto position = (n + random.nextDouble()) / r.early.count;
            const auto start = (size_t) (impulseSampleRate * (r.predelay + position * r.early.span));
            const auto level = 2.5 * r.early.level * (1.0 - 0.7 * position);
            auto smoothed = 0.0;

            for (size_t i = 0; i < 256; ++i)
            {
                smoothed += (0.45 - 0.25 * position) * (nextBipolar() * std::exp (-(double) i / 45.0) - smoothed);
                output[start + i] += (float) (level * smoothed);
            }
        }
    }

    void removeDcAndFadeOut()
    {
        const auto fadeLength = 0.12 * (double) output.size();
        auto offset = 0.0;

        for (size_t i = 0; i < output.size(); ++i)
        {
            offset += 2.0 * pi * 25.0 / impulseSampleRate * (output[i] - offset);
            output[i] = (float) ((output[i] - offset) * smoothRise ((double) (output.size() - 1 - i), fadeLength));
        }
    }

    const ImpulseRecipe& r;
    const int channel;
    const std::span<float> output;
    juce::Random random;
};

/** The power gain of one channel behind the product's wet path, for pink noise between about 100 Hz and 5 kHz. */
double getPowerOnProgramme (std::span<const float> samples)
{
    constexpr auto wetPathGain = 0.1068 * 0.344 * 0.5; // "WetIn" 0.31, "WetOut" 0.59, and the engine's half
    constexpr auto wetCutoff = 5100.0;                 // "LPWet" 0.73

    vexa::Fft fft (std::bit_ceil (samples.size()));
    std::copy (samples.begin(), samples.end(), fft.getSamples().begin());
    fft.forward();

    const auto lowPass = [] (double frequency, double cutoff) { return 1.0 / (1.0 + juce::square (frequency / cutoff)); };
    auto wet = 0.0, dry = 0.0;

    for (size_t bin = 1; bin < fft.getBins().size(); ++bin)
    {
        const auto frequency = impulseSampleRate * (double) bin / (double) fft.getSamples().size();
        const auto programme = (1.0 - lowPass (frequency, 100.0)) * lowPass (frequency, 5000.0) / frequency;
        dry += programme;
        wet += programme * lowPass (frequency, wetCutoff) * std::norm (fft.getBins()[bin]);
    }

    return juce::square (wetPathGain) * wet / dry;
}
} // namespace

juce::AudioBuffer<float> synthesiseImpulse (const ImpulseRecipe& recipe)
{
    juce::AudioBuffer<float> impulse (2, getLength (recipe));
    impulse.clear();

    for (int channel = 0; channel < 2; ++channel)
    {
        const std::span samples (impulse.getWritePointer (channel), (size_t) impulse.getNumSamples());
        ChannelMaker (recipe, channel, samples).make();

        const auto gain = juce::Decibels::decibelsToGain (-12.0) / std::sqrt (getPowerOnProgramme (samples));
        impulse.applyGain (channel, 0, impulse.getNumSamples(), (float) gain);
    }

    return impulse;
}
} // namespace assets
