/*
 * Gives scripts HTTP calls, file downloads and an online check by registering methods that mostly
 * forward to the shared GlobalServer. POST and GET calls both pass through queueCall, which packs
 * the URL and the callback into a PendingCallback for the server's queue, while a download is
 * handed over as a ScriptDownloadObject. The object listens to the server from construction to
 * destruction, and queueChanged passes the state of the queue on to the callback that
 * setServerCallback stored, with callbackLock guarding it on both sides.
 */
#include "scripting/api/Server.h"

#include "core/controller/MainController.h"
#include "scripting/api/WebConnection.h"
#include "scripting/language/VexaJavascriptEngine.h"
#include "scripting/objects/ScriptDownloadObject.h"
#include "scripting/objects/ScriptFile.h"

namespace vexa::ScriptingApi
{
Server::Server (ScriptHost* owner, MainController& mainController)
    : ScriptingObject (owner), controller (mainController), server (mainController.getService<GlobalServer>())
{
    addConstant ("StatusNoConnection", 0);
    addConstant ("StatusOK", 200);
    addConstant ("StatusNotFound", 404);
    addConstant ("StatusServerError", 500);
    addConstant ("StatusAuthenticationFail", 403);

    addCallMethods();
    addSettingMethods();
    // Comes last, because queueChanged can be called from here on.
    server.addListener (this);
}

// Undoes the constructor's addListener, so that the server is left with no listener that is gone.
Server::~Server() { server.removeListener (this); }

void Server::addCallMethods()
{
    addMethod ("setBaseURL", [] (Server& s, const juce::String& url) { s.server.setBaseURL (url); });

    addMethod ("callWithPOST", [] (Server& s, const juce::String& subURL, const juce::var& parameters, const juce::var& callback)
               { s.queueCall (subURL, parameters, callback, true); });

    addMethod ("callWithGET", [] (Server& s, const juce::String& subURL, const juce::var& parameters, const juce::var& callback)
               { s.queueCall (subURL, parameters, callback, false); });

    addMethod ("setHttpHeader", [] (Server& s, const juce::String& header) { s.server.setExtraHeader (header); });
    addMethod<&Server::downloadFile> ("downloadFile");
    addMethod ("getPendingDownloads", [] (Server& s) { return juce::var (s.server.getPendingDownloads()); });
    addMethod ("getPendingCalls", [] (Server& s) { return juce::var (s.server.getPendingCallbacks()); });
    addMethod<&Server::isOnline> ("isOnline");

    // Gives true only if the machine is online, there is a last call, and resendCallback returns
    // an empty text. A text that isn't empty means failure and reaches the script just as false.
    addMethod ("resendLastCall",
               [] (Server& s)
               {
                   if (! s.isOnline())
                       return false;

                   const auto last = s.server.getLastCall();
                   return last != nullptr && s.server.resendCallback (last).isEmpty();
               });
}

void Server::addSettingMethods()
{
    addMethod ("setNumAllowedDownloads", [] (Server& s, int n) { s.server.setNumAllowedDownloads (n); });
    addMethod<&Server::setServerCallback> ("setServerCallback");
    addMethod ("cleanFinishedDownloads", [] (Server& s) { s.server.cleanFinishedDownloads(); });
    // Takes no Server and depends on its text alone, which is why it can be marked pure.
    addMethod (
        "isEmailAddress", [] (const juce::String& text) { return juce::URL::isProbablyAnEmailAddress (text); }, Purity::Pure);
    addMethod ("setTimeoutMessageString", [] (Server& s, const juce::String& text) { s.server.setTimeoutMessage (text); });
    addMethod ("setEnforceTrailingSlash", [] (Server& s, bool shouldAdd) { s.server.setEnforceTrailingSlash (shouldAdd); });
}

void Server::queueCall (const juce::String& subURL, const juce::var& parameters, const juce::var& callback, bool isPost)
{
    GlobalServer::PendingCallback::Ptr call (new GlobalServer::PendingCallback (getScriptHost(), callback));

    // A callback that gives no function ends the call here: nothing is queued and nothing is
    // reported.
    if (! call->function)
        return;

    auto path = subURL;

    // Only POST paths get the slash, and a dot anywhere in the path prevents it: "api/login"
    // becomes "api/login/", but "api/login.php" and "v1.2/login" stay as they are.
    if (isPost && server.isTrailingSlashEnforced() && ! path.containsChar ('.') && ! path.endsWithChar ('/'))
        path << "/";

    call->url = server.getWithParameters (path, parameters);
    call->isPost = isPost;
    server.addPendingCallback (call);
}

juce::var Server::downloadFile (const juce::String& subURL, const juce::var& parameters, const juce::var& target, const juce::var& callback)
{
    const auto* file = ScriptingObjects::ScriptFile::fromVar (target);

    if (file == nullptr)
    {
        reportSoftError ("target file is not a file object");
        return {};
    }

    auto path = subURL;
    auto arguments = parameters;

    // The query is taken out of the path only if the script passed an empty object. With
    // "files/a.zip?v=2&x=" the path becomes "files/a.zip" and the arguments hold v = "2"; x has no
    // value and is dropped.
    if (auto* object = parameters.getDynamicObject(); object != nullptr && object->getProperties().isEmpty() && path.containsChar ('?'))
    {
        auto* fromQuery = new juce::DynamicObject();
        // The var shares ownership from here on, which keeps the raw pointer valid during the
        // loop.
        arguments = fromQuery;

        for (const auto& piece : juce::StringArray::fromTokens (path.fromFirstOccurrenceOf ("?", false, false), "&", ""))
        {
            // Both split at the first "=", so "q=a=b" gives the name q and the value "a=b".
            const auto name = piece.upToFirstOccurrenceOf ("=", false, false), value = piece.fromFirstOccurrenceOf ("=", false, false);

            if (name.isNotEmpty() && value.isNotEmpty())
                fromQuery->setProperty (name, value);
        }

        path = path.upToFirstOccurrenceOf ("?", false, false);
    }

    if (file->getFile().isDirectory())
    {
        reportSoftError ("target file is a directory");
        return {};
    }

    const auto url = server.getWithParameters (path, arguments);

    // An empty address starts no download, and the script gets undefined without a message.
    if (url.toString (true).isEmpty())
        return {};

    return server.addDownload (
        new ScriptingObjects::ScriptDownloadObject (getScriptHost(), url, server.getExtraHeader(), file->getFile(), callback));
}

bool Server::isOnline()
{
    // The first address that opens ends the loop; one that fails costs its whole wait before the
    // next is tried.
    for (const auto& address : controller.getProjectInfo().onlineCheckAddresses)
    {
        // The counter is an unsigned 32-bit number, so the difference below stays right when it
        // wraps: from 4294967290 to 4 it gives 10.
        const auto started = juce::Time::getMillisecondCounter();
        WebConnection connection;
        const auto opened = connection.open ({ juce::URL (address), false, {}, GlobalServer::connectionTimeoutMs }) != nullptr;

        // The wait does not count against the script.
        if (auto* engine = getScriptHost() != nullptr ? getScriptHost()->getScriptEngine() : nullptr)
            engine->extendTimeLimit ((int) (juce::Time::getMillisecondCounter() - started));

        if (opened)
            return true;
    }

    return false;
}

void Server::setServerCallback (const juce::var& callback)
{
    // The holder is set up completely before the lock is taken, so the lock covers just the
    // assignment.
    WeakCallbackHolder holder (getScriptHost(), this, callback, 1);
    holder.setSourceObject (this);
    holder.holdCallableStrongly();

    const std::scoped_lock guard (callbackLock);
    serverCallback = holder;
}

// Only the counts 0 and 1 are passed on, as false and true. Reports of 1, 2, 1, 0 therefore call
// the script with true, true, false, so it can see true twice in a row.
void Server::queueChanged (int numCallsQueued)
{
    if (numCallsQueued > 1)
        return;

    const std::scoped_lock guard (callbackLock);

    if (serverCallback)
        serverCallback.callWithBool (numCallsQueued == 1);
}
} // namespace vexa::ScriptingApi
