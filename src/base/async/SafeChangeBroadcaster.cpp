#include "base/async/SafeChangeBroadcaster.h"

namespace vexa
{
void SafeChangeListener::handlePooledMessage (PooledUIUpdater::Broadcaster* broadcaster)
{
    changeListenerCallback (dynamic_cast<SafeChangeBroadcaster*> (broadcaster));
}

void SafeChangeBroadcaster::addChangeListener (SafeChangeListener* listener)
{
    listeners.add (listener);
    addPooledListener (listener);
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
    if (juce::MessageManager::existsAndIsLockedByCurrentThread())
        listeners.call ([this] (SafeChangeListener& listener) { listener.changeListenerCallback (this); });
    else
        sendChangeMessage();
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
