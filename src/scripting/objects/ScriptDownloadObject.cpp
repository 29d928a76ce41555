#include "scripting/objects/ScriptDownloadObject.h"

#include "base/threads/WorkerThread.h"
#include "scripting/api/WebConnection.h"
#include "scripting/objects/ScriptFile.h"

namespace vexa::ScriptingObjects
{
namespace
{
constexpr int timeoutMs = 10000;
constexpr int chunkSize = 16384;

/** "bytes 100-199/200" starts at 100. */
bool rangeStartsAt (const juce::String& contentRange, juce::int64 offset)
{
    return contentRange.trim().startsWithIgnoreCase ("bytes " + juce::String (offset) + "-");
}
} // namespace

/** Reads the answer into a file on a thread of its own. A fresh download goes into the target; the rest of a resumed one
    goes into a part file beside it, which is appended when the server has sent the range that was asked for, and
    replaces the target when it has sent the whole file.
*/
class ScriptDownloadObject::Task final : public WorkerThread
{
public:
    enum class Mode
    {
        Direct,
        Append,
        Replace
    };

    explicit Task (ScriptDownloadObject& owner) : WorkerThread ("Download Thread"), download (owner) {}
    ~Task() override { stopNow(); }

    void stopNow()
    {
        signalThreadShouldExit();
        connection.cancel();
        stop();
    }

    /** After the thread has ended: keeps what a stopped range request has brought, and drops a stopped full one. */
    void keepArrivedPart()
    {
        if (partFile == juce::File() || ! partFile.existsAsFile())
            return;

        if (mode == Mode::Append)
            appendPart();

        partFile.deleteFile();
        partFile = juce::File();
    }

private:
    void run() override
    {
        const auto& target = download.targetFile;
        const auto offset = target.existsAsFile() ? target.getSize() : (juce::int64) 0;
        download.resumeOffset = offset;

        if (offset > 0)
            resume (offset);
        else
            downloadFresh();
    }

    void downloadFresh()
    {
        auto* stream = connection.open ({ download.url, false, download.headerText, timeoutMs });

        if (threadShouldExit())
            return;

        // An answer other than 200 ends it, successful or not, as stored scripts expect.
        if (stream == nullptr || connection.getStatusCode() != 200)
        {
            download.setData (
                { { "numTotal", 0 }, { "numDownloaded", 0 }, { "finished", true }, { "success", false }, { "aborted", false } });
            download.running = false;
            download.ended = true;
            download.sendCallback();
            return;
        }

        download.targetFile.deleteFile();
        mode = Mode::Direct;
        receive (*stream, download.targetFile, stream->getTotalLength());
    }

    void resume (juce::int64 offset)
    {
        // The first request only tells the length; the range asked for ends there, and servers clamp it.
        juce::int64 fullLength = 0;
        int probeStatus = 0;

        if (auto* probe = connection.open ({ download.url, false, download.headerText, timeoutMs }))
        {
            fullLength = probe->getTotalLength();
            probeStatus = connection.getStatusCode();
        }

        connection.close();

        if (threadShouldExit())
            return;

        if (fullLength == offset)
        {
            download.setData ({ { "numTotal", (juce::int64) fullLength },
                                { "numDownloaded", (juce::int64) fullLength },
                                { "finished", true },
                                { "success", true } });
            download.running = false;
            download.ended = true;
            download.sendCallback();
            return;
        }

        // Nothing to go on: it stays idle until the script resumes it again.
        if (fullLength < 1 || probeStatus != 200 || offset > fullLength)
        {
            download.running = false;
            return;
        }

        auto headers = download.headerText.trimEnd();
        headers << (headers.isEmpty() ? "" : "\r\n") << "Range: bytes=" << offset << "-" << fullLength;
        auto* stream = connection.open ({ download.url, false, headers, timeoutMs });

        if (threadShouldExit())
            return;

        const auto status = connection.getStatusCode();

        if (stream != nullptr && status == 206 && rangeStartsAt (stream->getResponseHeaders()["Content-Range"], offset))
            mode = Mode::Append;
        else
        {
            // Anything but the part that was asked for (the whole file, another part, a refusal) is no continuation:
            // the file is fetched again from the start, and replaces the target once it is whole.
            mode = Mode::Replace;
            download.resumeOffset = 0;

            if (stream == nullptr || status != 200)
            {
                connection.close();
                stream = connection.open ({ download.url, false, download.headerText, timeoutMs });

                if (threadShouldExit())
                    return;

                if (stream == nullptr || connection.getStatusCode() != 200)
                    return download.taskFinished (false);
            }
        }

        partFile = download.targetFile.getNonexistentSibling (true);
        download.stopRequested = false;
        receive (*stream, partFile, stream->getTotalLength());
    }

