#pragma once

#include "base/threads/SpinReadWriteLock.h"
#include "core/processors/HostModulationProvider.h"
#include "core/processors/synths/ModulatorSynth.h"

namespace vexa
{
/** A sound generator that makes no sound: it renders the modulators of its "Global Modulators" chain and keeps their
    values, so that global modulators elsewhere in the tree, and global cables, can read them.

    It must render before the generators that read it, so it belongs first in its chain. The values of a block are those of
    the block that the container rendered last. A voice of another generator reads the container's voice of the same index.
*/
class GlobalModulatorContainer final : public ModulatorSynth, public HostModulationProvider, private Chain::Handler::Listener
{
public:
    static constexpr auto typeId = "GlobalModulatorContainer";

    /** What a link to a global cable sends values to. Audio thread. */
    class ValueReceiver : public juce::ReferenceCountedObject
    {
    public:
        virtual void broadcastValue (double value) = 0;

        /** Whether the two send to the same place, so that linking one is linking the other. */
        virtual bool hasSameTargetAs (const ValueReceiver& other) const { return this == &other; }

        /** Whether the values go on to that attribute of a module. Message thread. */
        virtual bool drivesAttribute (const Processor*, int /*attributeIndex*/) const { return false; }
    };

    GlobalModulatorContainer (MainController*, const juce::String& id, int numVoices);
    ~GlobalModulatorContainer() override;

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "A container for Global Modulators"; }

    /** The chain whose modulators are the sources. */
    ModulatorChain& getModulatorChain() const noexcept { return getGainChain(); }

    //==============================================================================
    // For the global modulators, on the audio thread.

    /** The value that a voice-start source gave the last note-on of that number, or 1 if it is no source here. */
    float getConstantVoiceValue (const Modulator* source, int noteNumber) const;

    /** The source's values for the voice from the start sample on, or null if it is no envelope of this container. */
    const float* getEnvelopeValuesForModulator (const Modulator* source, int startSample, int voiceIndex) const;

    /** Null if the source is no time-variant modulator of this container, or wasn't rendered in the last block. */
    const float* getModulationValuesForModulator (const Modulator* source, int startSample) const;

    /** Whether the source is one of this container's modulators of that kind. */
    bool holdsEnvelope (const Modulator* source) const;

    //==============================================================================
    /** Links a modulator's values to a cable, whose object must be a ValueReceiver, or removes the link. Not for the audio
        thread. Voice-start values go out at note-on, time-variant ones once per block, envelope ones per voice and block.
    */
    void setModulatorCallback (Modulator*, juce::var cable, bool add);

    /** The modulator of the first link whose cable drives that attribute of a module, or null. Message thread. */
    Modulator* findSourceModulating (const Processor* target, int attributeIndex) const;

    //==============================================================================
    // For the nodes of networks that read the modulators by their place in the chain, on the audio thread.
    Kind getHostModulationKind() const noexcept override { return Kind::GlobalModulators; }
    int getHostBlockSize() const noexcept override { return blockSize; }
    double getHostSampleRate() const noexcept override { return getSampleRate(); }

    /** A voice-start modulator's value for the note's last note-on; any other's value at that sample of the block. */
    double getHostModulationValue (int sourceIndex, int position, int noteNumber) const noexcept override;
    bool hasHostModulationSource (int sourceIndex) const noexcept override;

    //==============================================================================
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void renderMonophonicChains (int startSample, int numSamples) override;
    void createDefaultEnvelope() override {}
    bool synthNeedsEnvelope() const override { return false; }

private:
    class Voice;

    struct CableLink
    {
        juce::WeakReference<Modulator> modulator;
        juce::var cable;

        bool operator== (const CableLink& other) const;
        bool drives (const Processor* target, int attributeIndex) const;
        void send (double value) const;
    };

    struct TimeVariantData
    {
        juce::WeakReference<Modulator> source;
        TimeVariantModulator* modulator;
        std::vector<float> values;
        bool valid = false;
    };

    struct EnvelopeData
    {
        juce::WeakReference<Modulator> source;
        EnvelopeModulator* envelope;
        std::vector<float> values; ///< One block for each voice, or one for all of them in monophonic mode.
    };

    struct VoiceStartData
    {
        juce::WeakReference<Modulator> source;
        VoiceStartModulator* modulator;
        std::array<float, 128> valuesByNote;
    };

    /** A child of the chain in its place: the identity is for the thread that changes the chain, the modulator (null for a
        child that is none) for the readers.
    */
    struct Source
    {
        juce::WeakReference<Processor> identity;
        const Modulator* modulator;
    };

    void processorChanged (EventType, Processor*) override;
    void rebuildData();
    std::vector<int> findNewPlaces() const;
    void storeVoiceStartValue (Modulator*, const VexaEvent&);
    void storeEnvelopeValues (int voiceIndex, EnvelopeModulator*, const float* values, int startSample, int numSamples);

    /** A linear search, which for the few modulators of a container is the quickest. */
    template <typename Entry>
    static Entry* findEntry (std::span<Entry> list, const Modulator* source) noexcept
    {
        for (auto& entry : list)
            if (entry.source.get() == source && source != nullptr)
                return &entry;

        return nullptr;
    }

    std::vector<TimeVariantData> timeVariantData;
    std::vector<EnvelopeData> envelopeData;
    std::vector<VoiceStartData> voiceStartData;

    /** The chain's children as the readers find them by index: as they were until the container heard of a change, so that
        a reader never meets the modulator that took its own one's place.
    */
    std::vector<Source> sources;
    std::vector<float> scratch;
    int blockSize = 0;

    mutable SpinReadWriteLock cableLock;
    std::vector<CableLink> voiceStartCables, envelopeCables, timeVariantCables;

    JUCE_DECLARE_WEAK_REFERENCEABLE (GlobalModulatorContainer)
};

/** The first container of the tree below the root, or null. */
GlobalModulatorContainer* findGlobalModulatorContainer (const Processor* root);
} // namespace vexa
