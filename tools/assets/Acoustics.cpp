// The measures are taken as a listener's ear would weigh them: on envelopes of 10 ms frames, in decibels, in octave bands.

#include "assets/Acoustics.h"

#include "dsp/Fft.h"

#include <bit>
#include <numbers>

namespace assets
{
namespace
{
using Samples = std::vector<float>;
using Envelope = std::vector<double>;

// Every frame count below follows from this: 30 frames are 300 ms and a lag of 6 frames is 60 ms.
// Change it and those counts must change too.
constexpr double frameLength = 0.01;

/** How far the energy still to come has fallen where the repeat and the sway stop being measured: the tail is read until
    it is all but gone, so that a short one still gives enough frames to show a repeat of a third of a second. */
constexpr double tailFall = 60.0;

// The tiny addend keeps the logarithm finite: zero power reads -300 dB instead of minus infinity.
double toDecibels (double power) { return 10.0 * std::log10 (power + 1e-30); }

/** Neighbouring octaves overlap and add up to the whole. */
std::array<std::array<Samples, 2>, octaves.size()> splitIntoOctaves (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    // Both channels are read, so the audio must have at least two. The transform's length is the
    // next power of two, and what lies past the audio is padding that is cut off again at the end.
    const auto length = (size_t) audio.getNumSamples();
    vexa::Fft fft (std::bit_ceil (length));
    const auto size = fft.getSamples().size();
    std::array<std::array<Samples, 2>, octaves.size()> bands;

    for (int channel = 0; channel < 2; ++channel)
    {
        // The same buffer held the last octave of the channel before, so it is cleared to leave
        // zeros behind the copied samples.
        std::ranges::fill (fft.getSamples(), 0.0f);
        std::copy_n (audio.getReadPointer (channel), length, fft.getSamples().begin());
        fft.forward();
        // A copy, because each octave writes its weighted bins over the transform's own and the
        // next octave needs the unweighted ones.
        const std::vector spectrum (fft.getBins().begin(), fft.getBins().end());

        for (size_t octave = 0; octave < octaves.size(); ++octave)
        {
            for (size_t bin = 0; bin < spectrum.size(); ++bin)
            {
                // The distance from the band's middle in octaves. Bin 0 has no logarithm, and a
                // distance of 2 puts it outside every band.
                const auto distance = bin == 0 ? 2.0 : std::abs (std::log2 (sampleRate * (double) bin / (double) size / octaves[octave]));
                // A squared cosine, one octave to either side. At 707 Hz the distance to both 500
                // Hz and 1 kHz is a half, so each takes a weight of 0.5; elsewhere between two
                // middles the weights are cos² and sin² of one angle and also add up to 1. Below
                // 125 Hz and above 8 kHz only one band is left, and it fades out.
                const auto weight = distance < 1.0 ? juce::square (std::cos (0.5 * std::numbers::pi * distance)) : 0.0;
                // The scaling by the transform's length is folded into the weight, so the
                // inverse's samples are used as they come.
                fft.getBins()[bin] = spectrum[bin] * (float) (weight / (double) size);
            }

            fft.inverse();
            bands[octave][(size_t) channel].assign (fft.getSamples().begin(), fft.getSamples().begin() + (std::ptrdiff_t) length);
        }
    }

    return bands;
}

// Sums the squares of both channels into one energy per frame. An incomplete frame at the end is
// dropped: 1000 samples in frames of 480 give two frames, and the last 40 samples count nowhere.
Envelope getFrameEnergies (const std::array<Samples, 2>& channels, size_t frameSize)
{
    Envelope frames (channels[0].size() / frameSize);

    for (const auto& samples : channels)
        for (size_t i = 0; i < frames.size() * frameSize; ++i)
            frames[i / frameSize] += juce::square ((double) samples[i]);

    return frames;
}

// A moving average whose window shrinks at the ends and is divided by the frames it really holds,
// so the edges are not pulled down. With a half width of 2, frame 0 averages frames 0 to 2 and
// frame 10 averages 8 to 12; a half width of 0 gives the frames back unchanged.
Envelope smoothed (const Envelope& frames, size_t halfWidth)
{
    Envelope result (frames.size());

    for (size_t i = 0; i < frames.size(); ++i)
    {
        // The subtraction is capped at i because the index is unsigned and would wrap round below
        // zero.
        const auto from = i - std::min (i, halfWidth), to = std::min (frames.size(), i + halfWidth + 1);
        result[i] =
            std::accumulate (frames.begin() + (std::ptrdiff_t) from, frames.begin() + (std::ptrdiff_t) to, 0.0) / (double) (to - from);
    }

    return result;
}

/** The first frame at which the energy still to come has fallen by the given number of decibels. */
size_t findRemainingFall (const Envelope& frames, double decibels)
{
    // Frames of 90, 9 and 1 total 100, and a fall of 5 dB sets the limit at about 31.6. Frame 0
    // still has 100 to come, frame 1 only 10, so the answer is 1. Silence has a limit of 0 and
    // answers 0.
    const auto total = std::accumulate (frames.begin(), frames.end(), 0.0), limit = total * std::pow (10.0, -decibels / 10.0);
    auto remaining = total;

    for (size_t i = 0; i < frames.size(); ++i)
    {
        if (remaining <= limit)
            return i;

        remaining -= frames[i];
    }

    // Rounding in the running subtraction can leave a remainder above a very low limit, and then
    // the end stands for the place of the fall.
    return frames.size();
}

/** The envelope in decibels less its trend, a straight line fitted round each frame over a quarter of a second. */
Envelope detrend (const Envelope& frames, size_t begin, size_t end)
{
    Envelope levels, result;

    for (auto i = begin; i < end; ++i)
        levels.push_back (toDecibels (frames[i]));

    for (size_t i = 0; i < levels.size(); ++i)
    {
        // Twelve frames to either side and the frame itself make 25, or 250 ms. Near the ends the
        // window is cut short and the line is fitted to what is left.
        const auto from = i - std::min<size_t> (i, 12), to = std::min (levels.size(), i + 13);
        auto sumX = 0.0, sumY = 0.0, sumXX = 0.0, sumXY = 0.0;

        for (auto j = from; j < to; ++j)
        {
            // Places are counted from the frame itself, so the fitted line's value there is simply
            // its intercept, which is what gets subtracted below.
            const auto x = (double) j - (double) i;
            sumX += x, sumY += levels[j], sumXX += x * x, sumXY += x * levels[j];
        }

        const auto count = (double) (to - from);
        // A window of a single frame has a divisor of 0; the floor then gives a slope of 0 and a
        // residual of 0.
        const auto slope = (count * sumXY - sumX * sumY) / std::max (1e-9, count * sumXX - sumX * sumX);
        result.push_back (levels[i] - (sumY - slope * sumX) / count);
    }

    return result;
}

/** The autocorrelation of the residual at each lag from the shortest to the longest, as far as a third of its length. */
std::vector<double> getAutocorrelations (const Envelope& residual, size_t shortestLag, size_t longestLag)
{
    std::vector<double> result;

    // Entry 0 of the result belongs to the shortest lag, not to lag 0. A residual of 90 frames is
    // read up to lag 30, so at least two thirds of it overlap at each lag; one shorter than three
    // times the shortest lag gives an empty result.
    for (auto lag = shortestLag; lag <= std::min (longestLag, residual.size() / 3); ++lag)
    {
        auto product = 0.0, early = 0.0, late = 0.0;

        for (size_t i = 0; i + lag < residual.size(); ++i)
        {
            product += residual[i] * residual[i + lag];
            early += juce::square (residual[i]);
            late += juce::square (residual[i + lag]);
        }

        // Each side is normalised by the energy of its own overlapping part, which keeps the
        // figure between -1 and 1 even when one end of the tail fluctuates more than the other.
        result.push_back (product / std::sqrt (std::max (1e-30, early * late)));
    }

    return result;
}

// A plain Fourier sum over the residual at its exact length, without padding; its cost grows with
// the square of the frame count. It starts at k = 1, so a constant offset counts as no modulation.
double getShareOfModulation (const Envelope& residual, double lowest, double highest)
{
    const auto count = residual.size();
    auto inRange = 0.0, total = 0.0;

    for (size_t k = 1; k <= count / 2; ++k)
    {
        std::complex<double> sum;

        for (size_t i = 0; i < count; ++i)
            sum += residual[i] * std::polar (1.0, -2.0 * std::numbers::pi * (double) (k * i) / (double) count);

        // Over 100 frames, which last a second, k is the rate in hertz, and a range from 3 to 6 Hz
        // takes in four values of k. Shorter tails have coarser steps.
        const auto rate = (double) k / ((double) count * frameLength), power = std::norm (sum);
        total += power;
        inRange += rate >= lowest && rate <= highest ? power : 0.0;
    }

    return inRange / std::max (1e-30, total);
}

// The mean is not removed. The left span sets the length, so the right one must be at least as
// long. Silence on either side gives 0, not a division by zero.
double getCorrelation (std::span<const float> left, std::span<const float> right)
{
    auto product = 0.0, leftEnergy = 0.0, rightEnergy = 0.0;

    for (size_t i = 0; i < left.size(); ++i)
    {
        product += (double) left[i] * right[i];
        leftEnergy += juce::square ((double) left[i]);
        rightEnergy += juce::square ((double) right[i]);
    }

    return product / std::sqrt (std::max (1e-30, leftEnergy * rightEnergy));
}

// Pools the power of all channels before dividing, so a loud channel weighs more than a quiet one.
double getShareAbove (const juce::AudioBuffer<float>& audio, double sampleRate, double frequency)
{
    vexa::Fft fft (std::bit_ceil ((size_t) audio.getNumSamples()));
    auto above = 0.0, total = 0.0;

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        std::ranges::fill (fft.getSamples(), 0.0f);
        std::copy_n (audio.getReadPointer (channel), audio.getNumSamples(), fft.getSamples().begin());
        fft.forward();
        // Rounded up, so that no bin below the frequency counts: 20 kHz at a rate of 48 kHz in
        // 65536 samples falls at 27306.7, and counting starts at bin 27307. If that lies past the
        // last bin, the share is 0.
        const auto firstAbove = (size_t) std::ceil (frequency / sampleRate * (double) fft.getSamples().size());

        for (size_t bin = 0; bin < fft.getBins().size(); ++bin)
        {
            const auto power = std::norm (fft.getBins()[bin]);
            total += power;
            above += bin >= firstAbove ? power : 0.0;
        }
    }

