/*
 * Turns a sample-map tree into a sampler's sounds and keeps the two in step. A load empties the
 * map, takes its pool entry and reads a copy of that entry's tree: settings first, then any
 * monolith, then a sound for each sample child. Later edits arrive as tree callbacks; sample
 * property changes go to the notifier, while added and removed children are handed to the sample
 * loading thread, except within addSampleNow(). The reference selects the file handler, and with
 * it the sound pool and sample folder, so it must be set before the samples are read.
 */
#include "modules/sampler/SampleMap.h"

#include "base/async/Prompts.h"
#include "core/controller/KillStateHandler.h"
#include "core/controller/SampleManager.h"
#include "core/controller/files/FrontendHandler.h"
#include "modules/sampler/ModulatorSampler.h"
#include "modules/sampler/ModulatorSamplerSoundPool.h"
#include "modules/sampler/SampleMapNotifier.h"
#include "pools/expansions/ExpansionHandler.h"

namespace vexa
{
namespace
{
juce::StringArray getMicPositionNames (const juce::ValueTree& data)
{
    auto names = juce::StringArray::fromTokens (data["MicPositions"].toString(), ";", "");
    names.removeEmptyStrings();
    return names;
}

bool isSampleTree (const juce::ValueTree& tree) { return tree.hasType ("sample"); }
} // namespace

SampleMap::SampleMap (ModulatorSampler& owner) : sampler (owner), notifier (std::make_unique<Notifier> (*this)) { data.addListener (this); }

SampleMap::~SampleMap()
{
    // The notifier goes first, which drops its pending deliveries before the rest of the map is
    // taken apart; sendSampleCountChanged() checks for its absence.
    notifier = nullptr;
    data.removeListener (this);

    if (currentPool != nullptr)
        currentPool->removeListener (this);

    // The map lets go of its own monolith before the pool is asked to drop unused ones, as its
    // pointer would otherwise count as a use. The reference is still set, so getSoundPool() finds
    // the pool that the map loaded from.
    monolith = nullptr;
    getSoundPool().removeUnusedMonoliths();
    // Jobs still waiting on the loading thread hold weak references to the map; from here on they
    // find null and stop.
    masterReference.clear();
}

FileHandlerBase& SampleMap::getFileHandler() const
{
    auto* controller = sampler.getMainController();

    if (auto* expansion = controller->getExpansionHandler().getExpansionForReference (reference.getReferenceString()))
        return *expansion;

    // The pool of maps that is current: a full expansion's in that mode, else the product's, whichever expansion is
    // selected. A map of the product finds its samples in the product's folder.
    if (auto* full = FullInstrumentExpansion::getCurrentFullExpansion (controller))
        return *full;

    return controller->getFrontendHandler();
}

ModulatorSamplerSoundPool& SampleMap::getSoundPool() const { return getFileHandler().getPools().getSoundPool<ModulatorSamplerSoundPool>(); }

void SampleMap::addListener (Listener* listener)
{
    const juce::ScopedLock lock (listenerLock);
    listeners.addIfNotAlreadyThere (listener);
}

void SampleMap::removeListener (Listener* listener)
{
    const juce::ScopedLock lock (listenerLock);
    listeners.removeIf ([listener] (const auto& entry) { return entry == nullptr || entry == listener; });
}

void SampleMap::callListeners (const std::function<void (Listener&)>& callback)
{
    // Told from a copy, so that no listener is called under the lock: one that another thread adds meanwhile waits for
    // nothing but the copy.
    const auto current = [this]
    {
        const juce::ScopedLock lock (listenerLock);
        return listeners;
    }();

    // The copy holds weak references, so a listener deleted during the round reads as null and is
    // passed over. One that is merely removed during the round can still be told once.
    for (int i = current.size(); --i >= 0;)
        if (auto* listener = current[i].get())
            callback (*listener);
}

//==============================================================================
void SampleMap::loadFromReference (const PoolReference& newReference)
{
    const ModulatorSampler::ScopedSoundWriteLock lock (sampler);

    clear (juce::dontSendNotification);

    // The expansion that the reference names keeps the map, as in full-expansion mode the current one keeps the
    // project's; else the project does.
    auto* controller = sampler.getMainController();
    auto& pool = controller->getExpansionHandler().getFileHandlerForReference (newReference.getReferenceString()).getPools().getSampleMapPool();

    currentPool = &pool;
    pool.addListener (this);
    // Set before the tree is read, as attachMonolith() and sendSampleCountChanged() reach the file
    // handler and the sound pool through it.
    reference = newReference;
    loadedEntry = pool.loadFromReference (newReference);

    // Trees share their nodes, so the copy keeps edits of this map out of the pool's entry. With
    // no entry the map stays as clear() left it.
    if (auto* tree = loadedEntry.getData())
        readSamplesFromTree (tree->createCopy());

    // Reset after the reading, as the tree is already being listened to while the sounds are made,
    // and a property written then would count as an edit.
    changedSinceLoad = false;
    notifier->sendMapChanged();
}

juce::Identifier SampleMap::getId() const
{
    const juce::SpinLock::ScopedLockType lock (mapIdLock);
    return mapId;
}

void SampleMap::setId (const juce::Identifier& newId)
{
    const juce::SpinLock::ScopedLockType lock (mapIdLock);
    mapId = newId;
}

void SampleMap::clear (juce::NotificationType notification)
{
    sampler.deleteAllSounds();
    // Done while the old reference is still set: replacing the tree sends a change message to the
    // sound pool, which is found through that reference.
    replaceDataTree (juce::ValueTree ("samplemap"));
    saveMode = 0;
    setId ({});
    monolith = nullptr;
    changedSinceLoad = false;

    if (currentPool != nullptr)
        currentPool->removeListener (this);

    currentPool = nullptr;
    loadedEntry = {};
    reference = {};

    if (notification != juce::dontSendNotification)
        notifier->sendMapChanged (notification);
}

void SampleMap::loadValueTree (const juce::ValueTree& tree)
{
    const ModulatorSampler::ScopedSoundWriteLock lock (sampler);

    clear (juce::dontSendNotification);
    // The tree is not copied, so the caller and the map share its nodes, and a change that the
    // caller makes later reaches the map as an edit.
    readSamplesFromTree (tree);
    changedSinceLoad = false;
}

void SampleMap::replaceDataTree (const juce::ValueTree& tree)
{
    data.removeListener (this);
    sampler.deleteAllSounds();
    data = tree;

    // Written before listening resumes, so that the default does not mark the map as changed.
    if (! data.hasProperty ("CrossfadeGamma"))
        data.setProperty ("CrossfadeGamma", 1.0, nullptr);

    data.addListener (this);
    sendSampleCountChanged();
}

void SampleMap::readSamplesFromTree (const juce::ValueTree& tree)
{
    const ModulatorSampler::ScopedSoundWriteLock lock (sampler);

    replaceDataTree (tree);
    saveMode = (int) data.getProperty ("SaveMode", 0);
    setId (data["ID"].toString().isNotEmpty() ? juce::Identifier (data["ID"].toString()) : juce::Identifier());
    monolith = nullptr;

    // Without its monolith no sound can be made, and trying would only put a vaguer overlay over the one that tells why; the
    // settings of the map, the rebuild and the notices still follow.
    const auto canMakeSounds = saveMode != 2 || attachMonolith();

    sampler.setRRGroupAmount ((int) data.getProperty ("RRGroupAmount", 1));

    if (! sampler.isUsingStaticMatrix())
    {
        const auto names = getMicPositionNames (data);

        // Named positions win. Without names the first sample's children are counted; the lower
        // bound of 1 covers a sample without any, and an empty map, where getChild (0) gives an
        // invalid tree.
        if (! names.isEmpty())
            sampler.setNumMicPositions (names);
        else
            sampler.setNumChannels (std::max (1, data.getChild (0).getNumChildren()));
    }

    // Holds back the count notices: a map of 500 samples calls sendSampleCountChanged() 500 times
    // in the loop, and these collapse into the one sent after it.
    readingTree = true;
    auto& manager = sampler.getMainController()->getSampleManager();
    const auto numSamples = data.getNumChildren();

    try
    {
        for (int i = 0; canMakeSounds && i < numSamples; ++i)
        {
            manager.setPreloadProgress ((double) i / (double) std::max (numSamples, 1));

            if (isSampleTree (data.getChild (i)))
                addSoundForTree (data.getChild (i));
        }
    }
    catch (const juce::String&)
    {
        sampler.getMainController()->sendOverlayMessage (OverlayMessageBroadcaster::SamplesNotFound);
    }

    sampler.refreshRRGroupAmountFromSounds();

    // Whatever the round-robin cycling is: kept, the index and the group table would still hold the sounds just deleted.
    sampler.rebuildSoundIndex();
    sampler.refreshStreamingBuffers (false);

    readingTree = false;

    // Has to follow the reset of readingTree, or the call would merely set the pending flag again.
    if (std::exchange (sampleCountPending, false))
        sendSampleCountChanged();

    sampler.sendOtherChangeMessage (0);
    notifier->sendMapChanged();
}

bool SampleMap::attachMonolith()
{
    // Maps can share a monolith by naming it: a map with the id "Soft" and the MonolithReference
    // "Piano" looks for "Piano", and without that property it looks for "Soft".
    const auto id = data.getProperty ("MonolithReference", data["ID"]).toString();
    auto& pool = getSoundPool();

    if (auto existing = pool.findMonolith (id))
    {
        monolith = existing;
        return true;
    }

    try
    {
        MonolithFileLocator locator (data);
        auto* controller = sampler.getMainController();
        const auto handlerSamples = getFileHandler().getSubDirectory (FileHandlerBase::Samples);
        const auto managerSamples = controller->getFrontendHandler().getSubDirectory (FileHandlerBase::Samples);

        locator.addSampleRoot (handlerSamples);

        if (managerSamples != handlerSamples)
            locator.addSampleRoot (managerSamples);

        // Either folder will do: an expansion's own holds its monolith whatever the product's is.
        if (! managerSamples.isDirectory() && ! handlerSamples.isDirectory())
            throw juce::Result::fail ("The sample directory does not exist");

        juce::Array<juce::File> files;
        locator.getAllFiles (files);

        // Returns true though no monolith is set; for a map with samples, addSoundForTree() then
        // throws at the first one and readSamplesFromTree() shows the samples-not-found overlay.
        if (files.isEmpty())
            return true;

        // Names are used here only if there is one for each mic child of the first sample: three
        // children with "Close;Room" set one channel. Without a static matrix,
        // readSamplesFromTree() sets the channels again afterwards.
        if (const auto numMics = data.getChild (0).getNumChildren(); numMics < 2)
            sampler.setNumChannels (1);
        else if (const auto names = getMicPositionNames (data); names.size() != numMics)
            sampler.setNumChannels (1);
        else
            sampler.setNumMicPositions (names);

        monolith = pool.loadMonolith (data, files);
        return true;
    }
    catch (const juce::Result& failure)
    {
        sampler.getMainController()->sendOverlayMessage (OverlayMessageBroadcaster::CustomErrorMessage, failure.getErrorMessage());
    }
    // Caught here, as it would otherwise leave the loading thread's job by an exception.
    catch (const StreamingSamplerSound::LoadingError& error)
    {
        sampler.getMainController()->sendOverlayMessage (OverlayMessageBroadcaster::CustomErrorMessage,
                                                         error.fileName + ": " + error.errorDescription);
    }

    // Both failures end here, with no monolith and no sounds, and the false result makes
    // readSamplesFromTree() skip its loop.
    monolith = nullptr;
    sampler.deleteAllSounds();
    return false;
}

void SampleMap::addSoundForTree (const juce::ValueTree& sample)
{
    // The exception is how this method reports failure; readSamplesFromTree(), addSampleNow() and
    // the job of valueTreeChildAdded() catch it and show the overlay.
    if (saveMode == 2 && monolith == nullptr)
        throw juce::String ("Can't find monolith");

    ModulatorSamplerSound::Ptr sound = new ModulatorSamplerSound (*this, sample, monolith);
    sampler.addSamplerSound (sound);

    sound->refreshFileState();

    if (! sampler.isPlayingFromPurge())
    {
        // A ratio above 8 is more than three octaves up; such a sound asks for -1 in place of the
        // sampler's preload size. At exactly 8 the sampler's size still holds.
        const auto preload = sound->getHighestPitchRatio() > 8.0 ? -1 : sampler.getPreloadSizeForSounds();

        for (auto* streamed : sound->getStreamedSamples())
        {
            try
            {
                streamed->applyPreloadSize (streamed->isAvailable() ? preload : 0, true);

                // The audio thread reads only the cached rate.
                if (streamed->isAvailable())
                    streamed->getSampleRate();
            }
            catch (const StreamingSamplerSound::LoadingError& error)
            {
                sampler.getMainController()->sendOverlayMessage (OverlayMessageBroadcaster::CustomErrorMessage,
                                                                 "Error at preloading sample " + error.fileName + ": " + error.errorDescription);
            }
        }
    }

    sound->setPlayReversed (sampler.getAttribute (ModulatorSampler::Reversed) > 0.5f);
    sendSampleCountChanged();
}

void SampleMap::sendSampleCountChanged()
{
    if (readingTree)
    {
        sampleCountPending = true;
        return;
    }

    // What shows the pool's samples or the sampler's sounds looks again; both messages arrive on the message thread.
    getSoundPool().sendChangeMessage();
    sampler.sendOtherChangeMessage (0);

    if (notifier != nullptr)
        notifier->sendSampleCountChanged();
}

//==============================================================================
juce::ReferenceCountedObjectPtr<ModulatorSamplerSound> SampleMap::getSound (int index) const { return sampler.getSoundAt (index); }

int SampleMap::getRRGroupAmount() const noexcept { return sampler.getRRGroupAmount(); }

void SampleMap::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    // Whatever changes in the tree is an edit that the sampler's state must keep, the map's own attributes and what
    // lies below a sample included.
    changedSinceLoad = true;

