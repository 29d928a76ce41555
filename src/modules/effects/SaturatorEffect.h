#pragma once

#include "core/processors/effects/MasterEffectProcessor.h"

namespace vexa
{
/** A rational soft clip between two gains, whose amount its modulation chain moves, mixed with the dry signal. */
class SaturatorEffect final : public MasterEffectProcessor
{
public:
    static constexpr auto typeId = "Saturator";

    enum Parameters
    {
        Saturation = 0,
        WetAmount,
        PreGain,
        PostGain,
        numParameters
    };

    SaturatorEffect (MainController*, const juce::String& id);

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "deprecated"; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override { return index == WetAmount ? 1.0f : 0.0f; }
    void setInternalAttribute (int index, float value) override;

    bool hasTail() const override { return false; }
    void applyEffect (juce::AudioSampleBuffer&, int startSample, int numSamples) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

private:
    /** k' of the curve for an amount, which is kept within 0 and 0.999: below 0 the curve would divide by zero. */
    static float curveCoefficient (float amount) noexcept;

    std::atomic<float> saturation { 0.0f }, wet { 1.0f }, dry { 0.0f }, preGain { 1.0f }, postGain { 1.0f };
    std::atomic<float> coefficient { 0.0f };
};
} // namespace vexa
