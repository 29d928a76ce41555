#pragma once

#include "base/async/SuspendableTimer.h"
#include "base/tempo/TempoListener.h"
#include "base/threads/SpinReadWriteLock.h"
#include "core/controller/LockHelpers.h"
#include "core/controller/SampleManager.h"
#include "core/processors/data/LookupTableProcessor.h"
#include "core/processors/synths/ModulatorSynth.h"
#include "modules/sampler/ModulatorSamplerSound.h"
#include "modules/sampler/SampleMap.h"
#include "modules/sampler/TimestretchOptions.h"

namespace vexa
{
/** The sound generator that plays a sample map: each note starts a voice for every mapped sound that its key, velocity
    and round-robin group select, and the voices stream their samples from disk.

    Whatever touches sample data (preload size, purging, reversal, the voice amount) is done as a job on the loading
    thread while the audio is suspended. The audio thread only picks sounds and renders voices.
*/
class ModulatorSampler final : public ModulatorSynth,
                               public LookupTableProcessor,
                               public SuspendableTimer::Manager,
                               public MainController::SampleManager::Client,
                               public NonRealtimeProcessor
{
public:
    class GroupedRoundRobinCollector;

    static constexpr auto typeId = "StreamingSampler";
    static constexpr int maxVoiceAmount = 256;
    static constexpr int maxMicPositions = 8;

    /** The crossfade tables of the first groups, with which the "Group Fade" chain fades between them. */
    static constexpr int numCrossfadeTables = 8;

    enum Parameters
    {
        PreloadSize = numModulatorSynthParameters,
        BufferSize,
        VoiceAmount,
        RRGroupAmount,
        SamplerRepeatMode,
        PitchTracking,
        OneShot,
        CrossfadeGroups,
        Purged,
        Reversed,
        UseStaticMatrix,
        LowPassEnvelopeOrder,
        Timestretching,
        numSamplerParameters
    };

    enum class RepeatMode
    {
        KillNote = 0,
        NoteOff = 1,
        DoNothing = 2,
        KillSecondOldestNote = 3
    };

    /** One microphone position. */
    struct ChannelData
    {
        bool enabled = true;
        float level = 1.0f;
        juce::String suffix;

        juce::ValueTree exportAsValueTree() const;
        void restoreFromValueTree (const juce::ValueTree&);
    };

    /** Holds the sound list against changes from other threads; a thread that holds it may take it again. It takes the
        controller's sample lock first, in the order of LockHelpers::Type, so that whatever changes the list, and may
        take the sample lock while it holds the list, takes the two in one order. Writers wait for each other on the
        writers' lock, and then for the readers of the list on its spin lock, which readers only ever try.
    */
    struct ScopedSoundWriteLock
    {
        explicit ScopedSoundWriteLock (ModulatorSampler& s)
            : sampleLock (s.getMainController(), LockHelpers::Type::SampleLock), writers (s.soundWritersLock), list (s.soundListLock)
        {
        }

        const LockHelpers::ScopedTypeLock sampleLock;
        const juce::ScopedLock writers;
        const SpinReadWriteLock::ScopedWriteLock list;
    };

    ModulatorSampler (MainController*, const juce::String& id, int numVoices);
    ~ModulatorSampler() override;

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "A Sampler is a synthesiser which allows playback of samples."; }

