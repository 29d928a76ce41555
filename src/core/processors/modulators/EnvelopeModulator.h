#pragma once

#include "core/processors/modulators/Modulator.h"
#include "core/processors/modulators/TimeModulation.h"
#include "core/processors/modulators/VoiceModulation.h"

#include <bitset>

namespace vexa
{
/** Renders a stream of values for each voice, or one for all of them in monophonic mode. */
class EnvelopeModulator : public Modulator, public VoiceModulation, public TimeModulation
{
public:
    /** A concrete envelope's attributes follow these. */
    enum Parameters
    {
        Monophonic = 0,
        Retrigger,
        numParameters
    };

    /** What an envelope remembers of one voice. */
    struct ModulatorState
    {
        explicit ModulatorState (int index) noexcept : voiceIndex (index) {}
        virtual ~ModulatorState() = default;

        /** -1 for the monophonic state. */
        const int voiceIndex;
    };

    EnvelopeModulator (MainController*, const juce::String& id, int numVoices, Mode);

    /** A voice ends when an envelope of its gain chain says no. */
    virtual bool isPlaying (int voiceIndex) const = 0;
    virtual void reset (int /*voiceIndex*/) {}

    float startVoice (int /*voiceIndex*/) override { return 1.0f; }
    void stopVoice (int /*voiceIndex*/) override {}

    bool isMonophonic() const noexcept { return monophonic; }

    /** Whether a further key restarts a monophonic envelope that is running. */
    bool shouldRetrigger() const noexcept { return retrigger; }

    /** Counted in monophonic mode only. */
    int getNumPressedKeys() const noexcept { return (int) pressedKeys.count(); }

    void handleVexaEvent (const VexaEvent&) override;
    bool isPlotted() const override { return isMonophonic() || getCurrentVoice() == getLastStartedVoice(); }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override { return index == Retrigger ? 1.0f : 0.0f; }
    void setInternalAttribute (int index, float value) override;

    juce::Path getSymbol() const override;
    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

protected:
    virtual std::unique_ptr<ModulatorState> createSubclassedState (int voiceIndex) const = 0;

    /** A concrete envelope calls this in its constructor. */
    void createStates();

    /** The voice's own state, or in monophonic mode the one that all voices share. */
    template <typename State>
    State& getState (int voiceIndex) const noexcept
    {
        return static_cast<State&> (isMonophonic() ? *monophonicState : *states[(size_t) voiceIndex]);
    }

    std::vector<std::unique_ptr<ModulatorState>> states;
    std::unique_ptr<ModulatorState> monophonicState;

private:
    std::atomic<bool> monophonic { false }, retrigger { true };
    std::bitset<128> pressedKeys;

    JUCE_DECLARE_WEAK_REFERENCEABLE (EnvelopeModulator)
};
} // namespace vexa
