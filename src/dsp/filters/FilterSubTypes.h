#pragma once

#include "dsp/filters/FilterDisplayCoefficients.h"

#include <array>

/*  The nine recursions that MultiChannelFilter runs. Each has:

    id, modes             its node id, and a name and display curve for each mode
    needsNyquistLimit     whether its design breaks down when the frequency reaches half the rate
    updateCoefficients    takes the sample rate, frequency, Q, linear gain and mode
    forgetsOnModeChange   whether a change of mode clears every channel's memory, as soon as it is heard
    keepsMemoryOnReset    whether its memory rings on through a reset, a new rate and a new channel count
    Channel               one channel's memory; value-initialised, it is silent
    process               filters one sample of one channel

    One with state that all channels share also has advance(), which is called before each frame. One whose process()
    reads the mode has setType(), which the engine calls as soon as the mode changes, before the coefficients follow.
    One that can be left without coefficients has hasCoefficients(); until it has, blocks pass it untouched, while frames
    run its recursion as it stands.
*/
namespace vexa
{
struct FilterMode
{
    const char* name;
    FilterDisplayType display;
};

struct FilterSettings
{
    bool operator== (const FilterSettings&) const = default;

    double sampleRate = 0.0, frequency = 0.0, q = 0.0, gain = 0.0;
    int mode = 0;
};

/** A first-order low pass, and the input less that. Q and gain are not used. */
class SimpleOnePoleSubType
{
public:
    static constexpr auto id = "one_pole";
    static constexpr FilterMode modes[] { { "LP", FilterDisplayType::LowPass }, { "HP", FilterDisplayType::HighPass } };
    static constexpr bool needsNyquistLimit = false;

    using Channel = float;

    void updateCoefficients (const FilterSettings&) noexcept;
    void setType (int newMode) noexcept { mode = newMode; }

    float process (Channel& low, float x) const noexcept
    {
        if (mode != 0 && mode != 1)
            return x;

        low = inputGain * x + pole * low;
        return mode == 0 ? low : x - low;
    }

private:
    float inputGain = 0.0f, pole = 0.0f;
    int mode = 0;
};

/** A resonant two-pole state-variable filter. Gain is not used. */
class StateVariableFilterSubType
{
public:
    static constexpr auto id = "svf";
    static constexpr FilterMode modes[] { { "LP", FilterDisplayType::ResonantLowPass },
                                          { "HP", FilterDisplayType::HighPass },
                                          { "BP", FilterDisplayType::BandPass },
                                          { "Notch", FilterDisplayType::BandPass },
                                          { "Allpass", FilterDisplayType::AllPass } };
    static constexpr bool needsNyquistLimit = true;

    struct Channel
    {
        float lastInput, band, low;
    };

    void updateCoefficients (const FilterSettings&) noexcept;
    void setType (int newMode) noexcept { mode = newMode; }

    float process (Channel& c, float x) const noexcept
    {
        if (mode < lowPass || mode > allPass)
            return x;

        if (mode == allPass)
        {
            const auto h = g * ((x - (k + g) * c.band - c.low) * scale);
            const auto band = c.band + h;
            c.band = band + h;
            c.low += 2.0f * g * band;
            return x - 2.0f * k * band;
        }

        const auto v = x + c.lastInput - 2.0f * c.low;
        const auto g1 = g * scale;
        c = { x, c.band + v * g1 - c.band * (2.0f * (k + g) * g1), c.low + v * (g1 * g) + c.band * (2.0f * g1) };

        return mode == lowPass ? c.low : mode == highPass ? x - k * c.band - c.low : mode == bandPass ? c.band : x - k * c.band;
    }

private:
    enum Mode
    {
        lowPass,
        highPass,
        bandPass,
        notch,
        allPass
    };

