#include "scripting/api/GlobalServer.h"

#include "base/values/Json.h"
#include "scripting/api/WebConnection.h"
#include "scripting/objects/ScriptDownloadObject.h"

namespace vexa
{
class GlobalServer::WebThread final : public WorkerThread
{
public:
    explicit WebThread (GlobalServer& owner) : WorkerThread ("Server Thread"), server (owner) {}
    ~WebThread() override { stopNow(); }

    /** Cancels the request that waits for an answer, then joins. */
    void stopNow()
    {
        signalThreadShouldExit();
        connection.cancel();
        stop();
    }

    WebConnection connection;

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            if (! server.initialised)
            {
                waitForWork (200);
                continue;
            }

            server.runDownloadPass();

            if (threadShouldExit())
                break;

            server.runCallPass();
            waitForWork (500);
        }
    }

    GlobalServer& server;
};

GlobalServer::PendingCallback::PendingCallback (ScriptHost* host, const juce::var& callback) : function (host, nullptr, callback, 2)
{
    function.setHighPriority();
    function.holdCallableStrongly();
}

juce::var GlobalServer::PendingCallback::toScriptObject() const
{
    auto object = new juce::DynamicObject();
    object->setProperty ("URL", url.toString (true));
    object->setProperty ("IsPost", isPost);
    object->setProperty ("Status", status.load());
    object->setProperty ("Response", response);
    return object;
}

GlobalServer::GlobalServer (MainController* controller) : ControlledObject (controller) {}

GlobalServer::~GlobalServer()
{
    if (thread != nullptr)
        thread->stopNow();
}

bool GlobalServer::isServerThread() const noexcept { return thread != nullptr && juce::Thread::getCurrentThread() == thread.get(); }

void GlobalServer::setBaseURL (const juce::String& url)
{
    {
        const std::scoped_lock guard (settingsLock);
        baseURL = juce::URL (url);
    }

    std::call_once (threadStarted,
                    [this]
                    {
                        thread = std::make_unique<WebThread> (*this);
                        thread->start (5);
                    });
}

juce::URL GlobalServer::getBaseURL() const
{
    const std::scoped_lock guard (settingsLock);
    return baseURL;
}

juce::URL GlobalServer::getWithParameters (const juce::String& subURL, const juce::var& parameters) const
{
    auto url = getBaseURL().getChildURL (subURL.trimCharactersAtStart ("/"));

    if (auto* object = parameters.getDynamicObject())
    {
        for (const auto& property : object->getProperties())
            url = url.withParameter (property.name.toString(), property.value.toString());
    }
    else if (parameters.isString())
        url = url.withPOSTData (parameters.toString());

    return url;
}

void GlobalServer::addPendingCallback (PendingCallback::Ptr call)
{
    call->extraHeader = getExtraHeader();
    int numCalls = 0;

    {
        const std::scoped_lock guard (queueLock);
        calls.add (call);
        numCalls = calls.size();
    }

    if (thread != nullptr)
        thread->wake();

    {
        const std::scoped_lock guard (settingsLock);
        lastCall = call;
    }

    notifyQueueChanged (numCalls);
}

juce::String GlobalServer::resendCallback (PendingCallback::Ptr call)
{
    if (call == nullptr)
        return "Callback was deleted";

    if (! call->function)
        return "Callback was from previous compilation";

    call->response = juce::var();
    call->status = 0;

    {
        const std::scoped_lock guard (queueLock);
        calls.add (call);
    }

    if (thread != nullptr)
        thread->wake();

    return {};
}

GlobalServer::PendingCallback::Ptr GlobalServer::getLastCall() const
{
    const std::scoped_lock guard (settingsLock);
    return lastCall;
}

juce::var GlobalServer::addDownload (juce::ReferenceCountedObjectPtr<ScriptingObjects::ScriptDownloadObject> download)
{
    int numDownloads = 0;

    {
        const std::scoped_lock guard (queueLock);

        for (const auto& existing : downloads)
        {
            if (auto* other = objectAs<ScriptingObjects::ScriptDownloadObject> (existing);
                other != nullptr && other->getURL() == download->getURL())
            {
                other->takeCallbackOf (*download);
                return existing;
            }
        }

        downloads.add (download.get());
        numDownloads = downloads.size();
    }

    if (thread != nullptr)
        thread->wake();

    notifyDownloadQueueChanged (numDownloads);
    return download.get();
}

