/*
 * Lets a script drive a MIDI player: transport, files, sequences, tracks, time signatures and undo
 * are passed on to it. The player may be missing, so the methods ask for it at each call and fall
 * back to a neutral result such as false, 0 or undefined. Functions for play state changes and for
 * recorded events live in two helper objects, which register with the player when made and leave
 * it when destroyed. The function for sequence changes is kept under a lock, as the notices and
 * the script come on different threads. Sequences are counted from one, and -1 stands for the
 * current one.
 */
#include "scripting/objects/ScriptedMidiPlayer.h"

#include "core/controller/MainController.h"
#include "pools/PoolCollection.h"
#include "scripting/content/components/ScriptPanel.h"
#include "scripting/language/objects/ApiHelpers.h"
#include "scripting/objects/ScriptFile.h"
#include "scripting/objects/ScriptingMessageHolder.h"
#include "scripting/objects/ScriptingMidiProcessor.h"

namespace vexa::ScriptingObjects
{
// Brings changes of the play state to a script function in one of two ways. A synchronous updater
// calls it straight from playbackChanged, on whatever thread reports the change. The other kind
// only stores the latest change there, and the timer's tick makes a queued call from it.
class ScriptedMidiPlayer::PlaybackUpdater final : public PooledUIUpdater::SimpleTimer, public MidiPlayer::PlaybackListener
{
public:
    // The timer is wanted only when calls are not synchronous, hence the negated flag for the base
    // class.
    PlaybackUpdater (ScriptedMidiPlayer& owner, MidiPlayer& playerToFollow, const juce::var& function, bool callSynchronously)
        : SimpleTimer (playerToFollow.getMainController()->getGlobalUIUpdater(), ! callSynchronously),
          synchronous (callSynchronously),
          player (&playerToFollow),
          callback (owner.getScriptHost(), &owner, function, 2)
    {
        callback.setSourceObject (&owner);
        callback.holdCallableStrongly();
        callback.registerCallSource (&owner, "onPlaybackChange");
        // Registered last, since a change may be reported as soon as the player knows the listener
        // and the callback must be ready by then.
        playerToFollow.addPlaybackListener (this);
    }

    ~PlaybackUpdater() override
    {
        // The timer stops before the members go, so that no tick finds the callback destroyed.
        startOrStop (false);

        // The player is held weakly because it may be deleted before this object; then there is
        // nothing left to unregister from.
        if (auto* followed = player.get())
            followed->removePlaybackListener (this);
    }

    void playbackChanged (int timestamp, MidiPlayer::PlayState state) override
    {
        if (synchronous)
        {
            const juce::var arguments[] = { timestamp, (int) state };
            callback.callSynchronously (arguments, 2);
            return;
        }

        // The values are stored before the flag is raised, so a tick that sees the flag finds
        // values at least as new as the change that raised it.
        lastTimestamp = timestamp;
        lastState = (int) state;
        pending = true;
    }

    void timerCallback() override
    {
        // The flag is cleared before the values are read, so a change that comes in between raises
        // it again and is sent with the next tick. Changes between two ticks collapse into the
        // last: a start at timestamp 0 and a stop at 256 give one call, with 256 and the stopped
        // state.
        if (pending.exchange (false))
        {
            const juce::var arguments[] = { lastTimestamp.load(), lastState.load() };
            callback.callWithArgs (arguments, 2);
        }
    }

private:
    const bool synchronous;
    const juce::WeakReference<MidiPlayer> player;
    WeakCallbackHolder callback;
    std::atomic<bool> pending { false };
    std::atomic<int> lastTimestamp { 0 }, lastState { 0 };
};

// Passes each event being recorded through a script function, which may alter it by way of a
// message holder. It is registered with the player for exactly as long as it lives.
class ScriptedMidiPlayer::ScriptEventRecordProcessor final : public MidiPlayer::EventRecordProcessor
{
public:
    ScriptEventRecordProcessor (ScriptedMidiPlayer& owner, MidiPlayer& playerToFollow, const juce::var& function)
        : player (&playerToFollow),
          callback (owner.getScriptHost(), &owner, function, 1),
          holderObject (new ScriptingMessageHolder (owner.getScriptHost())),
          holder (static_cast<ScriptingMessageHolder*> (holderObject.getObject()))
    {
        callback.setSourceObject (&owner);
        callback.holdCallableStrongly();
        callback.registerCallSource (&owner, "onRecordEvent");
        playerToFollow.addEventRecordProcessor (this);
    }

