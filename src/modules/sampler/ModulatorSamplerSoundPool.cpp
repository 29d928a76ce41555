/*
 * Hands out streamed samples by file reference, so that a second request for the same file gets
 * the sample the first one created. A request searches the entries under the lock, builds a sample
 * if none fits and registers it as a new entry. Reference counts decide what is still in use: a
 * count of one means that only the pool holds the object. A timer polls a flag and sweeps out such
 * entries. Samples taken out of the list move into a local vector that is destroyed after the lock
 * is released, because their destruction can call back into the pool.
 */
#include "modules/sampler/ModulatorSamplerSoundPool.h"

#include "core/controller/MainController.h"
#include "core/controller/SampleManager.h"
#include "core/processors/ProcessorIterator.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "modules/sampler/ModulatorSampler.h"
#include "pools/expansions/ExpansionHandler.h"

namespace vexa
{
ModulatorSamplerSoundPool::ModulatorSamplerSoundPool (MainController* controller, FileHandlerBase& handler)
    : SoundPoolBase (controller, handler)
{
}

ModulatorSamplerSoundPool::~ModulatorSamplerSoundPool()
{
    cleaner.stopTimer();
    // Samples released below report their closed files through decreaseOpenFileCount(), which
    // would otherwise notify listeners about a pool that is being destroyed.
    sendChangeMessages = false;

    // The samples that only the pool still holds count their files down while it is whole.
    Released released;

    {
        const std::scoped_lock guard (entryLock);

        for (auto& entry : entries)
            released.push_back (std::move (entry.sample));

        entries.clear();
    }
}

void ModulatorSamplerSoundPool::increaseOpenFileCount()
{
    // The count changes before the message goes out, so a listener that reads it sees the new
    // value.
    StreamingSamplerSoundPool::increaseOpenFileCount();
    sendChangeMessage();
}

void ModulatorSamplerSoundPool::decreaseOpenFileCount()
{
    StreamingSamplerSoundPool::decreaseOpenFileCount();
    sendChangeMessage();
}

void ModulatorSamplerSoundPool::sendChangeMessage()
{
    if (sendChangeMessages)
        notifyPoolChange (EventType::Changed);
}

//==============================================================================
StreamingSamplerSound::Ptr ModulatorSamplerSoundPool::getStreamedSample (const juce::ValueTree& fileTree, juce::ValueTree sampleTree,
                                                                         WavocMonolithInfo* monolith, int channelIndex, int sampleIndex)
{
    auto fileName = fileTree["FileName"].toString();

    if (monolith != nullptr && juce::File::isAbsolutePath (fileName))
    {
        const auto samples = getFileHandler().getSubDirectory (FileHandlerBase::Samples);
        const juce::File file (fileName);

        // A file inside the samples folder gets a relative reference: with a folder /S,
        // "/S/Piano/C3.wav" becomes the wildcard followed by "Piano/C3.wav". Backslashes turn into
        // slashes so that the reference reads the same on every platform. A path outside the
        // folder stays absolute.
        if (file.isAChildOf (samples))
            fileName = Reference::projectWildcard + file.getRelativePathFrom (samples).replaceCharacter ('\\', '/');
    }

    const Reference reference (getMainController(), fileName, FileHandlerBase::Samples);
    StreamingSamplerSound::Ptr existing;
    Released released;

    if (allowDuplicates)
    {
        const std::scoped_lock guard (entryLock);

        for (auto it = entries.begin(); it != entries.end(); ++it)
        {
            if (it->reference.getHashCode() != reference.getHashCode())
                continue;

            if (! it->isUnused())
            {
                // A sample that reads from a monolith can't stand in for one that reads its own
                // file, or the reverse. On a mismatch the old entry goes and a new one takes over
                // the reference; the sounds that hold the old sample keep it alive.
                if (it->sample->isMonolithic() == (monolith != nullptr))
                    existing = it->sample;
                else
                {
                    released.push_back (std::move (it->sample));
                    // This invalidates the iterator, so the loop has to end here, which the break
                    // below ensures.
                    entries.erase (it);
                }
            }

            break;
        }
    }

    if (existing != nullptr)
    {
        // The flag describes how the sample was obtained and is no user edit, hence no undo
        // manager.
        sampleTree.setProperty ("Duplicate", true, nullptr);
        return existing;
    }

    sampleTree.setProperty ("Duplicate", false, nullptr);
    StreamingSamplerSound::Ptr sample;

    if (monolith != nullptr)
    {
        sample = new StreamingSamplerSound (monolith, channelIndex, sampleIndex, this);
    }
    else
    {
        const auto& file = reference.getFile();
        sample = new StreamingSamplerSound (file != juce::File() ? file.getFullPathName() : fileName, this);
        sample->applyPreloadSize (0, false);
    }

    // The entry is added even when sharing is off, so several entries can then have the same
    // reference.
    addEntry (reference, sample);
    return sample;
}

StreamingSamplerSound::Ptr ModulatorSamplerSoundPool::findStreamedSample (const Reference& reference) const
{
    if (! allowDuplicates)
        return nullptr;

    const std::scoped_lock guard (entryLock);

    // The returned pointer is copied while the lock is held. That raises the count before a
    // clean-up can look at the entry, so the sample can't be swept out between the test and the
    // return.
    for (const auto& entry : entries)
        if (entry.reference.getHashCode() == reference.getHashCode())
            return entry.isUnused() ? nullptr : entry.sample;

    return nullptr;
}

// The caller must keep a reference of its own, as an entry whose sample only the pool holds counts
// as unused.
void ModulatorSamplerSoundPool::addEntry (const Reference& reference, StreamingSamplerSound::Ptr sample)
{
    {
        const std::scoped_lock guard (entryLock);
        entries.push_back ({ reference, std::move (sample) });
    }

    // Sent after the lock is released: the mutex is not recursive, and a listener may ask for the
    // entries in response.
    sendChangeMessage();
}

void ModulatorSamplerSoundPool::removeEntry (const Reference& reference)
{
    // Declared before the guard and therefore destroyed after it, so the sample is released with
    // the lock already open.
    Released released;
    const std::scoped_lock guard (entryLock);
    const auto it = std::find_if (entries.begin(), entries.end(),
                                  [&] (const Entry& entry) { return entry.reference.getHashCode() == reference.getHashCode(); });

    if (it != entries.end())
    {
        released.push_back (std::move (it->sample));
        entries.erase (it);
    }

    // Gives memory back only when less than half is used: 49 entries in a capacity of 100 shrink,
    // 50 do not.
    if (entries.size() < entries.capacity() / 2)
        entries.shrink_to_fit();
}

void ModulatorSamplerSoundPool::removeUnusedEntries()
{
    Released released;

    {
        const std::scoped_lock guard (entryLock);

        std::erase_if (entries,
                       [&released] (Entry& entry)
                       {
                           if (! entry.isUnused())
                               return false;

                           released.push_back (std::move (entry.sample));
                           return true;
                       });
    }

    // Released explicitly so that the samples are gone before listeners hear of the change.
    released.clear();
    sendChangeMessage();
}

void ModulatorSamplerSoundPool::AsyncCleaner::timerCallback()
{
    // The flag is reset before the sweep, so a request that arrives during it stays set for the
    // next tick.
    if (pool.cleanupRequested.exchange (false))
        pool.removeUnusedEntries();
}

//==============================================================================
WavocMonolithInfo::Ptr ModulatorSamplerSoundPool::loadMonolith (const juce::ValueTree& sampleMap, const juce::Array<juce::File>& files)
{
    removeUnusedMonoliths();

    WavocMonolithInfo::Ptr info = new WavocMonolithInfo (files);
    monoliths.add (info);

    try
    {
        info->fillMetadataInfo (sampleMap);
    }
    catch (...)
    {
        // The monolith was added before its metadata was read. Removing it leaves only the local
        // reference, which ends as the exception leaves.
        monoliths.removeObject (info.get());
        throw;
    }

    notifyPoolChange (EventType::Changed);
    return info;
}

WavocMonolithInfo::Ptr ModulatorSamplerSoundPool::findMonolith (const juce::String& id) const
{
    for (auto* monolith : monoliths)
        if (monolith->matchesId (id))
            return monolith;

    return nullptr;
}

void ModulatorSamplerSoundPool::removeUnusedMonoliths()
{
    // Counts down so that a removal doesn't shift the indices still to be visited. The raw pointer
    // matters too, since a counted one would raise the count being tested.
    for (int i = monoliths.size(); --i >= 0;)
        if (monoliths.getObjectPointerUnchecked (i)->getReferenceCount() == 1)
            monoliths.remove (i);

    sendChangeMessage();
}

//==============================================================================
int ModulatorSamplerSoundPool::getNumLoadedEntries() const
{
    const std::scoped_lock guard (entryLock);
    return (int) entries.size();
}

PoolBase::Reference ModulatorSamplerSoundPool::getEntryReference (int index) const
{
    const std::scoped_lock guard (entryLock);
    // The index is checked under the same lock as the access, so one that has become stale yields
    // an empty reference.
    return juce::isPositiveAndBelow (index, (int) entries.size()) ? entries[(size_t) index].reference : Reference();
}

juce::StringArray ModulatorSamplerSoundPool::getEntryTextColumns (int index) const
{
    const auto reference = getEntryReference (index);
    return reference.getReferenceString().isEmpty() ? juce::StringArray() : juce::StringArray (reference.getReferenceString());
}

void ModulatorSamplerSoundPool::clearEntries()
{
    Released released;
    const std::scoped_lock guard (entryLock);

    for (auto& entry : entries)
        released.push_back (std::move (entry.sample));

    entries.clear();
}

size_t ModulatorSamplerSoundPool::getMemoryUsage() const
{
    if (getMainController()->getSampleManager().isPreloading())
        return 0;

    const std::scoped_lock guard (entryLock);
    size_t bytes = 0;

    // A shared sample has one entry and is counted once, however many sounds use it.
    for (const auto& entry : entries)
        if (! entry.isUnused())
            bytes += entry.sample->getMemoryUsage();

    return bytes;
}

void ModulatorSamplerSoundPool::setAllowDuplicateSamples (bool shouldAllow)
{
    // The new value is stored before any map reloads, because getStreamedSample() reads it during
    // the reload.
    if (allowDuplicates.exchange (shouldAllow) == shouldAllow)
        return;

    auto* controller = getMainController();
    const auto& expansions = controller->getExpansionHandler();
    const auto isExpansionPool = dynamic_cast<const Expansion*> (&getFileHandler()) != nullptr;

    for (auto* sampler : ProcessorIterator<ModulatorSampler> (controller->getMainSynthChain()))
    {
        const auto* owner = expansions.getExpansionForReference (sampler->getSampleMap().getReference().getReferenceString());

        // A map that no expansion owns belongs to the pool whose handler is not an expansion.
        if (owner == &getFileHandler() || (owner == nullptr && ! isExpansionPool))
            sampler->reloadSampleMap();
    }
}

ModulatorSamplerSoundPool& ModulatorSamplerSoundPool::getCurrentSoundPool (MainController& controller)
{
    return controller.getExpansionHandler().getCurrentFileHandler().getPools().getSoundPool<ModulatorSamplerSoundPool>();
}
} // namespace vexa
