/*
 * Carries events from a data object to its listeners by two routes. An asynchronous send merges
 * into one atomic word, which a tick of the pooled updater takes and delivers. A synchronous send
 * takes that word itself and delivers on the calling thread. The display position is also kept
 * apart from the word, so it is not lost when a content event outranks it. The timer exists while
 * there are both an updater and a listener, and is looked at again when either changes.
 */
#include "data/ComplexDataUIUpdaterBase.h"

namespace vexa
{
namespace
{
using EventType = ComplexDataUIUpdaterBase::EventType;

juce::var toEventValue (EventType type, float value)
{
    if (type == EventType::DisplayIndex)
        return value;

    return type == EventType::ContentChange ? juce::var ((int) value) : juce::var();
}
} // namespace

class ComplexDataUIUpdaterBase::Updater final : private PooledUIUpdater::SimpleTimer
{
public:
    Updater (ComplexDataUIUpdaterBase& ownerToServe, PooledUIUpdater* updater) : SimpleTimer (updater, false), owner (ownerToServe)
    {
        // Started in the body, when the owner that timerCallback uses is set. The destructor stops
        // it while the object is still whole.
        startOrStop (true);
    }

    ~Updater() override { startOrStop (false); }

private:
    void timerCallback() override { owner.deliverQueuedEvent(); }

    ComplexDataUIUpdaterBase& owner;
};

// The audio thread sends through this atomic, so a platform that would need a lock for it must
// fail to compile. Both special members are defined here because the timer's type is incomplete in
// the header.
ComplexDataUIUpdaterBase::ComplexDataUIUpdaterBase() { static_assert (std::atomic<QueuedEvent>::is_always_lock_free); }
ComplexDataUIUpdaterBase::~ComplexDataUIUpdaterBase() = default;

void ComplexDataUIUpdaterBase::setUpdater (PooledUIUpdater* updater)
{
    if (PooledUIUpdater* none = nullptr; updater != nullptr && globalUIUpdater.compare_exchange_strong (none, updater))
        updateUpdaterTimer();
}

void ComplexDataUIUpdaterBase::addEventListener (EventListener* listener)
{
    listeners.add (listener);
    updateUpdaterTimer();
}

void ComplexDataUIUpdaterBase::removeEventListener (EventListener* listener)
{
    listeners.remove (listener);
    updateUpdaterTimer();
}

bool ComplexDataUIUpdaterBase::isTimerRunning() const
{
    const std::scoped_lock guard (timerLock);
    return timer != nullptr;
}

void ComplexDataUIUpdaterBase::updateUpdaterTimer()
{
    std::unique_ptr<Updater> retired;

    {
        const std::scoped_lock guard (timerLock);
        auto* updater = globalUIUpdater.load();

        if (updater == nullptr || listeners.isEmpty())
            retired = std::move (timer);
        else if (timer == nullptr)
            timer = std::make_unique<Updater> (*this, updater);
    }

    // Stopping waits for a tick in progress on the message thread, which may itself add or remove a listener.
}

void ComplexDataUIUpdaterBase::sendComplexDataEvent (EventType type, float value, juce::NotificationType notification, bool forceUpdate)
{
    if (notification == juce::dontSendNotification)
        return;

    if (type == EventType::DisplayIndex)
        lastDisplayValue = value;

    if (notification != juce::sendNotificationSync)
    {
        // An equal or higher type overwrites the pending event, and a lower one ends the loop
        // unsent. With a ContentChange (2) pending, a DisplayIndex (1) is not queued, but its
        // position was stored above and follows the content event on delivery. A failed exchange
        // reloads current, so the rank is checked again.
        for (auto current = queued.load(); type >= current.getPendingType();)
            if (queued.compare_exchange_weak (current, { value, (std::uint16_t) type, 1 }))
                break;

        return;
    }

    // Taking clears just the pending flag, so last still has the type and value of an event that a
    // tick has already delivered, and the value can be compared with it.
    const auto last = takeQueuedEvent();
    const auto isNews = type >= last.getPendingType() && toEventValue (type, value) != toEventValue ((EventType) last.type, last.value);

    if (forceUpdate || isNews)
        deliver (type, value, std::max (type, last.getPendingType()) != EventType::DisplayIndex);
}

void ComplexDataUIUpdaterBase::sendDisplayIndexMessage (float position, juce::NotificationType notification, bool forceUpdate)
{
    sendComplexDataEvent (EventType::DisplayIndex, position, notification, forceUpdate);
}

void ComplexDataUIUpdaterBase::sendContentChangeMessage (juce::NotificationType notification, int index)
{
    // The index travels as a float, which holds every whole number exactly up to 2^24 = 16777216.
    // Beyond that, neighbouring indices would run together.
    sendComplexDataEvent (EventType::ContentChange, (float) juce::jlimit (-(1 << 24), 1 << 24, index), notification, true);
}

void ComplexDataUIUpdaterBase::sendContentRedirectedMessage()
{
    sendComplexDataEvent (EventType::ContentRedirected, 0.0f, juce::sendNotificationSync, true);
}

ComplexDataUIUpdaterBase::QueuedEvent ComplexDataUIUpdaterBase::takeQueuedEvent() noexcept
{
    auto event = queued.load();

    // A failed exchange reloads the event, so one that was sent in between is taken instead. After
    // success the local copy still has its flag set, which is how the caller sees that it was
    // pending.
    while (event.isPending != 0 && ! queued.compare_exchange_weak (event, { event.value, event.type, 0 }))
        continue;

    return event;
}

void ComplexDataUIUpdaterBase::deliverQueuedEvent()
{
    // Leaves the event pending for a listener that is added later.
    if (listeners.isEmpty())
        return;

    // Taken before it is delivered, so that whatever is sent meanwhile waits for the next tick.
    const auto event = takeQueuedEvent();

    if (const auto type = event.getPendingType(); type != EventType::Idle)
        deliver (type, event.value, type != EventType::DisplayIndex);
}

void ComplexDataUIUpdaterBase::deliver (EventType type, float value, bool appendDisplayIndex)
{
    // A listener may delete itself or this object, so the calls rely on neither.
    listeners.call (
        [type, appendDisplayIndex, eventValue = toEventValue (type, value), position = getLastDisplayValue()] (EventListener& listener)
        {
            const juce::WeakReference survivor (&listener);
            listener.onComplexDataEvent (type, eventValue);

            if (appendDisplayIndex && survivor != nullptr)
                listener.onComplexDataEvent (EventType::DisplayIndex, position);
        });
}
} // namespace vexa
