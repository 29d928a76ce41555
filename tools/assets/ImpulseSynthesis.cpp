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

constexpr auto numBands = TailShape::numBands;
constexpr double lowestBand = 31.25;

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

/** Quick at first and level at the end, so that even a slow swell is heard from its start. */
double swellRise (double time, double duration) { return time >= duration ? 1.0 : std::sin (0.5 * pi * time / duration); }

/** Rises to 1 at the given time, and dies away after it. */
double bloom (double time, double peakTime) { return juce::square (time / peakTime * std::exp (1.0 - time / peakTime)); }

int getLength (const ImpulseRecipe& r)
{
    const auto longestDecay = std::max ({ r.decay.low, r.decay.mid, r.decay.high });
    return (int) (impulseSampleRate * (r.predelay + std::max (r.swell, r.halo) + r.sweep + 1.12 * longestDecay));
}

class ChannelMaker
{
public:
    ChannelMaker (const ImpulseRecipe& recipe, int channelIndex, std::span<float> destination, TailLaw law)
        : r (recipe),
          channel (channelIndex),
          output (destination),
          shape (recipe, channelIndex, law),
          random (juce::String (r.name).hashCode64() + channel)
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
            const auto end = std::min (bins.size(), (size_t) (TailShape::getFrequency (band + 1) / hertzPerBin));
            std::fill (bins.begin(), bins.end(), 0.0f);

            for (auto bin = (size_t) (TailShape::getFrequency (band - 1) / hertzPerBin); bin < end; ++bin)
                bins[bin] = spectrum[bin] * (float) (getBandWeight (band, (double) bin * hertzPerBin) / (double) fft.getSamples().size());

            fft.inverse();
            addBand (band, fft.getSamples());
        }

        addEarlyReflections();
        addCrossings();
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
        const auto getGain = [&] (size_t sample)
        {
            const auto time = (double) sample / impulseSampleRate;
            return shape.getGain (band, time) * getEchoGain (time - r.predelay);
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
            addBurst (r.predelay + position * r.early.span, 2.5 * r.early.level * (1.0 - 0.7 * position), 0.45 - 0.25 * position, 45.0);
        }
    }

    /** Both channels draw the same times, so that each return lands on one side and reaches the other a little later and
        weaker, and the next comes from the other side. Their gaps are drawn apart, so that they keep no even pace. */
    void addCrossings()
    {
        juce::Random times (juce::String (r.name).hashCode64() + 4);
        auto position = 0.0;

        for (int n = 0; n < r.crossings.count; ++n)
        {
            position += (0.4 + 1.2 * times.nextDouble()) / r.crossings.count;
            const auto isNear = n % 2 == channel;
            const auto time = r.predelay + std::min (position, 1.0) * r.crossings.span + (isNear ? 0.0 : 0.004);
            const auto level = 2.5 * r.crossings.level * (1.0 - 0.6 * std::min (position, 1.0)) * (isNear ? 1.0 : 0.35);
            addBurst (time, level, 0.3 - 0.15 * std::min (position, 1.0), 220.0);
        }
    }

    /** Noise that dies away over the given number of samples, through a low-pass whose coefficient is the smoothing. */
    void addBurst (double time, double level, double smoothing, double length)
    {
        const auto start = (size_t) (impulseSampleRate * time);
        auto smoothed = 0.0;

        for (auto i = start; i < std::min (output.size(), start + (size_t) (6.0 * length)); ++i)
        {
            smoothed += smoothing * (nextBipolar() * std::exp (-(double) (i - start) / length) - smoothed);
            output[i] += (float) (level * smoothed);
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
    const TailShape shape;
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

double riseThenDecay (double time, double swell, double decayTime)
{
    return time <= 0.0 ? 0.0 : swellRise (time, swell) * std::pow (10.0, -3.0 * std::max (0.0, time - swell) / decayTime);
}

TailShape::TailShape (const ImpulseRecipe& r, int channel, TailLaw tailLaw) : law (tailLaw)
{
    juce::Random random (juce::String (r.name).hashCode64() + 2 + channel);

    for (int index = 0; index < numBands; ++index)
    {
        const auto frequency = getFrequency (index);
        const auto height = std::clamp (std::log2 (frequency / 125.0) / 6.5, 0.0, 1.0);
        const auto halo = std::clamp (std::log2 (frequency / 2000.0) / 3.0, 0.0, 1.0);
        const auto rate = r.ripple.rate * (1.0 + 0.35 * (2.0 * random.nextDouble() - 1.0));
        const auto phase = pi * (2.0 * random.nextDouble() - 1.0);

        bands[(size_t) index] = { .onset = r.predelay + r.sweep * height,
                                  .swell = r.swell + halo * std::max (0.0, r.halo - r.swell),
                                  .level = getLevel (r, frequency),
                                  .decayTime = getDecayTime (r, frequency),
                                  .rippleDepth = r.ripple.depth,
                                  .rippleRate = rate,
                                  .ripplePhase = phase };
    }
}

double TailShape::getFrequency (int band) { return lowestBand * std::exp2 (band / 2.0); }

double TailShape::getSwellEnd (int band) const
{
    const auto& b = bands[(size_t) band];
    return b.onset + b.swell;
}

double TailShape::getGain (int band, double time) const
{
    const auto& b = bands[(size_t) band];
    const auto sinceOnset = time - b.onset;

    // The drift sets in as the band has risen, so that it neither hastens nor raises the band's peak.
    const auto drift = smoothRise (std::max (0.0, sinceOnset - b.swell), b.swell);
    return b.level * law (sinceOnset, b.swell, b.decayTime)
           * (1.0 + b.rippleDepth * drift * std::sin (2.0 * pi * b.rippleRate * sinceOnset + b.ripplePhase));
}

juce::AudioBuffer<float> synthesiseImpulse (const ImpulseRecipe& recipe, TailLaw law)
{
    juce::AudioBuffer<float> impulse (2, getLength (recipe));
    impulse.clear();

    for (int channel = 0; channel < 2; ++channel)
    {
        const std::span samples (impulse.getWritePointer (channel), (size_t) impulse.getNumSamples());
        ChannelMaker (recipe, channel, samples, law).make();

        const auto gain = juce::Decibels::decibelsToGain (-12.0) / std::sqrt (getPowerOnProgramme (samples));
        impulse.applyGain (channel, 0, impulse.getNumSamples(), (float) gain);
    }

    return impulse;
}
} // namespace assets