    return above / std::max (1e-30, total);
}

/** The tail's power density in each twelfth of an octave from 100 Hz to 10 kHz, each against the median of those within
    a third of an octave of it: a mode that rings on stands out of the noise around it. A finer grain would read the
    decay's own spread of a hertz or so as modes.
*/
double measureRinging (std::span<const float> tail, double sampleRate)
{
    vexa::Fft fft (std::bit_ceil (tail.size()));
    std::ranges::fill (fft.getSamples(), 0.0f);
    std::ranges::copy (tail, fft.getSamples().begin());
    fft.forward();

    constexpr int perOctave = 12;
    const auto hertzPerBin = sampleRate / (double) fft.getSamples().size();
    std::vector<double> densities;

    // Twelve times log2 (100) is about 79.7, so bands 0 to 79 are taken and the last one ends
    // slightly above 10 kHz.
    for (auto band = 0; band < perOctave * std::log2 (100.0); ++band)
    {
        const auto from = (size_t) (100.0 * std::exp2 (band / (double) perOctave) / hertzPerBin);
        // At least one bin, even where a short tail makes the bins wider than a band; the division
        // below relies on it.
        const auto to = std::max (from + 1, (size_t) (100.0 * std::exp2 ((band + 1) / (double) perOctave) / hertzPerBin));
        auto power = 0.0;

        for (auto bin = from; bin < to; ++bin)
            power += std::norm (fft.getBins()[bin]);

        // The mean per bin, since the bands widen with frequency and their sums could not be
        // compared.
        densities.push_back (power / (double) (to - from));
    }

    auto highest = -100.0;

    for (size_t band = 0; band < densities.size(); ++band)
    {
        // Four bands to either side, nine in all, and five at the two ends of the range.
        const auto from = band - std::min<size_t> (band, perOctave / 3), to = std::min (densities.size(), band + perOctave / 3 + 1);
        // A copy, because finding the median reorders it. The median is hardly moved by the one
        // band that stands out, where a mean would rise with it and hide part of the peak.
        std::vector neighbourhood (densities.begin() + (std::ptrdiff_t) from, densities.begin() + (std::ptrdiff_t) to);
        std::ranges::nth_element (neighbourhood, neighbourhood.begin() + (std::ptrdiff_t) (neighbourhood.size() / 2));
        highest = std::max (highest, toDecibels (densities[band]) - toDecibels (neighbourhood[neighbourhood.size() / 2]));
    }

    return highest;
}
} // namespace

