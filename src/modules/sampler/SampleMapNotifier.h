#pragma once

#include "base/async/LockfreeAsyncUpdater.h"
#include "core/controller/Dispatchable.h"
#include "modules/sampler/ModulatorSamplerSound.h"
#include "modules/sampler/SampleMap.h"

#include <mutex>

namespace vexa
{
/** Turns edits of a map's tree into updates of its sounds, and tells the map's listeners on the message thread.

    A change that only touches what a sound caches is applied at once on the editing thread. Made on the message thread,
    it is told at once; from another thread its report waits for the message thread, one per sound and property, with
    the last value. A change that touches streamed samples is collected, and the collection is applied in one job on the
    loading thread, while the audio is suspended once for all of it.
*/
class SampleMap::Notifier final
{
public:
    explicit Notifier (SampleMap&);
    ~Notifier();

    /** Any thread but the audio thread. */
    void queuePropertyChange (int sampleIndex, const juce::Identifier&, const juce::var& value);

    /** The listeners hear of a loaded map with the next delivery, or at once on the message thread unless the
        notification is asynchronous.
    */
    void sendMapChanged (juce::NotificationType = juce::sendNotificationAsync);

    /** Told at once on the message thread while nothing holds the dispatcher back, else with the next delivery. */
    void sendSampleCountChanged();

    /** Message thread; one delivery: a loaded map, else a changed sample count, else the queued property changes. */
    void handleLightweightChanges();

    /** Runs the collected streaming changes now, on the loading thread's rules. */
    void handleHeavyweightPropertyChanges();

private:
    struct AsyncPropertyChange
    {
        juce::Identifier id;
        juce::ReferenceCountedArray<ModulatorSamplerSound> sounds;
        juce::Array<juce::var> values;

        void add (ModulatorSamplerSound*, const juce::var&);
    };

    struct Collector final : LockfreeAsyncUpdater
    {
        explicit Collector (Notifier& owner) : notifier (owner) {}
        void handleAsyncUpdate() override { notifier.handleHeavyweightPropertyChanges(); }

        Notifier& notifier;
    };

    /** Any thread: the delivery runs at once on the message thread, or is posted there once until it ran. */
    void triggerLightWeightUpdate();
    bool hasQueuedChanges();
    void applyHeavyweightChanges (const std::vector<AsyncPropertyChange>&);

    SampleMap& map;

    std::mutex lightweightLock;
    std::vector<std::pair<int, juce::NamedValueSet>> lightweightQueue;
    bool mapChanged = false, sampleCountChanged = false;

    std::atomic<bool> lightweightUpdatePending { false };

    /** What the posted deliveries are bound to: they are skipped once the notifier has gone. */
    Dispatchable deliveryTarget;

    std::mutex heavyweightLock;
    std::vector<AsyncPropertyChange> pendingHeavyweight;
    Collector collector { *this };

    JUCE_DECLARE_WEAK_REFERENCEABLE (Notifier)
};
} // namespace vexa
