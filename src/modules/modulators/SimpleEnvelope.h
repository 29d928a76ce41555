#pragma once

#include "core/processors/modulators/EnvelopeModulator.h"
#include "core/processors/modulators/ModChainList.h"

namespace vexa
{
/** Rises to 1 over the attack time, holds it while the note is held, and falls to 0 over the release time, in straight
    lines or along exponential curves. An internal chain scales the attack time of each voice. It is the default envelope
    of every sound generator.
*/
class SimpleEnvelope final : public EnvelopeModulator
{
public:
    static constexpr auto typeId = "SimpleEnvelope";

    enum Parameters
    {
        Attack = EnvelopeModulator::numParameters,
        Release,
        LinearMode,
        numTotalParameters
    };

    enum class Stage
    {
        Attack = 0,
        Sustain,
        Retrigger,
        Release,
        Idle
    };

    SimpleEnvelope (MainController*, const juce::String& id, int numVoices, Mode);

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "The most simple envelope (only attack and release)."; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float value) override;

    int getNumChildProcessors() const override { return 1; }
    int getNumInternalChains() const override { return 1; }
    Processor* getChildProcessor (int index) const override { return index == 0 ? modChains.getChain (0) : nullptr; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void handleVexaEvent (const VexaEvent&) override;

    float startVoice (int voiceIndex) override;
    void stopVoice (int voiceIndex) override;
    void reset (int voiceIndex) override;
    bool isPlaying (int voiceIndex) const override;
    void calculateBlock (int startSample, int numSamples) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

    /** For the display and for tests: the stage of a voice, or of the shared state in monophonic mode. */
    Stage getStage (int voiceIndex) const noexcept;

private:
    struct State;

    std::unique_ptr<ModulatorState> createSubclassedState (int voiceIndex) const override;
    void updateReleaseRates() noexcept;
    void setAttackRates (State&, float attackMilliseconds) const noexcept;
    float tick (State&) const noexcept;

    std::atomic<float> attackTime { 5.0f }, releaseTime { 10.0f };
    std::atomic<bool> linearMode { true };
    float releaseStep = 1.0f, releaseCoef = 0.0f, releaseOffset = 1.0f;
    ModChainList modChains;
};
} // namespace vexa
