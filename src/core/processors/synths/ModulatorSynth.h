#pragma once

#include "core/processors/RoutableProcessor.h"
#include "core/processors/effects/EffectProcessorChain.h"
#include "core/processors/midi/MidiProcessorChain.h"
#include "core/processors/modulators/ModChainList.h"
#include "core/processors/synths/ModulatorSynthSound.h"
#include "core/processors/synths/ModulatorSynthVoice.h"
#include "core/processors/synths/SynthClock.h"
#include "core/processors/synths/SynthTimers.h"
#include "core/processors/synths/UniformVoiceHandler.h"
#include "core/services/log/LogEntry.h"

namespace vexa
{
/** A sound generator: voices, with a MIDI chain before them, gain and pitch modulation on them, and effects after them.

    A subclass's constructor adds its parameter ids, further modChains, its ModulatorSynthVoices and its ModulatorSynthSounds,
    and calls finaliseModChains(). Whatever concerns blocks, events or voices is for the audio thread unless it says otherwise.
*/
class ModulatorSynth : public juce::Synthesiser, public Processor, public RoutableProcessor
{
public:
    /** A subclass's attributes follow these. */
    enum Parameters
    {
        Gain = 0,
        Balance,
        VoiceLimit,
        KillFadeTime,
        numModulatorSynthParameters
    };

    /** Child indexes. A subclass's further modulation chains follow these. */
    enum InternalChains
    {
        MidiChain = 0,
        GainModulation,
        PitchModulation,
        EffectChain,
        numInternalChains
    };

    /** Indexes into modChains. */
    enum BasicEntries
    {
        gainEntry = 0,
        pitchEntry,
        numBasicEntries
    };

    using SoundList = UnorderedStack<ModulatorSynthSound*, 255>;
    using VoiceList = UnorderedStack<ModulatorSynthVoice*, maxNumVoices>;

    /** Finds the sounds for a note faster than asking every one of them would. */
    class SoundCollectorBase
    {
    public:
        virtual ~SoundCollectorBase() = default;
        virtual void collectSounds (const VexaEvent&, SoundList& soundsToBeStarted) = 0;
    };

    ModulatorSynth (MainController*, const juce::String& id, int numVoices);
    ~ModulatorSynth() override;

    //==============================================================================
    /** Adds one block to the output, through gain, balance and the routing matrix. */
    virtual void renderBlockWithModulators (juce::AudioSampleBuffer& output, const VexaEventBuffer& events);

    // The steps of that, for containers and groups.
    virtual void clearInternalBuffers() { internalBuffer.clear(); }
    void preprocessEventBuffer (const VexaEventBuffer& input, int numSamples);
    void processEvent (const VexaEvent&);
    virtual void handleVexaEvent (const VexaEvent&);
    virtual void renderMonophonicChains (int startSample, int numSamples);
    using juce::Synthesiser::renderVoices;
    void renderVoices (int startSample, int numSamples);
    void calculateModulationValuesForVoice (ModulatorSynthVoice*, int startSample, int numSamples);
    void postVoiceRendering (int startSample, int numSamples);
    virtual void updateOutputPeakValues (int numSamples);

    VexaEventBuffer& getEventBuffer() noexcept { return eventBuffer; }

    // The modulation of the voice that is being rendered, from the start of the block. Where a pointer is null, the constant holds.
    const float* getGainValues() const noexcept { return modChains[gainEntry].getReadPointer (0); }
    float getConstantGainValue() const noexcept { return modChains[gainEntry].getConstantValue(); }
    float* getPitchValues() noexcept;
    float getConstantPitchValue() const noexcept { return modChains[pitchEntry].getConstantValue(); }

    /** The current voice's pitch factor at a sample of the block, as getPitchValues() has it; the constant where there
        are no values or the sample lies outside the block.
    */
    float getPitchValueAt (int sample) const noexcept;

    /** Replaces a range of the current voice's pitch values with the same range of these. */
    void overwritePitchValues (const float* values, int startSample, int numSamples) noexcept;

    //==============================================================================
    void noteOn (int channel, int noteNumber, float velocity) override;
    void handleNoteOn (const VexaEvent&);
    virtual void handleNoteOff (const VexaEvent&);

    virtual bool soundCanBePlayed (ModulatorSynthSound*, int channel, int noteNumber, float velocity);

    /** Fills getSoundsToBeStarted(), and returns their number. */
    virtual int collectSoundsToBeStarted (const VexaEvent&);
    const SoundList& getSoundsToBeStarted() const noexcept { return soundsToBeStarted; }

