/*
 * Checks how data objects pass events from the thread that changes them to their listeners.
 * Asynchronous events are merged and wait for a tick of the pooled updater, while synchronous ones
 * are delivered at once. The timer tests call the pool's callback by hand, so no message loop has
 * to run. The last tests cover source changes and a filter object that caches its providers'
 * responses and refreshes them on a tick.
 */
#include "data/EventLog.h"
#include "data/FilterDataObject.h"
#include "data/Table.h"
#include "support/AllocationGuard.h"

namespace vexa
{
namespace
{
using EventType = ComplexDataUIUpdaterBase::EventType;

// Ignores what the event says and runs its callback, which must be set before a delivery: calling
// an empty std::function throws.
struct CallbackListener final : ComplexDataUIUpdaterBase::EventListener
{
    void onComplexDataEvent (EventType, juce::var) override { callback(); }
    std::function<void()> callback;
};

struct ComplexDataUpdater : testing::Test
{
    SampleLookupTable object;
    // Belongs to the object, as the log's subscription does, so both are declared after it.
    ComplexDataUIUpdaterBase& updater = object.getUpdater();
    test::EventLog log { object };
};

TEST_F (ComplexDataUpdater, ABurstFromTheAudioThreadArrivesAsItsHighestEvent)
{
    {
        const test::AllocationGuard audioThread;
        updater.sendDisplayIndexMessage (0.25f);
        updater.sendContentChangeMessage (juce::sendNotificationAsync, 3);
        // A content change outranks a display index, and the later value replaces the earlier: 3
        // gives way to 4. Plain sendNotification waits for the tick too.
        updater.sendContentChangeMessage (juce::sendNotification, 4);
        updater.sendDisplayIndexMessage (0.5f);
        // This index is not announced and does not replace the 0.5 that accompanies the content
        // change.
        updater.sendDisplayIndexMessage (0.75f, juce::dontSendNotification);
    }

    EXPECT_EQ (log.take(), "");
    EXPECT_EQ (log.tick(), "change 4, index 0.5");
    EXPECT_EQ (log.tick(), "");
}

TEST_F (ComplexDataUpdater, ASynchronousEventNeedsForceOrNewsAndReplacesThePendingOne)
{
    updater.sendDisplayIndexMessage (0.5f, juce::sendNotificationSync);
    EXPECT_EQ (log.take(), "index 0.5");

    updater.sendContentChangeMessage (juce::sendNotificationAsync, 3);
    // The pending event already set the value to 3, so an unforced 3 is no news and is not
    // delivered. It still cancels the pending event, which is why the tick stays silent.
    updater.sendComplexDataEvent (EventType::ContentChange, 3.0f, juce::sendNotificationSync, false);
    EXPECT_EQ (log.tick(), "");

    // This call does force its event, so the same 3 is heard. The last display index follows each
    // delivery.
    updater.sendContentChangeMessage (juce::sendNotificationSync, 3);
    updater.sendContentRedirectedMessage();
    EXPECT_EQ (log.take(), "change 3, index 0.5, redirected, index 0.5");
}

TEST_F (ComplexDataUpdater, WhatIsSentDuringADeliveryIsNotLost)
{
    CallbackListener sender;
    sender.callback = [&, first = true]() mutable
    {
        // Sends once; otherwise each delivery would queue another event and the ticks would never
        // fall silent.
        if (std::exchange (first, false))
            updater.sendDisplayIndexMessage (7.0f);
    };

    updater.addEventListener (&sender);
    updater.sendContentChangeMessage (juce::sendNotificationAsync, 1);
    EXPECT_EQ (log.tick(), "change 1, index 1");
    // The index sent from inside the callback is not merged into the running delivery but waits
    // for the next tick.
    EXPECT_EQ (log.tick(), "index 7");
}

TEST_F (ComplexDataUpdater, ListenersAreListedOnceAndMayDisappear)
{
    int numCalls = 0;
    CallbackListener twice, removed;
    auto deleted = std::make_unique<CallbackListener>();
    twice.callback = removed.callback = deleted->callback = [&] { ++numCalls; };

    for (auto* listener : { &twice, &twice, &removed, deleted.get() })
        updater.addEventListener (listener);

    updater.removeEventListener (&removed);
    // Deleted without being removed first. The updater does not own its listeners and must drop
    // one that is gone.
    deleted = nullptr;
    updater.sendDisplayIndexMessage (0.5f, juce::sendNotificationSync);
    // One call comes from the listener that was added twice, none from the removed or the deleted
    // one.
    EXPECT_EQ (numCalls, 1);
}

TEST_F (ComplexDataUpdater, KeepsItsFirstPooledUpdater)
{
    PooledUIUpdater second;
    // The log's pool is already set, so this one is ignored: its callback delivers nothing, and
    // the event arrives with the log's tick.
    object.setGlobalUIUpdater (&second);
    object.sendDisplayIndexMessage (0.5f);
    second.timerCallback();

    EXPECT_EQ (log.take(), "");
    EXPECT_EQ (log.tick(), "index 0.5");
}

TEST (ComplexDataUpdaterTimer, TicksOnlyWhileThereAreAnUpdaterAndAListener)
{
    // Declared first, so that it is destroyed after the tables whose updaters use it.
    PooledUIUpdater pool;
    SampleLookupTable first, second;
    int numCalls = 0;
    CallbackListener counter, leaving;
    counter.callback = [&] { ++numCalls; };
    leaving.callback = [&] { first.getUpdater().removeEventListener (&leaving); };

    auto& updater = first.getUpdater();
    updater.setUpdater (&pool);
    // A pool alone does not start the timer, as nobody would hear the tick.
    EXPECT_FALSE (updater.isTimerRunning());

    updater.addEventListener (&counter);
    ASSERT_TRUE (updater.isTimerRunning());
    updater.sendDisplayIndexMessage (0.25f);
    pool.timerCallback();
    EXPECT_EQ (numCalls, 1);

    updater.removeEventListener (&counter);
    EXPECT_FALSE (updater.isTimerRunning());

    // The last listener may leave while the tick that it hears is in progress.
    updater.addEventListener (&leaving);
    updater.sendDisplayIndexMessage (0.5f);
    pool.timerCallback();
    EXPECT_FALSE (updater.isTimerRunning());

    // An updater set after the listeners starts it too.
    second.getUpdater().addEventListener (&counter);
    EXPECT_FALSE (second.getUpdater().isTimerRunning());
    second.setGlobalUIUpdater (&pool);
    EXPECT_TRUE (second.getUpdater().isTimerRunning());
}

TEST (SourceWatcher, ReportsOnlyAnotherSource)
{
    using Changes = std::vector<std::pair<ComplexDataUIBase*, ComplexDataUIBase*>>;

    struct : ComplexDataUIBase::SourceListener
    {
        void sourceHasChanged (ComplexDataUIBase* from, ComplexDataUIBase* to) override { changes.emplace_back (from, to); }
        Changes changes;
    } listener;

    SampleLookupTable a, b;
    ComplexDataUIBase::SourceWatcher watcher;
    watcher.addSourceListener (&listener);

    // Setting the same source again is silent, so three calls give two reports, and the first
    // starts from a null source.
    for (auto* source : { &a, &a, &b })
        watcher.setNewSource (source);

    EXPECT_EQ (listener.changes, (Changes { { nullptr, &a }, { &a, &b } }));
}

// A provider whose stage count serves as a marker: it shows whose response was cached and when.
struct Filter final : FilterDataObject::Broadcaster
{
    FilterDisplayCoefficients getApproximateCoefficients() const override { return { {}, numStages }; }
    int numStages = 1;
};

TEST (FilterDataObject, RefreshesItsResponsesWhenASourceSpeaks)
{
    FilterDataObject data;
    test::EventLog log (data);
    Filter first, second, stranger;
    auto last = std::make_unique<Filter>();
    last->numStages = 3;

    for (auto* filter : { &first, &second, last.get() })
        EXPECT_TRUE (FilterDataObject::addCoefficientProvider (filter, &data));

    // Adding a provider only queues a refresh, so its response is empty until the tick fetches the
    // 3 stages.
    EXPECT_EQ (data.getProviderCoefficients (2).numStages, 0);
    EXPECT_EQ (log.tick(), "index 2");
    EXPECT_EQ (data.getProviderCoefficients (2).numStages, 3);

    last = nullptr;
    second.numStages = 2;

    {
        const test::AllocationGuard audioThread;
        data.sendCoefficientUpdateMessage (&second);
        // Was never added, so it must neither be listed nor change the index that is reported.
        data.sendCoefficientUpdateMessage (&stranger);
    }

    EXPECT_EQ (log.tick(), "index 1");
    EXPECT_TRUE (FilterDataObject::removeCoefficientProvider (&first, &data));

    // Removing the first provider moves the last entry into its place instead of shifting the
    // list: stages 1, 2, 3 become 3, 2. The 3 comes from the cache, since its filter is already
    // deleted. Indices outside the list give an empty response.
    for (const auto& [index, numStages] : { std::pair (0, 3), { 1, 2 }, { 2, 0 }, { -1, 0 } })
        EXPECT_EQ (data.getProviderCoefficients (index).numStages, numStages) << index;

    data.setSampleRate (48000.0);
    // A new sample rate is reported as the value of an index event; setting the same rate again is
    // not.
    EXPECT_EQ (log.tick(), "index 48000");
    data.setSampleRate (48000.0);
    EXPECT_EQ (log.tick(), "");
}

TEST (FilterDataObject, RefusesWhatItCannotList)
{
    FilterDataObject data;
    SampleLookupTable table;
    std::array<Filter, 256> filters;

    EXPECT_FALSE (FilterDataObject::addCoefficientProvider (&filters[0], &table));
    EXPECT_FALSE (FilterDataObject::removeCoefficientProvider (&filters[0], &data));
    EXPECT_TRUE (FilterDataObject::addCoefficientProvider (&filters[0], &data));

    // The first filter is already listed. Adding filters 1 to 254 brings the count to 255, the
    // limit, so the 256th is refused.
    for (auto& filter : filters)
        EXPECT_EQ (FilterDataObject::addCoefficientProvider (&filter, &data), &filter != &filters.front() && &filter != &filters.back());

    EXPECT_EQ (data.getNumProviders(), 255);
}
} // namespace
} // namespace vexa
