#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace nodalis::envelope::pimpl
{
/** The settings of an attack-hold-decay-sustain-release envelope, and the coefficients derived from them.

    The envelope module and the envelope node own one of these each, and one AhdsrState for every voice. The setters run on
    whichever thread sets a parameter, and the states tick on the audio thread; nothing is locked, since each value is a
    plain float that is read at a voice's start and per sample.
*/
class ahdsr_base
{
public:
    enum class Stage : std::int32_t
    {
        Attack = 0,
        Hold,
        Decay,
        Sustain,
        Retrigger,
        Release,
        Idle
    };

    /** One voice of the envelope: its value, its stage and its modulated coefficients. */
    struct AhdsrState
    {
        explicit AhdsrState (const ahdsr_base& owner) noexcept : envelope (&owner) {}

        /** These take the envelope's time and apply this voice's factor to it. */
        void setAttackTime (float milliseconds) noexcept;
        void setDecayTime (float milliseconds) noexcept;
        void setReleaseTime (float milliseconds) noexcept;

        void calculateStageCoefficient() noexcept;
        void calculateDecayCoefficient() noexcept;
        void calculateReleaseCoefficient() noexcept;

        /** Advances one sample and returns the new value. */
        float tick() noexcept;

        /** The stage, plus the part of it that has passed after that many milliseconds; -1 when idle, 3 in sustain. */
        float getUIPosition (double elapsedMilliseconds) const noexcept;

        bool isActive() const noexcept { return stage != Stage::Idle; }

        /** Each factor reads as 0 to 1, a value that is no number as 0. */
        void setFactors (float attackTime, float decayTime, float sustainLevel, float releaseTime) noexcept;

        const ahdsr_base* envelope;
        int holdCounter = 0;
        double value = 0.0; // in double precision, so that a stage lasts its time to the sample

        float attackTimeFactor = 1.0f, decayTimeFactor = 1.0f, sustainFactor = 1.0f, releaseTimeFactor = 1.0f;

        float attackTime = 0.0f, attackLevel = 1.0f;
        double attackCoef = 0.0, attackBase = 1.0;
        float decayTime = 0.0f, decayCoef = 0.0f, decayBase = 1.0f;
        float releaseTime = 0.0f, releaseCoef = 0.0f, releaseBase = 1.0f;
        float decayEndValue = 0.0f;

        bool active = false;
        Stage stage = Stage::Idle;
    };

    /** What the display draws, by slot: attack (ms), attack level (dB), hold (ms), decay (ms), sustain (dB), release (ms),
        attack curve, and two slots that the owner may use as it likes. */
    static constexpr int numDisplayValues = 9;

    ahdsr_base() noexcept;

    // Each setter takes a value that is no number, or infinite, as 0.
    void setAttackTime (float milliseconds) noexcept;
    void setHoldTime (float milliseconds) noexcept;
    void setDecayTime (float milliseconds) noexcept;
    void setSustain (float gain) noexcept;
    void setReleaseTime (float milliseconds) noexcept;
    void setTargetRatio (float ratio) noexcept;
    void setDecayCurve (float curve) noexcept;
    void setAttackCurve (float curve) noexcept;

    /** The attack level is not clamped, so it may lie above 1. */
    void setAttackLevel (float gain) noexcept { attackLevel = sanitise (gain); }

    /** Recomputes what depends on the rate: the hold length in samples and the decay and release coefficients. */
    void setSampleRate (double newSampleRate) noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    float getAttackTime() const noexcept { return attackMs; }
    float getAttackLevel() const noexcept { return attackLevel; }
    float getAttackCurve() const noexcept { return attackCurve; }
    float getAttackCurveBase() const noexcept { return curveBase; }
    float getHoldTime() const noexcept { return holdMs; }
    float getHoldSamples() const noexcept { return holdSamples; }
    float getDecayTime() const noexcept { return decayMs; }
    float getDecayCurve() const noexcept { return decayCurve; }
    float getSustain() const noexcept { return sustain; }
    float getReleaseTime() const noexcept { return releaseMs; }
    float getTargetRatio() const noexcept { return targetRatio; }

    // Any thread: the display reads the slots while the settings are written.
    float getDisplayValue (int slot) const noexcept { return displayValues[(std::size_t) slot].load (std::memory_order_relaxed); }
    /** With convert, the two levels (slots 1 and 4) arrive as gains and are kept in decibels, at least -100. */
    void setDisplayValue (int slot, float value, bool convert = false) noexcept;
    std::array<float, numDisplayValues> getDisplayValues() const noexcept;

    /** A number that is zero, subnormal, infinite or no number becomes 0; any other passes. */
    static float sanitise (float value) noexcept;

private:
    friend struct AhdsrState;

    /** The coefficient of a one-pole step that reaches its target, overshot by the ratio, in that many milliseconds. */
    float exponentialCoefficient (float milliseconds) const noexcept;

    double sampleRate = 44100.0;
    float attackMs = 20.0f, attackLevel = 1.0f, attackCurve = 0.0f, curveBase = 0.01f;
    float decayCurve = 0.0f, targetRatio = 1.0e-7f;
    float holdMs = 10.0f, holdSamples = 0.0f;
    float decayMs = 300.0f, decayCoef = 0.0f, decayBase = 0.0f;
    float sustain = 1.0f;
    float releaseMs = 20.0f, releaseCoef = 0.0f, releaseBase = 0.0f;
    std::array<std::atomic<float>, numDisplayValues> displayValues {};
};
} // namespace nodalis::envelope::pimpl