    // Only properties of the map tree's direct children go on to the notifier. The map's own
    // attributes are mirrored here, and changes deeper down, such as in a mic child, end at this
    // return.
    if (tree == data || tree.getParent() != data)
    {
        if (tree == data && id == juce::Identifier ("SaveMode"))
            saveMode = (int) data.getProperty ("SaveMode", 0);

        if (tree == data && id == juce::Identifier ("CrossfadeGamma"))
            for (auto& sound : sampler.getSamplerSounds())
                for (auto* streamed : sound->getStreamedSamples())
                    streamed->setCrossfadeGamma (getCrossfadeGamma());

        return;
    }

    notifier->queuePropertyChange (data.indexOf (tree), id, tree[id]);
}

ModulatorSamplerSound* SampleMap::addSampleNow (const juce::ValueTree& sample, juce::UndoManager* undoManager)
{
    // appendChild() calls valueTreeChildAdded() before it returns, and this flag makes that
    // callback build the sound on the spot. A redo comes when the flag is false again, and so
    // takes the deferred way.
    const juce::ScopedValueSetter<bool> immediately (addingNow, true);
    const auto before = sampler.getNumSamplerSounds();

    try
    {
        data.appendChild (sample, undoManager);
    }
    catch (const juce::String&)
    {
        sampler.getMainController()->sendOverlayMessage (OverlayMessageBroadcaster::SamplesNotFound);
    }

    // The new sound is expected at the end: with 12 sounds before and 13 after, the result is the
    // one at index 12. An unchanged count means that none was made.
    return sampler.getNumSamplerSounds() > before ? sampler.getSoundAt (sampler.getNumSamplerSounds() - 1).get() : nullptr;
}

