/*
 * Lets native code call a script function whose engine, function and source object may go at any
 * time. A direct call runs through callNow() to the callable, which by default hands itself to the
 * engine. A queued call copies the holder and its arguments into a task for the host, and tests
 * the weak references when that task runs. The manager keeps a locked list of callables, which is
 * emptied before listeners hear of a recompilation.
 */
#include "scripting/language/objects/WeakCallbackHolder.h"

#include "scripting/language/VexaJavascriptEngine.h"
#include "scripting/language/debug/DebugEntries.h"

namespace vexa
{
namespace
{
/** Void for an object that is being built or destroyed: it has no owner, and counting it would delete it. */
juce::var toScriptValue (DebugableObjectBase* object)
{
    auto* counted = dynamic_cast<juce::ReferenceCountedObject*> (object);
    return counted != nullptr && counted->getReferenceCount() > 0 ? juce::var (counted) : juce::var();
}
} // namespace

using CallableObject = WeakCallbackHolder::CallableObject;

juce::Result CallableObject::callWithThisObject (VexaJavascriptEngine& engine, const juce::var::NativeFunctionArgs& args,
                                                 juce::var* returnValue, const juce::NamedValueSet* capturedValues)
{
    auto result = juce::Result::ok();
    auto value = engine.invokeWithThisObject (asScriptValue(), args, &result, capturedValues);

    // The return place is overwritten even if the engine reports a failure, so the caller should
    // look at the result first.
    if (returnValue != nullptr)
        *returnValue = std::move (value);

    return result;
}

void WeakCallbackHolder::CallableObjectManager::registerCallableObject (CallableObject* added)
{
    const juce::ScopedLock guard (lock);

    if (std::find (callables.begin(), callables.end(), added) == callables.end())
        callables.emplace_back (added);
}

void WeakCallbackHolder::CallableObjectManager::deregisterCallableObject (CallableObject* removed)
{
    const juce::ScopedLock guard (lock);
    // Also sweeps out entries whose object has gone, since their weak references read as null.
    std::erase_if (callables, [removed] (const auto& entry) { return entry == nullptr || entry == removed; });
}

void WeakCallbackHolder::CallableObjectManager::clearCallableObjects()
{
    {
        // The inner scope frees the lock before the broadcast, so other threads can register
        // callables while the listeners run.
        const juce::ScopedLock guard (lock);
        callables.clear();
    }

    recompileBroadcaster.sendMessage (juce::sendNotificationSync);
}

std::vector<juce::WeakReference<CallableObject>> WeakCallbackHolder::CallableObjectManager::getRegisteredCallableObjects() const
{
    // The caller gets a copy and can walk it without the lock, but an entry may turn null
    // meanwhile and has to be tested.
    const juce::ScopedLock guard (lock);
    return callables;
}

WeakCallbackHolder::WeakCallbackHolder() : ScriptingObject (nullptr) {}
// Leaves the copying to the assignment, so a new member has to be added in one place.
WeakCallbackHolder::WeakCallbackHolder (const WeakCallbackHolder& other) : ScriptingObject (other) { *this = other; }
WeakCallbackHolder::~WeakCallbackHolder() = default;

// The function is held strongly if one reference is left after those from code are taken off: 3
// references with 2 from code leave 1, while 4 with 2 leave 2 and the hold stays weak.
WeakCallbackHolder::WeakCallbackHolder (ScriptHost* owner, ApiClass* parent, const juce::var& function, int numExpectedArguments)
    : ScriptingObject (owner),
      numExpected (numExpectedArguments),
      engine (owner != nullptr ? owner->getScriptEngine() : nullptr),
      callable (objectAs<CallableObject> (function))
{
    if (parent != nullptr)
        parent->addDebugChild (function);

    if (callable == nullptr)
        return;

    capturedValues = callable->getCapturedValues();
    heldFunction = engine != nullptr;

    // A function that nothing but its own code holds, as one written into the call that made the holder, would go with that code.
    if (function.getObject()->getReferenceCount() - callable->getNumReferencesFromCode() == 1)
        strongReference = function;
}

WeakCallbackHolder& WeakCallbackHolder::operator= (const WeakCallbackHolder& other)
{
    if (this == &other)
        return *this;

    ScriptingObject::operator= (other);
    priority = other.priority;
    numExpected = other.numExpected;
    engine = other.engine;
    callable = other.callable;
    sourceObject = other.sourceObject;
    strongReference = other.strongReference;
    thisObject = other.thisObject;
    capturedValues = other.capturedValues;
    heldFunction = other.heldFunction;
    return *this;
}

WeakCallbackHolder::operator bool() const noexcept { return engine != nullptr && callable != nullptr; }

void WeakCallbackHolder::clear()
{
    // Reset as well, so that a cleared holder queues nothing and does not count as one that lost
    // its function.
    heldFunction = false;
    engine = nullptr;
    callable = nullptr;
    sourceObject = nullptr;
    strongReference = juce::var();
}

void WeakCallbackHolder::holdCallableStrongly()
{
    if (callable != nullptr && callable->allowsStrongHold())
        strongReference = callable->asScriptValue();
}

void WeakCallbackHolder::registerCallSource (DebugableObjectBase* source, const juce::Identifier& callbackId)
{
    if (callable == nullptr || source == nullptr)
        return;

    name = source->describeName() + "." + callbackId.toString();
    callable->registerCallSource (source, callbackId);
}

void WeakCallbackHolder::setSourceObject (juce::ReferenceCountedObject* source)
{
    // A source of another type gives null here, and "this" is then void unless setThisObject()
    // supplied an object.
    sourceObject = dynamic_cast<DebugableObjectBase*> (source);
}

juce::var WeakCallbackHolder::getThisObject() const { return thisObject.isObject() ? thisObject : toScriptValue (sourceObject); }

bool WeakCallbackHolder::matches (const juce::var& function) const noexcept
{
    // Without the null test, an empty holder would match any value that is not callable, as both
    // sides would be null.
    return callable != nullptr && callable == objectAs<CallableObject> (function);
}

DebugInformationBase::Ptr WeakCallbackHolder::createDebugEntry (const juce::Identifier& id) const
{
    // An empty holder still yields an entry, so the caller need not handle null.
    if (callable == nullptr)
        return new DebugInformation (DebugInformation::Constant);

    return new ObjectDebugInformationWithCustomName (dynamic_cast<DebugableObjectBase*> (callable.get()), DebugInformation::Callback,
                                                     "%PARENT%." + id.toString());
}

juce::Result WeakCallbackHolder::callNow (const juce::var::NativeFunctionArgs& args, juce::var* returnValue) const
{
    if (engine == nullptr)
        return juce::Result::ok();

    if (callable == nullptr)
        return juce::Result::ok();

    // A counted reference for the length of the call: the function may drop its own last owner
    // while it runs, for example by replacing the callback.
    const auto keptAlive = callable->asScriptValue();
    return callable->callWithThisObject (*engine.get(), args, returnValue, capturedValues.isEmpty() ? nullptr : &capturedValues);
}

juce::Result WeakCallbackHolder::callSynchronously (const juce::var* arguments, int numArguments, juce::var* returnValue) const
{
    return callNow ({ getThisObject(), arguments, numArguments }, returnValue);
}

// The arguments are copied, so the caller's array may go as soon as this returns. The task has its
// own copy of the holder, strong reference included, so a later clear() here does not cancel a
// call already queued.
void WeakCallbackHolder::callWithArgs (const juce::var* arguments, int numArguments) const
{
    auto* owner = getScriptHost();

    if (owner == nullptr || ! heldFunction)
        return;

    // Whether the function is still there is asked where the call runs: the engine goes on the scripting side, and another
    // thread that reads its weak reference would race its end.
    const auto task = [copy = *this, queued = std::vector (arguments, arguments + numArguments)]
    {
        if (! copy)
            return juce::Result::ok();

        // Keeps the source object alive until the function returns, even if "this" is another
        // object.
        const auto keptAlive = toScriptValue (copy.sourceObject);
        return copy.callSynchronously (queued.data(), (int) queued.size());
    };

    owner->enqueueCallback (task, priority);
}
} // namespace vexa
