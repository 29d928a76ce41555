/*
 * Plays and records MIDI sequences block by block. The position is kept twice: currentPosition is
 * a fraction of the sequence's length, with -1 for stopped, and ticksPosition counts ticks from
 * the loop start without wrapping. preprocessBuffer() puts the events of a block into the buffer
 * and advances both; processVexaEvent() then times live events from the start of that block and
 * queues them. The audio thread only tries the lock of the sequence list in these two, while two
 * timers carry notices and recorded notes to the message thread.
 */
#include "modules/midi/MidiPlayer.h"

#include "base/events/EventIdHandler.h"
#include "base/tempo/TempoDivisions.h"
#include "core/controller/MainController.h"
#include "core/controller/automation/MidiControllerAutomationHandler.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "dsp/Signal.h"
#include "pools/PoolCollection.h"
#include "pools/expansions/Expansion.h"
#include "pools/expansions/ExpansionHandler.h"

namespace vexa
{
namespace
{
constexpr int ticksPerQuarter = VexaMidiSequence::TicksPerQuarter;

// Drops whole rounds: 1.25 gives 0.25. The stopped position of -1 comes out as 0, and so does a
// position that is not a finite number.
double positionFraction (double position) noexcept
{
    const auto fraction = std::fmod (position, 1.0);
    return std::isnan (fraction) ? 0.0 : fraction;
}

VexaEvent makeEvent (const juce::MidiMessage& message) noexcept { return VexaEvent (message); }
} // namespace

//==============================================================================
/** Tells the sequence listeners on the message thread; a notice for a newer sequence replaces one still waiting. */
struct MidiPlayer::Updater final : PooledUIUpdater::SimpleTimer
{
    Updater (MidiPlayer& p) : SimpleTimer (p.getMainController()->getGlobalUIUpdater()), player (p) {}

    void post (VexaMidiSequence::Ptr sequence)
    {
        const juce::SpinLock::ScopedLockType guard (lock);
        pendingSequence = std::move (sequence);
        // Kept apart from the pointer, because a null sequence is news as well: it says that the
        // sequences were cleared.
        pending = true;
    }

    void timerCallback() override
    {
        VexaMidiSequence::Ptr sequence;

        {
            // Held only while the notice is taken, so that a listener called afterwards may post
            // again without waiting for itself.
            const juce::SpinLock::ScopedLockType guard (lock);

            if (! std::exchange (pending, false))
                return;

            sequence = std::exchange (pendingSequence, nullptr);
        }

        deliver (sequence);
    }

    void deliver (const VexaMidiSequence::Ptr& sequence)
    {
        player.sequenceListeners.call (
            [&] (SequenceListener& listener)
            {
                if (sequence != nullptr)
                    listener.sequenceLoaded (sequence);
                else
                    listener.sequencesCleared();
            });
    }

    MidiPlayer& player;
    juce::SpinLock lock;
    VexaMidiSequence::Ptr pendingSequence;
    bool pending = false;
};

/** Runs the merge of what was recorded on the message thread, when the audio thread asks for it. */
struct MidiPlayer::OverdubUpdater final : PooledUIUpdater::SimpleTimer
{
    OverdubUpdater (MidiPlayer& p) : SimpleTimer (p.getMainController()->getGlobalUIUpdater()), player (p) {}

    /** Audio thread. A flush that ends held notes is not turned into a plain one before it has run. */
    void requestFlush (double position) noexcept
    {
        // A position of -1 asks for a plain flush. With a flush at tick 500 still waiting, a plain
        // request leaves the 500 in place, while another real position replaces it.
        if (position != -1.0 || ! dirty.load())
            flushPosition = position;

        // Set after the position, so that the timer finds the position once it sees the flag.
        dirty = true;
    }

    void timerCallback() override
    {
        // The flag is cleared before the merge runs, so a request that comes in meanwhile leads to
        // another merge. Taking the position puts the plain value of -1 back.
        if (dirty.exchange (false))
            player.flushOverdub (flushPosition.exchange (-1.0));
    }