void SampleMap::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    changedSinceLoad = true;

    if (parent != data || ! isSampleTree (child))
        return;

    if (addingNow)
        return addSoundForTree (child);

    // The job may run after the map is gone, hence the weak reference; capturing the child by
    // value keeps its tree node alive until then.
    const juce::WeakReference<SampleMap> self (this);

    sampler.getMainController()->getKillStateHandler().deferToThread (
        &sampler,
        [self, child] (Processor*)
        {
            if (self == nullptr)
                return SafeFunctionCall::Status::stopped;

            try
            {
                self->addSoundForTree (child);
            }
            catch (const juce::String&)
            {
                self->sampler.getMainController()->sendOverlayMessage (OverlayMessageBroadcaster::SamplesNotFound);
            }

            return SafeFunctionCall::Status::OK;
        },
        TargetThread::SampleLoadingThread);
}

void SampleMap::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    changedSinceLoad = true;

    if (parent != data)
        return;

    const juce::WeakReference<SampleMap> self (this);
    // The node has already left the map when the job runs, so the sound is looked up by the
    // removed tree itself and not by an index, which other edits could have shifted.
    const auto removed = child;

    sampler.getMainController()->getKillStateHandler().deferToThread (
        &sampler,
        [self, removed] (Processor*)
        {
            if (self == nullptr)
                return SafeFunctionCall::Status::stopped;

            self->sampler.deleteSoundForTree (removed);
            self->sendSampleCountChanged();
            return SafeFunctionCall::Status::OK;
        },
        TargetThread::SampleLoadingThread);
}

