/*
 * Keeps the latest overlay message under a lock and passes it to the listeners from an async
 * update. Sending only stores and triggers, so quick messages merge into one callback, and a
 * message dismissed before that callback is not sent at all.
 */
#include "core/controller/OverlayMessageBroadcaster.h"

namespace vexa
{
void OverlayMessageBroadcaster::sendOverlayMessage (int state, const juce::String& message)
{
    const std::scoped_lock guard (messageLock);

    // A second critical message is refused too, so the first one stays.
    if (lastMessage && lastMessage->state == CriticalCustomErrorMessage)
        return;

    lastMessage = Message { state, message };
    updater.triggerAsyncUpdate();
}

std::optional<OverlayMessageBroadcaster::Message> OverlayMessageBroadcaster::getLastOverlayMessage() const
{
    const std::scoped_lock guard (messageLock);
    return lastMessage;
}

void OverlayMessageBroadcaster::dismissOverlayMessage (int state)
{
    const std::scoped_lock guard (messageLock);

    // The state must match, so dismissing SamplesNotFound leaves a newer message of another state
    // in place.
    if (lastMessage && lastMessage->state == state && state != CriticalCustomErrorMessage)
        lastMessage.reset();
}

juce::String OverlayMessageBroadcaster::getDefaultMessage (int state)
{
    switch (state)
    {
        case AppDataDirectoryNotFound:
            return "The application directory is not found. (The installation seems to be broken. Please reinstall this software.)";
        case SamplesNotInstalled:
            return "Please click below to install the samples from the downloaded archive or point to the location where you've "
                   "already installed the samples.";
        case SamplesNotFound: return "The sample directory could not be located. \nClick below to choose the sample folder.";
        case IllegalBufferSize: return "The audio buffer size should be a multiple of 1. Please adjust your audio settings";
        default: return {};
    }
}

void OverlayMessageBroadcaster::Updater::handleAsyncUpdate()
{
    // Works on a copy with the lock released, since a listener that sends or dismisses a message
    // would otherwise deadlock.
    if (const auto message = owner.getLastOverlayMessage())
        owner.listeners.call ([&] (Listener& listener) { listener.overlayMessageSent (message->state, message->text); });
}
} // namespace vexa
