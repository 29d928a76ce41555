#pragma once

#include "base/async/PooledUIUpdater.h"

namespace vexa
{
class SafeChangeBroadcaster;

/** Called on the message thread. It may be deleted there without unregistering. */
class SafeChangeListener : public PooledUIUpdater::Listener
{
public:
    virtual void changeListenerCallback (SafeChangeBroadcaster*) = 0;

    void handlePooledMessage (PooledUIUpdater::Broadcaster*) override;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (SafeChangeListener)
};

/** A change broadcaster that holds its listeners weakly. The audio thread sends with sendPooledChangeMessage().

    It may be destroyed on any thread, also while the message thread delivers to it: the destructor waits for that, so a
    listener must not wait for a thread that may be destroying the broadcaster.
*/
class SafeChangeBroadcaster : public PooledUIUpdater::Broadcaster
{
public:
    explicit SafeChangeBroadcaster (juce::String broadcasterName = {}) : name (std::move (broadcasterName)) {}
    ~SafeChangeBroadcaster() override;

    const juce::String& getBroadcasterName() const noexcept { return name; }

    void addChangeListener (SafeChangeListener*);
    void removeChangeListener (SafeChangeListener*);

    /** Also cancels a message that is on its way. The pooled path keeps its listeners. */
    void removeAllChangeListeners();

    /** Off the message thread this is the same as sendChangeMessage(). */
    void sendSynchronousChangeMessage();

    /** Posts a message, unless one is already on its way. Any thread but the audio thread. */
    void sendChangeMessage();

    void enablePooledUpdate (PooledUIUpdater* updater) { setHandler (updater); }

private:
    const juce::String name;
    WeakListenerList<SafeChangeListener> listeners;
    std::atomic<bool> messagePending { false };

    JUCE_DECLARE_WEAK_REFERENCEABLE (SafeChangeBroadcaster)
};
} // namespace vexa