    MidiPlayer& player;
    std::atomic<double> flushPosition { -1.0 };
    std::atomic<bool> dirty { false };
};

//==============================================================================
MidiPlayer::MidiPlayer (MainController* controller, const juce::String& initialId)
    : MidiProcessor (controller, initialId), updater (std::make_unique<Updater> (*this)),
      overdubUpdater (std::make_unique<OverdubUpdater> (*this))
{
    addParameterIds ({ "CurrentPosition", "CurrentSequence", "CurrentTrack", "LoopEnabled", "LoopStart", "LoopEnd", "PlaybackSpeed" });
    sequencesLock.setEnabled (true);
    // Reserved up front, so that up to maxOpenNotes entries need no allocation later.
    overdubNotes.reserve (maxOpenNotes);
    controller->addTempoListener (this);
}

MidiPlayer::~MidiPlayer()
{
    // A connected metronome was given this same object, so it has to be told that nothing plays
    // any more.
    metronomePosition->isPlaying = false;
    getMainController()->removeTempoListener (this);
    getMainController()->removeTransportListener (this);
    // Both timers call into the player, so they go before the sequences and the rest of the
    // members.
    overdubUpdater = nullptr;
    updater = nullptr;
    clearSequences (false);
}

double MidiPlayer::getHostBpm() const noexcept
{
    const auto bpm = getMainController()->getBpm();
    // Without a tempo 120 is used, which also keeps later divisions by the tempo away from 0.
    return bpm > 0.0 ? bpm : 120.0;
}

//==============================================================================
float MidiPlayer::getAttribute (int index) const
{
    switch (index)
    {
        case CurrentPosition: return (float) getPlaybackPosition();
        // Sequences and tracks count from 1 on the outside and from 0 inside, so 0 reads as no
        // sequence selected.
        case CurrentSequence: return (float) (currentSequenceIndex + 1);
        case CurrentTrack: return (float) (currentTrackIndex + 1);
        case LoopEnabled: return loopEnabled ? 1.0f : 0.0f;
        case LoopStart: return (float) getLoopStart();
        case LoopEnd: return (float) getLoopEnd();
        case PlaybackSpeed: return (float) playbackSpeed;
        default: return 0.0f;
    }
}

float MidiPlayer::getDefaultValue (int index) const
{
    switch (index)
    {
        case CurrentTrack:
        case LoopEnabled:
        case LoopEnd:
        case PlaybackSpeed: return 1.0f;
        default: return 0.0f;
    }
}

void MidiPlayer::setInternalAttribute (int index, float value)
{
    switch (index)
    {
        case CurrentPosition:
        {
            if (auto sequence = getCurrentSequence())
            {
                // The position counts from the loop start, so that it reads back as set whatever the loop.
                const auto loop = sequence->getTimeSignature().normalisedLoopRange;
                // For a loop from 0.25 to 0.75 in 16 quarters, a value of 0.5 is 4 quarters after
                // the loop start. updatePositionInCurrentSequence() adds the 4 quarters before the
                // loop again, which gives 8 of 16, or 0.5.
                const auto clamped = std::clamp ((double) value, loop.getStart(), loop.getEnd());
                setTicksPosition ((clamped - loop.getStart()) * sequence->getLengthInQuarters() * ticksPerQuarter);
            }

            return;
        }
        case CurrentSequence:
        {
            // Read before the switch, since both ends belong to the current sequence. The
            // comparison below then reports only an end that differs in the new one.
            const auto oldLoop = juce::Range<double> (getLoopStart(), getLoopEnd());
            // A value of 3 selects index 2 and 0 selects none. With an empty list both limits are
            // -1, so nothing can be selected.
            currentSequenceIndex = std::clamp (attributeToInt (value - 1.0f), -1, getNumSequences() - 1);
            updatePositionInCurrentSequence();

            if (auto sequence = getCurrentSequence())
            {
                const auto loop = sequence->getTimeSignature().normalisedLoopRange;

                if (loop.getEnd() != oldLoop.getEnd())
                    getDispatcher().sendAttributeChangeMessage (LoopEnd, dispatch::DispatchType::send);

                if (loop.getStart() != oldLoop.getStart())
                    getDispatcher().sendAttributeChangeMessage (LoopStart, dispatch::DispatchType::send);
            }

            return sendSequenceUpdateMessage();
        }
        case CurrentTrack:
            // Values of 0 and 1 both give the first track. The index is kept here as well as in
            // the sequence, and preprocessBuffer() sets it again for each block that it plays, so
            // it carries over to another sequence.
            currentTrackIndex = std::max (0, attributeToInt (value - 1.0f));

            if (auto sequence = getCurrentSequence())
                sequence->setCurrentTrackIndex (currentTrackIndex);

            return;
        case LoopEnabled: loopEnabled = value > 0.5f; return;
        case LoopStart:
        case LoopEnd:
            if (auto sequence = getCurrentSequence())
            {
                const auto clamped = std::clamp ((double) value, 0.0, 1.0);

                sequence->changeTimeSignature (
                    [=] (VexaMidiSequence::TimeSignature& signature)
                    {
                        if (index == LoopStart)
                            signature.setLoopStart (clamped);
                        else
                            signature.setLoopEnd (clamped);
                    });

                // The loop's length decides where the ticks wrap, so the position has to be worked
                // out anew.
                updatePositionInCurrentSequence();
            }

            return;
        // The lower limit matters to ticksToBlockSample(), which divides by the speed.
        case PlaybackSpeed: playbackSpeed = std::clamp ((double) value, 0.01, 16.0); return;
        default: return;
    }
}

juce::ValueTree MidiPlayer::exportAsValueTree() const
{
    auto tree = MidiProcessor::exportAsValueTree();

    // The loop's ends are missing here because they are held by the sequences and not by the
    // player.
    for (auto index : { CurrentSequence, CurrentTrack, LoopEnabled, PlaybackSpeed })
        saveAttribute (tree, index);

    juce::ValueTree files ("MidiFiles");

    {
        const SpinReadWriteLock::ScopedReadLock guard (sequencesLock);

        for (int i = 0; i < sequences.size(); ++i)
        {
            auto file = sequences[i]->exportAsValueTree();
            // References and sequences belong together by index. A sequence beyond the last
            // reference is written with an empty name.
            file.setProperty ("FileName", i < poolReferences.size() ? poolReferences[i].getReferenceString() : juce::String(), nullptr);
            files.addChild (file, -1, nullptr);
        }
    }

    tree.addChild (files, -1, nullptr);
    return tree;
}

void MidiPlayer::restoreFromValueTree (const juce::ValueTree& tree)
{
    MidiProcessor::restoreFromValueTree (tree);
    clearSequences (false);

    // The sequences come before the attributes, because the selected number is limited to the
    // sequences that are there.
    for (const auto& file : tree.getChildWithName ("MidiFiles"))
    {
        VexaMidiSequence::Ptr sequence = new VexaMidiSequence();
        sequence->restoreFromValueTree (file);
        // Added even when the name is empty, so that the indices of both lists stay in step.
        poolReferences.add ({ getMainController(), file.getProperty ("FileName", "").toString(), FileHandlerBase::MidiFiles });
        addSequence (sequence, false);
    }

    // Missing keys restore as 0, which leaves no sequence selected and the loop off.
    loadAttribute (tree, CurrentSequence);
    // Follows the selection of the sequence, as the track is also set on the sequence that is
    // current.
    loadAttribute (tree, CurrentTrack);
    loadAttribute (tree, LoopEnabled);
    // The default is given here because a speed of 0 would be raised to 0.01 and not to normal
    // speed.
    loadAttribute (tree, PlaybackSpeed, 1.0f);
}

void MidiPlayer::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    MidiProcessor::prepareToPlay (sampleRate, samplesPerBlock);
    // The ticks per sample depend on the sample rate too, so they are worked out again without a
    // change of tempo.
    tempoChanged (getHostBpm());
}

