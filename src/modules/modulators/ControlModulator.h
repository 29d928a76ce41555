/*
 * Declares a modulator whose event handler and block renderer meet in one smoothed value: events
 * set its target, and rendering moves towards it. The settings are atomic, and changes of the MPE
 * mode arrive through a private listener.
 */
#pragma once

#include "core/controller/automation/MPEData.h"
#include "core/processors/data/LookupTableProcessor.h"
#include "core/processors/modulators/TimeVariantModulator.h"
#include "modules/modulators/SmoothedTarget.h"

namespace vexa
{
/** Follows one MIDI controller, the channel pressure or the pitch wheel, through an optional table, smoothed. */
class ControlModulator final : public TimeVariantModulator,
                               public LookupTableProcessor,
                               private MidiControllerAutomationHandler::MPEData::Listener
{
public:
    static constexpr auto typeId = "MidiController";
    // MIDI controllers end at 127, so these two values let one number select the pressure or the
    // pitch wheel as well.
    static constexpr int channelPressureNumber = 128, pitchWheelNumber = 129;

    // The values index the ids registered in the constructor, so both orders have to change
    // together.
    enum Parameters
    {
        Inverted = 0,
        UseTable,
        ControllerNumber,
        SmoothTime,
        DefaultValue,
        numParameters
    };

    ControlModulator (MainController*, const juce::String& id, Mode);
    ~ControlModulator() override;

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "Creates a modulation signal from MIDI-CC messages."; }

    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float value) override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void handleVexaEvent (const VexaEvent&) override;
    void calculateBlock (int startSample, int numSamples) override;

    /** The next controller, pressure or pitch-wheel event chooses what it follows. */
    void enableLearnMode() noexcept { learnMode = true; }
    // Goes back to false as soon as a fitting event has been taken.
    bool isLearning() const noexcept { return learnMode; }

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

private:
    // Only stores the mode; handleVexaEvent applies it from the next event on.
    void mpeModeChanged (bool isEnabled) override { mpeEnabled = isEnabled; }

    // Atomic so that they can be set on one thread while another handles events or renders.
    std::atomic<bool> inverted { false }, useTable { false }, learnMode { false }, mpeEnabled { false };
    std::atomic<int> controllerNumber { 1 };
    std::atomic<float> defaultValue { 0.0f }, lastInput { 0.0f };
    SmoothedTarget value;
};
} // namespace vexa