    float g = 0.0f, k = 0.0f, scale = 0.0f; // prewarped frequency, damping, and 1 / (1 + k g + g g)
    int mode = lowPass;
};

/** An equaliser band on a trapezoidal state-variable filter. Its coefficients glide, from silence at first. */
class StateVariableEqSubType
{
public:
    static constexpr auto id = "svf_eq";
    static constexpr FilterMode modes[] { { "LowPass", FilterDisplayType::ResonantLowPass },
                                          { "HighPass", FilterDisplayType::HighPass },
                                          { "LowShelf", FilterDisplayType::LowShelf },
                                          { "HighShelf", FilterDisplayType::HighShelf },
                                          { "Peak", FilterDisplayType::Peak } };
    static constexpr bool needsNyquistLimit = true;

    struct Channel
    {
        double first, second;
    };

    void updateCoefficients (const FilterSettings&) noexcept;

    void advance() noexcept
    {
        for (size_t i = 0; i < 3; ++i)
        {
            mix[i] = targetMix[i] * (1.0 - 0.99) + mix[i] * 0.99;
            a[i] = targetA[i] * (1.0 - 0.99) + a[i] * 0.99;
        }
    }

    float process (Channel& c, float x) const noexcept
    {
        const auto difference = x - c.second;
        const auto band = a[0] * c.first + a[1] * difference;
        const auto low = c.second + a[1] * c.first + a[2] * difference;
        c = { 2.0 * band - c.first, 2.0 * low - c.second };
        return (float) (mix[0] * x + mix[1] * band + mix[2] * low);
    }

private:
    std::array<double, 3> mix {}, targetMix {}, a {}, targetA {}; // the mix is of input, band and low
};

/** The usual biquads. The first two modes ignore Q. */
class StaticBiquadSubType
{
public:
    static constexpr auto id = "biquad";
    static constexpr FilterMode modes[] {
        { "LowPass", FilterDisplayType::LowPass },    { "High Pass", FilterDisplayType::HighPass },
        { "Low Shelf", FilterDisplayType::LowShelf }, { "High Shelf", FilterDisplayType::HighShelf },
        { "Peak", FilterDisplayType::Peak },          { "Reso Low", FilterDisplayType::ResonantLowPass }
    };
    static constexpr bool needsNyquistLimit = true, forgetsOnModeChange = true;

    struct Channel
    {
        float z1, z2;
    };

    /** A mode outside the list leaves the coefficients as they were, or, before the first, none: zero. */
    void updateCoefficients (const FilterSettings&) noexcept;
    bool hasCoefficients() const noexcept { return designed; }

    float process (Channel& c, float x) const noexcept
    {
        const auto [b0, b1, b2, a1, a2] = coefficients;
        const auto sum = b0 * x + c.z1;
        const auto y = sum > 1.0e-8f || sum < -1.0e-8f ? sum : 0.0f;
        c = { b1 * x - a1 * y + c.z2, b2 * x - a2 * y };
        return y;
    }

private:
    std::array<float, 5> coefficients {};
    bool designed = false;
};

/** Four one-pole sections with feedback round them. The mode changes only the display. */
class MoogFilterSubType
{
public:
    static constexpr auto id = "moog";
    static constexpr FilterMode modes[] { { "One Pole", FilterDisplayType::LowPass },
                                          { "Two Poles", FilterDisplayType::ResonantLowPass },
                                          { "Four Poles", FilterDisplayType::FourPoleLowPass } };
    static constexpr bool needsNyquistLimit = true;

    struct Channel
    {
        std::array<double, 4> in, out;
    };

    void updateCoefficients (const FilterSettings&) noexcept;