//==============================================================================
VexaMidiSequence::Ptr MidiPlayer::getSequenceAt (int index) const
{
    const SpinReadWriteLock::ScopedReadLock guard (sequencesLock);
    // The index counts from 1, and -1 stands for the current sequence. An index of 0 or one past
    // the end gives null, as the array checks its bounds. The returned pointer keeps the sequence
    // alive once the lock is gone.
    const auto zeroBased = index == -1 ? currentSequenceIndex.load() : index - 1;
    return sequences[zeroBased];
}

int MidiPlayer::getNumSequences() const
{
    const SpinReadWriteLock::ScopedReadLock guard (sequencesLock);
    return sequences.size();
}

void MidiPlayer::addSequence (VexaMidiSequence::Ptr sequence, bool select)
{
    {
        const SpinReadWriteLock::ScopedWriteLock guard (sequencesLock);
        sequences.add (sequence);

        // Set under the same lock as the list, so that the audio thread doesn't meet the new index
        // with the old list.
        if (select)
            currentSequenceIndex = sequences.size() - 1;
    }

    if (select)
        sendOtherChangeMessage (childrenChangedSlot);

    sendSequenceUpdateMessage();
}

void MidiPlayer::clearSequences (bool notifyListeners)
{
    // Takes the old sequences out of the list, so that they are released only after the write lock
    // has been let go. Otherwise the lock would be held while they are deleted.
    juce::ReferenceCountedArray<VexaMidiSequence> released;

    {
        const SpinReadWriteLock::ScopedWriteLock guard (sequencesLock);
        released.swapWith (sequences);
        currentSequenceIndex = -1;
    }

    poolReferences.clear();

    if (notifyListeners)
        sequenceListeners.call ([] (SequenceListener& listener) { listener.sequencesCleared(); });
}

