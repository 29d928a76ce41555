/*
 * Declares a modulator that keeps one smoothed value for all voices, with switches and the last
 * input held in atomics beside it. Apart from the type name and description, the only behaviour
 * defined here is the reaction to a change of MPE mode.
 */
#pragma once

#include "core/controller/automation/MPEData.h"
#include "core/processors/data/LookupTableProcessor.h"
#include "core/processors/modulators/TimeVariantModulator.h"
#include "modules/modulators/SmoothedTarget.h"

namespace vexa
{
/** Follows the pitch wheel, through an optional table and inversion, smoothed. With MPE on, only channel 1 moves it. */
class PitchwheelModulator final : public TimeVariantModulator,
                                  public LookupTableProcessor,
                                  private MidiControllerAutomationHandler::MPEData::Listener
{
public:
    static constexpr auto typeId = "PitchWheel";

    enum Parameters
    {
        Inverted = 0,
        UseTable,
        SmoothTime,
        numParameters
    };

    PitchwheelModulator (MainController*, const juce::String& id, Mode);
    ~PitchwheelModulator() override;

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "Creates a monophonic modulation signal from the pitch-wheel"; }

    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float value) override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void handleVexaEvent (const VexaEvent&) override;
    void calculateBlock (int startSample, int numSamples) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

private:
    // Only stores the flag. The smoothed value and the last input stay as they are when MPE is
    // switched.
    void mpeModeChanged (bool isEnabled) override { mpeEnabled = isEnabled; }

    std::atomic<bool> inverted { false }, useTable { false }, mpeEnabled { false };
    std::atomic<float> lastInput { 0.5f };
    // Target and current value both start at 0.5, as does lastInput, so there is nothing to glide
    // to before the first input. The smoothing time starts at 200 ms.
    SmoothedTarget value { 0.5f, 200.0f };
};
} // namespace vexa
