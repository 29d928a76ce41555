#pragma once

#include "base/containers/WeakListenerList.h"

#include <juce_events/juce_events.h>

namespace vexa
{
/** Asks the plug-in's window to cover the interface with a message. */
class OverlayMessageBroadcaster
{
public:
    /** Scripts pass these numbers. */
    enum State
    {
        AppDataDirectoryNotFound = 0,
        CriticalCustomErrorMessage = 8, ///< Final: no later message replaces it.
        SamplesNotInstalled = 9,
        SamplesNotFound = 10,
        IllegalBufferSize = 11,
        CustomErrorMessage = 12,
        CustomInformation = 13
    };

    struct Message
    {
        int state = AppDataDirectoryNotFound;
        juce::String text;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** Called on the message thread. */
        virtual void overlayMessageSent (int state, const juce::String& message) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    virtual ~OverlayMessageBroadcaster() = default;

    /** Any thread but the audio thread. Of several quick messages the listeners get the last. */
    void sendOverlayMessage (int state, const juce::String& message = {});

    /** For a window that opens after the message was sent. */
    std::optional<Message> getLastOverlayMessage() const;

    /** The user has dealt with that state, so later windows are not to show it. A critical error stays. */
    void dismissOverlayMessage (int state);

    /** Empty for the states whose sender supplies the text. */
    static juce::String getDefaultMessage (int state);

    void addOverlayListener (Listener* listener) { listeners.add (listener); }
    void removeOverlayListener (Listener* listener) { listeners.remove (listener); }

    /** Windows that open from now on leave the showing of messages to a script. */
    void disableDefaultOverlay() noexcept { useDefaultOverlay = false; }
    bool isUsingDefaultOverlay() const noexcept { return useDefaultOverlay; }

private:
    struct Updater final : juce::AsyncUpdater
    {
        explicit Updater (OverlayMessageBroadcaster& broadcaster) : owner (broadcaster) {}
        void handleAsyncUpdate() override;

        OverlayMessageBroadcaster& owner;
    };

    mutable std::mutex messageLock;
    std::optional<Message> lastMessage;
    std::atomic<bool> useDefaultOverlay { true };
    WeakListenerList<Listener> listeners;
    Updater updater { *this };
};
} // namespace vexa
