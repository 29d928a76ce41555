#pragma once

#include "base/threads/SampleThreadPool.h"
#include "base/threads/ThreadTokenQueue.h"
#include "core/controller/KillStateHandler.h"

namespace vexa
{
/** Owns the loading thread, runs the jobs that are deferred to it, and tells the interface while it is busy. */
class MainController::SampleManager : private juce::Timer
{
public:
    /** Hears on the message thread when preloading starts and ends.

        Calls may arrive from the moment the listener is registered until removePreloadListener() returns. A listener
        made on the message thread may register in this base's constructor; one made on another thread passes
        `Registration::byOwner` and registers at the end of its own constructor, once it is whole. One that may be
        destroyed off the message thread removes itself first in its own destructor: this base's comes too late.
    */
    class PreloadListener
    {
    public:
        enum class Registration
        {
            atConstruction,
            byOwner
        };

        explicit PreloadListener (SampleManager&, Registration = Registration::atConstruction);

        /** Removes the listener if it is still registered. */
        virtual ~PreloadListener();

        virtual void preloadStateChanged (bool isPreloading) = 0;

    protected:
        /** Null once the manager is gone. */
        SampleManager* getPreloadManager() const noexcept { return manager.get(); }

    private:
        const juce::WeakReference<SampleManager> manager;

        JUCE_DECLARE_WEAK_REFERENCEABLE (PreloadListener)
    };

    /** Mixed into a module that keeps the starts of its samples in memory. */
    class Client
    {
    public:
        virtual ~Client() = default;

        /** Whether it has put a refresh off because isPreloadDeferred() was set. */
        virtual bool hasPendingPreloadRefresh() const = 0;

        /** Loading thread. False if it failed. */
        virtual bool refreshPreloadSizes() = 0;

        /** 1 for a fast disk and 2 for a slow one. */
        virtual void setPreloadMultiplier (int) = 0;
    };

    explicit SampleManager (MainController&);
    ~SampleManager() override;

    /** Any thread. Adding a listener that is there already changes nothing. */
    void addPreloadListener (PreloadListener*);

    /** Any thread. Once this returns, the listener is not being called and will not be. */
    void removePreloadListener (PreloadListener*);

    /** Any thread. The audio is suspended from now until the function has run. */
    void addDeferredFunction (Processor*, SafeFunctionCall::Function);
    bool hasPendingFunction (const Processor*) const noexcept;

    /** Lets the running job end, joins the thread, and drops the jobs that wait. */
    void stopLoadingThread();

    SampleThreadPool& getThreadPool() noexcept { return threadPool; }
    juce::Thread::ThreadID getLoadingThreadId() const noexcept { return loadingThreadId; }

    //==============================================================================
    bool isPreloading() const noexcept { return preloadFlag || numPendingCalls > 0; }

    /** Shows the manager as busy until the loading thread has had a turn. */
    void startPreloading();

    /** For work that runs elsewhere and wants the same display. */
    void setPreloadFlag() noexcept;
    void clearPreloadFlag() noexcept;

    /** Any thread: the listeners hear the state again on the message thread, as after a change of what is preloaded. */
    void triggerPreloadListeners() noexcept { listenersNeedUpdate = true; }

    double getPreloadProgress() const noexcept { return progress; }
    void setPreloadProgress (double newProgress) noexcept { progress = newProgress; }

    juce::String getPreloadMessage() const;
    void setPreloadMessage (const juce::String&);

    /** While this is set, clients leave their refreshes to preloadEverything(). */
    bool isPreloadDeferred() const noexcept { return preloadDeferred; }
    void setPreloadDeferred (bool shouldDefer) noexcept { preloadDeferred = shouldDefer; }
    void preloadEverything();

    /** 1 is a slow disk; anything else a fast one. */
    void setDiskMode (int mode);
    int getPreloadMultiplier() const noexcept { return slowDisk ? 2 : 1; }

    //==============================================================================
    /** The modules hear of a change with the next block, or with handleNonRealtimeState(). */
    void setNonRealtime (bool isNowNonRealtime) noexcept { nonRealtime = isNowNonRealtime; }
    bool isNonRealtime() const noexcept { return nonRealtime; }

    /** Takes the audio lock only if there is a change to pass on. */
    void handleNonRealtimeState();

    juce::ValueTree& getSampleClipboard() noexcept { return sampleClipboard; }

    /** One child for each stored preset file, with its FileName and a child for each script processor. */
    juce::ValueTree& getStoredPresets() noexcept { return storedPresets; }

private:
    struct DeferredCall
    {
        SafeFunctionCall call;
        const Processor* processor = nullptr;
        SuspendHelpers::ScopedTicket ticket;
    };

    struct PreloadJob final : SampleThreadPool::Job
    {
        explicit PreloadJob (SampleManager& manager) : Job ("Internal Preloading"), owner (manager) {}
        Result runJob() override;

        SampleManager& owner;
    };

    void timerCallback() override;
    void scheduleJob();
    void runDeferredCalls();
    void forget (const Processor*) noexcept;

    MainController& controller;
    std::atomic<bool> nonRealtime { false }, propagatedNonRealtime { false }, slowDisk { false }, preloadDeferred { false };
    std::atomic<bool> preloadFlag { false }, listenersNeedUpdate { false }, jobScheduled { false };
    std::atomic<double> progress { 0.0 };

    mutable std::mutex messageLock;
    juce::String preloadMessage;
    juce::ValueTree sampleClipboard { "clipboard" }, storedPresets;
    WeakListenerList<PreloadListener> preloadListeners;

    static constexpr int numPreallocatedCalls = 8192;
    ThreadTokenQueue<DeferredCall> deferredCalls { numPreallocatedCalls };
    mutable SpinLock pendingLock;
    std::vector<const Processor*> pendingProcessors;
    std::atomic<int> numPendingCalls { 0 };

    PreloadJob job { *this };
    SampleThreadPool threadPool;
    std::atomic<juce::Thread::ThreadID> loadingThreadId { threadPool.getThreadId() };

    JUCE_DECLARE_WEAK_REFERENCEABLE (SampleManager)
};
} // namespace vexa
