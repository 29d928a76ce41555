/*
 * Sorts edits of sample properties into two ways and tells the map's listeners of them on the
 * message thread. Streaming properties are gathered in a batch, which a job on the sample loading
 * thread applies under the sample lock; other properties are applied at once on the editing
 * thread, and only the telling waits. Notices of a loaded map, a changed sample count and the
 * light edits share one posted delivery.
 */
#include "modules/sampler/SampleMapNotifier.h"

#include "core/controller/KillStateHandler.h"
#include "core/controller/LockFreeDispatcher.h"
#include "core/controller/LockHelpers.h"
#include "modules/sampler/ModulatorSampler.h"

namespace vexa
{
// Sounds and values are parallel arrays, matched by index. A sound that is already listed has its
// value overwritten, so edits to 10 and then 20 before the batch runs apply 20 alone.
void SampleMap::Notifier::AsyncPropertyChange::add (ModulatorSamplerSound* sound, const juce::var& value)
{
    if (const auto index = sounds.indexOf (sound); index >= 0)
        values.set (index, value);
    else
    {
        sounds.add (sound);
        values.add (value);
    }
}

SampleMap::Notifier::Notifier (SampleMap& owner) : map (owner) {}

SampleMap::Notifier::~Notifier()
{
    collector.cancelPendingUpdate();
    masterReference.clear();
}

void SampleMap::Notifier::queuePropertyChange (int sampleIndex, const juce::Identifier& id, const juce::var& value)
{
    const auto sound = map.getSampler().findSoundForTree (map.getValueTree().getChild (sampleIndex));

    // The sound of a newly added sample may still be waiting for the loading thread; it will be
    // made from the tree, which already holds this value.
    if (sound == nullptr)
        return;

    if (ModulatorSamplerSound::isStreamingProperty (id))
    {
        const std::scoped_lock guard (heavyweightLock);
        // There is one entry for each property id: the same edit on 100 sounds makes one entry
        // with 100 sounds.
        auto change = std::find_if (pendingHeavyweight.begin(), pendingHeavyweight.end(), [&] (auto& c) { return c.id == id; });

        if (change == pendingHeavyweight.end())
            change = pendingHeavyweight.insert (pendingHeavyweight.end(), AsyncPropertyChange { id, {}, {} });

        change->add (sound.get(), value);
        collector.triggerAsyncUpdate();
        return;
    }

    sound->updateInternalData (id, value);

    {
        const std::scoped_lock guard (lightweightLock);
        auto entry = std::find_if (lightweightQueue.begin(), lightweightQueue.end(), [sampleIndex] (auto& e) { return e.first == sampleIndex; });

        if (entry == lightweightQueue.end())
            entry = lightweightQueue.insert (lightweightQueue.end(), { sampleIndex, {} });

        entry->second.set (id, value);
    }

    triggerLightWeightUpdate();
}

void SampleMap::Notifier::triggerLightWeightUpdate()
{
    // While a delivery is posted and has not begun, further changes just join the flags and the
    // queue that it will read.
    if (lightweightUpdatePending.exchange (true))
        return;

    map.getSampler().getMainController()->getLockFreeDispatcher().postToMessageThread (
        &deliveryTarget,
        [this] (Dispatchable*)
        {
            // Cleared first, so that a change made while the listeners are told is told too.
            lightweightUpdatePending = false;
            handleLightweightChanges();
            return Dispatchable::Status::OK;
        });
}

void SampleMap::Notifier::sendMapChanged (juce::NotificationType notification)
{
    {
        const std::scoped_lock guard (lightweightLock);
        mapChanged = true;
        sampleCountChanged = false;
    }

    if (notification == juce::sendNotificationAsync || ! juce::MessageManager::getInstance()->isThisTheMessageThread())
        triggerLightWeightUpdate();
    else if (notification != juce::dontSendNotification)
        handleLightweightChanges();
}

void SampleMap::Notifier::sendSampleCountChanged()
{
    {
        const std::scoped_lock guard (lightweightLock);
        sampleCountChanged = true;
    }

    triggerLightWeightUpdate();
}

void SampleMap::Notifier::handleLightweightChanges()
{
    // Each pass tells one kind of change: a load first, then the count, then the edits. With a
    // load and two edits waiting, the first pass tells the load, and hasQueuedChanges() leads to a
    // second one for the edits. The lock is released before listeners are called, as one that
    // edits a sample comes back to queuePropertyChange(), which takes it.
    std::unique_lock guard (lightweightLock);

    if (std::exchange (mapChanged, false))
    {
        sampleCountChanged = false;
        guard.unlock();
        map.callListeners ([this] (Listener& listener) { listener.onSampleMapLoaded (map.getReference()); });

        // What was queued meanwhile is told with the next delivery.
        if (hasQueuedChanges())
            triggerLightWeightUpdate();

        return;
    }

    if (std::exchange (sampleCountChanged, false))
    {
        guard.unlock();
        map.callListeners ([] (Listener& listener) { listener.onSampleCountChanged(); });

        if (hasQueuedChanges())
            triggerLightWeightUpdate();

        return;
    }

    const auto queue = std::exchange (lightweightQueue, {});
    guard.unlock();

    for (const auto& [index, properties] : queue)
        if (const auto sound = map.getSampler().findSoundForTree (map.getValueTree().getChild (index)))
            for (const auto& property : properties)
                map.callListeners ([&] (Listener& listener) { listener.onSamplePropertyChanged (sound.get(), property.name, property.value); });
}

bool SampleMap::Notifier::hasQueuedChanges()
{
    const std::scoped_lock guard (lightweightLock);
    return mapChanged || sampleCountChanged || ! lightweightQueue.empty();
}

void SampleMap::Notifier::handleHeavyweightPropertyChanges()
{
    const juce::WeakReference<Notifier> self (this);

    map.getSampler().getMainController()->getKillStateHandler().deferToThread (
        &map.getSampler(),
        [self] (Processor*)
        {
            if (self == nullptr)
                return SafeFunctionCall::Status::stopped;

            const LockHelpers::ScopedTypeLock loadingLock (self->map.getSampler().getMainController(), LockHelpers::Type::SampleLock);
            std::vector<AsyncPropertyChange> changes;

            {
                // Emptied when the job runs and not when it is posted, so edits made in between
                // join this batch, and a job left with nothing returns early. Holding the lock for
                // the swap alone keeps editing threads from waiting while the changes are applied.
                const std::scoped_lock guard (self->heavyweightLock);
                std::swap (changes, self->pendingHeavyweight);
            }

            self->applyHeavyweightChanges (changes);
            return SafeFunctionCall::Status::OK;
        },
        TargetThread::SampleLoadingThread);
}

void SampleMap::Notifier::applyHeavyweightChanges (const std::vector<AsyncPropertyChange>& changes)
{
    if (changes.empty())
        return;

    for (const auto& change : changes)
        for (int i = 0; i < change.sounds.size(); ++i)
            if (auto* sound = change.sounds[i].get(); ! sound->isRemoved())
                sound->updateInternalData (change.id, change.values[i], false);

    const juce::WeakReference<Notifier> self (this);

    // Posted after the whole batch has been applied, so listeners are not told of a value before
    // its sound has it. The changes are captured by value, as the job's vector ends with the job.
    juce::MessageManager::callAsync (
        [self, changes]
        {
            if (self == nullptr)
                return;

            for (const auto& change : changes)
                for (int i = 0; i < change.sounds.size(); ++i)
                    self->map.callListeners ([&] (Listener& listener)
                                             { listener.onSamplePropertyChanged (change.sounds[i].get(), change.id, change.values[i]); });
        });
}
} // namespace vexa