    /** Frees one voice more than is needed: by fading while some are free, and at once when none is. True if it killed any. */
    virtual bool enforceVoiceLimit (int numToStart);

    /** Kills the oldest voices, fading while some are free, until more than numNeeded are free counting from numFree. */
    bool killVoicesUntilFree (int numFree, int numNeeded);
    virtual void preStartVoice (int voiceIndex, const VexaEvent&);
    void startVoiceWithSound (ModulatorSynthVoice*, ModulatorSynthSound*, const VexaEvent&);

    /** Called for a voice whose note is played again. */
    virtual void markVoiceForKill (ModulatorSynthVoice*);

    /** Released voices go first. Both return the number of voices affected: all those that one event started. */
    int killOldestVoice (bool fadeOut);
    int killVoiceAndSiblings (ModulatorSynthVoice*, bool fadeOut);
    void killVoicesWithNoteNumber (int noteNumber);

    /** Fades out the voices and the tails of the master effects. */
    virtual void killAllVoices();

    /** Silences them at once. Any thread. */
    virtual void resetAllVoices();
    void removePendingVoices();

    void setVolumeFadeForEventId (int eventId, int fadeMilliseconds, float targetGain);
    void setPitchFadeForEventId (int eventId, int fadeMilliseconds, double targetFactor);

    /** Any thread. */
    void setVoiceGainValue (int voiceIndex, float);
    void setVoicePitchValue (int voiceIndex, double);

    /** Null for an index out of range. */
    ModulatorSynthVoice* getSynthVoice (int index) const noexcept { return static_cast<ModulatorSynthVoice*> (voices[index]); }
    ModulatorSynthVoice* getFreeVoice (juce::SynthesiserSound*, int noteNumber) const;
    const VoiceList& getActiveVoices() const noexcept { return activeVoices; }
    int getNumFreeVoices() const noexcept { return softVoiceLimit - numSoundingVoices; }

    /** These four may be called from any thread. */
    virtual int getNumActiveVoices() const { return numSoundingVoices; }
    virtual bool isActive() const;
    ModulatorSynthVoice* getLastStartedVoice() const noexcept { return lastStartedVoice; }
    bool isLastStartedVoice (const ModulatorSynthVoice* voice) const noexcept { return voice == lastStartedVoice; }

    //==============================================================================
    // Settings, for any thread.

    float getGain() const noexcept { return gain; }
    void setGain (float newGain) noexcept { gain = newGain; }

    /** From -1 to 1, with constant power and unity gain in the centre. */
    void setBalance (float) noexcept;

    /** The gain of the left side for an even channel, and of the right side for an odd one. */
    float getBalance (int channel) const noexcept { return channel % 2 == 0 ? leftBalanceGain : rightBalanceGain; }

    virtual void setVoiceLimit (int);

    /** The limit that holds, once the user's voice amount setting has scaled it. */
    int getSoftVoiceLimit() const noexcept { return softVoiceLimit; }

    void setKillFadeOutTime (double milliseconds);
    void setKillRetriggeredNote (bool shouldKill) noexcept { killRetriggeredNote = shouldKill; }

    void startSynthTimer (int index, double seconds, int timestampInBlock);
    void stopSynthTimer (int index) noexcept { timers.stop (index); }
    double getTimerInterval (int index) const noexcept { return timers.getInterval (index); }
    int getFreeTimerSlot() const noexcept { return timers.getFreeSlot(); }

    /** Only the root of the tree has a clock. */
    void setClockSpeed (int exponent) noexcept { clock.setSpeed (exponent); }

    /** Rendering stops, or resumes, once the controller has silenced the audio for it. */
    void setSoftBypass (bool shouldBeBypassed, bool useRamp);
    void updateSoftBypass() { setSoftBypass (isBypassed(), false); }
    bool isSoftBypassed() const noexcept { return softBypassed; }

    //==============================================================================
    MidiProcessorChain& getMidiProcessorChain() const noexcept { return *midiProcessorChain; }
    ModulatorChain& getGainChain() const noexcept { return *modChains[gainEntry].getChain(); }
    ModulatorChain& getPitchChain() const noexcept { return *modChains[pitchEntry].getChain(); }
    EffectProcessorChain& getEffectChain() const noexcept { return *effectChain; }
    ModChainList& getModChains() noexcept { return modChains; }

    /** Of the internal chains, only the effect chain is rendered differently for it. */
    void disableChain (int chainIndex, bool shouldBeDisabled) noexcept;
    bool isChainDisabled (int chainIndex) const noexcept;

