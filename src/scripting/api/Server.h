#pragma once

#include "scripting/api/GlobalServer.h"

namespace vexa::ScriptingApi
{
/** The script object "Server": calls and downloads through the instance's GlobalServer, whose settings every script
    shares. Thread of the calling script; answers come back on the scripting thread.
*/
class Server final : public ScriptingObject, public ApiClass, private GlobalServer::Listener
{
public:
    Server (ScriptHost*, MainController&);
    ~Server() override;

    juce::Identifier getObjectName() const override { return "Server"; }

    /** Asks the project's addresses in turn; without any, the machine counts as offline. */
    bool isOnline();

    MainController& controller;
    GlobalServer& server;

private:
    void addCallMethods();
    void addSettingMethods();

    void queueCall (const juce::String& subURL, const juce::var& parameters, const juce::var& callback, bool isPost);
    juce::var downloadFile (const juce::String& subURL, const juce::var& parameters, const juce::var& target, const juce::var& callback);
    void setServerCallback (const juce::var&);

    void queueChanged (int numCallsQueued) override;

    std::mutex callbackLock;
    WeakCallbackHolder serverCallback;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Server)
};
} // namespace vexa::ScriptingApi