    float process (Channel& c, float x) const noexcept
    {
        auto signal = (x - feedback * c.out[3]) * inputGain;

        for (size_t i = 0; i < 4; ++i)
        {
            c.out[i] = signal + 0.3 * c.in[i] + pole * c.out[i];
            c.in[i] = signal;
            signal = c.out[i];
        }

        return (float) (2.0 * signal);
    }

private:
    double inputGain = 0.0, pole = 0.0, feedback = 0.0;
};

/** A lighter four-pole low pass, whose cutoff stops at 0.8 radians a sample. */
class LadderSubType
{
public:
    static constexpr auto id = "ladder";
    static constexpr FilterMode modes[] { { "LP24", FilterDisplayType::FourPoleLowPass } };
    static constexpr bool needsNyquistLimit = false;

    using Channel = std::array<float, 4>;

    void updateCoefficients (const FilterSettings&) noexcept;

    float process (Channel& sections, float x) const noexcept
    {
        x -= resonance * sections[3];

        for (auto& section : sections)
            x = section += cutoff * (x - section);

        return 2.0f * x;
    }

private:
    float cutoff = 0.0f, resonance = 0.0f;
};

/** A fourth-order crossover: its low band, its high band, or their sum. Q and gain are not used. */
class LinkwitzRiley
{
public:
    static constexpr auto id = "linkwitzriley";
    static constexpr FilterMode modes[] { { "LP", FilterDisplayType::LowPass },
                                          { "HP", FilterDisplayType::HighPass },
                                          { "AP", FilterDisplayType::AllPass } };
    static constexpr bool needsNyquistLimit = true;

    using History = std::array<double, 4>;

    struct Channel
    {
        History in, low, high;
    };

    void updateCoefficients (const FilterSettings&) noexcept;
    void setType (int newMode) noexcept { mode = newMode; }

    float process (Channel& c, float x) const noexcept
    {
        const auto even = x + 6.0 * c.in[1] + c.in[3], odd = 4.0 * (c.in[0] + c.in[2]);
        const auto low = recurse (c.low, lowGain * (even + odd));
        const auto high = recurse (c.high, highGain * (even - odd));
        c.in = { x, c.in[0], c.in[1], c.in[2] };

        return (float) (mode == 0 ? low : mode == 1 ? high : mode == 2 ? low + high : 0.0);
    }

private:
    double recurse (History& y, double input) const noexcept
    {
        y = { input - b[0] * y[0] - b[1] * y[1] - b[2] * y[2] - b[3] * y[3], y[0], y[1], y[2] };
        return y[0];
    }

    History b {};
    double lowGain = 0.0, highGain = 0.0;
    int mode = 0;
};

/** A phaser: the input plus six first-order all passes. Q sets the feedback. */
class PhaseAllpassSubType
{
public:
    static constexpr auto id = "allpass";
    static constexpr FilterMode modes[] { { "All Pass", FilterDisplayType::AllPass } };
    static constexpr bool needsNyquistLimit = false, keepsMemoryOnReset = true;

    struct Channel
    {
        std::array<float, 6> sections;
        float lastOutput;
    };

    void updateCoefficients (const FilterSettings&) noexcept;

    float process (Channel& c, float x) const noexcept
    {
        auto signal = x + feedback * c.lastOutput;

        for (auto& memory : c.sections)
        {
            const auto y = memory - a * signal;
            memory = a * y + signal;
            signal = y;
        }

        c.lastOutput = signal;
        return x + signal;
    }

private:
    float a = 0.0f, feedback = 0.0f;
};

/** A ring modulator with a sine carrier. Q sets how much of the signal is modulated. */
class RingmodFilterSubType
{
public:
    static constexpr auto id = "ring_mod";
    static constexpr FilterMode modes[] { { "RingMod", FilterDisplayType::AllPass } };
    static constexpr bool needsNyquistLimit = false;

    struct Channel
    {
    };

    void updateCoefficients (const FilterSettings&) noexcept;
    void advance() noexcept;
    void reset() noexcept { phase = 0.0; }

    float process (Channel&, float x) const noexcept { return x * carrier + x * (1.0f - mix); }

private:
    double phase = 0.0, increment = 0.0;
    float mix = 1.0f, carrier = 0.0f;
};
} // namespace vexa
