#pragma once

#include "base/async/PooledUIUpdater.h"
#include "base/containers/WeakListenerList.h"
#include "base/tempo/TempoListener.h"
#include "base/threads/LockfreeQueue.h"
#include "core/processors/midi/MidiProcessor.h"
#include "modules/effects/MidiMetronome.h"
#include "modules/midi/VexaMidiSequence.h"
#include "pools/PoolReference.h"

namespace vexa
{
template <typename>
class SharedFileReference;
template <typename>
class SharedPoolBase;

/** Plays MIDI sequences into its sound generator's events, and overdubs the notes that it hears while it records.

    The audio thread plays and records; what it records goes through a lock-free queue to the message thread, which merges
    it into the current sequence as an undoable edit. Transport commands come from scripts, the message thread or the
    events of the block (an all-notes-off stops), each with a sample position inside the current block.
*/
class MidiPlayer final : public MidiProcessor, public TempoListener
{
public:
    static constexpr auto typeId = "MidiPlayer";

    /** Stored and scripted. */
    enum class PlayState
    {
        Stop = 0,
        Play = 1,
        Record = 2
    };

    enum Parameters
    {
        CurrentPosition = 0,
        CurrentSequence,
        CurrentTrack,
        LoopEnabled,
        LoopStart,
        LoopEnd,
        PlaybackSpeed
    };

    /** Hears of loaded and cleared sequences, on the message thread. */
    class SequenceListener
    {
    public:
        virtual ~SequenceListener() = default;
        virtual void sequenceLoaded (VexaMidiSequence::Ptr) = 0;
        virtual void sequencesCleared() = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (SequenceListener)
    };

    /** Hears transport changes on the thread that made them, the audio thread among them. */
    class PlaybackListener
    {
    public:
        virtual ~PlaybackListener() = default;
        virtual void playbackChanged (int timestamp, PlayState) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (PlaybackListener)
    };

    /** May change or ignore an event before it is recorded. Audio thread. */
    class EventRecordProcessor
    {
    public:
        virtual ~EventRecordProcessor() = default;
        virtual void processRecordEvent (VexaEvent&) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (EventRecordProcessor)
    };

    MidiPlayer (MainController*, const juce::String& id);
    ~MidiPlayer() override;

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "A player for MIDI sequences."; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float value) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    bool wantsBufferPass() const override { return true; }
    void preprocessBuffer (VexaEventBuffer&, int numSamples) override;
    void processVexaEvent (VexaEvent&) override;

    void tempoChanged (double bpm) override;
    void onTransportChange (bool isPlaying, double position) override;
    void onResync (double ppqPosition) override;
    void onGridChange (int gridIndex, std::uint16_t timestamp, bool isFirstInPlayback) override;

    //==============================================================================
    // The sequences; any thread but the audio thread unless said.

    /** 1-based; -1 is the current one. Null when there is none. Any thread. */
    VexaMidiSequence::Ptr getSequenceAt (int index) const;
    VexaMidiSequence::Ptr getCurrentSequence() const { return getSequenceAt (-1); }
    int getNumSequences() const;

    void addSequence (VexaMidiSequence::Ptr, bool select = true);
    void clearSequences (bool notifyListeners = true);

    /** From the MIDI-file pool of the controller, or of the expansion that the reference names. False if it has no file. */
    bool loadMidiFile (const PoolHelpers::Reference&);

    /** Reloads the current sequence from its pool file, as an undoable edit. */
    void resetCurrentSequence();

    /** Writes the current track into a MIDI file of the pool, as track trackIndex of it, and reloads the file in the pool.
        False when there is nothing to write or the file can't be written; an existing file is only replaced whole.
    */
    bool saveAsMidiFile (const juce::String& reference, int trackIndex);

    //==============================================================================
    // Transport. The timestamp is a sample of the current block.

    bool play (int timestamp);
    bool stop (int timestamp);

    /** Always false, even though it records. */
    bool record (int timestamp);

    /** The forms for scripts, which wait for the master clock while synced to it. */
    bool requestPlay (int timestamp);
    bool requestStop (int timestamp);
    bool requestRecord (int timestamp);

    void setSyncToMasterClock (bool shouldSync);
    bool isSyncedToMasterClock() const noexcept { return syncToMasterClock; }

    PlayState getPlayState() const noexcept { return playState; }
    bool isRecording() const noexcept { return playState == PlayState::Record; }

    /** 0...1 in the current sequence; 0 when stopped. */
    double getPlaybackPosition() const noexcept;
    double getLoopStart() const;
    double getLoopEnd() const;
    void setTicksPosition (double ticks);

    /** Makes the metronome of that id, searched from the main synth chain, click on this player's beats. False, and
        nothing changes, when the id names no metronome. Message thread.
    */
    bool connectToMetronome (const juce::String& metronomeId);

    /** Lets the controller's MIDI automation take the controllers that it knows before they reach the sound generator. */
    void setAutomationHandlerConsumesControllerEvents (bool shouldConsume) noexcept { automationConsumesControllers = shouldConsume; }

