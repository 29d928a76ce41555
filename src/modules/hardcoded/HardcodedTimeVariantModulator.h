#pragma once

#include "core/processors/modulators/TimeVariantModulator.h"
#include "modules/hardcoded/HardcodedSwappableEffect.h"

namespace vexa
{
/** Modulates by what a compiled network of one channel makes of silence. Without such a network it has no effect. */
class HardcodedTimeVariantModulator final : public HardcodedModule<TimeVariantModulator>
{
public:
    static constexpr auto typeId = "Hardcoded Timevariant Modulator";

    HardcodedTimeVariantModulator (MainController*, const juce::String& id, Mode);

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "Atime variant modulator wrapper around a compiled DSP network"; }

    void handleVexaEvent (const VexaEvent&) override;
    void calculateBlock (int startSample, int numSamples) override;

private:
    float getNeutralValue() const noexcept;
};
} // namespace vexa
