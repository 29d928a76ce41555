#pragma once

#include "modules/synths/ModulatorSynthGroup.h"

namespace vexa
{
/** One voice of a group: it starts the voices of the group's children, renders each unison copy of them, and mixes them.
    Audio thread, but for forgetChildren().
*/
class ModulatorSynthGroup::GroupVoice final : public ModulatorSynthVoice
{
public:
    explicit GroupVoice (ModulatorSynthGroup* owner) : ModulatorSynthVoice (owner), group (*owner) { random.setSeedRandomly(); }

    bool canPlaySound (juce::SynthesiserSound*) override { return true; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void startNote (int noteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheel) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void checkRelease() override;
    void resetVoice() override;
    void calculateBlock (int startSample, int numSamples) override;

    /** Kills the child voices too. */
    void killWithChildren() noexcept;

    int getNumChildVoices() const noexcept;

    /** Not for the audio thread: the group calls this under the audio lock before a child goes. */
    void forgetChildren();

    float unisonPitchFactor = 1.0f, unisonGain = 1.0f, unisonLeftGain = 1.0f, unisonRightGain = 1.0f;

    /** Sets the pitch and the placement of one unison copy. */
    void computeUnisonParameters (int unisonIndex) noexcept;

private:
    using Slot = UnorderedStack<ModulatorSynthVoice*, maxChildVoicesPerSlot>;

    ModulatorSynthVoice* startChild (ModulatorSynth& child, int unisonIndex, bool isModulator);
    void resetChildVoice (ModulatorSynthVoice& childVoice);
    void dropEndedChildVoices() noexcept;
    void forgetChildVoice (const ModulatorSynthVoice& childVoice) noexcept;

    /** The group's own pitch modulation, without the note's detune, which the child voices take from the event themselves.
        A pitch fade moves the group's pitch, so it reaches the child voices through this factor.
    */
    double getGroupPitchFactor() const noexcept
    {
        const auto noteFactor = getCurrentEvent().getPitchFactor();
        return noteFactor != 0.0 ? uptimeDelta / noteFactor : uptimeDelta;
    }

    /** Runs a child voice's modulation with the group's pitch on top, and renders it. */
    void renderChildVoice (ModulatorSynth& child, ModulatorSynthVoice& childVoice, int startSample, int numSamples, double pitchFactor);

    void finishChildVoice (ModulatorSynthVoice& childVoice, int startSample, int numSamples);
    void mixChildVoice (const ModulatorSynthVoice& childVoice, float leftGain, float rightGain, int startSample, int numSamples,
                        bool& first);

    /** Renders the voices of one child in one unison copy. The carrier's pitch also follows the modulator. */
    void renderCopy (ModulatorSynth& child, int unisonIndex, int startSample, int numSamples, bool& first, bool isCarrier);

    void applyModulatorToCarrier (ModulatorSynth& carrier, int startSample, int numSamples);
    void renderChildren (int startSample, int numSamples);
    void renderFrequencyModulation (int startSample, int numSamples);

    ModulatorSynthGroup& group;
    std::array<Slot, maxUnisonVoices> slots;
    std::bitset<maxNumVoices> activeChildVoices;
    std::array<bool, maxNumChildren> plays {};
    ModulatorSynthVoice* modulatorVoice = nullptr;
    juce::Random random;

    float detuneModValue = 1.0f, spreadModValue = 1.0f;
    int unisonVoiceAmount = 1;
    bool fmActive = false;

    std::vector<float> fmModulation, carrierPitch;
};
} // namespace vexa