    //==============================================================================
    // Edits, on the message thread.

    /** Makes the list the current track of a sequence (1-based, -1 the current), undoably if there is an undo manager. */
    void flushEdit (const juce::Array<VexaEvent>& newEvents, VexaMidiSequence::TimestampFormat,
                    int sequenceIndex = -1);

    void setExternalUndoManager (juce::UndoManager* manager) noexcept { undoManager = manager; }
    juce::UndoManager* getUndoManager() const noexcept { return undoManager; }

    /** Merges what was recorded. At a flush position in ticks, notes still held end there; -1 leaves them open. */
    void flushOverdub (double flushPosition = -1.0);

    /** A copy of the recording pass that the next flush merges, for drawing: each note-on, followed by its note-off once
        that has come, then the other events; times in ticks. The audio thread never touches what it reads. Message thread.
    */
    juce::Array<VexaEvent> getRecordedEvents();

    /** Forgets what was recorded and not yet merged. Message thread. */
    void clearRecordedEvents();

    //==============================================================================
    void addSequenceListener (SequenceListener* listener) { sequenceListeners.add (listener); }
    void removeSequenceListener (SequenceListener* listener) { sequenceListeners.remove (listener); }
    void addPlaybackListener (PlaybackListener* listener) { playbackListeners.add (listener); }
    void removePlaybackListener (PlaybackListener* listener) { playbackListeners.remove (listener); }
    void addEventRecordProcessor (EventRecordProcessor* processor) { recordProcessors.add (processor); }
    void removeEventRecordProcessor (EventRecordProcessor* processor) { recordProcessors.remove (processor); }

    /** Tells the sequence listeners about the current sequence: at once on the message thread, or else with the next tick. */
    void sendSequenceUpdateMessage (bool synchronously = false);

    const juce::Array<PoolHelpers::Reference>& getPoolReferences() const noexcept { return poolReferences; }

private:
    class EditAction;
    struct Updater;
    struct OverdubUpdater;

    /** A recorded note, and its note-off once that has come. */
    struct NotePair
    {
        VexaEvent noteOn, noteOff;
    };

    static constexpr int maxOpenNotes = 255;

    /** The pool of the expansion that the reference names, or else the controller's. */
    SharedPoolBase<SharedFileReference<juce::MidiFile>>& getMidiFilePool (const PoolHelpers::Reference&) const;

    void updatePositionInCurrentSequence();
    void sendPlaybackChangeMessage (int timestamp);
    double getHostBpm() const noexcept;
    double getSamplesPerQuarter() const noexcept { return VexaMidiSequence::getSamplesPerQuarter (getSampleRate(), getHostBpm()); }

    /** Plays one event of the sequence into the block; false for a kind that is not played. */
    void playEvent (VexaMidiSequence& sequence, const juce::MidiMessage&, double startTicks, double loopLengthTicks,
                    VexaEventBuffer& buffer, int numSamples);
    int ticksToBlockSample (double ticks, double startTicks, double loopLengthTicks) const noexcept;

    /** Message thread: takes what the audio thread has recorded since the last flush. */
    void takeRecordedEvents();

    juce::Array<PoolHelpers::Reference> poolReferences;

    mutable SpinReadWriteLock sequencesLock;
    juce::ReferenceCountedArray<VexaMidiSequence> sequences;

    WeakListenerList<SequenceListener> sequenceListeners;
    WeakListenerList<PlaybackListener> playbackListeners;
    WeakListenerList<EventRecordProcessor> recordProcessors;

    // Audio thread to message thread; what didn't fit is lost, as with any full event list.
    LockfreeQueue<VexaEvent> recordQueue { 1024 };

    // Message thread only: the recorded notes that the next flush merges.
    std::vector<NotePair> overdubNotes;
    std::vector<VexaEvent> overdubEvents;

    std::unique_ptr<Updater> updater;
    std::unique_ptr<OverdubUpdater> overdubUpdater;
    juce::UndoManager* undoManager = nullptr;

    // Written by the audio thread each block; a metronome may keep it after the player is gone.
    const std::shared_ptr<MidiMetronome::PlaybackPosition> metronomePosition = std::make_shared<MidiMetronome::PlaybackPosition>();

    std::atomic<PlayState> playState { PlayState::Stop };
    std::atomic<double> ticksPosition { 0.0 }, currentPosition { -1.0 }, blockStartPosition { 0.0 }, ticksPerSample { 0.0 }, playbackSpeed { 1.0 };
    std::atomic<int> currentSequenceIndex { -1 }, currentTrackIndex { 0 }, timeStampForNextCommand { 0 }, lastBlockSize { -1 };
    std::atomic<bool> loopEnabled { true }, syncToMasterClock { false }, recordOnNextPlaybackStart { false },
        automationConsumesControllers { false };

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiPlayer)
};
} // namespace vexa