MidiFilePool& MidiPlayer::getMidiFilePool (const PoolHelpers::Reference& reference) const
{
    auto& controller = *getMainController();

    // A reference into an expansion that can't be found falls through to the controller's own
    // pool.
    if (reference.getMode() == PoolHelpers::Reference::Mode::ExpansionPath)
        if (auto* expansion = controller.getExpansionHandler().getExpansionForReference (reference.getReferenceString()))
            return expansion->getPools().getMidiFilePool();

    return controller.getPools().getMidiFilePool();
}

bool MidiPlayer::loadMidiFile (const PoolHelpers::Reference& reference)
{
    auto& pool = getMidiFilePool (reference);
    auto handle = pool.loadFromReference (reference, PoolLoadMode::ReuseWeak);

    if (! handle || handle.getData() == nullptr)
        return false;

    // Added only once the file is there, so that a failed load leaves the references and the
    // sequences as they were.
    poolReferences.add (reference);
    VexaMidiSequence::Ptr sequence = new VexaMidiSequence();
    sequence->loadFrom (handle.getData()->getFile());
    addSequence (sequence, true);
    return true;
}

void MidiPlayer::resetCurrentSequence()
{
    const auto index = currentSequenceIndex.load();

    // A sequence that was added without a reference has no file to go back to, so it stays as it
    // is.
    if (getCurrentSequence() == nullptr || ! juce::isPositiveAndBelow (index, poolReferences.size()))
        return;

    // From the pool that the reference names: the controller's own lacks an expansion's sequence, which could then never be
    // reset.
    auto handle = getMidiFilePool (poolReferences[index]).loadFromReference (poolReferences[index], PoolLoadMode::ReuseWeak);

    if (! handle || handle.getData() == nullptr)
        return;

    // In ticks, which the file has, so that the reset gives back exactly what it holds.
    VexaMidiSequence::Ptr original = new VexaMidiSequence();
    original->loadFrom (handle.getData()->getFile());
    flushEdit (original->getEventList (getSampleRate(), getHostBpm(), VexaMidiSequence::TimestampFormat::Ticks),
               VexaMidiSequence::TimestampFormat::Ticks);
}

void MidiPlayer::sendSequenceUpdateMessage (bool synchronously)
{
    // On another thread a synchronous request is posted to the timer all the same, as the
    // listeners expect the message thread.
    if (synchronously && juce::MessageManager::existsAndIsCurrentThread())
        updater->deliver (getCurrentSequence());
    else
        updater->post (getCurrentSequence());
}

//==============================================================================
bool MidiPlayer::play (int timestamp)
{
    sendOtherChangeMessage (childrenChangedSlot);

    auto sequence = getCurrentSequence();

    if (sequence == nullptr)
        return false;

    if (playState == PlayState::Record)
    {
        // Going from recording to playing only changes the state. The position runs on, so
        // punching out does not jump back to the start.
        playState = PlayState::Play;
        sendPlaybackChangeMessage (timestamp);
        return true;
    }

    // A start from 0 is moved to the loop's start by preprocessBuffer() if 0 lies outside the
    // loop.
    currentPosition = 0.0;
    sequence->resetPlayback();
    playState = PlayState::Play;
    // The sample within the next block at which playback begins. preprocessBuffer() uses it once
    // and sets it back to 0.
    timeStampForNextCommand = timestamp;
    sendPlaybackChangeMessage (timestamp);
    ticksPosition = 0.0;
    return true;
}

