#include "base/async/SafeChangeBroadcaster.h"

namespace vexa
{
namespace
{
/** A synchronous message going out on this thread, and the listeners that joined its broadcaster meanwhile. */
struct SendInProgress
{
    const SafeChangeBroadcaster* broadcaster;
    std::vector<juce::WeakReference<SafeChangeListener>> joined;
    SendInProgress* outer;
};

thread_local SendInProgress* currentSend = nullptr;

template <typename List>
bool isListed (const List& listeners, const SafeChangeListener* listener)
{
    auto found = false;
    listeners.call ([&] (const SafeChangeListener& other) { found = found || &other == listener; });
    return found;
}
} // namespace

void SafeChangeListener::handlePooledMessage (PooledUIUpdater::Broadcaster* broadcaster)
{
    changeListenerCallback (dynamic_cast<SafeChangeBroadcaster*> (broadcaster));
}

void SafeChangeBroadcaster::addChangeListener (SafeChangeListener* listener)
{
    const auto isNew = listener != nullptr && ! isListed (listeners, listener);
    listeners.add (listener);
    addPooledListener (listener);

    // A synchronous message that is going out reaches the newcomer too.
    for (auto* send = currentSend; send != nullptr && isNew; send = send->outer)
        if (send->broadcaster == this)
            send->joined.emplace_back (listener);
}

void SafeChangeBroadcaster::removeChangeListener (SafeChangeListener* listener)
{
    listeners.remove (listener);
    removePooledListener (listener);
}

SafeChangeBroadcaster::~SafeChangeBroadcaster()
{
    // Before the members go: a delivery in progress on the message thread is still walking the listeners.
    stopDeliveries();
}

void SafeChangeBroadcaster::removeAllChangeListeners()
{
    messagePending = false;
    listeners.clear();
}

void SafeChangeBroadcaster::sendSynchronousChangeMessage()
{
    if (! juce::MessageManager::existsAndIsLockedByCurrentThread())
        return sendChangeMessage();

    // The entries of listeners that are gone are dropped first.
    listeners.remove (nullptr);

    const juce::WeakReference<SafeChangeBroadcaster> self (this);
    SendInProgress send { this, {}, currentSend };
    currentSend = &send;
    listeners.call ([this] (SafeChangeListener& listener) { listener.changeListenerCallback (this); });

    // Those that joined during the calls, in the order in which they joined, unless they have left again.
    for (size_t i = 0; i < send.joined.size() && self != nullptr; ++i)
        if (auto* listener = send.joined[i].get(); listener != nullptr && isListed (listeners, listener))
            listener->changeListenerCallback (this);

    currentSend = send.outer;
}

void SafeChangeBroadcaster::sendChangeMessage()
{
    if (messagePending.exchange (true))
        return;

    // A message that finds the flag down was cancelled, or its change went out with an earlier one.
    const auto posted = postToMessageThread (
        [] (Broadcaster& target)
        {
            auto& self = static_cast<SafeChangeBroadcaster&> (target);

            if (self.messagePending.exchange (false))
                self.sendSynchronousChangeMessage();
        });

    if (! posted)
        messagePending = false;
}
} // namespace vexa
