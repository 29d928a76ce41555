#pragma once

#include "base/async/LockfreeAsyncUpdater.h"
#include "modules/sampler/ModulatorSamplerSound.h"
#include "modules/sampler/SampleMap.h"

#include <mutex>

namespace vexa
{
/** Turns edits of a map's tree into updates of its sounds, and tells the map's listeners on the message thread.

    A change that only touches what a sound caches is applied at once on the editing thread, and its report waits for the
    message thread, one per sound and property. A change that touches streamed samples is collected, and the collection
    is applied in one job on the loading thread, while the audio is suspended once for all of it.
*/
class SampleMap::Notifier final : private juce::AsyncUpdater
{
public:
    explicit Notifier (SampleMap&);
    ~Notifier() override;

    /** Any thread but the audio thread. */
    void queuePropertyChange (int sampleIndex, const juce::Identifier&, const juce::var& value);

    /** The listeners hear of a loaded map, or of a changed sample count, with the next delivery. */
    void sendMapChanged();
    void sendSampleCountChanged();

    /** Message thread; what the asynchronous delivery runs. */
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

    void handleAsyncUpdate() override { handleLightweightChanges(); }
    void applyHeavyweightChanges (const std::vector<AsyncPropertyChange>&);

    SampleMap& map;

    std::mutex lightweightLock;
    std::vector<std::pair<int, juce::NamedValueSet>> lightweightQueue;
    bool mapChanged = false, sampleCountChanged = false;

    std::mutex heavyweightLock;
    std::vector<AsyncPropertyChange> pendingHeavyweight;
    Collector collector { *this };

    JUCE_DECLARE_WEAK_REFERENCEABLE (Notifier)
};
} // namespace vexa