bool MidiPlayer::stop (int timestamp)
{
    sendOtherChangeMessage (childrenChangedSlot);

    auto sequence = getCurrentSequence();

    if (sequence == nullptr)
        return false;

    // The merge's timer goes on running, as it does from the start: stopped, it would hold back the notes recorded just
    // before, and this may run on the audio thread, which can't start or stop a timer.
    sequence->resetPlayback();
    playState = PlayState::Stop;
    timeStampForNextCommand = timestamp;
    // Marks the player as stopped, which makes preprocessBuffer() return early. 0 would be a valid
    // position.
    currentPosition = -1.0;
    sendPlaybackChangeMessage (timestamp);
    return true;
}

bool MidiPlayer::record (int timestamp)
{
    sendOtherChangeMessage (childrenChangedSlot);

    // Only a stopped player starts from the beginning. Recording that begins during playback goes
    // on from the current position.
    if (playState == PlayState::Stop)
    {
        currentPosition = blockStartPosition = 0.0;
        ticksPosition = 0.0;

        if (auto sequence = getCurrentSequence())
            sequence->resetPlayback();
    }

    playState = PlayState::Record;
    sendPlaybackChangeMessage (timestamp);
    timeStampForNextCommand = timestamp;
    // Has to follow the change of state, as a stopped player would get position 0 whatever its
    // loop is.
    updatePositionInCurrentSequence();
    return false;
}

bool MidiPlayer::requestPlay (int timestamp)
{
    // While synced, the transport starts playback through onGridChange(). Leaving the record state
    // is the exception, since the player is running then.
    if (syncToMasterClock && playState != PlayState::Record)
        return false;

    return play (timestamp);
}

bool MidiPlayer::requestStop (int timestamp)
{
    if (syncToMasterClock)
    {
        // The player goes on until the transport stops, but a recording that waits for the next
        // start is called off.
        recordOnNextPlaybackStart = false;
        return false;
    }

    return stop (timestamp);
}

bool MidiPlayer::requestRecord (int timestamp)
{
    if (syncToMasterClock && playState == PlayState::Stop)
    {
        // Remembered until onGridChange() reports the first grid position of the next playback. A
        // player that already runs starts recording at once.
        recordOnNextPlaybackStart = true;
        return false;
    }

    return record (timestamp);
}

void MidiPlayer::setSyncToMasterClock (bool shouldSync)
{
    // The exchange tells whether the setting really changes, so that the listener isn't added a
    // second time. The stop below happens in either case.
    if (syncToMasterClock.exchange (shouldSync) != shouldSync)
    {
        if (shouldSync)
            getMainController()->addTransportListener (this);
        else
            getMainController()->removeTransportListener (this);
    }

    stop (0);
}

double MidiPlayer::getPlaybackPosition() const noexcept { return positionFraction (currentPosition); }

double MidiPlayer::getLoopStart() const
{
    auto sequence = getCurrentSequence();
    return sequence != nullptr ? sequence->getTimeSignature().normalisedLoopRange.getStart() : 0.0;
}

double MidiPlayer::getLoopEnd() const
{
    auto sequence = getCurrentSequence();
    return sequence != nullptr ? sequence->getTimeSignature().normalisedLoopRange.getEnd() : 1.0;
}

void MidiPlayer::setTicksPosition (double ticks)
{
    ticksPosition = ticks;
    updatePositionInCurrentSequence();
}