juce::Array<juce::var> GlobalServer::getPendingCallbacks() const
{
    juce::Array<juce::var> result;
    const std::scoped_lock guard (queueLock);

    for (auto* call : calls)
        result.add (call->toScriptObject());

    return result;
}

juce::Array<juce::var> GlobalServer::getPendingDownloads() const
{
    const std::scoped_lock guard (queueLock);
    return downloads;
}

void GlobalServer::addListener (Listener* listener)
{
    const std::scoped_lock guard (listenerLock);
    listeners.addIfNotAlreadyThere (listener);
}

void GlobalServer::removeListener (Listener* listener)
{
    const std::scoped_lock guard (listenerLock);
    listeners.removeAllInstancesOf (listener);
}

void GlobalServer::setExtraHeader (const juce::String& header)
{
    const std::scoped_lock guard (settingsLock);
    extraHeader = header;
}

juce::String GlobalServer::getExtraHeader() const
{
    const std::scoped_lock guard (settingsLock);
    return extraHeader;
}

void GlobalServer::setTimeoutMessage (const juce::String& message)
{
    const std::scoped_lock guard (settingsLock);
    timeoutMessage = message;
}

int GlobalServer::getNumPendingCalls() const
{
    const std::scoped_lock guard (queueLock);
    return calls.size();
}

void GlobalServer::notifyQueueChanged (int numCalls)
{
    const std::scoped_lock guard (listenerLock);

    for (auto& listener : listeners)
        if (listener != nullptr)
            listener->queueChanged (numCalls);
}

void GlobalServer::notifyDownloadQueueChanged (int numDownloads)
{
    const std::scoped_lock guard (listenerLock);

    for (auto& listener : listeners)
        if (listener != nullptr)
            listener->downloadQueueChanged (numDownloads);
}

void GlobalServer::runDownloadPass()
{
    juce::Array<juce::var> snapshot;

    {
        const std::scoped_lock guard (queueLock);
        snapshot = downloads;
    }

    auto changed = false;
    int numRunning = 0;

    for (const auto& item : snapshot)
    {
        if (thread->threadShouldExit())
            return;

        auto* download = objectAs<ScriptingObjects::ScriptDownloadObject> (item);

        if (download->wantsToStart() && numRunning < maxParallelDownloads)
        {
            download->start();
            changed = true;
        }

        if (download->wantsToStop())
            download->stopInternal();

        if (download->isRunning())
        {
            if (numRunning < maxParallelDownloads)
                ++numRunning;
            else
                download->requestStop();
        }

        if (download->isFinished())
            download->flushTemporaryFile();

        if (cleanupRequested && download->isFinished())
        {
            const std::scoped_lock guard (queueLock);
            downloads.removeAllInstancesOf (item);
            changed = true;
        }
    }

    cleanupRequested = false;

    if (changed)
        notifyDownloadQueueChanged ((int) getPendingDownloads().size());
}

void GlobalServer::runCallPass()
{
    auto answeredAny = false;

    for (;;)
    {
        PendingCallback::Ptr call;

        {
            const std::scoped_lock guard (queueLock);

            if (calls.isEmpty())
                break;

            call = calls.removeAndReturn (0);
        }

        if (thread->threadShouldExit())
            return;

        if (call->function)
        {
            answer (*call);
            answeredAny = true;
        }
    }

    if (answeredAny)
        notifyQueueChanged (getNumPendingCalls());
}

void GlobalServer::answer (PendingCallback& call)
{
    auto& connection = thread->connection;
    juce::String text;

    if (connection.open ({ call.url, call.isPost, call.extraHeader, connectionTimeoutMs }) != nullptr)
    {
        const auto content = connection.readAll();

        if (! content)
            return connection.close();

        text = content->toString();
    }
    else
    {
        if (thread->threadShouldExit())
            return;

        const std::scoped_lock guard (settingsLock);
        text = timeoutMessage;
    }

    call.status = connection.getStatusCode();
    connection.close();

    if (! call.function)
        return;

    const auto parsed = text.isNotEmpty() ? parseJson (text) : juce::var();
    call.response = isDefined (parsed) ? parsed : juce::var (text);

    const juce::var arguments[] = { call.status.load(), call.response };
    call.function.callWithArgs (arguments, 2);
}
} // namespace vexa
