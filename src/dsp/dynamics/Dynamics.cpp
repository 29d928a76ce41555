/*
 * Turns a key level into one gain per sample and multiplies both channels by it. The gate and the
 * compressor measure the key in decibels and let the shared envelope smooth an open or closed
 * target, or the overshoot. The limiter compares linear levels and plans its gain from a queue of
 * peaks while the signal waits in a delay. The time setters store a value and raise a flag, which
 * the next processed sample trades for new coefficients.
 */
#include "dsp/dynamics/Dynamics.h"

#include <algorithm>
#include <cmath>

namespace vexa
{
namespace
{
// The comparison is false for a value that is no number, so that becomes 0 as well.
double nonNegative (double value) noexcept { return value > 0.0 ? value : 0.0; }
double finiteKey (double key) noexcept { return std::isfinite (key) ? std::abs (key) : 0.0; }
} // namespace

double DynamicsBase::keyOf (double left, double right) noexcept { return finiteKey (std::max (std::abs (left), std::abs (right))); }

DynamicsBase::DynamicsBase (double initialThreshold, double initialAttack, double initialRelease) noexcept
    : threshold (initialThreshold), attack (initialAttack), release (initialRelease)
{
}

void DynamicsBase::setAttack (double milliseconds) noexcept
{
    // The time goes in before the flag, so that whoever sees the flag also reads the new time.
    attack = milliseconds;
    timesChanged = true;
}

void DynamicsBase::setRelease (double milliseconds) noexcept
{
    release = milliseconds;
    timesChanged = true;
}

void DynamicsBase::updateTimes() noexcept
{
    // The flag is cleared before the times are read. A setter that comes in between raises it
    // again, and the next sample recomputes.
    if (timesChanged.exchange (false))
        envelope.setTimes (nonNegative (attack), nonNegative (release), sampleRate);
}

// The floor joins the curve without a jump, as 1.0e-6 is -120 dB, and keeps 0 away from the
// logarithm.
double DynamicsBase::toDecibels (double level) noexcept { return level > 1.0e-6 ? 20.0 * std::log10 (level) : -120.0; }

//==============================================================================
void Gate::setSampleRate (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    timesChanged = true;
}

void Gate::reset() noexcept
{
    // The gate starts open, so a signal that is there at once passes without a fade; silence
    // closes it with the release.
    envelope.reset (1.0);
    gain = 1.0;
}

void Gate::process (double& left, double& right, double key) noexcept
{
    updateTimes();
    gain = envelope.process (toDecibels (finiteKey (key)) >= threshold ? 1.0 : 0.0);
    left *= gain;
    right *= gain;
}

//==============================================================================
double Compressor::getReduction() const noexcept
{
    // A ratio of 0 or below, or one that is no number, leaves the signal alone.
    const double r = ratio;
    // Ratio 4 gives 0.75, ratio 0.5 gives -1, which boosts.
    return r > 0.0 ? 1.0 - 1.0 / r : 0.0;
}

// A threshold of -20 dB at ratio 4 gives 0.75 * 20 = 15 dB.
double Compressor::getMakeUpDecibels() const noexcept { return -getReduction() * threshold; }

void Compressor::setSampleRate (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    timesChanged = true;
}

void Compressor::reset() noexcept
{
    envelope.reset();
    gain = 1.0;
}

void Compressor::process (double& left, double& right, double key) noexcept
{
    updateTimes();

    // The overshoot is smoothed before the ratio applies. A steady 8 dB over at ratio 4 ends at a
    // gain of -6 dB.
    const auto over = envelope.process (std::max (0.0, toDecibels (finiteKey (key)) - threshold));
    // Below 1:1 the ratio expands; the gain stays within +100 dB so that it is always a number.
    gain = std::pow (10.0, std::min (-over * getReduction(), maxBoostDecibels) / 20.0);
    left *= gain;
    right *= gain;
}

//==============================================================================
void Limiter::setSampleRate (double newSampleRate)
{
    sampleRate = newSampleRate;
    timesChanged = true;

    const auto length = (size_t) std::ceil (maxAttackMs * 0.001 * newSampleRate) + 1;
    delayLeft.assign (length, 0.0);
    delayRight.assign (length, 0.0);
    // One entry more than the longest window holds, because findLoudestPeak() appends the new peak
    // before it drops the expired ones.
    peaks.assign (length + 1, {});
    reset();
}

int Limiter::getLatency() const noexcept
{
    const auto samples = (int) std::lround (std::clamp ((double) attack, 0.0, maxAttackMs) * 0.001 * sampleRate);
    return std::clamp (samples, 0, std::max (0, (int) delayLeft.size() - 1));
}

void Limiter::reset() noexcept
{
    std::fill (delayLeft.begin(), delayLeft.end(), 0.0);
    std::fill (delayRight.begin(), delayRight.end(), 0.0);
    firstPeak = numPeaks = 0;
    gain = 1.0;
}

Limiter::Peak Limiter::findLoudestPeak (double key, int window) noexcept
{
    const auto capacity = peaks.size();
    const auto at = [&] (size_t position) -> Peak& { return peaks[(firstPeak + position) % capacity]; };

    // A peak that a louder later one hides can never be the loudest again.
    while (numPeaks > 0 && at (numPeaks - 1).level <= key)
        --numPeaks;

    at (numPeaks++) = { key, time };

    // With a window of 2 at time 10, peaks from time 7 or earlier go. The newest one stays, so the
    // queue cannot run empty here.
    while (at (0).time <= time - window - 1)
    {
        firstPeak = (firstPeak + 1) % capacity;
        --numPeaks;
    }

    return at (0);
}

void Limiter::process (double& left, double& right, double key) noexcept
{
    if (delayLeft.empty())
        return;

    if (timesChanged.exchange (false))
        releaseCoefficient = EnvelopeFollower::coefficientFor (nonNegative (release), sampleRate);

    const auto latency = getLatency();
    const auto loudest = findLoudestPeak (finiteKey (key), latency);
    const auto ceiling = std::pow (10.0, (double) threshold / 20.0);
    const auto target = loudest.level > ceiling ? ceiling / loudest.level : 1.0;

    // The remaining distance is split over the samples left until the peak leaves the delay. With
    // a latency of 3, a gain of 1 and a target of 0.5, the gain runs 0.875, 0.75, 0.625, 0.5.
    if (target < gain)
        gain -= (gain - target) / (double) (loudest.time + latency - time + 1);
    else
        gain = target + releaseCoefficient * (gain - target);

    ++time;

    const auto size = (int) delayLeft.size();
    // Written before the read, so that a latency of 0 returns the current sample.
    delayLeft[(size_t) writeIndex] = left;
    delayRight[(size_t) writeIndex] = right;
    const auto readIndex = (size_t) ((writeIndex - latency + size) % size);
    writeIndex = (writeIndex + 1) % size;

    left = delayLeft[readIndex] * gain;
    right = delayRight[readIndex] * gain;
}
} // namespace vexa
