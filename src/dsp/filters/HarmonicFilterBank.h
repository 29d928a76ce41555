#pragma once

#include <algorithm>
#include <array>
#include <span>

namespace vexa
{
/** Up to 16 resonant peaks on a fundamental and its harmonics, for one mono signal. Tuned at note starts; one thread. */
class HarmonicFilterBank
{
public:
    static constexpr int maxNumBands = 16;

    HarmonicFilterBank() noexcept;

    /** 1 to 16. */
    void setNumBands (int count) noexcept;
    int getNumBands() const noexcept { return numBands; }

    /** Bands that lie below 40 % of the sample rate, at most the configured count. */
    int getNumActiveBands() const noexcept { return numActiveBands; }

    /** At least 0.1, below which the peaks would no longer be finite. */
    void setQ (double newQ) noexcept { q = std::max (newQ, 0.1); }
    void setSampleRate (double newSampleRate) noexcept { sampleRate = newSampleRate; }

    /** Puts band k on (k + 1) x the fundamental. */
    void tune (double fundamental) noexcept;

    /** In decibels; the same value again changes nothing. */
    void setBandGain (int band, double decibels) noexcept;

    void clearState() noexcept;

    /** The left channel through the active bands in series; the right gets the same. */
    void process (std::span<float> left, std::span<float> right) noexcept;

private:
    struct Band
    {
        void updateCoefficients (double newQ) noexcept;

        double decibels = 0.0, amplitude = 1.0, g = 0.0, q = 1.0;
        double a1 = 0.0, a2 = 0.0, a3 = 0.0, m = 0.0;
        double s1 = 0.0, s2 = 0.0;
    };

    std::array<Band, maxNumBands> bands;
    int numBands = 1, numActiveBands = 1;
    double q = 1.0, sampleRate = 44100.0, fundamental = 440.0;
};
} // namespace vexa