    void receive (juce::WebInputStream& stream, const juce::File& file, juce::int64 length)
    {
        juce::FileOutputStream out (file, chunkSize);

        if (! out.openedOk())
            return download.taskFinished (false);

        download.running = true;
        download.setData ({ { "numTotal", download.resumeOffset + std::max<juce::int64> (0, length) },
                            { "numDownloaded", download.resumeOffset.load() },
                            { "finished", false },
                            { "success", false },
                            { "aborted", false } });
        download.sendCallback();

        juce::HeapBlock<char> buffer (chunkSize);
        juce::int64 received = 0;

        while (! stream.isExhausted())
        {
            if (threadShouldExit() || connection.isCancelled())
                return;

            const auto numRead = stream.read (buffer, chunkSize);

            if (numRead <= 0)
                break;

            if (! out.write (buffer, (size_t) numRead))
                break;

            received += numRead;
            download.reportProgress (received, length);
        }

        out.flush();
        const auto complete = out.getStatus().wasOk() && (length < 0 || received == length) && ! threadShouldExit();
        connection.close();

        if (threadShouldExit())
            return;

        download.taskFinished (complete && finishFile());
    }

    /** Success is reported only once the target is whole. */
    bool finishFile()
    {
        switch (mode)
        {
            case Mode::Direct: return true;
            case Mode::Append:
            {
                const auto appended = appendPart();
                partFile.deleteFile();
                partFile = juce::File();
                return appended;
            }
            case Mode::Replace:
            {
                const auto moved = partFile.moveFileTo (download.targetFile);
                partFile = juce::File();
                return moved;
            }
        }

        return false;
    }

    bool appendPart()
    {
        juce::FileInputStream in (partFile);
        juce::FileOutputStream out (download.targetFile, chunkSize);

        if (! in.openedOk() || ! out.openedOk())
            return false;

        out.writeFromInputStream (in, -1);
        out.flush();
        return out.getStatus().wasOk();
    }

    ScriptDownloadObject& download;
    WebConnection connection;
    Mode mode = Mode::Direct;
    juce::File partFile;
};

/** The values set for "data" that the scripting side has yet to take, and whether a task to take them is queued. */
class ScriptDownloadObject::PendingData
{
public:
    /** True if no task is queued to take them, so that the caller must queue one. */
    bool add (std::initializer_list<std::pair<const char*, juce::var>> newValues)
    {
        const std::scoped_lock guard (lock);

        for (const auto& [name, value] : newValues)
            values.set (name, value);

        return ! std::exchange (queued, true);
    }

    void moveInto (juce::DynamicObject& target)
    {
        const std::scoped_lock guard (lock);

        for (const auto& [name, value] : values)
            target.setProperty (name, value);

        values.clear();
        queued = false;
    }

