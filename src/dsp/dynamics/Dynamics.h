#pragma once

#include "dsp/dynamics/EnvelopeFollower.h"

#include <atomic>
#include <cstdint>
#include <vector>

/*  Three feed-forward dynamics processors for stereo pairs. Each derives its gain from the louder channel of a pair, so the
    image stays where it is. Thresholds are in decibels, times in milliseconds. Any thread may call the setters; the audio
    thread picks the values up at its next sample. reset() and setSampleRate() must not overlap processing.
*/
namespace vexa
{
/** The settings and the envelope that the three share. */
class DynamicsBase
{
public:
    void setThreshold (double decibels) noexcept { threshold = decibels; }
    void setAttack (double milliseconds) noexcept;
    void setRelease (double milliseconds) noexcept;

    double getThreshold() const noexcept { return threshold; }
    double getAttack() const noexcept { return attack; }
    double getRelease() const noexcept { return release; }

    /** The gain that the last sample got: 1 without reduction. */
    double getGain() const noexcept { return gain; }

    /** The level that a pair keys from when nothing else is given: its louder channel, and 0 for what is no number. */
    static double keyOf (double left, double right) noexcept;

protected:
    DynamicsBase (double initialThreshold, double initialAttack, double initialRelease) noexcept;

    void updateTimes() noexcept;
    static double toDecibels (double level) noexcept;

    std::atomic<double> threshold, attack, release, sampleRate { 44100.0 };
    std::atomic<bool> timesChanged { true };
    EnvelopeFollower envelope;
    double gain = 1.0;
};

/** Closes below its threshold: the attack is how fast it opens, the release how fast it closes. */
class Gate : public DynamicsBase
{
public:
    Gate() noexcept : DynamicsBase (-100.0, 10.0, 40.0) {}

    void setSampleRate (double) noexcept;
    void reset() noexcept;
    void process (double& left, double& right) noexcept { process (left, right, keyOf (left, right)); }

    /** Derives the gain from the key, a level of 0 or more, instead of the pair itself: a side chain. */
    void process (double& left, double& right, double key) noexcept;
};

/** Reduces what lies above its threshold by its ratio: 4 turns 8 dB above into 2 dB above. A ratio between 0 and 1 expands:
    0.5 turns 8 dB above into 16 dB above, by at most +100 dB. A ratio of 0 or below counts as 1.
*/
class Compressor : public DynamicsBase
{
public:
    Compressor() noexcept : DynamicsBase (0.0, 10.0, 40.0) {}

    void setRatio (double newRatio) noexcept { ratio = newRatio; }
    double getRatio() const noexcept { return ratio; }

    /** The gain in decibels that makes up for the reduction of a signal at 0 dB. */
    double getMakeUpDecibels() const noexcept;

    void setSampleRate (double) noexcept;
    void reset() noexcept;
    void process (double& left, double& right) noexcept { process (left, right, keyOf (left, right)); }

    /** Derives the gain from the key, a level of 0 or more, instead of the pair itself: a side chain. */
    void process (double& left, double& right, double key) noexcept;

private:
    static constexpr double maxBoostDecibels = 100.0;

    /** The share of the level above the threshold that the gain takes away: 1 - 1 / ratio. */
    double getReduction() const noexcept;

    std::atomic<double> ratio { 1.0 };
};

/** Keeps peaks at its threshold. It delays the signal by its attack, and so sees each peak coming: the gain falls in a
    straight line to what the loudest peak of the delay needs, and reaches it as that peak leaves. It rises again with the
    release. The attack is limited to 200 ms.
*/
class Limiter : public DynamicsBase
{
public:
    static constexpr double maxAttackMs = 200.0;

    Limiter() noexcept : DynamicsBase (0.0, 10.0, 40.0) {}

    /** Allocates the delay. */
    void setSampleRate (double);
    void reset() noexcept;
    void process (double& left, double& right) noexcept { process (left, right, keyOf (left, right)); }

    /** Derives the gain from the key, a level of 0 or more, instead of the pair itself: a side chain. */
    void process (double& left, double& right, double key) noexcept;

    /** Samples of delay at the current attack. */
    int getLatency() const noexcept;

private:
    /** The loudest key of the look-ahead, kept as falling peaks, each with the sample count at which it came in. */
    struct Peak
    {
        double level;
        std::int64_t time;
    };

    /** Takes in the key of a new sample, and returns the loudest peak of the last window + 1 samples. */
    Peak findLoudestPeak (double key, int window) noexcept;

    std::vector<double> delayLeft, delayRight;
    std::vector<Peak> peaks;
    size_t firstPeak = 0, numPeaks = 0;
    std::int64_t time = 0;
    double releaseCoefficient = 0.0;
    int writeIndex = 0;
};
} // namespace vexa