void SampleMap::poolEntryReloaded (const PoolReference& reloaded)
{
    if (reloaded.getHashCode() != reference.getHashCode())
        return;

    const juce::WeakReference<SampleMap> self (this);

    sampler.getMainController()->getKillStateHandler().deferToThread (
        &sampler,
        [self, reloaded] (Processor*)
        {
            // The job holds its own copy of the reference, as loadFromReference() empties the
            // map's member before it reads the one it is given.
            if (self != nullptr)
                self->loadFromReference (reloaded);

            return SafeFunctionCall::Status::OK;
        },
        TargetThread::SampleLoadingThread);
}

//==============================================================================
juce::String SampleMap::findMissingSampleReference (const MainController& controller, const juce::ValueTree& tree, const juce::File& root,
                                                    const juce::Array<juce::File>& files)
{
    if (tree.getNumChildren() == 0)
        return {};

    if (! root.isDirectory())
        return "Sample Root folder does not exist";

    // Each file as the loader looks for it, split parts included: a name made of the id and ".ch" would miss those parts
    // and report a reference's monolith that is there.
    if ((int) tree["SaveMode"] == 2)
    {
        MonolithFileLocator locator (tree);
        locator.addSampleRoot (root);

        do
        {
            try
            {
                if (! locator.getFile().existsAsFile())
                    return root.getChildFile (locator.getFileName()).getFullPathName();
            }
            catch (const juce::Result&)
            {
                return root.getChildFile (locator.getFileName()).getFullPathName();
            }
        } while (locator.moveToNextFile());

        return {};
    }

    // Counts the separators and not the names: "Close;" gives 1, "Close;Room;" gives 2, and a
    // missing property gives 0.
    const auto numPositions = tree["MicPositions"].toString().retainCharacters (";").length();

    // An absolute path is reported as missing even if the file exists, with a warning for mic
    // children only. Other references are looked up in the caller's list, so a file on disk that
    // the list lacks is reported too.
    const auto check = [&] (const juce::ValueTree& fileTree, bool warnAbsolute) -> juce::String
    {
        const auto text = fileTree["FileName"].toString();
        const PoolHelpers::Reference sampleReference (&controller, text, FileHandlerBase::Samples);

        if (sampleReference.getMode() == PoolHelpers::Reference::Mode::AbsolutePath)
        {
            if (warnAbsolute)
                controller.getPrompts().showMessage ("Absolute File path detected",
                                                     "The sample " + text
                                                         + " is a absolute path which will not be resolved when using the library on another system",
                                                     Prompts::Severity::Warning);

            return text;
        }

        if (! files.contains (sampleReference.getFile()))
            return sampleReference.getRelativePath();

        return {};
    };

    for (const auto& sample : tree)
    {
        // A sample without mic children is checked by its own file name, whatever "MicPositions" says: it has no other.
        if (numPositions == 1 || sample.getNumChildren() == 0)
        {
            if (auto missing = check (sample, false); missing.isNotEmpty())
                return missing;
        }
        else
        {
            for (const auto& mic : sample)
                if (auto missing = check (mic, true); missing.isNotEmpty())
                    return missing;
        }
    }

    return {};
}
} // namespace vexa
