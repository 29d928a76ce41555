#pragma once

#include "core/controller/automation/MPEData.h"
#include "core/processors/data/LookupTableProcessor.h"
#include "core/processors/modulators/EnvelopeModulator.h"
#include "dsp/Smoother.h"
#include "modules/DeferredAttributes.h"

namespace vexa
{
/** Turns one MPE gesture into a smoothed value for each voice. A voice follows the gesture of the MIDI channel on which its
    note started, so that the expression of one finger reaches only the voices of its note. It acts only while MPE is on
    and it is in the controller's MPE list; otherwise it is bypassed.
*/
class MPEModulator final : public EnvelopeModulator, public LookupTableProcessor, public MidiControllerAutomationHandler::MPEData::Client
{
public:
    static constexpr auto typeId = "MPEModulator";

    enum Parameters
    {
        GestureCC = EnvelopeModulator::numParameters,
        SmoothingTime,
        DefaultValue,
        SmoothedIntensity,
        numTotalParameters
    };

    enum class Gesture
    {
        None = 0,
        Press,
        Slide,
        Glide,
        Stroke,
        Lift
    };

    /** In monophonic mode, the last value of each channel, of which one stands for all. */
    struct MonophonicGestureState
    {
        /** Stores the channel's value and returns the combined one: the highest press or slide, the glide farthest from
            the centre. Other gestures store nothing and give 1.
        */
        float combine (Gesture, int channel, float value) noexcept;
        void reset() noexcept;

        std::array<float, 16> press {}, slide {}, glide { initialGlide() };

    private:
        static constexpr std::array<float, 16> initialGlide()
        {
            std::array<float, 16> centred {};
            centred.fill (0.5f);
            return centred;
        }
    };

    struct MPEState final : ModulatorState
    {
        using ModulatorState::ModulatorState;

        int midiChannel = -1;
        bool isActive = false, isReleasedAtZero = false;
        Smoother smoother;
        float target = 0.0f, lastValue = 0.0f;
    };

    MPEModulator (MainController*, const juce::String& id, int numVoices, Mode);
    ~MPEModulator() override;

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "A modulator that uses MPE messages to create a polyphonic modulation signal."; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float value) override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void handleVexaEvent (const VexaEvent&) override;

    float startVoice (int voiceIndex) override;
    void stopVoice (int voiceIndex) override;
    void reset (int voiceIndex) override;
    bool isPlaying (int voiceIndex) const override;
    void calculateBlock (int startSample, int numSamples) override;

    /** The one monophonic state in monophonic mode; null for an index beyond the voices. */
    MPEState* getVoiceState (int voiceIndex);
    const MPEState* getVoiceState (int voiceIndex) const;

    void setSmoothingTime (float milliseconds);
    Gesture getGesture() const noexcept { return (Gesture) gesture.load(); }

    void resetToDefault() override;
    void mpeModeChanged (bool isEnabled) override;
    void mpeModulatorAssigned (Processor*, bool wasAssigned) override;
    void mpeDataReloaded() override {}

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

private:
    std::unique_ptr<ModulatorState> createSubclassedState (int voiceIndex) const override;
    void resetAllVoices() noexcept;
    void setGestureAxisText();
    bool removeFromActive (MPEState*) noexcept;

    MidiControllerAutomationHandler::MPEData& getMpeData() const;

    std::atomic<int> gesture { (int) Gesture::Press };
    std::atomic<float> defaultValue { 0.0f }, smoothingTime { 0.0f }, smoothedIntensity { 1.0f };
    std::atomic<bool> mpeEnabled { false };

    /** The gesture changes the table's axis text, under the table's lock. */
    DeferredAttributes deferred { *this, numTotalParameters };

    int lastNoteOnChannel = 1, monophonicVoiceCounter = 0;
    float strikeValue = 0.0f;

    /** The states that events may move; the count stops at 255. */
    std::array<MPEState*, 256> activeStates {};
    int numActiveStates = 0;

    MonophonicGestureState channelValues;
};
} // namespace vexa
