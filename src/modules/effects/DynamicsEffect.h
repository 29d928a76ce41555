/*
 * Declares a stereo dynamics chain whose settings live in two places: the switches are atomics
 * here, the thresholds and times sit inside the three processors. Attribute calls write both, and
 * applyEffect() reads them while it runs and writes the meters back. The make-up gains are derived
 * values, kept ready for the audio code by updateMakeUpGains().
 */
#pragma once

#include "core/processors/effects/MasterEffectProcessor.h"
#include "dsp/dynamics/Dynamics.h"

namespace vexa
{
/** A gate, a compressor and a look-ahead limiter in series, each switched on by itself, with meters and make-up gains. */
class DynamicsEffect final : public MasterEffectProcessor
{
public:
    static constexpr auto typeId = "Dynamics";

    // The numbers are the attribute indexes and match the order of the names given in the
    // constructor, so a new entry needs its name at the same place.
    enum Parameters
    {
        GateEnabled = 0,
        GateThreshold,
        GateAttack,
        GateRelease,
        GateReduction,
        CompressorEnabled,
        CompressorThreshold,
        CompressorRatio,
        CompressorAttack,
        CompressorRelease,
        CompressorReduction,
        CompressorMakeup,
        LimiterEnabled,
        LimiterThreshold,
        LimiterAttack,
        LimiterRelease,
        LimiterReduction,
        LimiterMakeup,
        numParameters
    };

    DynamicsEffect (MainController*, const juce::String& id);

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "A general purpose dynamics processor based on chunkware's SimpleCompressor"; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float value) override;

    bool hasTail() const override { return false; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void applyEffect (juce::AudioSampleBuffer&, int startSample, int numSamples) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

private:
    void updateMakeUpGains() noexcept;
    void runLimiter (float* left, float* right, int numSamples) noexcept;

    Gate gate;
    Compressor compressor;
    Limiter limiter;

    std::atomic<bool> gateOn { false }, compressorOn { false }, limiterOn { false }, limiterFadePending { false },
        compressorMakeUpOn { false }, limiterMakeUpOn { false };
    std::atomic<float> gateMeter { 0.0f }, compressorMeter { 0.0f }, limiterMeter { 0.0f };
    // Linear factors, not decibels; 1 leaves the level as it is and stands for a make-up that is
    // switched off.
    std::atomic<float> compressorMakeUp { 1.0f }, limiterMakeUp { 1.0f };
};
} // namespace vexa