    ~ScriptEventRecordProcessor() override
    {
        if (auto* followed = player.get())
            followed->removeEventRecordProcessor (this);
    }

    /** Audio thread: the holder is made once, so nothing is allocated here but what the function itself does. */
    void processRecordEvent (VexaEvent& event) override
    {
        // The same holder serves every event, so a script that keeps the object sees it change
        // with the next event. The call is synchronous because its outcome is needed at once: the
        // event is overwritten with what the holder contains afterwards.
        holder->setMessage (event);
        callback.callSynchronously (&holderObject, 1);
        event = holder->getMessageCopy();
    }

private:
    const juce::WeakReference<MidiPlayer> player;
    WeakCallbackHolder callback;
    const juce::var holderObject;
    ScriptingMessageHolder* const holder;
};

//==============================================================================
ScriptedMidiPlayer::ScriptedMidiPlayer (ScriptHost* host, Processor* processor)
    : MidiPlayerBaseType (dynamic_cast<MidiPlayer*> (processor)), ConstScriptingObject (host)
{
    using Self = ScriptedMidiPlayer;

    addMethod<&Self::getPlaybackPosition> ("getPlaybackPosition");
    addMethod<&Self::setPlaybackPosition> ("setPlaybackPosition");
    addMethod<&Self::getNoteRectangleList> ("getNoteRectangleList");
    addMethod<&Self::connectToPanel> ("connectToPanel");
    addMethod<&Self::setRepaintOnPositionChange> ("setRepaintOnPositionChange");
    // The methods without an index share the code of those with one by passing -1 for the current
    // sequence.
    addMethod ("getEventList", [] (Self& p) { return p.getEventListFromSequence (-1); });
    addMethod<&Self::getEventListFromSequence> ("getEventListFromSequence");

    addMethod ("flushMessageList",
               [] (Self& p, const juce::var& list)
               {
                   // The index of the current sequence is read from the player's attribute at the
                   // time of the call, so the list goes to the sequence selected then.
                   if (auto* player = p.getPlayer())
                       p.flushMessageListToSequence (list, (int) player->getAttribute (MidiPlayer::CurrentSequence));
               });

    addMethod<&Self::flushMessageListToSequence> ("flushMessageListToSequence");
    addMethod<&Self::reset> ("reset");
    addMethod<&Self::undo> ("undo");
    addMethod<&Self::redo> ("redo");
    addMethod<&Self::play> ("play");
    addMethod<&Self::convertEventListToNoteRectangles> ("convertEventListToNoteRectangles");
    addMethod<&Self::stop> ("stop");
    addMethod<&Self::record> ("record");
    addMethod<&Self::setFile> ("setFile");
    addMethod<&Self::saveAsMidiFile> ("saveAsMidiFile");
    addMethod<&Self::getMidiFileList> ("getMidiFileList");
    addMethod<&Self::setTrack> ("setTrack");
    addMethod<&Self::setSequence> ("setSequence");
    // Asks whether there is a current sequence, not whether it has notes: one without events gives
    // false here but true from isSequenceEmpty.
    addMethod ("isEmpty", [] (Self& p) { return p.getSequence() == nullptr; });
    addMethod<&Self::create> ("create");
    addMethod<&Self::getNumTracks> ("getNumTracks");
    addMethod<&Self::getNumSequences> ("getNumSequences");
    addMethod<&Self::getPlayState> ("getPlayState");
    addMethod ("getTimeSignature", [] (Self& p) { return p.getTimeSignatureFromSequence (-1); });
    addMethod ("setTimeSignature", [] (Self& p, const juce::var& signature) { return p.setTimeSignatureToSequence (-1, signature); });
    addMethod<&Self::getTimeSignatureFromSequence> ("getTimeSignatureFromSequence");
    addMethod<&Self::setTimeSignatureToSequence> ("setTimeSignatureToSequence");
    addMethod<&Self::setSyncToMasterClock> ("setSyncToMasterClock");
    addMethod ("setUseTimestampInTicks", [] (Self& p, bool shouldUseTicks) { p.useTicks = shouldUseTicks; });
    addMethod ("getTicksPerQuarter", [] (Self&) { return ticksPerQuarter; });
    addMethod<&Self::getLastPlayedNotePosition> ("getLastPlayedNotePosition");
    addMethod<&Self::setAutomationHandlerConsumesControllerEvents> ("setAutomationHandlerConsumesControllerEvents");
    addMethod<&Self::setSequenceCallback> ("setSequenceCallback");
    addMethod<&Self::asMidiProcessor> ("asMidiProcessor");
    addMethod<&Self::setGlobalPlaybackRatio> ("setGlobalPlaybackRatio");
    addMethod<&Self::setPlaybackCallback> ("setPlaybackCallback");
    addMethod<&Self::setRecordEventCallback> ("setRecordEventCallback");
    addMethod<&Self::setUseGlobalUndoManager> ("setUseGlobalUndoManager");
    addMethod<&Self::connectToMetronome> ("connectToMetronome");
    addMethod<&Self::isSequenceEmpty> ("isSequenceEmpty");
    addMethod<&Self::clearAllSequences> ("clearAllSequences");
}

ScriptedMidiPlayer::~ScriptedMidiPlayer()
{
    // The timer and both helpers end here, while the rest of the object still stands: the helpers'
    // callbacks refer to it, and their destructors take them off the player's lists.
    stopTimer();
    recordProcessor = nullptr;
    playbackUpdater = nullptr;
}

juce::String ScriptedMidiPlayer::describeValue() const
{
    // Two decimals, so halfway through reads 0.50; without a sequence the text is empty.
    return getSequence() != nullptr ? juce::String (getPlaybackPosition(), 2) : juce::String();
}

// Null without a player. A result that is not null therefore also shows that there is a player,
// which is why some methods use getPlayer() untested after this check.
VexaMidiSequence::Ptr ScriptedMidiPlayer::getSequence (int oneBasedIndex) const
{
    const auto* player = getPlayer();
    return player != nullptr ? player->getSequenceAt (oneBasedIndex) : nullptr;
}

//==============================================================================
void ScriptedMidiPlayer::sequenceLoaded (VexaMidiSequence::Ptr) { callSequenceCallback(); }

void ScriptedMidiPlayer::sequencesCleared()
{
    callSequenceCallback();

    // Repainted whether or not the panel follows the position, since what it drew may belong to a
    // sequence that is gone. Without a connected panel the cast gives null.
    if (auto* panel = dynamic_cast<ScriptPanel*> (connectedPanel.get()))
        panel->repaint();
}

void ScriptedMidiPlayer::callSequenceCallback()
{
    // The callback is copied under the lock and called after it is released, so a script that sets
    // a new function at that moment waits only for the copy.
    const auto callback = [this]
    {
        const juce::ScopedLock guard (sequenceCallbackLock);
        return sequenceCallback;
    }();

    // The queued call finds out whether the function still lives: the notices come on the message thread, while a
    // compilation may be ending its engine on the scripting thread.
    if (callback.wasMadeWithFunction())
        callback.callWithOneArg (juce::var (this));
}

void ScriptedMidiPlayer::timerCallback()
{
    if (! repaintOnPositionChange)
        return;

    // Repaints only when the position has moved, so a stopped player costs no painting.
    if (const auto position = getPlaybackPosition(); position != lastPosition)
    {
        lastPosition = position;

        if (auto* panel = dynamic_cast<ScriptPanel*> (connectedPanel.get()))
            panel->repaint();
    }
}

//==============================================================================
double ScriptedMidiPlayer::getPlaybackPosition() const
{
    if (getSequence() == nullptr)
        return 0.0;

    // Only the part after the decimal point counts, so a position that has run on over several
    // loops is folded back: 2.25 gives 0.25, and exactly 1.0 gives 0.0. The remainder of an
    // infinite position is not a number, which the next line turns into 0.
    const auto position = std::fmod (getPlayer()->getPlaybackPosition(), 1.0);
    return std::isnan (position) ? 0.0 : position;
}

void ScriptedMidiPlayer::setPlaybackPosition (double newPosition)
{
    // Held within one pass of the sequence: -0.5 becomes 0 and 1.5 becomes 1. Sent synchronously,
    // unlike the choice of sequence or track.
    if (getSequence() != nullptr)
        getPlayer()->setAttribute (MidiPlayer::CurrentPosition, (float) std::clamp (newPosition, 0.0, 1.0), juce::sendNotificationSync);
}

juce::var ScriptedMidiPlayer::getLastPlayedNotePosition() const
{
    // -1 tells a stopped player from one that runs but has no sequence, which gives 0.
    if (getPlayState() == (int) MidiPlayer::PlayState::Stop)
        return -1;

    const auto sequence = getSequence();
    return sequence != nullptr ? juce::var (sequence->getLastPlayedNotePosition()) : juce::var (0);
}

// The same numbers that the function of setPlaybackCallback gets as its second argument; 0 without
// a player.
int ScriptedMidiPlayer::getPlayState() const
{
    const auto* player = getPlayer();
    return player != nullptr ? (int) player->getPlayState() : 0;
}

// As with stop and record, the timestamp goes to the player as it is, and the result is the
// player's own answer to the request, or false if there is no player.
bool ScriptedMidiPlayer::play (int timestamp)
{
    auto* player = getPlayer();
    return player != nullptr && player->requestPlay (timestamp);
}

bool ScriptedMidiPlayer::stop (int timestamp)
{
    auto* player = getPlayer();
    return player != nullptr && player->requestStop (timestamp);
}

bool ScriptedMidiPlayer::record (int timestamp)
{
    auto* player = getPlayer();
    return player != nullptr && player->requestRecord (timestamp);
}

// Clears, loads and selects in this order. The result says whether the file can be found, not
// whether a sequence came out of it.
bool ScriptedMidiPlayer::setFile (const juce::var& fileName, bool clearExistingSequences, bool selectNewSequence)
{
    auto* player = getPlayer();

    if (player == nullptr)
        return false;

    // Cleared before the path is looked at, so an empty file name together with this flag just
    // empties the player.
    if (clearExistingSequences)
        player->clearSequences (false);

    const auto path = ScriptFile::pathFromFileArgument (fileName);

    // No file is not a failure: nothing is loaded, the update message goes out if a selection was
    // asked for, and the result is true.
    if (path.isEmpty())
    {
        if (selectNewSequence)
            player->sendSequenceUpdateMessage();

        return true;
    }

    const PoolHelpers::Reference reference (player->getMainController(), path, FileHandlerBase::MidiFiles);
    player->loadMidiFile (reference);

    // Sequences count from one, so their number is also the index of the last: with two present
    // and a third loaded, 3 is selected. It must be read after the load.
    if (selectNewSequence)
        player->setAttribute (MidiPlayer::CurrentSequence, (float) player->getNumSequences(), juce::sendNotificationAsync);

    // An absolute path is looked up on disk; other kinds are judged by the reference itself.
    if (reference.getMode() == PoolHelpers::Reference::Mode::AbsolutePath)
        return reference.getFile().existsAsFile();

    return reference.isValid();
}

juce::var ScriptedMidiPlayer::getMidiFileList() const
{
    juce::Array<juce::var> names;

    // The pool is reached through the player's controller, so without a player the list is empty.
    if (const auto* player = getPlayer())
        for (const auto& reference : player->getMainController()->getPools().getMidiFilePool().collectReferences())
            names.add (reference.getReferenceString());

    return names;
}

void ScriptedMidiPlayer::create (int nominator, int denominator, int barLength)
{
    auto* player = getPlayer();

    if (player == nullptr)
        return;

    // Length and track are set up before the player gets the sequence, so it never holds a
    // half-made one. create (4, 4, 2) gives two bars of four quarters, at 120 beats a minute.
    VexaMidiSequence::Ptr sequence = new VexaMidiSequence();
    VexaMidiSequence::TimeSignature signature;
    signature.numBars = barLength;
    signature.nominator = nominator;
    signature.denominator = denominator;
    signature.bpm = 120.0;
    sequence->setLengthFromTimeSignature (signature);
    sequence->createEmptyTrack();
    player->addSequence (sequence, true);
}

void ScriptedMidiPlayer::setSequence (int oneBasedIndex)
{
    // The index travels as a parameter value, hence the float. The notification is asynchronous,
    // as it is for the track below.
    if (auto* player = getPlayer())
        player->setAttribute (MidiPlayer::CurrentSequence, (float) oneBasedIndex, juce::sendNotificationAsync);
}

void ScriptedMidiPlayer::setTrack (int oneBasedIndex)
{
    if (auto* player = getPlayer())
        player->setAttribute (MidiPlayer::CurrentTrack, (float) oneBasedIndex, juce::sendNotificationAsync);
}

int ScriptedMidiPlayer::getNumSequences() const
{
    const auto* player = getPlayer();
    return player != nullptr ? player->getNumSequences() : 0;
}

int ScriptedMidiPlayer::getNumTracks() const
{
    // Counts the tracks of the current sequence only, so the result can change with setSequence.
    const auto sequence = getSequence();
    return sequence != nullptr ? sequence->getNumTracks() : 0;
}

bool ScriptedMidiPlayer::isSequenceEmpty (int oneBasedIndex) const
{
    const auto sequence = getSequence (oneBasedIndex);
    // A sequence that doesn't exist counts as empty, so a script needn't check the index first.
    return sequence == nullptr || sequence->getNumEvents() == 0;
}

void ScriptedMidiPlayer::clearAllSequences()
{
    if (auto* player = getPlayer())
        player->clearSequences (true);
}

void ScriptedMidiPlayer::reset()
{
    if (getSequence() != nullptr)
        getPlayer()->resetCurrentSequence();
}

juce::var ScriptedMidiPlayer::getTimeSignatureFromSequence (int oneBasedIndex) const
{
    const auto sequence = getSequence (oneBasedIndex);
    // Undefined, not an empty object, marks a sequence that isn't there.
    return sequence != nullptr ? sequence->getTimeSignature().toDynamicObject() : juce::var::undefined();
}

bool ScriptedMidiPlayer::setTimeSignatureToSequence (int oneBasedIndex, const juce::var& object)
{
    const auto sequence = getSequence (oneBasedIndex);

    if (sequence == nullptr)
        return false;

    // Filled and checked as a local, so a rejected object leaves the sequence as it was. A missing
    // property counts as 0 and fails the check below, so all three must be given: an object with
    // just NumBars returns false.
    VexaMidiSequence::TimeSignature signature;
    signature.numBars = (double) object.getProperty ("NumBars", 0.0);
    signature.nominator = (double) object.getProperty ("Nominator", 0.0);
    signature.denominator = (double) object.getProperty ("Denominator", 0.0);

    // Written so that a value that is not a number fails as well.
    if (! (signature.numBars > 0.0 && signature.nominator > 0.0 && signature.denominator > 0.0))
        return false;

    // The tempo is not read: it goes back to 120.
    const auto loopStart = (double) object.getProperty ("LoopStart", 0.0);
    signature.bpm = 120.0;
    // The end is never before the start: 0.6 with 0.2 gives an empty loop at 0.6. With neither
    // given, the loop is the whole sequence, 0 to 1. The range is set before the signature is
    // handed over, as both go in together.
    signature.normalisedLoopRange = { loopStart, std::max (loopStart, (double) object.getProperty ("LoopEnd", 1.0)) };
    sequence->setLengthFromTimeSignature (signature);
    return true;
}

void ScriptedMidiPlayer::undo()
{
    // Nothing to undo without a sequence, and the player may have no undo manager, so both are
    // tested. redo follows the same pattern.
    if (auto* manager = getSequence() != nullptr ? getPlayer()->getUndoManager() : nullptr)
        manager->undo();
}

void ScriptedMidiPlayer::redo()
{
    if (auto* manager = getSequence() != nullptr ? getPlayer()->getUndoManager() : nullptr)
        manager->redo();
}

void ScriptedMidiPlayer::setUseGlobalUndoManager (bool shouldUseGlobalUndoManager)
{
    // With the global manager, the player's edits join the undo steps of the controls; null takes
    // the external manager away again.
    if (auto* player = getPlayer())
        player->setExternalUndoManager (shouldUseGlobalUndoManager ? player->getMainController()->getControlUndoManager() : nullptr);
}

void ScriptedMidiPlayer::setSyncToMasterClock (bool shouldSync)
{
    auto* player = getPlayer();

    if (player == nullptr)
        return;

    // Syncing is refused while the clock's own sync mode is inactive, so a script must set that
    // mode first. Switching the sync off always goes through.
    if (shouldSync && player->getMainController()->getInternalClock().getSyncMode() == InternalClock::SyncMode::Inactive)
        return;

    // The player registers as a transport listener, so that the clock's starts and stops reach it.
    player->setSyncToMasterClock (shouldSync);
}

void ScriptedMidiPlayer::setGlobalPlaybackRatio (double ratio)
{
    // A ratio that is not a number would reach every player's tick advance as one, so the ratio in force stays.
    if (std::isnan (ratio))
        return;

    // The player is only the way to the controller here: the ratio applies to all players, not
    // just to this one.
    if (auto* player = getPlayer())
        player->getMainController()->setGlobalPlaybackRatio (ratio);
}

void ScriptedMidiPlayer::setAutomationHandlerConsumesControllerEvents (bool shouldBeEnabled)
{
    if (auto* player = getPlayer())
        player->setAutomationHandlerConsumesControllerEvents (shouldBeEnabled);
}

juce::var ScriptedMidiPlayer::asMidiProcessor() const
{
    auto* player = getPlayer();
    // Each call makes a new script object for the same player; the var that is returned keeps it
    // alive.
    return player != nullptr ? juce::var (new ScriptingMidiProcessor (getScriptHost(), player)) : juce::var::undefined();
}

void ScriptedMidiPlayer::connectToPanel (const juce::var& panel)
{
    // Anything but a script panel is ignored and leaves the earlier panel connected. Connecting
    // alone doesn't make the panel follow the position; setRepaintOnPositionChange does.
    if (auto* scriptPanel = dynamic_cast<ScriptPanel*> (panel.getObject()))
        connectedPanel = scriptPanel;
}

void ScriptedMidiPlayer::setRepaintOnPositionChange (bool shouldRepaintPanel)
{
    // Asking for the state already in force returns here, so repeated calls don't restart the
    // timer's interval.
    if (shouldRepaintPanel == repaintOnPositionChange)
        return;

    repaintOnPositionChange = shouldRepaintPanel;

    if (shouldRepaintPanel)
        startTimer (50);
    else
        stopTimer();
}

bool ScriptedMidiPlayer::connectToMetronome (const juce::var& metronomeId)
{
    auto* player = getPlayer();
    return player != nullptr && metronomeId.isString() && player->connectToMetronome (metronomeId.toString());
}

void ScriptedMidiPlayer::setSequenceCallback (const juce::var& function)
{
    // Made and tested outside the lock, and before the old one is touched: a value that is no
    // usable function leaves the earlier callback in force.
    WeakCallbackHolder newCallback (getScriptHost(), this, function, 1);

    if (! newCallback)
        return;

    {
        const juce::ScopedLock guard (sequenceCallbackLock);
        // Assigned and set up under one lock, so callSequenceCallback can't copy a callback that
        // lacks its source object or its strong hold on the function.
        sequenceCallback = newCallback;
        sequenceCallback.setSourceObject (this);
        sequenceCallback.holdCallableStrongly();
        sequenceCallback.registerCallSource (this, "onMidiSequenceUpdate");
    }

    // Called once straight away, so the script can start from the present sequence without waiting
    // for a change.
    callSequenceCallback();
}

void ScriptedMidiPlayer::setPlaybackCallback (const juce::var& function, const juce::var& synchronous)
{
    // The old updater goes before the new function is tested, so passing anything that is not a
    // function switches the callback off.
    playbackUpdater = nullptr;

    auto* player = getPlayer();

    // This holder is a throwaway that only tests the function; the updater makes its own.
    if (player == nullptr || ! WeakCallbackHolder (getScriptHost(), this, function, 2))
        return;

    const auto mode = ApiHelpers::getDispatchTypeFromVar (synchronous, false);
    // Only the sync mode is called directly; any other goes through the updater's timer.
    playbackUpdater = std::make_unique<PlaybackUpdater> (*this, *player, function, mode == dispatch::DispatchType::sync);
}

void ScriptedMidiPlayer::setRecordEventCallback (const juce::var& function)
{
    auto* player = getPlayer();

    // A function that is not realtime safe is accepted all the same, and runs on the audio thread.
    if (player == nullptr || ! WeakCallbackHolder (getScriptHost(), this, function, 1))
        return;

    // Dropped first on purpose: the assignment below builds the new processor before it releases
    // the old one, so for a moment both would be registered and an event could pass through both
    // functions. Unlike setPlaybackCallback, a value that is no function has returned above and
    // leaves the old one in place.
    recordProcessor = nullptr;
    recordProcessor = std::make_unique<ScriptEventRecordProcessor> (*this, *player, function);
}
} // namespace vexa::ScriptingObjects