    /** Gives an empty gain chain a simple envelope. */
    virtual void createDefaultEnvelope();

    /** Whether a voice may start only while the gain chain has an envelope. */
    virtual bool synthNeedsEnvelope() const { return true; }

    /** Makes this a child of a synthesiser group, which renders its voices one by one. */
    void setGroup (ModulatorSynth*);
    ModulatorSynth* getGroup() const noexcept { return group; }
    bool isInGroup() const noexcept { return group != nullptr; }

    virtual void setUseUniformVoiceHandler (bool shouldUse, UniformVoiceHandler*);
    UniformVoiceHandler* getUniformVoiceHandler() const noexcept { return uniformVoiceHandler.get(); }

    /** Gives an effect that has a routing matrix this generator's channels. */
    void matchChannelCount (Processor& effect);

    juce::Colour getIconColour() const noexcept { return iconColour; }
    void setIconColour (juce::Colour);
    bool isMainSynthChain() const noexcept;

    //==============================================================================
    using Processor::getSampleRate;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void setBypassed (bool shouldBeBypassed, juce::NotificationType = juce::dontSendNotification) override;

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float value) override;

    int getNumInternalChains() const override { return numInternalChains + modChains.size() - numBasicEntries; }
    int getNumChildProcessors() const override { return getNumInternalChains(); }
    Processor* getChildProcessor (int index) const override;

    juce::Colour getColour() const override { return juce::Colour (0xff414141); }
    std::unique_ptr<ProcessorDocumentation> createDocumentation() const override;
    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

    void numSourceChannelsChanged() override;
    void numDestinationChannelsChanged() override;
    bool feedsMainOutput() const override { return isMainSynthChain(); }

protected:
    static constexpr juce::uint32 defaultIconColour = 0xff8fc7b4;

    void finaliseModChains();

    /** Use this and not clearVoices(), which would leave the voice lists dangling. Not for the audio thread. */
    void deleteAllVoices();

    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound*, int channel, int noteNumber) const override;

private:
    // These are declared before the chains, whose modules may use them while they are destroyed.
    SynthTimers timers;
    SynthClock clock;

protected:
    /** Adds what was rendered to the output through the routing, at the gain and balance, and notes the routing's levels. */
    void addToOutput (const juce::AudioSampleBuffer& rendered, juce::AudioSampleBuffer& output);

    VexaEventBuffer eventBuffer;
    juce::AudioSampleBuffer internalBuffer { 2, 0 };
    ModChainList modChains;
    SoundList soundsToBeStarted;
    std::unique_ptr<SoundCollectorBase> soundCollector;

private:
    friend class ModulatorSynthVoice;

    /** JUCE's per-channel tables have room for the MIDI channels only. */
    static int getMidiChannel (const VexaEvent& event) noexcept { return std::clamp (event.getChannel(), 1, 16); }

    void renderRange (int startSample, int numSamples);
    void checkSamples (LogLocation, int startSample, int numSamples) const noexcept;
    void handlePedal (const VexaEvent&);

    ModulatorSynthVoice* chooseVoice (const VexaEvent&);
    void stopVoiceInChains (int voiceIndex);
    void voiceWasReset (ModulatorSynthVoice&);
    void updateNumSoundingVoices() noexcept { numSoundingVoices = activeVoices.size() - pendingRemoveVoices.size(); }

    std::unique_ptr<MidiProcessorChain> midiProcessorChain;
    std::unique_ptr<EffectProcessorChain> effectChain;

    /** A voice that is reset stays in the first list, which may be under iteration, until removePendingVoices(). */
    VoiceList activeVoices, pendingRemoveVoices;
    std::atomic<int> numSoundingVoices { 0 };
    std::atomic<ModulatorSynthVoice*> lastStartedVoice { nullptr };
    juce::WeakReference<UniformVoiceHandler> uniformVoiceHandler;
    ModulatorSynth* group = nullptr;
    bool needsEnvelope = true, pitchValuesOverridden = false;

    std::atomic<float> gain { 0.25f }, balance { 0.0f }, leftBalanceGain { 1.0f }, rightBalanceGain { 1.0f }, killFadeTime { 20.0f };
    std::atomic<int> voiceLimit { 2 }, softVoiceLimit { 2 }, disabledChains { 0 };
    std::atomic<bool> killRetriggeredNote { true }, softBypassed { false };
    juce::Colour iconColour { defaultIconColour };

    JUCE_DECLARE_WEAK_REFERENCEABLE (ModulatorSynth)
};
} // namespace vexa
