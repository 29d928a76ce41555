#pragma once

#include "core/services/presets/CustomAutomationData.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vexa
{
/** One automation slot of a script's own data model as a host parameter. */
class CustomAutomationParameter final : public juce::AudioProcessorParameterWithID, private juce::Timer
{
public:
    explicit CustomAutomationParameter (CustomAutomationData::Ptr);
    ~CustomAutomationParameter() override { stopTimer(); }

    float getValue() const override;
    void setValue (float normalisedValue) override;
    float getDefaultValue() const override { return defaultValue; }
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String&) const override;

private:
    /** A slot changes on any thread, so the host is told from here. */
    void timerCallback() override;
    float toNormalised (float value) const;

    const CustomAutomationData::Ptr slot;
    const float defaultValue;
    std::atomic<float> valueKnownToHost;
};
} // namespace vexa
