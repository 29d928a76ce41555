#pragma once

#include "base/threads/ThreadTokenQueue.h"
#include "core/controller/Dispatchable.h"
#include "core/controller/MainController.h"

namespace vexa
{
/** Runs jobs on the message thread, but never while background work has the audio suspended and the tree in pieces. */
class MainController::LockFreeDispatcher : private juce::Timer
{
public:
    /** A job throws this to end the current pass. */
    struct AbortSignal
    {
    };

    class PresetLoadListener
    {
    public:
        virtual ~PresetLoadListener() = default;
        virtual void presetLoadStateChanged (bool loading) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (PresetLoadListener)
    };

    explicit LockFreeDispatcher (MainController&);
    ~LockFreeDispatcher() override;

    /** Any thread. True if the job ran at once; if it didn't, or didn't answer OK, it is queued. The object may be null. */
    bool postToMessageThread (Dispatchable*, Dispatchable::Function);

    bool isIdle() const noexcept;
    bool isInDispatchLoop() const noexcept { return inDispatchLoop; }
    void clearQueueWithoutCalling() { jobs.clear(); }

    void addPresetLoadListener (PresetLoadListener* listener) { presetLoadListeners.add (listener); }
    void removePresetLoadListener (PresetLoadListener* listener) { presetLoadListeners.remove (listener); }

    /** Message thread. */
    void sendPresetLoadMessage (bool loading);

private:
    struct Job
    {
        juce::WeakReference<Dispatchable> object;
        Dispatchable::Function function;
    };

    void timerCallback() override;
    Dispatchable::Status run (Dispatchable*, const Dispatchable::Function&);

    MainController& controller;
    ThreadTokenQueue<Job> jobs { 1024 };
    std::atomic<bool> inDispatchLoop { false };
    WeakListenerList<PresetLoadListener> presetLoadListeners;
};
} // namespace vexa
