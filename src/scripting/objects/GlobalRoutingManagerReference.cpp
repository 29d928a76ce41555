#include "scripting/objects/GlobalRoutingManagerReference.h"

#include "nodes/graph/routing/OSCConnectionData.h"
#include "nodes/graph/routing/VexaOSCReceiver.h"
#include "scripting/objects/GlobalCableReference.h"

namespace vexa::ScriptingObjects
{
namespace
{
using Self = GlobalRoutingManagerReference;

juce::var toValue (const juce::OSCArgument& argument)
{
    if (argument.isFloat32())
        return (double) argument.getFloat32();

    if (argument.isString())
        return argument.getString();

    if (argument.isInt32())
        return argument.getInt32();

    return {};
}
} // namespace

/** A function for the messages whose address matches the domain followed by its own part. */
class GlobalRoutingManagerReference::OSCCallback
{
public:
    OSCCallback (ScriptHost* host, ApiClass* owner, const juce::String& address, const juce::var& function)
        : subAddress (address), callback (host, owner, function, 2)
    {
        callback.holdCallableStrongly();
        callback.setHighPriority();
    }

    /** Throws the text of a malformed address. */
    void setDomain (const juce::String& domain)
    {
        try
        {
            juce::OSCAddressPattern replacement (domain + subAddress);
            const std::scoped_lock guard (patternLock);
            pattern = std::move (replacement);
        }
        catch (const juce::OSCFormatError& error)
        {
            throw juce::String (error.description);
        }
    }

    bool matches (const juce::OSCAddress& address) const
    {
        const std::scoped_lock guard (patternLock);
        return pattern.matches (address);
    }

    /** Receiver thread. The first argument is left undefined; the second has the value, or an array of them. */
    void invoke (const juce::OSCMessage& message, const juce::OSCAddress& address) const
    {
        // An empty holder queues nothing, and whether its function lives is asked on the scripting side.
        if (message.isEmpty() || ! matches (address))
            return;

        juce::var value;

        if (message.size() == 1)
        {
            value = toValue (message[0]);
        }
        else
        {
            juce::Array<juce::var> values;

            for (const auto& argument : message)
                values.add (toValue (argument));

            value = values;
        }

        const juce::var arguments[] = { {}, value };
        callback.callWithArgs (arguments, 2);
    }

private:
    const juce::String subAddress;
    // A new connection rewrites it on the scripting thread while the receiver's thread may be matching.
    mutable std::mutex patternLock;
    juce::OSCAddressPattern pattern { "/*" };
    WeakCallbackHolder callback;
};

GlobalRoutingManagerReference::GlobalRoutingManagerReference (ScriptHost* owner, MainController* controller)
    : ConstScriptingObject (owner), ControlledObject (controller), manager (Manager::obtainShared (controller))
{
    addMethod<&Self::getCable> ("getCable");
    addMethod<&Self::connectToOSC> ("connectToOSC");
    addMethod<&Self::sendOSCMessage> ("sendOSCMessage");
    addMethod<&Self::addOSCCallback> ("addOSCCallback");
}

GlobalRoutingManagerReference::~GlobalRoutingManagerReference()
{
    // The receiver that this listens to may have been replaced meanwhile, and gone with its listeners.
    if (manager != nullptr && receiver != nullptr && manager->getOSCReceiver() == receiver)
        receiver->removeMessageListener (this);
}

juce::var GlobalRoutingManagerReference::getCable (const juce::String& cableId)
{
    if (manager == nullptr)
        return {};

    auto slot = manager->findOrAddSlot (cableId, Manager::SlotBase::SlotType::Cable);
    return new GlobalCableReference (getScriptHost(), getMainController(), dynamic_cast<Manager::Cable*> (slot.get()));
}

bool GlobalRoutingManagerReference::connectToOSC (const juce::var& connectionData, const juce::var& newErrorFunction)
{
    if (manager == nullptr)
        return false;

    const auto hasErrorFunction = isCallableObject (newErrorFunction);
    WeakCallbackHolder replacement;

    if (hasErrorFunction)
    {
        replacement = WeakCallbackHolder (getScriptHost(), this, newErrorFunction, 1);
        replacement.holdCallableStrongly();
    }

    {
        const std::scoped_lock guard (errorFunctionLock);
        errorFunction = replacement;
    }

    manager->setErrorHandler (hasErrorFunction ? this : nullptr);

    if (! manager->connectToOSC (new nodalis::OSCConnectionData (connectionData)))
        return false;

    listenToReceiver();
    const auto domain = manager->getOSCConnectionData()->domain;

    for (const auto& callback : *getCallbacks())
        callback->setDomain (domain);

    // Told as it is: a script that checks the answer would otherwise take a working connection for a failed one.
    return true;
}

void GlobalRoutingManagerReference::listenToReceiver()
{
    if (auto* current = manager->getOSCReceiver(); current != nullptr && current != receiver)
    {
        receiver = current;
        receiver->addMessageListener (this);
    }
}

bool GlobalRoutingManagerReference::sendOSCMessage (const juce::String& oscSubAddress, const juce::var& data)
{
    return manager != nullptr && manager->sendOSCMessage (oscSubAddress, data);
}

void GlobalRoutingManagerReference::addOSCCallback (const juce::String& oscSubAddress, const juce::var& function)
{
    if (manager == nullptr)
        return;

    auto callback = std::make_shared<OSCCallback> (getScriptHost(), this, oscSubAddress, function);

    if (const auto data = manager->getOSCConnectionData())
    {
        callback->setDomain (data->domain);
        listenToReceiver();
    }

    const std::scoped_lock guard (callbackLock);
    auto extended = std::make_shared<CallbackList> (*oscCallbacks);
    extended->push_back (std::move (callback));
    oscCallbacks = std::move (extended);
}

std::shared_ptr<const GlobalRoutingManagerReference::CallbackList> GlobalRoutingManagerReference::getCallbacks() const
{
    const std::scoped_lock guard (callbackLock);
    return oscCallbacks;
}

void GlobalRoutingManagerReference::handleErrorMessage (const juce::String& error)
{
    // Called from a copy and outside the lock: the call may run at once, under the script's lock, which a script that
    // replaces the function holds while it waits for this one. Whether the function lives is asked where the call runs.
    WeakCallbackHolder current;

    {
        const std::scoped_lock guard (errorFunctionLock);
        current = errorFunction;
    }

    current.callWithString (error);
}

void GlobalRoutingManagerReference::oscMessageReceived (const juce::OSCMessage& message)
{
    const auto& pattern = message.getAddressPattern();

    if (pattern.containsWildcards())
        return;

    try
    {
        const juce::OSCAddress address (pattern.toString());

        for (const auto& callback : *getCallbacks())
            callback->invoke (message, address);
    }
    catch (const juce::OSCFormatError&)
    {
    }
}

void GlobalRoutingManagerReference::oscBundleReceived (const juce::OSCBundle& bundle)
{
    for (const auto& element : bundle)
    {
        if (element.isMessage())
            oscMessageReceived (element.getMessage());
        else if (element.isBundle())
            oscBundleReceived (element.getBundle());
    }
}
} // namespace vexa::ScriptingObjects