void MidiPlayer::updatePositionInCurrentSequence()
{
    auto sequence = getCurrentSequence();

    if (sequence == nullptr)
        return;

    double position = 0.0;

    if (playState != PlayState::Stop)
    {
        const auto length = sequence->getLength();
        const auto loop = sequence->getTimeSignature().normalisedLoopRange;
        const auto loopLength = loop.getLength() * length;

        // The ticks run on over the rounds of the loop, so they are wrapped here. With 16 quarters
        // and a loop from 0.25 to 0.75, 9 quarters wrap to 1, and the 4 before the loop make 5 of
        // 16, or 0.3125. An empty loop or sequence leaves 0, which also avoids a division by 0.
        if (loopLength > 0.0)
            position = (std::fmod (ticksPosition.load(), loopLength) + loop.getStart() * length) / length;
    }

    currentPosition = position;
    sequence->setPlaybackPosition (position);
}

bool MidiPlayer::connectToMetronome (const juce::String& metronomeId)
{
    auto* metronome = dynamic_cast<MidiMetronome*> (
        ProcessorHelpers::findProcessorWithId (getMainController()->getMainSynthChain(), metronomeId));

    // Null for an unknown id and for a processor of another kind alike.
    if (metronome == nullptr)
        return false;

    // Both sides share one position object: preprocessBuffer() writes it and the metronome reads
    // it.
    metronome->connectToPlayer (metronomePosition);
    return true;
}

void MidiPlayer::sendPlaybackChangeMessage (int timestamp)
{
    // Read once, so that the listeners are all told the same state even if it changes meanwhile.
    const auto state = playState.load();
    playbackListeners.call ([&] (PlaybackListener& listener) { listener.playbackChanged (timestamp, state); });
}

//==============================================================================
void MidiPlayer::tempoChanged (double bpm)
{
    const auto sampleRate = getSampleRate();
    // With 24000 samples per quarter, one sample is a 24000th of ticksPerQuarter. Before the
    // sample rate is known the result is 0, and prepareToPlay() works it out again.
    ticksPerSample = sampleRate > 0.0 ? ticksPerQuarter / VexaMidiSequence::getSamplesPerQuarter (sampleRate, bpm) : 0.0;
}

void MidiPlayer::onTransportChange (bool isPlaying, double)
{
    // Only the stop is taken from here. The start waits for onGridChange(), which knows the sample
    // at which it falls.
    if (syncToMasterClock && ! isPlaying)
        stop (0);
}

void MidiPlayer::onResync (double ppqPosition)
{
    setTicksPosition (getMainController()->getGlobalPlaybackRatio() * playbackSpeed * ppqPosition * ticksPerQuarter);
}

void MidiPlayer::onGridChange (int gridIndex, std::uint16_t timestamp, bool isFirstInPlayback)
{
    if (! syncToMasterClock || ! isFirstInPlayback)
        return;

    if (playState == PlayState::Stop)
    {
        // The timestamp is passed on, so that playback or recording begins at the grid's sample
        // inside the block.
        if (recordOnNextPlaybackStart)
            record (timestamp);
        else
            play (timestamp);
    }

    if (gridIndex != 0)
    {
        // A transport that starts midway needs a later position, set after play() or record() has
        // gone to 0. With a grid of a quarter of a quarter note, index 8 is 2 quarters, times the
        // playback speed.
        const auto quarters = TempoDivisions::getFactor (getMainController()->getInternalClock().getGridDivision());
        setTicksPosition (quarters * gridIndex * ticksPerQuarter * playbackSpeed);
    }
}

//==============================================================================
int MidiPlayer::ticksToBlockSample (double ticks, double startTicks, double loopLengthTicks) const noexcept
{
    auto delta = ticks - startTicks;

    // An event before the start belongs to the next round of the loop. With a start at tick 900,
    // an event at 100 and a loop of 960 ticks, -800 becomes 160.
    if (delta < 0.0)
        delta += loopLengthTicks;

    // The positions add up block by block; the margin keeps their rounding from moving an event a sample early.
    const auto speed = getMainController()->getGlobalPlaybackRatio() * playbackSpeed;
    // With 24000 samples per quarter, an event half a quarter away at double speed comes 6000
    // samples after the start.
    return std::max (0, timeStampForNextCommand + (int) (getSamplesPerQuarter() * delta / speed / ticksPerQuarter + 1.0e-6));
}