    std::unique_ptr<ProcessorDocumentation> createDocumentation() const override;

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float value) override;

    Processor* getChildProcessor (int index) const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

    //==============================================================================
    void renderBlockWithModulators (juce::AudioSampleBuffer& output, const VexaEventBuffer& events) override;
    void handleVexaEvent (const VexaEvent&) override;
    void preStartVoice (int voiceIndex, const VexaEvent&) override;
    void setVoiceLimit (int) override;
    bool soundCanBePlayed (ModulatorSynthSound*, int channel, int noteNumber, float velocity) override;
    void handleNoteOff (const VexaEvent&) override;
    void markVoiceForKill (ModulatorSynthVoice*) override;
    int getNumActiveVoices() const override;

    /** Offline, voices load what they need at once instead of on the loading thread. */
    void nonRealtimeModeChanged (bool isNonRealtime) override;

    //==============================================================================
    SampleMap& getSampleMap() noexcept { return *sampleMap; }

    /** Loading thread, or before the first block. */
    void loadSampleMap (const PoolHelpers::Reference&);

    /** A map that no pool holds, read on the loading thread. */
    void loadEmbeddedValueTree (const juce::ValueTree&);
    void clearSampleMap();

    /** Any thread, and never waits: while another thread changes the list (a sample map loading), there are no sounds.
        The thread that changes it sees the list as it stands. */
    juce::Array<ModulatorSamplerSound::Ptr> getSamplerSounds() const;
    /** Null when out of range, and while another thread changes the list, as for getSamplerSounds(). */
    ModulatorSamplerSound::Ptr getSoundAt (int index) const;
    ModulatorSamplerSound::Ptr findSoundForTree (const juce::ValueTree&) const;
    int getNumSamplerSounds() const { return getNumSounds(); }

    // For the sample map, on the loading thread. Deleting sounds sends an other-change message, so that what shows the
    // sampler's sounds looks again.
    void addSamplerSound (ModulatorSamplerSound::Ptr);
    void deleteSoundForTree (const juce::ValueTree&);
    void deleteAllSounds();

    /** Loading thread. Ignores an index without a sound. */
    void deleteSound (int index);

    /** A "Metadata" tree with the mapping and loop properties that an audio file's metadata holds ("MetaDataSource"
        "AIFF" or "WAV"); empty for other sources.
    */
    static juce::ValueTree createMetadataTree (const juce::StringPairArray& metadata);

    /** A "sample" tree for an audio file, with what its metadata says and its "FileName" as maps store it; invalid when no
        format of the sound pool reads the file.
    */
    juce::ValueTree createSampleTreeFromFile (const juce::File&) const;

    /** Runs the job at once, unless jobs of this sampler wait on the loading thread: then it goes there after them, so
        that it sees what they change. True when it ran at once. Any thread but the audio thread.
    */
    bool runWhenNoJobsPending (std::function<void (ModulatorSampler&)>);

    /** Which threads may run a job of runOnLoadingThread() at once. */
    enum class JobThreads
    {
        LoadingThreadOnly,
        LoadingOrScriptingThread ///< for jobs whose result a script may read straight after its call
    };

    /** Runs the job at once, while the audio is held back, when the calling thread is one of those allowed (or the
        sampler is in no live tree); else queues it for the loading thread. The audio thread takes no sample lock, so the
        audio is held back even for a thread that holds it. True when it ran at once.
    */
    bool runOnLoadingThread (std::function<void (ModulatorSampler&)>, JobThreads = JobThreads::LoadingThreadOnly);

    /** Loads the current map again from its reference, on the loading thread; nothing for an invalid reference. */
    void reloadSampleMap();

    /** What "PreloadSize" does: stores a new size other than 0 and refreshes the preloads, on the loading thread. True when
        it ran at once.
    */
    bool setPreloadSizeAsync (int);

    /** At most 256; rebuilds the voices on the loading thread. */
    void setVoiceAmount (int);

    //==============================================================================
    int getRRGroupAmount() const noexcept { return rrGroupAmount; }
    void setRRGroupAmount (int);
    void refreshRRGroupAmountFromSounds();
    void rebuildSoundIndex();
    int getRRGroupsForKey (int note, int velocity) const noexcept { return rrTable.getHighestGroup (note, velocity); }
    bool isNoteNumberMapped (int note) const;

    int getCurrentRRGroup() const noexcept { return currentGroup; }

    /** The group amount while round robin cycles; otherwise the number of groups the mask enables, at least 1. */
    int getNumActiveGroups() const noexcept;

    /** Installs or removes the collector that looks only at the current group's sounds. Not for the audio thread. */
    void setSortByRRGroup (bool);
    GroupedRoundRobinCollector* getRoundRobinCollector() const noexcept;
    void setRoundRobinCycling (bool shouldCycle) noexcept { cycleGroups = shouldCycle; }
    bool isRoundRobinCycling() const noexcept { return cycleGroups; }

    /** The group of the first state recorded for the event in this block, else the current one. Audio or script thread. */
    int getActiveGroupForEventId (int eventId) const noexcept;

    /** Script thread. False for a group beyond the amount. eventId -1 changes the current state. */
    bool setActiveGroup (int group, int eventId = -1);
    bool setMultiGroupIndex (int group, bool enabled, int eventId = -1);

    /** Sets mask bit i for every entry i below 64 that is not -1 and clears the others. With no bit set the current
        group alone plays, as it does after setMultiGroupIndex (-1, false) or once the last bit is cleared.
    */
    bool setMultiGroupIndex (const std::array<int, 128>& groups, int numEnabled, int eventId = -1);

    /** group -1 is the active one. Zero, subnormal, infinite and NaN gains store 0. */
    void setRRGroupVolume (int group, float gain);

    //==============================================================================
    void setNumChannels (int);
    void setNumMicPositions (const juce::StringArray& names);
    int getNumMicPositions() const noexcept { return numMics; }

    /** For tests and offline work: the microphone purge that is due runs now. */
    void applyPendingMicPurge() { micPurger.handleUpdateNowIfNeeded(); }
    const ChannelData& getChannelData (int index) const noexcept { return channelData[(size_t) std::clamp (index, 0, maxMicPositions - 1)]; }
    /** Any thread but the audio thread: the sounds follow on the message thread, once the sound pool is not busy. */
    void setMicEnabled (int index, bool);
    bool isUsingStaticMatrix() const noexcept { return useStaticMatrix; }

    //==============================================================================
    bool isPlayingFromPurge() const noexcept { return playFromPurge; }
    bool isPurged() const noexcept { return purged; }
    void purgeAllSamples (bool shouldBePurged, bool asJob = true);
    void setPlayFromPurge (bool shouldPlayFromPurge, bool refresh);
    void setReversed (bool);

    /** The preload size that sounds get: the attribute times the disk's multiplier, or -1 for whole samples. */
    int getPreloadSizeForSounds() const noexcept { return preloadSize == -1 ? -1 : preloadSize * sizeMultiplier; }

    bool hasPendingPreloadRefresh() const override { return pendingPreload; }
    bool refreshPreloadSizes() override;
    /** The disk's mode doubles preload and buffer sizes: a change reloads the preload buffers and resizes the loaders. */
    void setPreloadMultiplier (int multiplier) override;

    /** Runs refreshPreloadSizes() on the loading thread, or marks it pending while a preset loads. */
    void requestPreloadRefresh();
    /** Loading thread, while the audio is held back, unless the temporary buffers are kept. Sizes the work buffers that
        the voices share for the block size and gives them the map's sample format (16-bit for a monolith), tells the
        voices' loaders that format, and counts the memory the sounds and the voices' streaming buffers use.
    */
    void refreshStreamingBuffers (bool keepTemporaryBuffers);
    void refreshVoiceLoaders();
    size_t getMemoryUsage() const noexcept { return memoryUsage; }

    /** Counts what a lazily loaded sound took in, without the sound lock: the loading thread holds its pool's lock then.
        The displays of the memory in use learn of the new figure, as after refreshStreamingBuffers().
    */
    void countLoadedMemory (size_t bytesBefore, size_t bytesAfter);
    SampleThreadPool& getSampleThreadPool() const { return getMainController()->getSampleManager().getThreadPool(); }

    //==============================================================================
    void setTimestretchOptions (const TimestretchOptions&);
    const TimestretchOptions& getTimestretchOptions() const noexcept { return timestretchOptions; }

    /** Clamped to 0.0625 .. 2. */
    void setTimestretchRatio (double);
    double getCurrentTimestretchRatio() const noexcept;

    /** Tempo-synced, the ratio that plays the voice's sample at the host's tempo, at most 2; otherwise the current one. */
    double getTimestretchRatioForVoice (int voiceIndex) const noexcept;

    /** Plays one microphone position of a sound through the controller's preview player, from the loading thread. */
    void previewSound (ModulatorSamplerSound::Ptr, int mic, int startOffset);

    /** Where the preview is, from 0 to 1 of the sound's sample. */
    double getPreviewPosition() const noexcept { return previewPosition; }

    /** The pool reference text of a sample file, as maps store it. */
    juce::String getSampleReferenceText (const juce::File&) const;

    std::uint8_t getKeyState (int note) const noexcept { return keyStates[(size_t) std::clamp (note, 0, 127)]; }

    /** Audio thread: the voice that started last has ended, so its key no longer shows as played. */
    void clearKeyState (int note) noexcept;

    /** What displays show of the voice that started last: written by the audio thread, read without a lock. */
    struct SamplerDisplayValues
    {
        std::atomic<double> playPosition { -1.0 };        ///< 0 to 1 of the sample; -1 while no voice plays
        std::atomic<double> sampleStartPosition { -1.0 }; ///< 0 to 1 inside the sample-start range; -1 without one
    };

    const SamplerDisplayValues& getSamplerDisplayValues() const noexcept { return displayValues; }

    /** The slot of sendOtherChangeMessage() by which the display timer says that the displayed positions have moved. */
    static constexpr int displayChangedSlot = 1;

    /** The slot by which the sampler's note display hears that notes have been played or the interface is to be refreshed. */
    static constexpr int noteDisplaySlot = 4;

    /** Message thread: the display timer sleeps while the interface is suspended, and wakes with it. */
    void onSuspendStateChange (bool suspended) override { displayTimer.suspendTimer (suspended); }
    bool isDisplayTimerRunning() const noexcept { return displayTimer.isTimerRunning(); }

    /** Audio thread, by the voice that started last. */
    void setDisplayPlayPosition (double position) noexcept { displayValues.playPosition = position; }

    /** Audio thread, for the voices. */
    float getSampleStartValue() const noexcept { return sampleStartValue; }
    /** With "CrossfadeGroups" on, the crossfade gain of the voice that ran applyGroupCrossfade() last while the "Group Fade"
        chain is active, else 1. Otherwise the group's volume while group volumes are on (0 beyond the list), else 1.
    */
    float getGroupGain (int group) const noexcept;

    /** Audio thread, for the voice that renders: with "CrossfadeGroups" on, looks up the crossfade table of the sound's group
        at the "Group Fade" chain's values for the voice. A value that holds over the block becomes the crossfade gain that
        getGroupGain() gives; values that move fade the voice's range sample by sample, and the gain becomes 1. A group
        without a table leaves the range alone and the gain at 1.
    */
    void applyGroupCrossfade (int voiceIndex, int group, juce::AudioSampleBuffer& voiceBuffer, int startSample, int numSamples) noexcept;

    /** The table of the group's sounds while groups crossfade: -1 when the group has none. In mask mode the groups wrap
        around the number of enabled ones.
    */
    int getCrossfadeTableIndex (int group) const noexcept;
    bool isPitchTrackingEnabled() const noexcept { return pitchTracking; }

    /** How many one-pole stages a sound's low-pass envelope runs, from 1 to 5. The order sets them while the filter exists. */
    int getLowPassStageCount() const noexcept { return lowPassStages; }

    /** Makes the low-pass envelope filter anew, with one active stage: when a sound gets a low-pass envelope table, and on
        a new block size while the filter exists.
    */
    void createEnvelopeFilter() noexcept;

    /** The work buffers that every streaming voice of the sampler uses in turn: voices render one after the other on the
        audio thread. The voices grow them when they are prepared.
    */
    wavoc::MixedSampleBuffer& getSharedVoiceBuffer() noexcept { return sharedVoiceBuffer; }
    juce::AudioBuffer<float>& getSharedStretchBuffer() noexcept { return sharedStretchBuffer; }

