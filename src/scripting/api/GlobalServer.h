#pragma once

#include "base/threads/WorkerThread.h"
#include "core/controller/ControlledObject.h"
#include "scripting/language/objects/WeakCallbackHolder.h"

#include <mutex>

namespace vexa::ScriptingObjects
{
class ScriptDownloadObject;
}

namespace vexa
{
/** The one queue of web requests and downloads of an instance, behind every script's Server object. A service of the
    controller, made by the first Server object; its "Server Thread" starts with the first base URL and does nothing
    until the front end has marked the queue initialised. Answers go back to the scripts through their thread pool.

    Every request and every read looks at the exit flag, and a request that waits for an answer is cancelled as the
    queue goes, so the thread always ends by request.
*/
class GlobalServer final : public ControlledObject
{
public:
    /** One call that a script has queued. */
    struct PendingCallback final : juce::ReferenceCountedObject
    {
        using Ptr = juce::ReferenceCountedObjectPtr<PendingCallback>;

        PendingCallback (ScriptHost*, const juce::var& function);

        juce::var toScriptObject() const;

        WeakCallbackHolder function;
        juce::URL url;
        juce::String extraHeader;
        bool isPost = false;
        std::atomic<int> status { 0 };
        juce::var response;
    };

    /** Told on the thread that made the change: only hand it on. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void queueChanged (int numCallsQueued) = 0;
        virtual void downloadQueueChanged (int /*numDownloads*/) {}

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    static constexpr int connectionTimeoutMs = 10000;

    explicit GlobalServer (MainController*);
    ~GlobalServer() override;

    /** Once the preset is restored and the scripts compiled. */
    void setInitialised() noexcept { initialised = true; }

    /** Starts the thread unless it runs. */
    void setBaseURL (const juce::String&);
    juce::URL getBaseURL() const;

    /** The base URL with the sub URL as a child, and an object's members as parameters or a text as the body. */
    juce::URL getWithParameters (const juce::String& subURL, const juce::var& parameters) const;

    void addPendingCallback (PendingCallback::Ptr);

    /** The error, or "" once it is queued again. */
    juce::String resendCallback (PendingCallback::Ptr);
    PendingCallback::Ptr getLastCall() const;

    /** An equal download that is already there takes the new one's callback, and is returned instead. */
    juce::var addDownload (juce::ReferenceCountedObjectPtr<ScriptingObjects::ScriptDownloadObject>);

    juce::Array<juce::var> getPendingCallbacks() const;
    juce::Array<juce::var> getPendingDownloads() const;

    void addListener (Listener*);
    void removeListener (Listener*);

    // Read once a pass by the thread.
    void setExtraHeader (const juce::String&);
    juce::String getExtraHeader() const;
    void setTimeoutMessage (const juce::String&);
    void setNumAllowedDownloads (int n) noexcept { maxParallelDownloads = n; }
    void cleanFinishedDownloads() noexcept { cleanupRequested = true; }
    void setEnforceTrailingSlash (bool shouldAdd) noexcept { enforceTrailingSlash = shouldAdd; }
    bool isTrailingSlashEnforced() const noexcept { return enforceTrailingSlash; }

    /** Whether the current thread is the queue's. */
    bool isServerThread() const noexcept;

private:
    class WebThread;

    void runDownloadPass();
    void runCallPass();
    void answer (PendingCallback&);
    void notifyQueueChanged (int numCalls);
    void notifyDownloadQueueChanged (int numDownloads);
    int getNumPendingCalls() const;

    std::atomic<bool> initialised { false }, cleanupRequested { false }, enforceTrailingSlash { true };
    std::atomic<int> maxParallelDownloads { 1 };

    mutable std::mutex queueLock; // the two lists
    juce::ReferenceCountedArray<PendingCallback> calls;
    juce::Array<juce::var> downloads;

    mutable std::mutex settingsLock; // the texts and the last call
    juce::URL baseURL;
    juce::String extraHeader, timeoutMessage { "{}" };
    PendingCallback::Ptr lastCall;

    mutable std::mutex listenerLock;
    juce::Array<juce::WeakReference<Listener>> listeners;

    std::unique_ptr<WebThread> thread;
    std::once_flag threadStarted;
};
} // namespace vexa