void MidiPlayer::playEvent (VexaMidiSequence& sequence, const juce::MidiMessage& message, double startTicks, double loopLengthTicks,
                            VexaEventBuffer& buffer, int numSamples)
{
    const auto channel = currentTrackIndex + 1;

    auto event = makeEvent (message);
    event.setTimestamp (ticksToBlockSample (message.getTimeStamp(), startTicks, loopLengthTicks));
    // Also keeps played events out of the recording, since processVexaEvent() skips artificial
    // ones.
    event.setArtificial();
    event.setChannel (channel);

    if (event.isController())
    {
        // The automation handler is asked only if it may consume controllers. One that it takes
        // doesn't reach the buffer.
        if (! automationConsumesControllers || ! getMainController()->getMidiAutomationHandler().handleControllerMessage (event))
            buffer.addEvent (event);
    }
    else if (event.isPitchWheel())
    {
        buffer.addEvent (event);
    }
    else if (event.isNoteOn() && ! isBypassed())
    {
        // Bypassing holds back only the notes; controllers and pitch wheel above still go out.
        // Note-offs have no branch of their own, as each is sent along with its note-on.
        auto& ids = getMainController()->getEventIdHandler();
        // The note-on is registered first, so that the id for its note-off can be looked up below.
        ids.addArtificialNoteOn (event);
        buffer.addEvent (event);

        if (auto* noteOff = sequence.getMatchingNoteOffForCurrentEvent())
        {
            auto off = makeEvent (noteOff->message);
            off.setTimestamp (ticksToBlockSample (noteOff->message.getTimeStamp(), startTicks, loopLengthTicks));
            off.setArtificial();
            off.setChannel (channel);
            off.setEventId (ids.getEventIdForNoteOff (off));

            // A note-off beyond this block can't go into its buffer, so it is handed on with its
            // time still counted from this block's start.
            if (off.getTimestamp() < numSamples)
                buffer.addEvent (off);
            else
                addEventToBuffer (off);
        }
    }
}

void MidiPlayer::preprocessBuffer (VexaEventBuffer& buffer, int numSamples)
{
    lastBlockSize = numSamples;
    // Switched off first, so that the early returns below leave the metronome silent. It is
    // switched on again once the values for this block are known.
    metronomePosition->isPlaying = false;

    // A position that is not a number fails every comparison below and would never count as
    // stopped or past the end.
    if (std::isnan (currentPosition.load()))
        currentPosition = -1.0;

    if (currentSequenceIndex < 0 || currentPosition == -1.0)
        return;

    // A sequence that is being replaced is skipped for a block rather than waited for.
    const SpinReadWriteLock::ScopedTryReadLock guard (&sequencesLock);

    if (! guard)
        return;

    auto* sequence = sequences[currentSequenceIndex].get();

    if (sequence == nullptr)
        return;

    const auto loop = sequence->getTimeSignature().normalisedLoopRange;

    if (currentPosition > loop.getEnd())
    {
        // Past the loop's end, notes still held in the recording are ended one tick before it.
        // With 16 quarters and an end of 1.0 that is tick 16 * ticksPerQuarter - 1.
        if (isRecording())
            overdubUpdater->requestFlush (sequence->getLengthInQuarters() * loop.getEnd() * ticksPerQuarter - 1.0);
        else if (! loopEnabled)
        {
            // While synced, only the transport may stop the player, so the block is just left
            // without events.
            if (syncToMasterClock)
                recordOnNextPlaybackStart = false;
            else
                stop (0);

            return;
        }
    }

    if (playState == PlayState::Stop)
    {
        // Setting a position while stopped moves it from -1 to 0, which gets past the first check.
        // The state is looked at here, and -1 is put back.
        sequence->resetPlayback();
        timeStampForNextCommand = 0;
        currentPosition = -1.0;
        return;
    }

    sequence->setCurrentTrackIndex (currentTrackIndex);

    // Keeps the events played below alive until the block is done. A track that an edit is replacing just now is
    // skipped for a block, as a sequence that is being replaced is.
    const auto playback = sequence->lockForPlayback();

    if (! playback)
        return;

    // The loop's range doesn't contain its own end, hence the second comparison. Any other
    // position outside is worked out again from the ticks, which wraps it into the loop.
    if (! loop.contains (currentPosition) && currentPosition != loop.getEnd())
        updatePositionInCurrentSequence();

    const auto speed = getMainController()->getGlobalPlaybackRatio() * playbackSpeed;
    // A start at sample 100 of a 512 sample block covers only the remaining 412 samples.
    const auto delta = speed * ticksPerSample * (numSamples - timeStampForNextCommand);
    const auto length = sequence->getLength();

    if (length == 0.0)
        return;

    const auto start = positionFraction (currentPosition) * length;
    // Without a loop the range ends with the sequence. With one it may reach past the loop's end,
    // and ticksToBlockSample() gives the events of the next round their place.
    const auto end = loopEnabled ? start + delta : std::max (start, std::min (start + delta, length));
    const auto loopLength = loop.getLength() * length;

    // Where the block's first sample would be, so that a start inside the block clicks there.
    auto& published = *metronomePosition;
    published.quarters = (start - speed * ticksPerSample * timeStampForNextCommand) / ticksPerQuarter;
    published.quartersPerSample = speed * ticksPerSample / ticksPerQuarter;
    published.loopEnd = loop.getEnd() * length / ticksPerQuarter;
    // A length of 0 tells the reader that there is no loop to wrap at.
    published.loopLength = loopEnabled ? loopLength / ticksPerQuarter : 0.0;
    published.isPlaying = true;

    // An event can come round again only when the loop is shorter than the block.
    std::array<const VexaMidiSequence::EventHolder*, 16> played {};
    size_t numPlayed = 0;

    while (auto* holder = sequence->getNextEvent ({ start, end }))
    {
        // An event met for the second time means that the loop has come round, and going on might
        // not end. The first 16 events are remembered, in a fixed array so that nothing is
        // allocated.
        if (std::find (played.begin(), played.begin() + numPlayed, holder) != played.begin() + numPlayed)
            break;

        if (numPlayed < played.size())
            played[numPlayed++] = holder;

        // Has to come before the next getNextEvent(), because the matching note-off is looked up
        // for the sequence's current event.
        playEvent (*sequence, holder->message, start, loopLength, buffer, numSamples);
    }

    timeStampForNextCommand = 0;
    // Kept for processVexaEvent(), which would otherwise add a whole block to the times that it
    // records.
    blockStartPosition = currentPosition.load();
    // Not wrapped here: 0.99 plus 0.02 becomes 1.01, by which the next block sees that the end has
    // been passed.
    currentPosition = currentPosition + delta / length;
    ticksPosition = ticksPosition + delta;

    if (isRecording())
        overdubUpdater->requestFlush (-1.0);
}