private:
    struct GroupState
    {
        std::uint64_t mask = 0;

        /** Set exactly while no bit of the mask is: then the current group alone plays. */
        bool singleGroup = true;
        std::uint8_t numActive = 0, currentGroup = 1;
    };

    /** Purges and unpurges the sounds' microphone positions as their channels say, then refreshes the preload. */
    struct AsyncPurger final : private juce::AsyncUpdater, private juce::Timer
    {
        explicit AsyncPurger (ModulatorSampler& owner) : sampler (owner) {}
        ~AsyncPurger() override { cancelPendingUpdate(); }

        using juce::AsyncUpdater::triggerAsyncUpdate;
        using juce::AsyncUpdater::handleUpdateNowIfNeeded;

    private:
        void handleAsyncUpdate() override;
        void timerCallback() override;

        ModulatorSampler& sampler;
    };

    /** What deleteAllSounds() does, without telling anyone: for the destructor. False when there were none. */
    bool removeAllSounds();

    void rebuildVoices();
    void refreshVoiceLimit();
    bool preloadSample (StreamingSamplerSound&, int size);

    std::unique_ptr<SampleMap> sampleMap;
    juce::CriticalSection soundWritersLock;
    mutable SpinReadWriteLock soundListLock;
    ModulatorSamplerSound::RRGroupTable rrTable;

    int preloadSize = 8192, bufferSize = 4096, voiceAmount = 0, voiceLimitValue = 0, rrGroupAmount = 1;

    /** What the voice limit and the voice amount return to. */
    const int constructedVoiceCount;
    std::atomic<int> lowPassOrder { 0 }, lowPassStages { 1 };
    std::atomic<bool> hasEnvelopeFilter { false };
    std::atomic<int> sizeMultiplier { 1 }, repeatMode { 3 };
    std::atomic<bool> pitchTracking { true }, oneShot { false }, crossfadeGroups { false }, purged { false }, playFromPurge { false };
    std::atomic<bool> reversed { false }, useStaticMatrix { false }, pendingPreload { false }, cycleGroups { true };

    GroupState groupState;
    GroupState& appendEventGroup (int eventId, const GroupState&) noexcept;
    std::atomic<int> currentGroup { 1 };
    struct EventGroup
    {
        std::uint16_t eventId = 0;
        GroupState state;
    };

    std::array<EventGroup, 64> eventGroups;
    int numEventGroups = 0;
    std::array<float, 128> groupVolumes {};
    float crossfadeGain = 1.0f;
    std::atomic<bool> useGroupVolumes { false };
    std::array<std::uint8_t, 128> keyStates {};
    float sampleStartValue = 0.0f;
    SamplerDisplayValues displayValues;

    /** Turns the positions that the audio thread writes into change messages for the displays, at most one a tick. */
    struct DisplayTimer final : SuspendableTimer
    {
        explicit DisplayTimer (ModulatorSampler& owner) : sampler (owner) {}
        void timerCallback() override;

        ModulatorSampler& sampler;
        double lastPlayPosition = -1.0, lastSampleStartPosition = -1.0;
    };

    DisplayTimer displayTimer { *this };

    void updateTempoSlot (int voiceIndex, const ModulatorSamplerSound&);

    TimestretchOptions timestretchOptions;
    std::array<double, maxVoiceAmount> voiceTempos {}; ///< The tempo of each voice's sample, 0 for none.
    wavoc::MixedSampleBuffer sharedVoiceBuffer { true, 2, 0 };
    juce::AudioBuffer<float> sharedStretchBuffer;
    std::atomic<double> timestretchRatio { 1.0 };

    int numMics = 1;
    std::array<ChannelData, maxMicPositions> channelData;
    std::atomic<size_t> memoryUsage { 0 };
    std::atomic<double> previewPosition { 0.0 };
    AsyncPurger micPurger { *this };

};
} // namespace vexa
