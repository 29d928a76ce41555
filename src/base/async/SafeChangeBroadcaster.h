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

/** A change broadcaster that holds its listeners weakly. The audio thread sends with sendPooledChangeMessage(). */
class SafeChangeBroadcaster : public PooledUIUpdater::Broadcaster
{
public:
    explicit SafeChangeBroadcaster (juce::String broadcasterName = {}) : name (std::move (broadcasterName)) {}

    const juce::String& getBroadcasterName() const noexcept { return name; }

    void addChangeListener (SafeChangeListener*);
    void removeChangeListener (SafeChangeListener*);

    /** Also cancels a message that is on its way. The pooled path keeps its listeners. */
    void removeAllChangeListeners();

    /** Off the message thread this is the same as sendChangeMessage(). */
    void sendSynchronousChangeMessage();

    /** Posts a message, unless one is already on its way. */
    void sendChangeMessage() { asyncBroadcaster.triggerAsyncUpdate(); }

    void enablePooledUpdate (PooledUIUpdater* updater) { setHandler (updater); }

private:
    struct AsyncBroadcaster final : juce::AsyncUpdater
    {
        explicit AsyncBroadcaster (SafeChangeBroadcaster& broadcaster) : owner (broadcaster) {}

        /** A module may be deleted by a loading thread; a message still on its way must not reach it. */
        ~AsyncBroadcaster() override { cancelPendingUpdate(); }

        void handleAsyncUpdate() override { owner.sendSynchronousChangeMessage(); }

        SafeChangeBroadcaster& owner;
    };

    const juce::String name;
    WeakListenerList<SafeChangeListener> listeners;
    AsyncBroadcaster asyncBroadcaster { *this };

    JUCE_DECLARE_WEAK_REFERENCEABLE (SafeChangeBroadcaster)
};
} // namespace vexa
