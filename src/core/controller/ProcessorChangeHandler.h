#pragma once

#include "core/controller/MainController.h"
#include "core/processors/Processor.h"

namespace vexa
{
/** Tells the interface that modules have come or gone. Of several quick changes the listeners hear the last. */
class MainController::ProcessorChangeHandler : private juce::AsyncUpdater
{
public:
    enum class EventType
    {
        ModulesChanged = 2,
        TreeRebuilt = 3
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** Called on the message thread, while the modules' own notifications are held back. */
        virtual void moduleListChanged (Processor*, EventType) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    explicit ProcessorChangeHandler (MainController& owner) : controller (owner) {}

    /** Any thread but the audio thread. Only the message thread can send synchronously. */
    void sendChangeMessage (Processor*, EventType, juce::NotificationType = juce::sendNotificationAsync);

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

private:
    struct Change
    {
        juce::WeakReference<Processor> processor;
        EventType type = EventType::ModulesChanged;
    };

    void handleAsyncUpdate() override;

    MainController& controller;
    std::mutex lock;
    Change pending;
    WeakListenerList<Listener> listeners;
};
} // namespace vexa