    /** A task that was dropped unrun takes nothing: the next change queues another. */
    void allowNextTask()
    {
        const std::scoped_lock guard (lock);
        queued = false;
    }

private:
    std::mutex lock;
    juce::NamedValueSet values;
    bool queued = false;
};

ScriptDownloadObject::ScriptDownloadObject (ScriptHost* owner, const juce::URL& address, const juce::String& extraHeader,
                                            const juce::File& target, const juce::var& function)
    : ConstScriptingObject (owner),
      url (address),
      headerText (extraHeader),
      targetFile (target),
      callback (owner, this, function, 0),
      data (new juce::DynamicObject()),
      pendingData (std::make_shared<PendingData>())
{
    callback.setSourceObject (this);
    callback.holdCallableStrongly();

    for (const auto* name : { "numTotal", "numDownloaded" })
        data->setProperty (name, 0);

    for (const auto* name : { "finished", "success", "aborted" })
        data->setProperty (name, false);

    addConstant ("data", data.get());

    using Self = ScriptDownloadObject;
    addMethod<&Self::resume> ("resume");
    addMethod<&Self::stop> ("stop");
    addMethod<&Self::abort> ("abort");
    addMethod ("isRunning",
               [] (Self& d)
               {
                   const auto running = d.running.load();
                   d.takeHandedOverData();
                   return running;
               });
    addMethod<&Self::getProgress> ("getProgress");
    addMethod ("getFullURL", [] (Self& d) { return d.url.toString (false); });
    addMethod<&Self::getStatusText> ("getStatusText");
    addMethod ("getDownloadedTarget", [] (Self& d) { return new ScriptFile (d.getScriptHost(), d.targetFile); });
    addMethod ("getDownloadSpeed",
               [] (Self& d) { return d.running ? std::max (d.bytesPerSecond.load(), d.bytesThisSecond.load()) : (juce::int64) 0; });
    addMethod ("getNumBytesDownloaded", [] (Self& d) { return (double) (d.resumeOffset + d.bytesDownloaded); });
    addMethod ("getDownloadSize", [] (Self& d) { return (double) (d.resumeOffset + d.totalLength); });
}

ScriptDownloadObject::~ScriptDownloadObject()
{
    if (task != nullptr)
    {
        task->stopNow();
        task->keepArrivedPart();
    }
}

void ScriptDownloadObject::takeCallbackOf (ScriptDownloadObject& other)
{
    const std::scoped_lock guard (callbackLock);
    callback = other.callback;
    callback.setSourceObject (this);
}

void ScriptDownloadObject::setData (std::initializer_list<std::pair<const char*, juce::var>> values)
{
    if (! pendingData->add (values))
        return;

    auto* host = getScriptHost();

    if (host == nullptr)
        return pendingData->allowNextTask();

    /** Whether the task runs or is dropped, the next change may queue another once it is gone. */
    struct Ticket
    {
        explicit Ticket (std::shared_ptr<PendingData> data) : pending (std::move (data)) {}
        ~Ticket() { pending->allowNextTask(); }

        const std::shared_ptr<PendingData> pending;
    };

    // The task holds what it writes, not the download, which may go before it runs.
    host->enqueueCallback (
        [ticket = std::make_shared<Ticket> (pendingData), target = data]
        {
            ticket->pending->moveInto (*target);
            return juce::Result::ok();
        },
        ScriptHost::Priority::High);
}

void ScriptDownloadObject::sendCallback()
{
    const std::scoped_lock guard (callbackLock);
    callback.callWithArgs (nullptr, 0);
}

void ScriptDownloadObject::start()
{
    startRequested = false;

    // Counted as running from now on, so that the server's pass starts no other in its place while this one connects;
    // the pause that it resumes from is over.
    stopRequested = false;
    running = true;

    if (task != nullptr)
        task->stopNow();

    task = std::make_unique<Task> (*this);
    task->start (5);
}

void ScriptDownloadObject::stopInternal()
{
    if (! running && ! abortRequested)
        return;

    if (task != nullptr)
    {
        task->stopNow();
        task->keepArrivedPart();
    }

    const auto aborted = abortRequested.load();

    if (aborted)
    {
        targetFile.deleteFile();
        setData ({ { "aborted", true }, { "success", false }, { "finished", true } });
        stopRequested = false;
    }
    else
        setData ({ { "success", false }, { "finished", true } });

    running = false;
    ended = aborted;
    sendCallback();
}

void ScriptDownloadObject::flushTemporaryFile()
{
    if (task != nullptr && ! task->isThreadRunning())
        task->keepArrivedPart();
}

void ScriptDownloadObject::taskFinished (bool success)
{
    setData ({ { "success", success }, { "finished", true } });
    running = false;
    ended = true;
    sendCallback();
}

void ScriptDownloadObject::reportProgress (juce::int64 downloaded, juce::int64 total)
{
    bytesDownloaded = downloaded;
    totalLength = total;

    const auto now = juce::Time::getMillisecondCounter();
    const auto sum = resumeOffset + downloaded;
    bytesThisSecond += sum - lastTotalBytes;
    lastTotalBytes = sum;

    if (now - lastSpeedMs > 1000)
    {
        bytesPerSecond = bytesThisSecond.load();
        bytesThisSecond = 0;
        lastSpeedMs = now;
    }

    setData ({ { "numTotal", total + resumeOffset }, { "numDownloaded", downloaded + resumeOffset } });

    if (now - lastCallbackMs > 100)
    {
        sendCallback();
        lastCallbackMs = now;
    }
}

bool ScriptDownloadObject::resume()
{
    if (running || ended || abortRequested)
        return false;

    startRequested = true;
    return true;
}

bool ScriptDownloadObject::stop()
{
    if (! running)
        return false;

    stopRequested = true;
    return true;
}

bool ScriptDownloadObject::abort()
{
    abortRequested = true;

    if (! running)
        return false;

    stopRequested = true;
    return true;
}

double ScriptDownloadObject::getProgress() const
{
    takeHandedOverData();
    const auto total = (double) data->getProperty ("numTotal");
    return total != 0.0 ? (double) data->getProperty ("numDownloaded") / total : 0.0;
}

juce::String ScriptDownloadObject::getStatusText() const
{
    const auto* text = running ? "Downloading" : abortRequested ? "Aborted" : ended ? "Completed" : stopRequested ? "Paused" : "Waiting";

    // The values are set before the state changes: taken after it is read, they are at least as new as the state.
    takeHandedOverData();
    return text;
}

void ScriptDownloadObject::takeHandedOverData() const { pendingData->moveInto (*data); }
} // namespace vexa::ScriptingObjects
