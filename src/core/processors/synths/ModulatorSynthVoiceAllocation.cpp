/*
 * Decides which voices play a note and which make way for it. A note-on collects the matching
 * sounds, enforces the voice limit, and then picks, initialises and starts a voice for each sound.
 * A voice enters activeVoices when it starts; when it is reset it is only queued in
 * pendingRemoveVoices, and removePendingVoices() takes it out later, so loops over activeVoices
 * may reset voices as they go. With a uniformVoiceHandler, the handler dictates the voice index,
 * and its counter rises at each start and falls once at each end.
 */
#include "core/controller/MainController.h"
#include "core/controller/automation/MPEData.h"
#include "core/processors/synths/ModulatorSynth.h"
#include "core/services/log/DebugLogger.h"

namespace vexa
{
namespace
{
float getFloatVelocity (const VexaEvent& event) noexcept { return (float) event.getVelocity() / 127.0f; }
} // namespace

void ModulatorSynth::noteOn (int channel, int noteNumber, float velocity)
{
    handleNoteOn ({ VexaEvent::Type::NoteOn, noteNumber, (int) (velocity * 127.0f), channel });
}

bool ModulatorSynth::soundCanBePlayed (ModulatorSynthSound* sound, int channel, int noteNumber, float velocity)
{
    // Velocity arrives here divided by 127, and multiplying it back may land just under the whole
    // number, so it is rounded rather than truncated.
    return sound->appliesToChannel (channel) && sound->appliesToNote (noteNumber)
           && sound->appliesToVelocity (juce::roundToInt (velocity * 127.0f));
}

// Leaves its result in soundsToBeStarted, which handleNoteOn() and enforceVoiceLimit() go on to
// use, and returns its size. A collector replaces the search through the sounds altogether.
int ModulatorSynth::collectSoundsToBeStarted (const VexaEvent& event)
{
    soundsToBeStarted.clear();

    if (soundCollector != nullptr)
    {
        soundCollector->collectSounds (event, soundsToBeStarted);
        return soundsToBeStarted.size();
    }

    // Sounds are matched by the transposed note, while startVoiceWithSound() passes on the
    // untransposed one: note 60 transposed by 12 picks the sounds for 72 but starts as 60. The
    // voice can read the difference from its event.
    for (auto* candidate : sounds)
        if (auto* sound = static_cast<ModulatorSynthSound*> (candidate);
            soundCanBePlayed (sound, event.getChannel(), event.getNoteNumber() + event.getTransposeAmount(), getFloatVelocity (event)))
            soundsToBeStarted.insert (sound);

    return soundsToBeStarted.size();
}

void ModulatorSynth::handleNoteOn (const VexaEvent& event)
{
    const DebugLogger::ScopedPerformanceCheck timing (this, LogLocation::NoteOnCallback);
    const auto numSounds = collectSoundsToBeStarted (event);

    if (numSounds == 0)
        return;

    // May also shorten soundsToBeStarted, so the list is read again below instead of numSounds.
    enforceVoiceLimit (numSounds);

    // One index can't serve several sounds.
    if (uniformVoiceHandler != nullptr && soundsToBeStarted.size() > 1)
        return;

    for (auto* sound : soundsToBeStarted)
    {
        // Without an idle voice the sound is dropped.
        if (auto* voice = chooseVoice (event))
        {
            voice->setStartUptime (getMainController()->getUptime());
            // Has to follow chooseVoice(), whose resetVoice() would empty the event again. The
            // next round also needs it, to recognise this voice as part of the same note.
            voice->initFromEvent (event);
            preStartVoice (voice->getVoiceIndex(), event);
            startVoiceWithSound (voice, sound, event);
        }
    }
}

// Returns the handler's voice or else the first inactive one, and null if there is neither. The
// loop runs to the end even after a find, because it also marks the earlier voices of a
// retriggered note.
ModulatorSynthVoice* ModulatorSynth::chooseVoice (const VexaEvent& event)
{
    auto* chosen = uniformVoiceHandler != nullptr ? getSynthVoice (uniformVoiceHandler->getVoiceIndex (event)) : nullptr;
    const auto ignoresChannels = getMainController()->getMidiAutomationHandler().getMPEData().isMpeEnabled();

    for (int i = 0; i < voices.size(); ++i)
    {
        auto* voice = getSynthVoice (i);

        // Voices of this same event are spared, so a note that starts three sounds doesn't kill
        // its own first two. With MPE enabled, the same note on any channel counts as a retrigger.
        if (voice->getCurrentlyPlayingNote() == event.getNoteNumber() && voice->getCurrentEvent() != event
            && (ignoresChannels || voice->isPlayingChannel (getMidiChannel (event))))
            markVoiceForKill (voice);

        if (chosen == nullptr && voice->isInactive())
            chosen = voice;
    }

    // The handler's index may still be sounding, and a deactivated voice still holds its note.
    // Resetting it first lets voiceWasReset() settle the old note's counts.
    if (chosen != nullptr && chosen->isVoiceActive())
        chosen->resetVoice();

    return chosen;
}

void ModulatorSynth::preStartVoice (int voiceIndex, const VexaEvent& event)
{
    lastStartedVoice = getSynthVoice (voiceIndex);
    modChains.startVoice (voiceIndex);
    effectChain->startVoice (voiceIndex, event);
}

void ModulatorSynth::startVoiceWithSound (ModulatorSynthVoice* voice, ModulatorSynthSound* sound, const VexaEvent& event)
{
    if (needsEnvelope && ! getGainChain().hasActiveEnvelopes())
        return;

    // A voice can be reset and reused before removePendingVoices() has run. Left in the queue, it
    // would be taken out of activeVoices while it sounds.
    pendingRemoveVoices.remove (voice);
    activeVoices.insertIfAbsent (voice);
    updateNumSoundingVoices();

    // Balanced by the decrement in voiceWasReset(), which needs the voice to be in activeVoices by
    // then.
    if (uniformVoiceHandler != nullptr)
        uniformVoiceHandler->incVoiceCounter (voice->getVoiceIndex());

    startVoice (voice, sound, getMidiChannel (event), event.getNoteNumber(), getFloatVelocity (event));
    // startVoice() calls startNote(), which sets uptimeDelta, so the base can't be saved any
    // earlier.
    voice->saveBaseUptimeDelta();
}

void ModulatorSynth::handleNoteOff (const VexaEvent& event)
{
    const auto channel = getMidiChannel (event);

    for (int i = voices.size(); --i >= 0;)
    {
        auto* voice = getSynthVoice (i);

        // Matching by event ID rather than note number keeps the note-off of an older note from
        // stopping a newer one at the same pitch. The loop goes on after a match, as one event may
        // have started several voices.
        if (voice->getCurrentEvent().getEventId() != event.getEventId() || ! voice->isPlayingChannel (channel))
            continue;

        if (const auto sound = voice->getCurrentlyPlayingSound(); sound == nullptr || ! sound->appliesToChannel (channel))
            continue;

        // Recorded even if a pedal holds the note, since JUCE's pedal release stops only voices
        // whose key is up.
        voice->setKeyDown (false);

        if (! voice->isSustainPedalDown() && ! voice->isSostenutoPedalDown())
            voice->stopNote (getFloatVelocity (event), true);
    }
}

void ModulatorSynth::stopVoiceInChains (int voiceIndex)
{
    modChains.stopVoice (voiceIndex);
    effectChain->stopVoice (voiceIndex);
}

void ModulatorSynth::voiceWasReset (ModulatorSynthVoice& voice)
{
    const auto voiceIndex = voice.getVoiceIndex();

    for (auto* chain : { &getGainChain(), &getPitchChain() })
        if (chain->hasActiveEnvelopes())
            chain->reset (voiceIndex);

    effectChain->resetVoice (voiceIndex);

    // Once for each voice that ends, not at each reset: a second reset would lower the count of an index that other
    // generators still play on.
    if (! activeVoices.contains (&voice) || ! pendingRemoveVoices.insertIfAbsent (&voice))
        return;

    updateNumSoundingVoices();

    if (uniformVoiceHandler != nullptr)
        uniformVoiceHandler->decVoiceCounter (voiceIndex);
}

void ModulatorSynth::removePendingVoices()
{
    for (auto* voice : pendingRemoveVoices)
    {
        activeVoices.remove (voice);

        // Falls back to the last entry still in the list. If none is left, the pointer stays on
        // the voice that has ended.
        if (voice == lastStartedVoice && ! activeVoices.isEmpty())
            lastStartedVoice = activeVoices[activeVoices.size() - 1];
    }

    pendingRemoveVoices.clear();
}

//==============================================================================
bool ModulatorSynth::enforceVoiceLimit (int numToStart)
{
    const int limit = softVoiceLimit;
    numToStart = std::min (numToStart, limit);

    // Sounds beyond the limit are dropped from the end: with a limit of 2, the third of three
    // never starts.
    while (soundsToBeStarted.size() > limit)
        soundsToBeStarted.removeElement (soundsToBeStarted.size() - 1);

    return killVoicesUntilFree (getNumFreeVoices(), numToStart);
}

bool ModulatorSynth::killVoicesUntilFree (int numFree, int numNeeded)
{
    auto hasKilled = false;

    // Runs until one more voice is free than needed. Voices that are only fading count as free
    // already.
    while (numFree <= numNeeded)
    {
        // With nothing free, the first voice is cut at once and later ones may fade. For 0 free
        // and 1 needed, a single voice is reset, giving 1, and the next fades, giving 2, which
        // ends the loop.
        const auto numKilled = killOldestVoice (numFree != 0);

        // Nothing is left to kill, and the loop would never end.
        if (numKilled == 0)
            break;

        numFree += numKilled;
        hasKilled = true;
    }

    return hasKilled;
}

int ModulatorSynth::killOldestVoice (bool fadeOut)
{
    // Released notes go first, and held ones only if no released one qualifies.
    for (const auto releasedOnly : { true, false })
    {
        ModulatorSynthVoice* oldest = nullptr;

        for (auto* voice : activeVoices)
        {
            if (voice->isInactive() || (releasedOnly && ! voice->hasReceivedNoteOff()))
                continue;

            // When a voice is needed at once, one that is already fading out is taken before one
            // that isn't.
            if (voice->isBeingKilled() && ! fadeOut)
                return killVoiceAndSiblings (voice, false);

            if (! voice->isBeingKilled() && (oldest == nullptr || voice->getStartUptime() < oldest->getStartUptime()))
                oldest = voice;
        }

        if (oldest != nullptr)
            return killVoiceAndSiblings (oldest, fadeOut);
    }

    // With no unmarked voice left to fade, one that is already marked is cut short, whatever
    // fadeOut says.
    for (auto* voice : activeVoices)
        if (voice->isBeingKilled())
            return killVoiceAndSiblings (voice, false);

    return 0;
}

// Kills all the active voices of one event together, so that no part of a layered note is left
// sounding, and returns how many: a voice with two siblings gives 3.
int ModulatorSynth::killVoiceAndSiblings (ModulatorSynthVoice* voice, bool fadeOut)
{
    const auto kill = [fadeOut] (ModulatorSynthVoice* victim) { fadeOut ? victim->killVoice() : victim->resetVoice(); };
    int numKilled = 1;

    for (auto* other : activeVoices)
    {
        if (other != voice && ! other->isInactive() && other->getCurrentEvent() == voice->getCurrentEvent())
        {
            kill (other);
            ++numKilled;
        }
    }

    // Comes last because a reset empties the voice's event, which the loop compares the others
    // with.
    kill (voice);
    return numKilled;
}

void ModulatorSynth::markVoiceForKill (ModulatorSynthVoice* voice)
{
    // If this is off, the earlier note rings on beside the new one.
    if (killRetriggeredNote)
        voice->killVoice();
}

void ModulatorSynth::killVoicesWithNoteNumber (int noteNumber)
{
    // Only voices on channel 1 are affected.
    for (auto* voice : activeVoices)
        if (voice->isPlayingChannel (1) && voice->getCurrentlyPlayingNote() == noteNumber)
            voice->killVoice();
}

void ModulatorSynth::killAllVoices()
{
    if (isInGroup())
        group->killAllVoices();
    else
        for (auto* voice : activeVoices)
            voice->killVoice();

    effectChain->killMasterEffects();
}

void ModulatorSynth::resetAllVoices()
{
    const LockHelpers::ScopedTypeLock audioLock (getMainController(), LockHelpers::Type::AudioLock, isOnAir());

    for (int i = 0; i < voices.size(); ++i)
        getSynthVoice (i)->resetVoice();

    // The resets above only queue the voices. This may also move lastStartedVoice, so the pointer
    // is cleared afterwards.
    removePendingVoices();
    lastStartedVoice = nullptr;
    effectChain->resetMasterEffects();
}

void ModulatorSynth::deleteAllVoices()
{
    const LockHelpers::ScopedTypeLock audioLock (getMainController(), LockHelpers::Type::AudioLock, isOnAir());

    // These lists hold plain pointers to the voices that clearVoices() deletes, so they are
    // emptied first.
    activeVoices.clear();
    pendingRemoveVoices.clear();
    updateNumSoundingVoices();
    lastStartedVoice = nullptr;
    clearVoices();
}

juce::SynthesiserVoice* ModulatorSynth::findVoiceToSteal (juce::SynthesiserSound* sound, int channel, int noteNumber) const
{
    // A voice that is already fading out is preferred to JUCE's own choice.
    for (auto* voice : activeVoices)
        if (voice->isBeingKilled())
            return voice;

    return juce::Synthesiser::findVoiceToSteal (sound, channel, noteNumber);
}

ModulatorSynthVoice* ModulatorSynth::getFreeVoice (juce::SynthesiserSound* sound, int noteNumber) const
{
    // The last argument forbids stealing, so the result is null when every voice is busy.
    return static_cast<ModulatorSynthVoice*> (findFreeVoice (sound, 1, noteNumber, false));
}

//==============================================================================
void ModulatorSynth::setVolumeFadeForEventId (int eventId, int fadeMilliseconds, float targetGain)
{
    // Each voice that the event started gets the fade, converted to seconds: 500 ms becomes 0.5.
    for (auto* voice : activeVoices)
        if (! voice->isInactive() && voice->getCurrentEvent().getEventId() == eventId)
            voice->setVolumeFade (fadeMilliseconds * 0.001, targetGain);
}

void ModulatorSynth::setPitchFadeForEventId (int eventId, int fadeMilliseconds, double targetFactor)
{
    for (auto* voice : activeVoices)
        if (! voice->isInactive() && voice->getCurrentEvent().getEventId() == eventId)
            voice->setPitchFade (fadeMilliseconds * 0.001, targetFactor);
}

void ModulatorSynth::setVoiceGainValue (int voiceIndex, float value)
{
    // A negative index addresses voice 0.
    if (auto* voice = getSynthVoice (std::max (0, voiceIndex)))
        voice->scriptGainValue = value;
}

void ModulatorSynth::setVoicePitchValue (int voiceIndex, double value)
{
    if (auto* voice = getSynthVoice (std::max (0, voiceIndex)))
        voice->scriptPitchValue = (float) value;
}
} // namespace vexa
