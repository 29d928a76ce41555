/*
 * Runs envelopes as one recursion per stage, where the next value is a coefficient times the last
 * one plus a base. The settings object clamps its inputs and derives these pairs for decay and
 * release, while every voice derives its own attack pair. A voice copies the shared pairs when its
 * factors are 1 and otherwise computes its own. Set a voice's factors before its times, since the
 * time setters read them; tick() then advances the stages. A later change to the shared settings
 * reaches a voice's own pairs when its time setters run again.
 */
#include "dsp/envelopes/AhdsrBase.h"

#include <algorithm>
#include <cmath>

namespace nodalis::envelope::pimpl
{
namespace
{
using Stage = ahdsr_base::Stage;

// Sanitised first, because std::clamp lets a value that is no number through. Infinity therefore
// becomes 0, not 1.
float clampedFactor (float factor) noexcept { return std::clamp (ahdsr_base::sanitise (factor), 0.0f, 1.0f); }
} // namespace

float ahdsr_base::sanitise (float value) noexcept { return std::isnormal (value) ? value : 0.0f; }

std::array<float, ahdsr_base::numDisplayValues> ahdsr_base::getDisplayValues() const noexcept
{
    std::array<float, numDisplayValues> values {};

    // Each slot is loaded by itself, so a write in between can leave old and new values side by
    // side.
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = displayValues[i].load (std::memory_order_relaxed);

    return values;
}

void ahdsr_base::setDisplayValue (int slot, float value, bool convert) noexcept
{
    if (convert && (slot == 1 || slot == 4))
    {
        // Gains above 1 show as 0 dB, and 0.5 as about -6 dB. Zero, negative values and what is no
        // number go to -100.
        const auto gain = std::min (value, 1.0f);
        value = value < 0.0f || ! (gain > 0.0f) ? -100.0f : std::max (-100.0f, 20.0f * std::log10 (gain));
    }

    displayValues[(std::size_t) slot].store (value, std::memory_order_relaxed);
}

ahdsr_base::ahdsr_base() noexcept
{
    // The two curve setters also derive the curve base, the target ratio and the decay and release
    // pairs from the default times.
    setAttackCurve (0.0f);
    setDecayCurve (0.0f);
}

float ahdsr_base::exponentialCoefficient (float milliseconds) const noexcept
{
    // A fall from 1 to 0 that aims at -ratio shrinks its distance from 1 + ratio to ratio, and the
    // coefficient spreads that over the samples. For a ratio of 0.0001 and 4410 samples it is
    // exp(-9.21 / 4410), about 0.9979. A time of 0 gives exp of minus infinity, which is 0: a
    // jump.
    const auto ratio = targetRatio;
    return std::exp (-std::log ((1.0f + ratio) / ratio) / ((float) sampleRate * 0.001f * milliseconds));
}

// Stores the time and no more; the attack coefficients live in the voices.
void ahdsr_base::setAttackTime (float milliseconds) noexcept { attackMs = std::clamp (sanitise (milliseconds), 0.0f, 30000.0f); }

void ahdsr_base::setHoldTime (float milliseconds) noexcept
{
    holdMs = std::clamp (sanitise (milliseconds), 0.0f, 30000.0f);
    // 10 ms at 44100 Hz are 441 samples.
    holdSamples = (float) (sampleRate / 1000.0 * holdMs);
}

void ahdsr_base::setDecayTime (float milliseconds) noexcept
{
    // At least 1 ms, whereas attack and hold may be 0.
    decayMs = std::clamp (sanitise (milliseconds), 1.0f, 30000.0f);
    decayCoef = exponentialCoefficient (decayMs);
    // The recursion settles at sustain - targetRatio, a little below the sustain level, so that it
    // gets there in finite time instead of creeping up to it.
    decayBase = (sustain - targetRatio) * (1.0f - decayCoef);
}

void ahdsr_base::setSustain (float gain) noexcept
{
    sustain = std::clamp (sanitise (gain), 0.0f, 1.0f);
    // The coefficient does not depend on the sustain level, so the base alone changes.
    decayBase = (sustain - targetRatio) * (1.0f - decayCoef);
}

void ahdsr_base::setReleaseTime (float milliseconds) noexcept
{
    releaseMs = std::clamp (sanitise (milliseconds), 1.0f, 30000.0f);
    releaseCoef = exponentialCoefficient (releaseMs);
    releaseBase = (1.0f - releaseCoef) * -targetRatio;
}

void ahdsr_base::setTargetRatio (float ratio) noexcept
{
    // The floor keeps the ratio above 0, since exponentialCoefficient() divides by it.
    targetRatio = std::max (sanitise (ratio), 1.0e-7f);
    releaseBase = sanitise ((1.0f - releaseCoef) * -targetRatio);
    decayBase = sanitise ((sustain - targetRatio) * (1.0f - decayCoef));
}

void ahdsr_base::setDecayCurve (float curve) noexcept
{
    decayCurve = std::clamp (sanitise (curve), 0.0f, 1.0f);
    // The ratio comes first, because both time setters derive their coefficients from it. Curve 1
    // gives 0.0001, and curve 0 ends at the floor of 1.0e-7, which falls more steeply at the
    // start.
    setTargetRatio (decayCurve * 0.0001f);
    setDecayTime (decayMs);
    setReleaseTime (releaseMs);
}

void ahdsr_base::setAttackCurve (float curve) noexcept
{
    attackCurve = std::clamp (sanitise (curve), 0.0f, 1.0f);

    // A base above 1 makes the attack start slowly and end steeply, one below 1 the reverse: curve
    // 1 gives 100, curve 0.25 gives 0.02 and curve 0 gives 0.01. The middle takes 1.2, close to a
    // straight line, as a base of 1 would be 0 / 0 in calculateStageCoefficient().
    if (attackCurve > 0.5001f)
        curveBase = (attackCurve - 0.5f) * 2.0f * 100.0f;
    else if (attackCurve >= 0.4999f)
        curveBase = 1.2f;
    else
        curveBase = 1.0f / ((1.0f - 2.0f * attackCurve) * 100.0f);

    curveBase = sanitise (curveBase);
}

void ahdsr_base::setSampleRate (double newSampleRate) noexcept
{
    // Written this way round, the test also turns away a rate that is no number; the old rate and
    // coefficients stay.
    if (! (newSampleRate > 0.0))
        return;

    // Stored before the setters below, which all convert with it or go on from its results. Voices
    // keep their own pairs until their setters are called.
    sampleRate = newSampleRate;
    setAttackTime (attackMs);

    // Counted in samples, so converted again: a hold would otherwise last its time at the old rate.
    setHoldTime (holdMs);
    setDecayTime (decayMs);
    setReleaseTime (releaseMs);
    setSustain (sustain);
}

//==============================================================================
void ahdsr_base::AhdsrState::setFactors (float attackTime, float decayTime, float sustainLevel, float releaseTime) noexcept
{
    // The time factors wait for the next call of the matching time setter, but tick() reads the
    // sustain factor at every sample.
    attackTimeFactor = clampedFactor (attackTime);
    decayTimeFactor = clampedFactor (decayTime);
    sustainFactor = clampedFactor (sustainLevel);
    releaseTimeFactor = clampedFactor (releaseTime);
}

void ahdsr_base::AhdsrState::setAttackTime (float milliseconds) noexcept
{
    const auto factor = clampedFactor (attackTimeFactor);

    // With a coefficient of 0 and a base of 1, the next attack step lands on 1 whatever the value
    // was.
    if (factor == 0.0f)
    {
        attackCoef = 0.0;
        attackBase = 1.0;
        return;
    }

    attackTime = factor == 1.0f ? milliseconds : factor * milliseconds;
    calculateStageCoefficient();
}

void ahdsr_base::AhdsrState::setDecayTime (float milliseconds) noexcept
{
    const auto factor = clampedFactor (decayTimeFactor), level = clampedFactor (sustainFactor);

    // The first decay step lands on this voice's sustain level.
    if (factor == 0.0f)
    {
        decayTime = milliseconds;
        decayCoef = 0.0f;
        decayBase = std::clamp (sanitise (level * envelope->sustain), 0.0f, 1.0f);
    }
    else if (factor != 1.0f)
    {
        decayTime = factor * milliseconds;
        calculateDecayCoefficient();
    }
    else if (level != 1.0f)
    {
        decayTime = envelope->decayMs;
        calculateDecayCoefficient();
    }
    else
    {
        // Nothing is modulated, so the shared pair is copied and no exponential is computed.
        decayTime = milliseconds;
        decayCoef = envelope->decayCoef;
        decayBase = envelope->decayBase;
    }
}

void ahdsr_base::AhdsrState::setReleaseTime (float milliseconds) noexcept
{
    const auto factor = clampedFactor (releaseTimeFactor);

    // A factor of 0 makes the time 0 and the coefficient 0, so the release ends at its first
    // sample for a target ratio below 0.001.
    if (factor != 1.0f)
    {
        releaseTime = factor * milliseconds;
        calculateReleaseCoefficient();
    }
    else
    {
        releaseTime = milliseconds;
        releaseCoef = envelope->releaseCoef;
        releaseBase = envelope->releaseBase;
    }
}

void ahdsr_base::AhdsrState::calculateStageCoefficient() noexcept
{
    if (attackTime < 1.0f)
    {
        attackCoef = 0.0;
        attackBase = 1.0;
        return;
    }

    // In double precision: single-precision steps would reach the level a few samples early.
    const auto base = (double) envelope->curveBase;
    // The increments grow by attackCoef each step, and over the whole attack by the curve base.
    // Starting from 0, their sum is the attack level: with 2 samples and a base of 100, attackCoef
    // is 10 and attackBase 9 / 99, which gives 0.0909 and then 1.
    const auto numSamples = envelope->sampleRate * (double) attackTime / 1000.0;
    attackCoef = std::pow (base, 1.0 / numSamples);
    attackBase = (attackCoef - 1.0) / (base - 1.0) * (double) attackLevel;

    if (! std::isfinite (attackCoef) || ! std::isfinite (attackBase))
        attackCoef = attackBase = 0.0;
}

void ahdsr_base::AhdsrState::calculateDecayCoefficient() noexcept
{
    const auto ratio = envelope->targetRatio;
    decayCoef = std::clamp (sanitise (envelope->exponentialCoefficient (decayTime)), 0.0f, 1.0f);
    // The sustain factor is baked in here, so recompute after changing it; tick() compares with
    // the newly scaled level at once.
    decayBase = sanitise ((envelope->sustain * clampedFactor (sustainFactor) - ratio) * (1.0f - decayCoef));
}

void ahdsr_base::AhdsrState::calculateReleaseCoefficient() noexcept
{
    releaseCoef = std::clamp (sanitise (envelope->exponentialCoefficient (releaseTime)), 0.0f, 1.0f);
    releaseBase = sanitise ((1.0f - releaseCoef) * -envelope->targetRatio);
}

float ahdsr_base::AhdsrState::tick() noexcept
{
    const auto sustainLevel = clampedFactor (sustainFactor) * envelope->sustain;
    active = stage != Stage::Idle;

    // The stages fall through where one ends within the sample.
    switch (stage)
    {
        case Stage::Sustain: value = sustainLevel; break;

        case Stage::Retrigger:
            // The value is not reset, so a retriggered attack climbs from where the envelope
            // stands.
            stage = Stage::Attack;
            active = true;
            [[fallthrough]];

        case Stage::Attack:
            if (envelope->attackMs != 0.0f)
            {
                value = attackCoef * value + attackBase;

                // The steps reach the level exactly after the attack time, give or take the rounding of as many
                // steps, which lies far below one step.
                const auto reached = [this] (float level) { return value >= (double) level * (1.0 - 1.0e-9); };

                // A sustain level at or above the attack level leaves nothing to decay, so that
                // attack skips hold and decay and goes on to the sustain level.
                if (sustainLevel < attackLevel && reached (attackLevel))
                {
                    value = attackLevel;
                    holdCounter = 0;
                    stage = Stage::Hold;
                }
                else if (sustainLevel >= attackLevel && reached (sustainLevel))
                {
                    value = sustainLevel;
                    stage = Stage::Sustain;
                }

                break;
            }

            value = attackLevel;
            holdCounter = 0;
            stage = Stage::Hold;
            [[fallthrough]];

        case Stage::Hold:
            // After a timed attack, the sample that reached the level counts as the first of the
            // hold. With 441 hold samples, 440 follow here and the next starts the decay. A hold
            // of 0 decays within the same sample.
            if ((float) ++holdCounter < envelope->holdSamples)
            {
                value = attackLevel;
                break;
            }

            stage = Stage::Decay;
            [[fallthrough]];

        case Stage::Decay:
            if (envelope->decayMs == 0.0f)
            {
                stage = Stage::Sustain;
                value = sustainLevel;
            }
            else
            {
                value = decayCoef * value + decayBase;

                // Close enough to switch: the next sample sets the exact sustain level, a step of
                // less than 0.001 if that level stays put.
                if (std::abs (value - sustainLevel) >= 0.001f)
                    break;

                decayEndValue = (float) value;
                stage = Stage::Sustain;
            }

            // With nothing to sustain, the voice ends after its decay and needs no release.
            if (sustainLevel == 0.0f)
                stage = Stage::Idle;

            break;

        case Stage::Release:
            if (envelope->releaseMs != 0.0f)
                value = releaseCoef * value + releaseBase;

            // The release aims at -targetRatio, so it would pass through 0; it stops once it is
            // within 0.001.
            if (envelope->releaseMs == 0.0f || std::abs (value) < 0.001f)
            {
                value = 0.0f;
                stage = Stage::Idle;
            }

            break;

        case Stage::Idle: break;
    }

    // Set again after the switch, so that the flag drops in the very sample that ends the voice.
    active = stage != Stage::Idle;
    const auto result = sanitise ((float) value);

    // Clears the stored value too, or one that is no number would feed back through the recursion
    // for good.
    if (result == 0.0f)
        value = 0.0;

    return result;
}

float ahdsr_base::AhdsrState::getUIPosition (double elapsedMilliseconds) const noexcept
{
    if (stage == Stage::Idle)
        return -1.0f;

    if (stage == Stage::Sustain)
        return 3.0f;

    const auto length = [this]() -> double
    {
        switch (stage)
        {
            case Stage::Hold: return envelope->holdMs;
            case Stage::Decay: return decayTime;
            case Stage::Release: return releaseTime;
            default: return attackTime;
        }
    }();

    // The numbering of Stage is part of the result: 50 ms into a decay of 200 ms gives 2.25. A
    // stage without length gives its bare number.
    return (float) ((int) stage) + (length != 0.0 ? (float) (elapsedMilliseconds / length) : 0.0f);
}
} // namespace nodalis::envelope::pimpl
