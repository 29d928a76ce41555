#pragma once

#include "base/debug/WeakErrorHandler.h"
#include "core/controller/ControlledObject.h"
#include "nodes/graph/routing/GlobalRoutingManager.h"
#include "scripting/language/objects/WeakCallbackHolder.h"

#include <juce_osc/juce_osc.h>

#include <mutex>

namespace nodalis::routing
{
class VexaOSCReceiver;
}

namespace vexa::ScriptingObjects
{
/** A script's handle on its controller's routing manager: cables by id, the OSC connection, and script functions for
    the OSC messages whose address matches theirs.

    The script methods run on the calling script's thread. Messages arrive on the receiver's thread, which walks a copy
    of the list of functions; the functions run on the scripting thread.
*/
class GlobalRoutingManagerReference final : public ConstScriptingObject,
                                            public ControlledObject,
                                            private WeakErrorHandler,
                                            private juce::OSCReceiver::Listener<juce::OSCReceiver::RealtimeCallback>
{
public:
    using Manager = nodalis::routing::GlobalRoutingManager;

    GlobalRoutingManagerReference (ScriptHost*, MainController*);
    ~GlobalRoutingManagerReference() override;

    juce::Identifier getObjectName() const override { return "GlobalRoutingManager"; }

    juce::var getCable (const juce::String& cableId);

    /** Whether the connection is up. */
    bool connectToOSC (const juce::var& connectionData, const juce::var& errorFunction);
    bool sendOSCMessage (const juce::String& oscSubAddress, const juce::var& data);
    void addOSCCallback (const juce::String& oscSubAddress, const juce::var& function);

private:
    class OSCCallback;
    using CallbackList = std::vector<std::shared_ptr<OSCCallback>>;

    void handleErrorMessage (const juce::String&) override;
    void oscMessageReceived (const juce::OSCMessage&) override;
    void oscBundleReceived (const juce::OSCBundle&) override;

    void listenToReceiver();
    std::shared_ptr<const CallbackList> getCallbacks() const;

    const Manager::Ptr manager;

    std::mutex errorFunctionLock; // the script replaces it while the receiver's thread reports
    WeakCallbackHolder errorFunction;

    mutable std::mutex callbackLock; // the list is replaced, so that the receiver's thread walks one that stays as it is
    std::shared_ptr<const CallbackList> oscCallbacks = std::make_shared<CallbackList>();
    nodalis::routing::VexaOSCReceiver* receiver = nullptr;
};
} // namespace vexa::ScriptingObjects
