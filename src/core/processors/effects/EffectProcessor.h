#pragma once

#include "core/processors/modulators/ModChainList.h"

namespace vexa
{
/** A module that changes audio. Concrete ones derive from MasterEffectProcessor, MonophonicEffectProcessor or VoiceEffectProcessor.

    An effect's constructor adds its parameter ids and its modChains, and ends with finaliseModChains(). The chains are its children.
*/
class EffectProcessor : public Processor
{
public:
    EffectProcessor (MainController*, const juce::String& id, int numVoices);

    /** Whether it goes on sounding after its input has stopped. */
    virtual bool hasTail() const = 0;
    bool isTailActive() const noexcept { return tailActive; }

    /** The output has just been cut off, so whatever still rings inside the effect should be cleared. */
    virtual void voicesKilled() {}

    /** Whether it may be skipped after half a second of silence. */
    virtual bool isSuspendedOnSilence() const { return false; }
    virtual bool isCurrentlySuspended() const { return false; }

    /** The pass that every effect of a chain gets once for each range of a block, with the summed voices. */
    virtual void renderAllChains (juce::AudioSampleBuffer&, int startSample, int numSamples) = 0;
    virtual void handleVexaEvent (const VexaEvent& event) { modChains.handleVexaEvent (event); }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    juce::Colour getColour() const override { return juce::Colour (0xff3a6666); }

    int getNumChildProcessors() const override { return modChains.size(); }
    int getNumInternalChains() const override { return modChains.size(); }
    Processor* getChildProcessor (int index) const override { return modChains.getChain (index); }

protected:
    /** Monophonic and voice effects read their modulation once for each slice of this many samples. */
    static constexpr int sliceLength = 64;

    template <typename Function>
    static void forEachSlice (int startSample, int numSamples, Function&& function)
    {
        for (int offset = 0; offset < numSamples; offset += sliceLength)
            function (startSample + offset, std::min (sliceLength, numSamples - offset));
    }

    void finaliseModChains();
    void renderModulationChains (int startSample, int numSamples) { modChains.renderSingleVoice (startSample, numSamples); }

    ModChainList modChains;
    std::atomic<bool> tailActive { false };
    int silenceThresholdBlocks = 86;
    bool isInSendContainer = false;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (EffectProcessor)
};
} // namespace vexa
