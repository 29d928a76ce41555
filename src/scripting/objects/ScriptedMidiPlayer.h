#pragma once

#include "base/async/PooledUIUpdater.h"
#include "base/async/SuspendableTimer.h"
#include "modules/midi/MidiPlayerBaseType.h"
#include "scripting/language/objects/ScriptingObject.h"
#include "scripting/language/objects/WeakCallbackHolder.h"

namespace vexa::ScriptingObjects
{
class ScriptingMessageHolder;
}

namespace vexa
{
class ScriptComponent;
}

namespace vexa::ScriptingObjects
{

/** The script object "MidiPlayer": plays, records and edits the sequences of one MIDI player module, hands them out as
    lists of message holders and as note rectangles, and calls script functions when the sequences or the play state
    change or an event is recorded. A reference to a module that is no player does nothing and gives neutral results.

    Script methods run on the calling script's thread; the repaint timer on the message thread.
*/
class ScriptedMidiPlayer final : public MidiPlayerBaseType, public ConstScriptingObject, private SuspendableTimer
{
public:
    static constexpr int ticksPerQuarter = 960;

    /** Takes the play state to the playback function: at once on the changing thread, or with the next tick. */
    class PlaybackUpdater;

    /** Hands each event that is about to be recorded to the record function, on the audio thread, and records what
        the function leaves of it.
    */
    class ScriptEventRecordProcessor;

    /** Any processor may be given; one that is no MIDI player makes a reference to nothing. */
    ScriptedMidiPlayer (ScriptHost*, Processor*);
    ~ScriptedMidiPlayer() override;

    juce::Identifier getObjectName() const override { return "MidiPlayer"; }
    juce::String describeValue() const override;
    bool objectExists() const override { return getPlayer() != nullptr; }
    bool objectDeleted() const override { return getPlayer() == nullptr; }

    /** The player with a current sequence: null without either. */
    VexaMidiSequence::Ptr getSequence (int oneBasedIndex = -1) const;

private:
    void sequenceLoaded (VexaMidiSequence::Ptr) override;
    void sequencesCleared() override;
    void timerCallback() override;

    void callSequenceCallback();
    double getPlaybackPosition() const;
    void setPlaybackPosition (double);
    /** -1 while stopped and 0 without a sequence, as whole numbers; otherwise how far into the sequence. */
    juce::var getLastPlayedNotePosition() const;
    int getPlayState() const;
    bool play (int timestamp);
    bool stop (int timestamp);
    bool record (int timestamp);
    bool setFile (const juce::var& fileName, bool clearExistingSequences, bool selectNewSequence);
    juce::var getMidiFileList() const;
    void create (int nominator, int denominator, int barLength);
    void setSequence (int oneBasedIndex);
    void setTrack (int oneBasedIndex);
    int getNumSequences() const;
    int getNumTracks() const;
    bool isSequenceEmpty (int oneBasedIndex) const;
    void clearAllSequences();
    void reset();
    juce::var getTimeSignatureFromSequence (int oneBasedIndex) const;
    bool setTimeSignatureToSequence (int oneBasedIndex, const juce::var& signature);
    void undo();
    void redo();
    void setUseGlobalUndoManager (bool);
    void setSyncToMasterClock (bool);
    void setGlobalPlaybackRatio (double);
    void setAutomationHandlerConsumesControllerEvents (bool);
    juce::var asMidiProcessor() const;
    void connectToPanel (const juce::var& panel);
    void setRepaintOnPositionChange (bool);
    bool connectToMetronome (const juce::var& metronomeId);
    void setSequenceCallback (const juce::var& function);
    void setPlaybackCallback (const juce::var& function, const juce::var& synchronous);
    void setRecordEventCallback (const juce::var& function);

    // Event lists and note rectangles
    juce::var getEventListFromSequence (int oneBasedIndex) const;
    void flushMessageListToSequence (const juce::var& messageList, int oneBasedIndex);
    juce::var getNoteRectangleList (const juce::var& targetBounds) const;
    juce::var convertEventListToNoteRectangles (const juce::var& eventList, const juce::var& targetBounds) const;
    bool saveAsMidiFile (const juce::var& file, int trackIndex);
    double getHostBpm() const;

    std::unique_ptr<ScriptEventRecordProcessor> recordProcessor;
    std::unique_ptr<PlaybackUpdater> playbackUpdater;
    // The script's thread replaces the sequence function while the message thread tells of sequences.
    juce::CriticalSection sequenceCallbackLock;
    WeakCallbackHolder sequenceCallback;
    bool useTicks = false, repaintOnPositionChange = false;
    double lastPosition = 0.0;
    juce::WeakReference<ScriptComponent> connectedPanel;
};
} // namespace vexa::ScriptingObjects
