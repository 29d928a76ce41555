#pragma once

#include "base/events/MidiChannelFilter.h"
#include "core/controller/automation/MacroControlBroadcaster.h"
#include "core/processors/synths/ModulatorSynth.h"

namespace vexa
{
/** A container of sound generators, and the root of every tree.

    Its block is its effect chain run over the audio that it is given, after each child sound generator has added what it
    plays to that audio.
*/
class ModulatorSynthChain final : public ModulatorSynth, public MacroControlBroadcaster, public Chain
{
public:
    ModulatorSynthChain (MainController*, const juce::String& id, int numVoices);
    ~ModulatorSynthChain() override;

    /** The root processes the buffer in place, without its own gain or balance; a nested container adds to it as any
        generator does. The effects get the block's events after its audio.
    */
    void renderBlockWithModulators (juce::AudioSampleBuffer&, const VexaEventBuffer& events) override;

    /** On by default. Off, the block leaves the children out, for a caller that renders them itself, one by one. */
    void setRendersChildren (bool shouldRender) noexcept { rendersChildren = shouldRender; }

    /** Removes every module, and returns the attributes, the routing and the macros to their defaults. */
    void reset();

    /** Only the root's is consulted. */
    MidiChannelFilter& getChannelFilter() noexcept { return channelFilter; }

    const juce::String& getPackageName() const noexcept { return packageName; }
    void setPackageName (const juce::String& name) { packageName = name; }

    /** Without a handler to pass on, the container makes its own. */
    void setUseUniformVoiceHandler (bool shouldUse, UniformVoiceHandler* = nullptr) override;

    int getNumActiveVoices() const override;
    bool isActive() const override;
    void killAllVoices() override;
    void resetAllVoices() override;
    void createDefaultEnvelope() override {}
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    juce::Identifier getType() const override { return "SynthChain"; }
    juce::String getDescription() const override { return "A container for other Sound generators."; }

    Handler* getHandler() override { return &handler; }
    int getNumChildProcessors() const override { return numInternalChains + synths.size(); }
    Processor* getChildProcessor (int index) const override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

    void numSourceChannelsChanged() override;
    void numDestinationChannelsChanged() override {}

private:
    class ModulatorSynthChainHandler final : public Handler
    {
    public:
        explicit ModulatorSynthChainHandler (ModulatorSynthChain& owner) : chain (owner) {}

        Processor* add (std::unique_ptr<Processor>, Processor* siblingToInsertBefore) override;
        std::unique_ptr<Processor> release (Processor*) override;
        Processor* getProcessor (int index) const override { return chain.synths[index]; }
        int getNumProcessors() const override { return chain.synths.size(); }

    private:
        friend class ModulatorSynthChain;
        ModulatorSynthChain& chain;
    };

    void renderInPlace (juce::AudioSampleBuffer&, const VexaEventBuffer& events);
    const VexaEventBuffer& filterChannels (const VexaEventBuffer&) noexcept;

    ModulatorSynthChainHandler handler { *this };
    ProcessorList<ModulatorSynth> synths;
    std::unique_ptr<UniformVoiceHandler> ownVoiceHandler;

    MidiChannelFilter channelFilter;
    VexaEventBuffer filteredEvents;
    juce::String packageName;
    std::atomic<bool> rendersChildren { true };

    JUCE_DECLARE_WEAK_REFERENCEABLE (ModulatorSynthChain)
};
} // namespace vexa
