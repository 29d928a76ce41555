#pragma once

#include "core/processors/data/ProcessorWithExternalData.h"
#include "core/processors/modulators/EnvelopeModulator.h"
#include "core/processors/modulators/ModChainList.h"
#include "data/ring/ShapeProperties.h"
#include "dsp/envelopes/AhdsrBase.h"

namespace vexa
{
/** The five-stage envelope: attack, hold, decay, sustain and release, with an attack level and two curves. Five internal
    chains of voice-start modulators scale the times and the levels of each voice. Its display buffer holds its settings.

    The settings and coefficients live in the core that the envelope node shares; each voice runs one state of it.
*/
class AhdsrEnvelope final : public EnvelopeModulator,
                            public ProcessorWithSingleStaticExternalData,
                            public SimpleRingBuffer::WriterBase,
                            public AhdsrRingBufferProperties::Source
{
public:
    static constexpr auto typeId = "AHDSR";

    using Core = nodalis::envelope::pimpl::ahdsr_base;
    using Stage = Core::Stage;

    enum Parameters
    {
        Attack = EnvelopeModulator::numParameters,
        AttackLevel,
        Hold,
        Decay,
        Sustain,
        Release,
        AttackCurve,
        DecayCurve,
        EcoMode,
        numTotalParameters
    };

    enum InternalChains
    {
        AttackTimeChain = 0,
        AttackLevelChain,
        DecayTimeChain,
        SustainLevelChain,
        ReleaseTimeChain,
        numInternalChains
    };

    AhdsrEnvelope (MainController*, const juce::String& id, int numVoices, Mode);
    ~AhdsrEnvelope() override;

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "A envelope modulator with five states"; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float value) override;

    int getNumChildProcessors() const override { return numInternalChains; }
    int getNumInternalChains() const override { return numInternalChains; }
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

    std::array<float, AhdsrRingBufferProperties::numSlots> getDisplayValues() const override { return core.getDisplayValues(); }

    /** The stage of a voice, or of the shared state in monophonic mode. */
    Stage getStage (int voiceIndex) const noexcept;
    Stage getDisplayedStage() const noexcept { return displayedStage; }
    int getBlocksBetweenDisplayUpdates() const noexcept { return blocksBetweenUpdates; }

private:
    struct State;

    std::unique_ptr<ModulatorState> createSubclassedState (int voiceIndex) const override;
    void referenceShared (DataType, int index) override;
    void attachDisplay();
    void restart (State&, int voiceIndex);
    void updateDisplay (const Core::AhdsrState&);

    Core core;
    ModChainList modChains;

    std::atomic<Stage> displayedStage { Stage::Idle };
    double displayedStageStart = 0.0;
    int blocksBetweenUpdates = 1, blockCounter = 0;
};
} // namespace vexa