// Finds the first arrival before all else, as the later windows are placed from it. It expects two
// channels and a response that goes on for more than 300 ms after that arrival, because the tails
// are cut out at fixed distances from it.
Acoustics measureAcoustics (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    Acoustics result;
    const auto frameSize = (size_t) std::lround (frameLength * sampleRate);
    const auto peak = audio.getMagnitude (0, audio.getNumSamples());
    const auto numSamples = (size_t) audio.getNumSamples();
    const std::array<std::span<const float>, 2> channels { std::span (audio.getReadPointer (0), numSamples),
                                                           std::span (audio.getReadPointer (1), numSamples) };

    // A channel that never passes the threshold yields its full length, so the smaller of the two
    // always comes from the channel that sounds first.
    auto firstSample = numSamples;

    for (const auto& samples : channels)
        firstSample = std::min (
            firstSample, (size_t) std::distance (samples.begin(),
                                                 std::ranges::find_if (samples, [&] (float x) { return std::abs (x) > 1e-3f * peak; })));

    result.firstArrival = (double) firstSample / sampleRate;
    const auto firstFrame = firstSample / frameSize, tailFrame = firstFrame + 30;

    const auto toSeconds = [&] (size_t frame) { return (double) frame * frameLength; };
    const auto bands = splitIntoOctaves (audio, sampleRate);
    std::array<double, octaves.size()> energies {};
    std::vector<std::vector<double>> autocorrelations;

    for (size_t octave = 0; octave < octaves.size(); ++octave)
    {
        const auto& band = bands[octave];
        const auto frames = getFrameEnergies (band, frameSize);
        energies[octave] = std::accumulate (frames.begin(), frames.end(), 0.0);

        const auto fallOf5 = findRemainingFall (frames, 5.0), fallOf35 = findRemainingFall (frames, 35.0);
        // The 30 dB between the two points are doubled to stand for 60: 120 frames between them
        // read as 2.4 s.
        result.decayTime[octave] = 2.0 * toSeconds (fallOf35 - fallOf5);

        // Averaged over five frames, so that one chance peak does not set the octave's loudest
        // moment or its arrival.
        const auto envelope = smoothed (frames, 2);
        const auto loudest = *std::max_element (envelope.begin() + (std::ptrdiff_t) firstFrame, envelope.end());
        const auto arrival =
            std::find_if (envelope.begin() + (std::ptrdiff_t) firstFrame, envelope.end(), [&] (double e) { return e >= 0.01 * loudest; });
        // Half a frame is added because a frame's energy stands for its middle, while the first
        // arrival is known to the sample.
        result.onset[octave] = toSeconds ((size_t) std::distance (envelope.begin(), arrival)) + 0.5 * frameLength - result.firstArrival;

        const auto tailStart = (std::ptrdiff_t) ((firstFrame + 10) * frameSize);
        result.tailCorrelation[octave] =
            getCorrelation (std::span (band[0]).subspan ((size_t) tailStart), std::span (band[1]).subspan ((size_t) tailStart));

        // The tail needs more than 20 frames after its start. An octave that dies away sooner adds
        // no autocorrelation and leaves the sway as it was, so it also does not count among the
        // octaves averaged below.
        if (const auto end = findRemainingFall (frames, tailFall); end > tailFrame + 20)
        {
            const auto residual = detrend (frames, tailFrame, end);
            autocorrelations.push_back (getAutocorrelations (residual, 6, 60));
            result.sway = std::max (result.sway, getShareOfModulation (residual, 3.0, 6.0));
        }
    }

    auto pinkEnergy = 0.0;

    // Against 1 kHz, the energy at 125 Hz counts eight times and that at 8 kHz an eighth.
    for (size_t octave = 0; octave < octaves.size(); ++octave)
        pinkEnergy += energies[octave] * octaves[3] / octaves[octave];

    result.pinkLoudness = toDecibels (pinkEnergy);
    result.shareAbove20kHz = getShareAbove (audio, sampleRate, 20000.0);

    // An octave's width grows with its middle frequency, so dividing by the latter gives energy
    // per hertz up to a factor that cancels out. The 1 kHz entry is always 0.
    for (size_t octave = 0; octave < octaves.size(); ++octave)
        result.level[octave] = toDecibels (energies[octave] / octaves[octave]) - toDecibels (energies[3] / octaves[3]);

    const std::array whole { Samples (channels[0].begin(), channels[0].end()), Samples (channels[1].begin(), channels[1].end()) };
    const auto frames = getFrameEnergies (whole, frameSize);
    const auto envelope = smoothed (frames, 0);
    // Counted from the start of the loudest frame, so it can be slightly negative: an arrival at
    // 14 ms in a loudest frame that starts at 10 ms gives -4 ms.
    result.peakTime =
        toSeconds ((size_t) std::distance (envelope.begin(), std::max_element (envelope.begin(), envelope.end()))) - result.firstArrival;

    // The octaves' envelopes fluctuate apart from one another in a diffuse tail, and a repeat runs through them all. A lag
    // that fewer than half of them reach is left out: the average of so few would read their noise.
    for (size_t lag = 0;; ++lag)
    {
        auto sum = 0.0;
        auto count = 0;

        for (const auto& each : autocorrelations)
            if (lag < each.size())
                sum += each[lag], ++count;

        // Of five octaves three must reach the lag, of four two. With no tail measured the count
        // is 0 at once and the repeat stays 0.
        if (count == 0 || 2 * count < (int) autocorrelations.size())
            break;

        result.repeat = std::max (result.repeat, sum / count);
    }

    const auto ringingStart = firstSample + (size_t) (0.3 * sampleRate);
    // The worse channel counts; a sum of the two could cancel a mode that they hold in opposite
    // phase.
    result.ringing = std::max (measureRinging (channels[0].subspan (ringingStart), sampleRate),
                               measureRinging (channels[1].subspan (ringingStart), sampleRate));
    return result;
}