void MidiPlayer::processVexaEvent (VexaEvent& event)
{
    if (isBypassed())
        return;

    if (event.isAllNotesOff())
    {
        // While synced, the player keeps running and only a waiting recording is called off.
        if (syncToMasterClock)
            recordOnNextPlaybackStart = false;
        else
            stop (event.getTimestamp());
    }

    if (playState != PlayState::Record || event.isArtificial() || event.isIgnored() || currentSequenceIndex < 0)
        return;

    const SpinReadWriteLock::ScopedTryReadLock guard (&sequencesLock);
    // If the list is being changed just now, the event is left out of the recording rather than
    // waited for.
    auto* sequence = guard ? sequences[currentSequenceIndex].get() : nullptr;

    if (sequence == nullptr)
        return;

    // The events of a block are timed from its start, which playback has already moved past.
    const auto base = sequence->getLengthInQuarters() * positionFraction (blockStartPosition) * ticksPerQuarter;
    // Channel, time and the ignored state are changed on a copy, so that the live event passes on
    // untouched.
    auto copy = event;
    copy.setChannel (currentTrackIndex + 1);
    // With 16 quarters and a block that starts at 0.25, the base is 4 quarters. An event at sample
    // 12000, at 24000 samples per quarter, adds half a quarter and lands on 4.5 quarters in ticks.
    copy.setTimestamp ((std::int64_t) (event.getTimestamp() / getSamplesPerQuarter() * ticksPerQuarter + base));

    recordProcessors.call ([&] (EventRecordProcessor& processor) { processor.processRecordEvent (copy); });

    // A record processor may drop a note-on but not a note-off, so that a note already in the
    // queue still gets its end.
    if (copy.isNoteOff())
        copy.ignoreEvent (false);

    if (! copy.isIgnored())
        recordQueue.push (copy);
}
} // namespace vexa
