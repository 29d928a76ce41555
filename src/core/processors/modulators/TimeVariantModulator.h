#pragma once

#include "core/processors/modulators/Modulator.h"
#include "core/processors/modulators/TimeModulation.h"

namespace vexa
{
/** Renders one stream of values that all voices share. */
class TimeVariantModulator : public Modulator, public TimeModulation
{
public:
    TimeVariantModulator (MainController*, const juce::String& id, Mode);

    /** The chain's value at the start of the last block, just after this modulator was applied. Any thread. */
    float getLastValue() const noexcept { return lastValue.load (std::memory_order_relaxed); }
    void setLastValue (float value) noexcept { lastValue.store (value, std::memory_order_relaxed); }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    juce::Path getSymbol() const override;
    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

private:
    std::atomic<float> lastValue;
};
} // namespace vexa
