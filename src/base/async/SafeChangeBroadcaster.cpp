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

void SafeChangeBroadcaster::removeAllChangeListeners()
{
    asyncBroadcaster.cancelPendingUpdate();
    listeners.clear();
}

void SafeChangeBroadcaster::sendSynchronousChangeMessage()
{
    if (juce::MessageManager::existsAndIsLockedByCurrentThread())
        listeners.call ([this] (SafeChangeListener& listener) { listener.changeListenerCallback (this); });
    else
        sendChangeMessage();
}
} // namespace vexa
