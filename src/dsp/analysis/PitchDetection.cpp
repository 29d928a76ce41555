/*
 * Estimates a fundamental frequency from the distances between peaks, in ever coarser copies of
 * the signal, until two neighbouring copies agree. computeWaveletPitch() makes this raw estimate,
 * and PitchTracker steadies it with what it remembers of earlier calls, so one tracker must get
 * its analyses in order of time. The analysis works as if at 44100 Hz, and the detectPitch()
 * overloads scale its result to the real rate.
 */
#include "dsp/analysis/PitchDetection.h"

#include <bit>
#include <numeric>
#include <optional>

namespace vexa::PitchDetection
{
namespace
{
constexpr double nominalRate = 44100.0, maxFrequency = 3000.0, peakRatio = 0.75, acceptedError = 0.2f;
constexpr int maxLevels = 6, maxConfidence = 5;

/** Counts the distances from each maximum to the next two. A polarity of -1 does so for the minima. */
void countPeakDistances (std::span<const double> signal, double polarity, double threshold, int delta, std::vector<int>& histogram)
{
    std::vector<int> peaks;
    auto armed = false;

    for (size_t i = 2; i < signal.size(); ++i)
    {
        const auto now = polarity * signal[i], previous = polarity * signal[i - 1];
        // After a peak is taken, the signal has to rise through zero again before the next, so
        // ripples on the same hump add no distances. A turn below the threshold leaves it armed.
        armed = armed || (previous <= 0.0 && now > 0.0);

        const auto hasTurned = i > 2 && previous > polarity * signal[i - 2] && now <= previous;

        if (armed && hasTurned && std::abs (now) >= threshold && (peaks.empty() || (int) i > peaks.back() + delta))
        {
            peaks.push_back ((int) i);
            armed = false;
        }
    }

    for (size_t k = 0; k < peaks.size(); ++k)
        for (auto j = k + 1; j < std::min (k + 3, peaks.size()); ++j)
            ++histogram[(size_t) (peaks[j] - peaks[k])];
}

/** The mean of the distances that lie within delta of the most frequent one. */
std::optional<double> findModeDistance (const std::vector<int>& histogram, int delta)
{
    const auto size = (int) histogram.size();

    const auto sumAround = [&] (int centre) {
        return std::accumulate (histogram.begin() + std::max (0, centre - delta), histogram.begin() + std::min (size, centre + delta + 1),
                                0);
    };

    int best = 0, bestSum = -1;

    for (int distance = 0; distance < size; ++distance)
        if (const auto sum = sumAround (distance); sum > bestSum || (sum == bestSum && distance == 2 * best))
        {
            best = distance;
            bestSum = sum;
        }

    if (bestSum <= 0)
        return {};

    // The winning window may hold its distances at its edge. With a delta of 14 and three counts
    // at 100, best is 86, the first centre to reach them, and the mean over 72 to 100 gives 100
    // again.
    auto weighted = 0.0;

    for (auto distance = std::max (0, best - delta); distance < std::min (size, best + delta + 1); ++distance)
        weighted += (double) distance * histogram[(size_t) distance];

    return weighted / bestSum;
}
} // namespace

// Follows the raw pitch, corrects it by an octave, or holds the last one. With 440 Hz at a
// confidence of 5, four failed analyses still return 440, and the fifth returns 0.
double PitchTracker::dynamicProcess (double rawPitch) noexcept
{
    const auto isNear = [this] (double pitch) { return std::abs (prevPitch - pitch) / pitch < acceptedError; };
    const auto found = rawPitch > 0.0;

    if (found && prevPitch > 0.0 && isNear (rawPitch))
    {
        prevPitch = rawPitch;
        confidence = std::min (maxConfidence, confidence + 1);
    }
    else if (found && confidence >= 3 && isNear (rawPitch * 2.0))
    {
        prevPitch = rawPitch * 2.0;
    }
    else if (found && confidence >= 3 && isNear (rawPitch / 2.0))
    {
        prevPitch = rawPitch / 2.0;
    }
    else if (confidence >= 1)
    {
        // A stray reading is dropped like a missing one, so a new note is taken up only after the
        // confidence has run out.
        --confidence;
    }
    else
    {
        prevPitch = found ? rawPitch : 0.0;
        confidence = found ? 1 : 0;
    }

    return confidence >= 1 ? prevPitch : 0.0;
}

double PitchTracker::computePitch (std::span<const float> samples) { return dynamicProcess (computeWaveletPitch (samples)); }

int neededSampleCount (int minFrequency) noexcept
{
    // At least 2, so that a step of half a window is never 0. For 50 Hz, 132300 / 50 is 2646,
    // which becomes 4096.
    return (int) std::bit_ceil ((unsigned) std::max (2, 3 * (int) nominalRate / std::max (1, minFrequency)));
}

double computeWaveletPitch (std::span<const float> samples)
{
    if (samples.empty())
        return 0.0;

    std::vector<double> signal (samples.begin(), samples.begin() + (std::ptrdiff_t) std::bit_floor (samples.size()));

    const auto mean = std::accumulate (signal.begin(), signal.end(), 0.0) / (double) signal.size();
    const auto [lowest, highest] = std::minmax_element (signal.begin(), signal.end());
    // Both iterators point into the signal, so this has to be read before the mean is taken off.
    // Each level uses the same threshold.
    const auto threshold = peakRatio * std::max (std::max (*highest, 0.0) - mean, mean - std::min (*lowest, 0.0));

    for (auto& value : signal)
        value -= mean;

    std::optional<double> previousDistance;

    for (int level = 0; level < maxLevels && signal.size() >= 3; ++level)
    {
        // Closer peaks would mean a pitch above about 3000 Hz. It shrinks from 14 at the first
        // level to 0 at the last two, where distances must match exactly.
        const auto delta = (int) (nominalRate / ((1 << level) * maxFrequency));

        std::vector<int> histogram (signal.size());
        countPeakDistances (signal, 1.0, threshold, delta, histogram);
        countPeakDistances (signal, -1.0, threshold, delta, histogram);

        // A level without any peak goes on to the next rather than giving up: averaging pairs can bring out a period
        // whose samples after each turn all fall below the threshold.
        const auto distance = findModeDistance (histogram, delta);

        // A period is believed once it shows again at half the rate.
        if (distance && previousDistance && std::abs (2.0 * *distance - *previousDistance) <= 2.0 * delta)
            return nominalRate / ((1 << (level - 1)) * *previousDistance);

        // An empty distance is stored too, so only neighbouring levels confirm each other. With
        // 200 at the first level and 100 at the second, the result is 44100 / 200, or 220.5 Hz.
        previousDistance = distance;

        // Works in place, because no average is written over a sample that is still to be read.
        for (size_t i = 0; i < signal.size() / 2; ++i)
            signal[i] = (signal[2 * i] + signal[2 * i + 1]) * 0.5;

        signal.resize (signal.size() / 2);
    }

    return 0.0;
}

double detectPitch (std::span<const float> samples, double sampleRate)
{
    if (! (sampleRate >= 1.0))
        return 0.0;

    // At 88200 Hz a 50 Hz tone looks like 25 Hz to the analysis, so the window has to hold 5292
    // samples, and becomes 8192.
    const auto window = (size_t) neededSampleCount ((int) (nominalRate / sampleRate * 50.0));
    PitchTracker tracker;
    std::vector<double> pitches;

    for (size_t start = 0; start + window < samples.size(); start += window / 2)
        pitches.push_back (tracker.computePitch (samples.subspan (start, window)) * sampleRate / nominalRate);

    // Windows without a pitch count as 0, so the result is 0 when they are the majority. Of an
    // even number, the upper middle value is taken.
    std::sort (pitches.begin(), pitches.end());
    return pitches.empty() ? 0.0 : pitches[pitches.size() / 2];
}

double detectPitch (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples, double sampleRate)
{
    const auto range = juce::Range (0, buffer.getNumSamples())
                           .getIntersectionWith (juce::Range<int>::withStartAndLength (startSample, std::max (0, numSamples)));

    if (range.isEmpty() || buffer.getNumChannels() == 0)
        return 0.0;

    const auto* left = buffer.getReadPointer (0, range.getStart());
    std::vector<float> mono (left, left + range.getLength());

    if (buffer.getNumChannels() == 2)
        std::transform (mono.begin(), mono.end(), buffer.getReadPointer (1, range.getStart()), mono.begin(),
                        [] (float l, float r) { return (l + r) * 0.5f; });

    return PitchTracker().computePitch (mono) * sampleRate / nominalRate;
}
} // namespace vexa::PitchDetection
