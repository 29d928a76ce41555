#pragma once

#include "base/async/PooledUIUpdater.h"

namespace vexa
{
/** Tells the listeners of a data object what happened to it.

    A synchronous event is delivered on the sender's thread. An asynchronous one neither locks nor allocates, so the audio
    thread may send it; of those between two ticks of the pooled updater, the last one of the highest type is delivered.
    Every content event is followed by the current display index.
*/
class ComplexDataUIUpdaterBase
{
public:
    /** In order of priority. */
    enum class EventType
    {
        Idle = 0,
        DisplayIndex = 1,     ///< The audio side reads at another position, which is the value.
        ContentChange = 2,    ///< The value is the index of the element that changed, or -1 for all.
        ContentRedirected = 3 ///< The content was replaced, and views of it are out of date. No value.
    };

    /** One that is deleted while another thread may send must be removed first. */
    class EventListener
    {
    public:
        virtual ~EventListener() = default;
        virtual void onComplexDataEvent (EventType, juce::var value) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (EventListener)
    };

    ComplexDataUIUpdaterBase();
    ~ComplexDataUIUpdaterBase();

    /** Only the first updater counts. Without one, asynchronous events stay pending. */
    void setUpdater (PooledUIUpdater*);
    PooledUIUpdater* getGlobalUIUpdater() const noexcept { return globalUIUpdater; }

    void addEventListener (EventListener*);

    /** Waits for a call to this listener that is in progress on another thread. */
    void removeEventListener (EventListener*);

    /** Whether the pooled updater ticks for it: only while it has both an updater and a listener. */
    bool isTimerRunning() const;

    /** A synchronous event replaces the pending one. Unless it is forced, it is dropped if its type is below the pending one
        or its value is that of the last asynchronous event.
    */
    void sendComplexDataEvent (EventType, float value, juce::NotificationType, bool forceUpdate);

    void sendDisplayIndexMessage (float position, juce::NotificationType = juce::sendNotificationAsync, bool forceUpdate = false);
    void sendContentChangeMessage (juce::NotificationType, int index);

    /** Always synchronous. */
    void sendContentRedirectedMessage();

    float getLastDisplayValue() const noexcept { return lastDisplayValue; }

private:
    class Updater;

    /** The last asynchronous event, in one word so that its type and value change together. */
    struct QueuedEvent
    {
        float value = 0.0f;
        std::uint16_t type = 0, isPending = 0;

        EventType getPendingType() const noexcept { return isPending != 0 ? (EventType) type : EventType::Idle; }
    };

    void updateUpdaterTimer();
    QueuedEvent takeQueuedEvent() noexcept;
    void deliverQueuedEvent();
    void deliver (EventType, float value, bool appendDisplayIndex);

    std::atomic<QueuedEvent> queued { QueuedEvent { 0.0f, 0, 0 } };
    std::atomic<float> lastDisplayValue { 1.0f };
    std::atomic<PooledUIUpdater*> globalUIUpdater { nullptr };
    WeakListenerList<EventListener> listeners;
    mutable std::mutex timerLock;
    std::unique_ptr<Updater> timer; // under the lock

    JUCE_DECLARE_NON_COPYABLE (ComplexDataUIUpdaterBase)
};
} // namespace vexa
