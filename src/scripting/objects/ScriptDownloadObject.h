#pragma once

#include "scripting/language/objects/ScriptingObject.h"
#include "scripting/language/objects/WeakCallbackHolder.h"

namespace vexa::ScriptingObjects
{
/** One download of a URL into a file, which a script watches through its callback and its "data" object, and steers
    with resume, stop and abort. The script's methods only set flags; the server's thread acts on them, and the bytes
    are read by a thread of the download's own, which stops by request.

    Scripts read "data" as any object, without a lock, so only the scripting side writes it: what the other threads set
    is handed over through a task that runs where the script's callbacks run, queued before the callback that reports it.

    A target that already holds the start of the file is completed with a range request. The rest is appended only if
    the server answers with that very range; any other answer has the file fetched again from the start, and the whole
    file then replaces the target.
*/
class ScriptDownloadObject final : public ConstScriptingObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptDownloadObject>;

    ScriptDownloadObject (ScriptHost*, const juce::URL&, const juce::String& extraHeader, const juce::File& target,
                          const juce::var& callback);
    ~ScriptDownloadObject() override;

    juce::Identifier getObjectName() const override { return juce::Identifier ("Download"); }

    const juce::URL& getURL() const noexcept { return url; }

    /** Another download of the same URL hands its callback on to this one. */
    void takeCallbackOf (ScriptDownloadObject&);

    // For the server's thread.
    bool wantsToStart() const noexcept { return startRequested; }
    bool wantsToStop() const noexcept { return stopRequested && running; }
    bool isRunning() const noexcept { return running; }
    bool isFinished() const noexcept { return ended; }
    void requestStop() noexcept { stopRequested = true; }

    void start();
    void stopInternal();
    void flushTemporaryFile();

    // The script's methods.
    bool resume();
    bool stop();
    bool abort();
    double getProgress() const;
    juce::String getStatusText() const;

private:
    class Task;
    friend class Task;
    class PendingData;

    /** From the server's thread or the download's: the values reach "data" on the scripting side. */
    void setData (std::initializer_list<std::pair<const char*, juce::var>>);

    /** On the scripting side: what a state just read tells is in "data" too. */
    void takeHandedOverData() const;
    void sendCallback();
    void taskFinished (bool success);
    void reportProgress (juce::int64 downloaded, juce::int64 total);

    const juce::URL url;
    const juce::String headerText;
    const juce::File targetFile;

    WeakCallbackHolder callback;
    std::mutex callbackLock;

    juce::DynamicObject::Ptr data;
    std::shared_ptr<PendingData> pendingData;

    std::atomic<bool> startRequested { true }, stopRequested { false }, running { false }, ended { false }, abortRequested { false };
    std::atomic<juce::int64> bytesDownloaded { 0 }, totalLength { 0 }, resumeOffset { 0 };
    std::atomic<juce::int64> lastTotalBytes { 0 }, bytesThisSecond { 0 }, bytesPerSecond { 0 };
    std::atomic<juce::uint32> lastCallbackMs { 0 }, lastSpeedMs { 0 };

    std::unique_ptr<Task> task;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptDownloadObject)
};
} // namespace vexa::ScriptingObjects
