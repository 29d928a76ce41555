/*
 * Keeps the sampler's list of sounds in step with its sample map and decides how much of their
 * audio is held in memory. Readers of the list take a try-lock and get an empty or null answer
 * while it is busy, while sounds are added and removed under ScopedSoundWriteLock. Changes to
 * preload size, purge state and direction can be handed to runOnLoadingThread, whose jobs update
 * the sounds and then call refreshStreamingBuffers. refreshPreloadSizes does the preloading
 * itself. refreshStreamingBuffers fits the shared voice buffers to the map's sample format and
 * sets the memory figure that countLoadedMemory adjusts between recounts.
 */
#include "modules/sampler/ModulatorSampler.h"

#include "core/controller/KillStateHandler.h"
#include "core/controller/files/FrontendHandler.h"
#include "core/services/log/DebugLogger.h"
#include "modules/sampler/ModulatorSamplerSoundPool.h"
#include "modules/sampler/ModulatorSamplerVoice.h"

// The sampler's sounds, its sample map, and how their data is preloaded, purged and reversed.
namespace vexa
{
//==============================================================================
juce::Array<ModulatorSamplerSound::Ptr> ModulatorSampler::getSamplerSounds() const
{
    juce::Array<ModulatorSamplerSound::Ptr> result;
    const SpinReadWriteLock::ScopedTryReadLock guard (&soundListLock);

    // An empty list can therefore mean that the lock was busy, not that the sampler has no sounds.
    if (! guard)
        return result;

    // Entries of another sound type are left out, so a position in the result is not necessarily
    // the index that getSoundAt and deleteSound expect. The counted pointers keep the sounds alive
    // once the lock is released.
    for (int i = 0; i < getNumSounds(); ++i)
        if (auto* sound = dynamic_cast<ModulatorSamplerSound*> (getSound (i).get()))
            result.add (sound);

    return result;
}

ModulatorSamplerSound::Ptr ModulatorSampler::getSoundAt (int index) const
{
    const SpinReadWriteLock::ScopedTryReadLock guard (&soundListLock);

    // Null stands for a busy lock as well as for an entry that is not a sampler sound, so it does
    // not prove that the index is free.
    if (! guard)
        return nullptr;

    return dynamic_cast<ModulatorSamplerSound*> (getSound (index).get());
}

// ValueTree equality compares the shared node and not its contents, so a copy made with
// createCopy() finds nothing here even when its properties are identical.
ModulatorSamplerSound::Ptr ModulatorSampler::findSoundForTree (const juce::ValueTree& tree) const
{
    for (auto& sound : getSamplerSounds())
        if (sound->getData() == tree)
            return sound;

    return nullptr;
}

void ModulatorSampler::addSamplerSound (ModulatorSamplerSound::Ptr sound)
{
    const ScopedSoundWriteLock lock (*this);
    addSound (sound.get());
}

void ModulatorSampler::deleteSoundForTree (const juce::ValueTree& tree)
{
    if (const auto sound = findSoundForTree (tree))
        deleteSound (sounds.indexOf (sound.get()));
}

void ModulatorSampler::deleteSound (int index)
{
    // This counted pointer keeps the sound alive until the method returns, so the comparison with
    // the voices and setRemoved() work on a valid object, and a last reference is dropped outside
    // the write lock.
    const auto sound = getSoundAt (index);

    if (sound == nullptr)
        return;

    for (auto* voice : voices)
        if (auto* samplerVoice = dynamic_cast<ModulatorSamplerVoice*> (voice); samplerVoice->getCurrentSamplerSound() == sound.get())
            samplerVoice->resetVoice();

    {
        const ScopedSoundWriteLock lock (*this);
        // Streaming changes that are still queued for this sound test isRemoved() before they run,
        // so the flag has to be set by the time the sound leaves the list.
        sound->setRemoved();
        removeSound (index);
    }

    // Removing an entry shifts the ones behind it, so the index is rebuilt before the memory count
    // and the change message let others look at the list.
    rebuildSoundIndex();
    refreshStreamingBuffers (false);
    sendOtherChangeMessage (0);
}

//==============================================================================
juce::ValueTree ModulatorSampler::createMetadataTree (const juce::StringPairArray& metadata)
{
    juce::ValueTree tree ("Metadata");

    const auto set = [&tree] (const juce::Identifier& id, const juce::String& text)
    {
        // A missing entry reads as empty text and leaves the property out, so the sound later
        // falls back to its default instead of a stored 0.
        if (text.isNotEmpty())
            tree.setProperty (id, text.getIntValue(), nullptr);
    };

    const auto source = metadata["MetaDataSource"];

    if (source == "AIFF")
    {
        set (SampleIds::LoVel, metadata["LowVelocity"]);
        set (SampleIds::HiVel, metadata["HighVelocity"]);
        set (SampleIds::LoKey, metadata["LowNote"]);
        set (SampleIds::HiKey, metadata["HighNote"]);
        set (SampleIds::Root, metadata["MidiUnityNote"]);
        set (SampleIds::LoopEnabled, metadata["Loop0Type"]);

        // The fallbacks differ on purpose: a cue without an identifier reads "-2" and cannot match
        // a loop without one, which reads "-1". With a start identifier of "1" and Cue0Identifier
        // "1", Cue0Offset becomes the loop start.
        const auto startId = metadata.getValue ("Loop0StartIdentifier", "-1");
        const auto endId = metadata.getValue ("Loop0EndIdentifier", "-1");
        const auto numCues = metadata.getValue ("NumCuePoints", "0").getIntValue();

        for (int i = 0; i < numCues; ++i)
        {
            const auto prefix = "Cue" + juce::String (i);
            const auto cueId = metadata.getValue (prefix + "Identifier", "-2");

            if (cueId == startId)
                set (SampleIds::LoopStart, metadata[prefix + "Offset"]);
            else if (cueId == endId)
                set (SampleIds::LoopEnd, metadata[prefix + "Offset"]);
        }
    }
    else if (source == "WAV")
    {
        const auto loopStart = metadata["Loop0Start"], loopEnd = metadata["Loop0End"];
        set (SampleIds::LoopStart, loopStart);
        set (SampleIds::LoopEnd, loopEnd);

        // The loop points are stored in either case, but the loop is turned on only when both are
        // present and neither is "0". A loop from 0 to 44100 therefore keeps its points and stays
        // off.
        if (loopStart.isNotEmpty() && loopEnd.isNotEmpty() && loopStart != "0" && loopEnd != "0")
            tree.setProperty (SampleIds::LoopEnabled, 1, nullptr);
    }

    return tree;
}

juce::ValueTree ModulatorSampler::createSampleTreeFromFile (const juce::File& file) const
{
    const std::unique_ptr<juce::AudioFormatReader> reader (sampleMap->getSoundPool().getAudioFormatManager().createReaderFor (file));

    // An invalid tree tells the caller that no registered format could open the file.
    if (reader == nullptr)
        return {};

    juce::ValueTree sample ("sample");
    sample.copyPropertiesFrom (createMetadataTree (reader->metadataValues), nullptr);
    // copyPropertiesFrom() drops properties that its source lacks, so the file name must be set
    // after the metadata is copied.
    sample.setProperty (SampleIds::FileName, getSampleReferenceText (file), nullptr);
    return sample;
}

void ModulatorSampler::deleteAllSounds()
{
    if (removeAllSounds())
        sendOtherChangeMessage (0);
}

bool ModulatorSampler::removeAllSounds()
{
    // The result tells deleteAllSounds whether something went away, so an empty sampler sends no
    // change message.
    if (getNumSounds() == 0)
        return false;

    // The voices let go of their sounds before the list is locked and emptied, so none goes on
    // rendering from a sound that is being removed.
    for (auto* voice : voices)
        static_cast<ModulatorSynthVoice*> (voice)->resetVoice();

    {
        const ScopedSoundWriteLock lock (*this);

        for (auto& sound : getSamplerSounds())
            sound->setRemoved();

        clearSounds();
    }

    // This comes after clearSounds(), because a monolith can count as unused only once the sounds
    // that read from it are gone.
    if (sampleMap != nullptr)
        sampleMap->getSoundPool().removeUnusedMonoliths();

    // The low-pass envelope filter goes with the sounds, and the next sound with such a table makes it anew.
    hasEnvelopeFilter = false;
    rrTable.clear();
    refreshStreamingBuffers (false);
    return true;
}

void ModulatorSampler::loadSampleMap (const PoolHelpers::Reference& reference)
{
    // The same reference is skipped only while the map has samples. A map that was emptied loads
    // again, which is what reloadSampleMap relies on.
    if (reference.getHashCode() == sampleMap->getReference().getHashCode() && sampleMap->getValueTree().getNumChildren() > 0)
        return;

    sampleMap->loadFromReference (reference);
}

void ModulatorSampler::loadEmbeddedValueTree (const juce::ValueTree& tree)
{
    // A ValueTree is a handle to shared data. The deep copy keeps later edits by the caller out of
    // the job.
    const auto copy = tree.createCopy();
    // Never at once on the scripting thread: the loading thread's own jobs reach the sounds that a load makes.
    runOnLoadingThread ([copy] (ModulatorSampler& sampler) { sampler.sampleMap->loadValueTree (copy); });
}

void ModulatorSampler::reloadSampleMap()
{
    // Read before the job clears the map, and captured by value, so the job still knows what to
    // load afterwards.
    const auto reference = sampleMap->getReference();

    if (! reference.isValid())
        return;

    runOnLoadingThread (
        [reference] (ModulatorSampler& sampler)
        {
            {
                // The sounds and the map's content go under one lock, so a reader of the list does
                // not meet one without the other. The scope ends before the load starts.
                const ScopedSoundWriteLock lock (sampler);
                sampler.deleteAllSounds();
                sampler.sampleMap->clear();
            }

            sampler.loadSampleMap (reference);
        });
}

void ModulatorSampler::clearSampleMap()
{
    const ScopedSoundWriteLock lock (*this);
    sampleMap->clear();
}

//==============================================================================
void ModulatorSampler::requestPreloadRefresh()
{
    if (getNumSounds() == 0)
        return;

    // While preloading is deferred the request is only noted. Several requests collapse into this
    // one flag, which a completed refreshPreloadSizes clears.
    if (getMainController()->getSampleManager().isPreloadDeferred())
    {
        pendingPreload = true;
        return;
    }

    runOnLoadingThread ([] (ModulatorSampler& sampler) { sampler.refreshPreloadSizes(); });
}

bool ModulatorSampler::preloadSample (StreamingSamplerSound& sample, int size)
{
    try
    {
        // Missing and purged samples are given a size of 0, so they go through the same path
        // without holding audio.
        sample.applyPreloadSize (sample.isMissing() || sample.isPurged() ? 0 : size, true);
        sample.closeFileHandles (true);
        return true;
    }
    catch (const StreamingSamplerSound::LoadingError& error)
    {
        const auto text = "Error at preloading sample " + error.fileName + ": " + error.errorDescription;
        getMainController()->getDebugLogger().logMessage (text);
        getMainController()->sendOverlayMessage (OverlayMessageBroadcaster::CustomErrorMessage, text);
        return false;
    }
}

bool ModulatorSampler::refreshPreloadSizes()
{
    // When playing from purge nothing is held in advance, so the sounds are preloaded with a size
    // of 0.
    const auto size = playFromPurge ? 0 : getPreloadSizeForSounds();

    for (auto* voice : voices)
        static_cast<ModulatorSynthVoice*> (voice)->resetVoice();

    // This local list hides the member of the same name. It holds counted pointers, so the sounds
    // survive the loop even if they are removed from the sampler meanwhile.
    const auto sounds = getSamplerSounds();
    // The lower bound avoids a division by zero without sounds. Ten sounds with three positions
    // give 30 steps, so the sixteenth reports 15 / 30 = 0.5.
    const auto total = std::max (1, sounds.size() * numMics);
    auto& manager = getMainController()->getSampleManager();
    int done = 0;

    for (auto& sound : sounds)
    {
        // An early return, here or after a loading error, leaves pendingPreload as it was and
        // skips the recount and the change message.
        if (manager.getThreadPool().threadShouldExit())
            return false;

        // preloadSample asks isMissing(), so the state on disk has to be looked up first.
        sound->refreshFileState();

        for (int mic = 0; mic < std::max (1, std::min (numMics, sound->getNumMics())); ++mic)
        {
            manager.setPreloadProgress ((double) done++ / (double) total);
            auto* sample = sound->getSampleForMic (mic);

            if (sample == nullptr)
                continue;

            // A position that is turned off gives its preload back: a purged file is preloaded with nothing.
            if (numMics > 1 && ! channelData[(size_t) mic].enabled)
                sample->setPurged (true);

            if (! preloadSample (*sample, size))
                return false;
        }

        // Sounds that were added after setReversed ran pick up the sampler's direction here. For
        // the others the call returns at once.
        sound->setPlayReversed (reversed);
    }

    refreshStreamingBuffers (false);
    pendingPreload = false;
    sendOtherChangeMessage (0);
    return true;
}

void ModulatorSampler::refreshStreamingBuffers (bool keepTemporaryBuffers)
{
    // The voices assemble and stretch in these buffers while they render, so they change only while the audio is held
    // back: a voice that starts on the loading thread keeps them as they are.
    if (! keepTemporaryBuffers)
    {
        // Samples from a monolith use integer buffers and the rest use floating point. The shared
        // buffer and the voices' loaders must agree on this.
        const auto isFloat = sampleMap == nullptr || ! sampleMap->isMonolith();

        if (sharedVoiceBuffer.isFloatingPoint() != isFloat)
            sharedVoiceBuffer = wavoc::MixedSampleBuffer (isFloat, 2, sharedVoiceBuffer.getNumSamples());

        if (const auto blockSize = getLargestBlockSize(); blockSize > 0)
        {
            // A block of 512 samples gives 512 * 8 + 64 = 4160. Before a block size is known, the
            // buffers keep their size.
            const auto size = blockSize * 8 + 64;
            StreamingSamplerVoice::ensureCapacity (sharedVoiceBuffer, size);

            if (sharedStretchBuffer.getNumSamples() < size)
                sharedStretchBuffer.setSize (2, size, true);
        }

        for (auto* voice : voices)
        {
            if (auto* samplerVoice = dynamic_cast<ModulatorSamplerVoice*> (voice))
            {
                for (int mic = 0; mic < samplerVoice->getNumMicPositions(); ++mic)
                {
                    auto& streamingVoice = samplerVoice->getStreamingVoice (mic);
                    streamingVoice.getLoader().setBufferFormat (isFloat);
                    streamingVoice.setWorkBuffers (&sharedVoiceBuffer, &sharedStretchBuffer);
                }
            }
        }
    }

    // The total is counted from scratch, which replaces whatever countLoadedMemory has added or
    // taken off since the last time.
    size_t bytes = 0;

    for (auto& sound : getSamplerSounds())
        for (auto* sample : sound->getStreamedSamples())
            if (sample->isAvailable())
                bytes += sample->getMemoryUsage();

    const auto bytesPerSample = sampleMap != nullptr && sampleMap->isMonolith() ? 8 : 16;
    // One position, a buffer of 4096, a multiplier of 1 and 8 voices at 16 bytes add 524288 bytes
    // to the preloaded data. A negative voice count is raised to 0, as it would become a huge
    // unsigned number.
    memoryUsage = bytes + (size_t) (bytesPerSample * numMics * bufferSize * sizeMultiplier * std::max (voiceAmount, 0));

    // The displays of the memory in use learn of the new figure.
    sendOtherChangeMessage (0);
    getMainController()->getSampleManager().triggerPreloadListeners();
}

void ModulatorSampler::countLoadedMemory (size_t bytesBefore, size_t bytesAfter)
{
    // The figure is unsigned, so the reduction is capped at what is there: 1000 bytes in use and a
    // drop from 5000 to 3000 give 0 instead of wrapping round.
    if (bytesAfter >= bytesBefore)
        memoryUsage += bytesAfter - bytesBefore;
    else
        memoryUsage -= std::min (memoryUsage.load(), bytesBefore - bytesAfter);

    sendOtherChangeMessage (0);
    getMainController()->getSampleManager().triggerPreloadListeners();
}

void ModulatorSampler::setPreloadMultiplier (int multiplier)
{
    // Values other than 2 count as 1. exchange() stores the new multiplier and returns the old one
    // in a single step, so an unchanged setting ends here.
    if (sizeMultiplier.exchange (multiplier == 2 ? 2 : 1) == (multiplier == 2 ? 2 : 1))
        return;

    requestPreloadRefresh();
    // A job of its own, since requestPreloadRefresh may queue nothing, while the voices need their
    // new buffer size even without sounds.
    runOnLoadingThread (
        [] (ModulatorSampler& sampler)
        {
            sampler.refreshVoiceLoaders();
            sampler.refreshStreamingBuffers (false);
        });
}

void ModulatorSampler::refreshVoiceLoaders()
{
    for (auto* voice : voices)
    {
        auto* samplerVoice = static_cast<ModulatorSamplerVoice*> (voice);
        // The voice is silenced first, because its loader's buffers are about to be resized.
        samplerVoice->resetVoice();
        samplerVoice->setLoaderBufferSize (bufferSize * sizeMultiplier);
        samplerVoice->setPlayFromPurge (playFromPurge);
    }
}

void ModulatorSampler::purgeAllSamples (bool shouldBePurged, bool asJob)
{
    if (shouldBePurged == purged)
        return;

    getMainController()->getDebugLogger().logMessage ((shouldBePurged ? "**Purging samples** from " : "**Unpurging samples** from ") + getId());

    const auto apply = [shouldBePurged] (ModulatorSampler& sampler)
    {
        sampler.purged = shouldBePurged;

        for (auto& sound : sampler.getSamplerSounds())
            sound->setSoundPurged (shouldBePurged);
    };

    // Called directly, the purge state changes on the calling thread, and neither the preload nor
    // the memory figure is refreshed here.
    if (! asJob)
        return apply (*this);

    runOnLoadingThread (
        [apply] (ModulatorSampler& sampler)
        {
            // The purge state has to be set before the refresh, because preloadSample reads it to
            // choose between a size of 0 and the full one.
            apply (sampler);
            sampler.requestPreloadRefresh();
            sampler.refreshStreamingBuffers (false);
        });
}

void ModulatorSampler::setPlayFromPurge (bool shouldPlayFromPurge, bool refresh)
{
    if (shouldPlayFromPurge == playFromPurge)
        return;

    // The flag changes at once even without a refresh. The preloaded data and the voices then
    // follow only when something else refreshes them.
    playFromPurge = shouldPlayFromPurge;

    if (refresh)
        runOnLoadingThread (
            [] (ModulatorSampler& sampler)
            {
                sampler.requestPreloadRefresh();
                sampler.refreshVoiceLoaders();
                sampler.refreshStreamingBuffers (false);
            });
}

void ModulatorSampler::setReversed (bool shouldBeReversed)
{
    if (shouldBeReversed == reversed)
        return;

    runOnLoadingThread (
        [shouldBeReversed] (ModulatorSampler& sampler)
        {
            // The flag and the sounds change in the same job, so a preload on the loading thread
            // does not find them half switched.
            sampler.reversed = shouldBeReversed;

            for (auto& sound : sampler.getSamplerSounds())
                sound->setPlayReversed (shouldBeReversed);

            sampler.refreshStreamingBuffers (false);
        });
}
} // namespace vexa