// Each check states what must hold, while its text names the failure, so a text appears only with
// the figure that broke the limit. The faults keep the order of the checks.
std::vector<juce::String> describeFaults (const Acoustics& a, bool isPlate)
{
    std::vector<juce::String> faults;
    const auto check = [&] (bool holds, const juce::String& fault, double figure)
    {
        if (! holds)
            faults.push_back (fault + " (" + juce::String (figure, 3) + ")");
    };

    for (size_t octave = 0; octave < octaves.size(); ++octave)
    {
        const auto band = juce::String (octaves[octave]) + " Hz ";
        check (a.onset[octave] < 0.2, band + "late to arrive, in seconds", a.onset[octave]);
        check (std::abs (a.tailCorrelation[octave]) < 0.3, band + "narrow: left and right correlate", a.tailCorrelation[octave]);
        check (a.decayTime[octave] > 0.3, band + "gone at once: T30 in seconds", a.decayTime[octave]);
    }

    // Air at half humidity takes 8 kHz within about 1.7 s, and a hall of these sizes holds it for less than 2.
    check (a.decayTime[6] <= (isPlate ? 2.5 : 2.0), "8 kHz outlasts the air: T30 in seconds", a.decayTime[6]);
    check (a.shareAbove20kHz < 0.02, "hisses: share of the energy above 20 kHz", a.shareAbove20kHz);
    check (isPlate || a.decayTime[6] <= a.decayTime[3], "8 kHz outlasts 1 kHz: T30 in seconds", a.decayTime[6]);

    // Above 1 kHz each octave is no louder than the one below it nor than 1 kHz, give or take a decibel.
    for (size_t octave = 4; octave < octaves.size(); ++octave)
        check (a.level[octave] < std::min (0.0, a.level[octave - 1]) + 1.0,
               "tilted up at " + juce::String (octaves[octave] / 1000.0) + " kHz, in decibels against 1 kHz", a.level[octave]);

    check (a.repeat < 0.25, "a train of repeats", a.repeat);
    check (a.sway < 0.3, "a tremolo", a.sway);
    check (a.ringing < 8.0, "a ringing mode, in decibels", a.ringing);
    return faults;
}

// Each comparison adds 0 or 1. Times are compared by the logarithm of their ratio, which is the
// same whichever response comes first: 0.15 is about 16 percent, 0.3 about 35. The 10 ms added to
// the peak times keep that logarithm defined when a peak time is zero or slightly negative.
int countDifferences (const Acoustics& a, const Acoustics& b)
{
    const auto ratio = [] (double x, double y) { return std::abs (std::log (x / y)); };
    return (ratio (a.decayTime[0], b.decayTime[0]) > 0.15) + (ratio (a.decayTime[3], b.decayTime[3]) > 0.15)
           + (ratio (a.decayTime[6], b.decayTime[6]) > 0.15) + (std::abs (a.level[0] - b.level[0]) > 2.0)
           + (std::abs (a.level[6] - b.level[6]) > 2.0) + (std::abs (a.firstArrival - b.firstArrival) > 0.008)
           + (ratio (a.peakTime + 0.01, b.peakTime + 0.01) > 0.3);
}
} // namespace assets
