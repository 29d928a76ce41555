#pragma once

#include "core/processors/data/LookupTableProcessor.h"
#include "core/processors/modulators/EnvelopeModulator.h"
#include "core/processors/modulators/ModChainList.h"

namespace vexa
{
/** An envelope whose attack and release are drawn as tables: the attack table runs once over the attack time, then the
    envelope holds 1; the release table runs over the release time, scaled by where the release began. Two chains scale
    the two times of each voice.
*/
class TableEnvelope final : public EnvelopeModulator, public LookupTableProcessor
{
public:
    static constexpr auto typeId = "TableEnvelope";

    enum Parameters
    {
        Attack = EnvelopeModulator::numParameters,
        Release,
        numTotalParameters
    };

    enum class Phase
    {
        Attack = 0,
        Sustain,
        RetriggerGlide,
        Release,
        Idle
    };

    enum TableIndex
    {
        AttackTable = 0,
        ReleaseTable
    };

    TableEnvelope (MainController*, const juce::String& id, int numVoices, Mode, float attackMs = 20.0f, float releaseMs = 20.0f);

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "A Envelope that uses two Tables for the attack and release time."; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float value) override;

    int getNumChildProcessors() const override { return 2; }
    int getNumInternalChains() const override { return 2; }
    Processor* getChildProcessor (int index) const override { return modChains.getChain (index); }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void handleVexaEvent (const VexaEvent&) override;

    float startVoice (int voiceIndex) override;
    void stopVoice (int voiceIndex) override;
    void reset (int voiceIndex) override;
    bool isPlaying (int voiceIndex) const override;
    void calculateBlock (int startSample, int numSamples) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

    Phase getPhase (int voiceIndex) const noexcept;

private:
    struct State;

    std::unique_ptr<ModulatorState> createSubclassedState (int voiceIndex) const override;
    float step (State&) noexcept;
    float stepFor (float milliseconds) const noexcept;
    void updateRulers (const State&);

    std::atomic<float> attackTime, releaseTime, attackStep { 1.0f }, releaseStep { 1.0f };
    int updateInterval = 1, blockCounter = 0;
    ModChainList modChains;
};
} // namespace vexa
