#pragma once

#include "core/processors/Chain.h"
#include "core/processors/ProcessorList.h"
#include "core/processors/effects/MasterEffectProcessor.h"
#include "core/processors/effects/MonophonicEffectProcessor.h"
#include "core/processors/effects/VoiceEffectProcessor.h"

namespace vexa
{
/** The effects of a sound generator. Its children are the voice effects, then the monophonic ones, then the master effects. */
class EffectProcessorChain final : public Processor, public Chain
{
public:
    EffectProcessorChain (Processor* owner, const juce::String& id, int numVoices);
    ~EffectProcessorChain() override;

    /** For an owner without voices. Call this before effects are added. */
    void setRenderVoiceChainsInPreRender (bool shouldRender) noexcept { renderVoiceChainsInPreRender = shouldRender; }

    //==============================================================================
    // The passes of a block, in their order. Audio thread.

    void preRenderCallback (int startSample, int numSamples);
    void renderVoice (int voiceIndex, juce::AudioSampleBuffer&, int startSample, int numSamples);

    /** Runs the monophonic effects, and the modulation of the master effects. */
    void renderNextBlock (juce::AudioSampleBuffer&, int startSample, int numSamples);
    void renderMasterEffects (juce::AudioSampleBuffer&);

    void handleVexaEvent (const VexaEvent&);
    void startVoice (int voiceIndex, const VexaEvent&);
    void stopVoice (int voiceIndex);
    void resetVoice (int voiceIndex);
    bool hasTailingVoiceEffects() const;

    //==============================================================================
    /** If a master effect has a tail, they all fade out, and 120 ms later they come back empty. */
    void killMasterEffects();
    bool isKillTailRunning() const noexcept { return tailSamplesRemaining > 0; }

    /** Ends a kill tail now. */
    void resetMasterEffects();
    void updateSoftBypassState();

    //==============================================================================
    juce::Identifier getType() const override { return "EffectChain"; }
    juce::String getName() const override { return "FX Chain"; }
    juce::String getDescription() const override { return "chain"; }
    juce::Colour getColour() const override { return juce::Colour (0xff3a6666); }
    float getAttribute (int) const override { return 1.0f; }
    void setInternalAttribute (int, float) override {}
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    Handler* getHandler() override { return &handler; }
    int getNumChildProcessors() const override { return handler.getNumProcessors(); }
    Processor* getChildProcessor (int index) const override { return handler.getProcessor (index); }

private:
    class EffectChainHandler final : public Handler
    {
    public:
        explicit EffectChainHandler (EffectProcessorChain& owner) : chain (owner) {}

        Processor* add (std::unique_ptr<Processor>, Processor* siblingToInsertBefore) override;
        std::unique_ptr<Processor> release (Processor*) override;
        Processor* getProcessor (int index) const override;
        int getNumProcessors() const override { return chain.allEffects.size(); }

        /** Only master effects move: one swaps places with the one that is delta away. */
        void moveProcessor (Processor*, int delta) override;

    private:
        friend class EffectProcessorChain;
        EffectProcessorChain& chain;
    };

    Processor& owner;
    EffectChainHandler handler { *this };
    ProcessorList<EffectProcessor> allEffects;
    juce::Array<VoiceEffectProcessor*> voiceEffects;
    juce::Array<MonophonicEffectProcessor*> monoEffects;
    juce::Array<MasterEffectProcessor*> masterEffects;

    bool renderVoiceChainsInPreRender = false;
    std::atomic<int> tailLength { 22050 }, tailSamplesRemaining { 0 };
};
} // namespace vexa
