/*
 * Supplies the things a broadcaster can do with a message: call a script function now or after a
 * delay, pass the message on to another broadcaster, or set values, refresh or set properties on
 * components. The add methods build a target from script values and hand it to the broadcaster; a
 * delivery then reaches the target through callSync(), which takes the message's arguments and
 * reports success or failure as a juce::Result. Component targets keep one component or an array
 * of them in their object, and the value and property targets walk it with forEachEntry(), which
 * stops at the first failure. An optional script function can compute the value for each entry,
 * with the entry's index as its first argument. The delayed target differs in that callSync() only
 * starts a timer, and the script function runs later from the timer callback.
 */
#include "scripting/broadcaster/BroadcasterItems.h"

#include "scripting/language/values/ScriptValues.h"

namespace vexa::ScriptingObjects
{
namespace
{
DebugableObjectBase::Location locateFunction (const juce::var& function)
{
    // getObject() gives null for a var that holds no object, and dynamic_cast passes null through,
    // so both an undefined function and an object without debug information end in the default
    // location.
    auto* object = dynamic_cast<DebugableObjectBase*> (function.getObject());
    return object != nullptr ? object->locate() : DebugableObjectBase::Location();
}

/** [index, arguments...], at most the given number of arguments. */
juce::Array<juce::var> withIndex (int index, const ScriptBroadcaster::Values& arguments, int maxArguments)
{
    juce::Array<juce::var> list { index };

    // The smaller of the two counts is the limit, so a short message is not padded: index 2 with
    // arguments (a, b) and a maximum of 5 gives [2, a, b], and with a maximum of 1 it gives [2,
    // a].
    for (int i = 0; i < juce::jmin (maxArguments, arguments.size()); ++i)
        list.add (arguments[i]);

    return list;
}

/** Runs the function once for each entry of a component value, with the entry's index: -1 for a single component. */
template <typename Function>
juce::Result forEachEntry (const juce::var& components, Function&& function)
{
    if (auto* array = components.getArray())
    {
        // An entry that is not a ScriptComponent reaches the function as null instead of being
        // skipped, which keeps the index equal to the array position; callers have to test for
        // null. A failure ends the loop, but entries handled before it keep their changes. An
        // empty array makes no calls and succeeds.
        for (int i = 0; i < array->size(); ++i)
            if (auto result = function (i, objectAs<ScriptComponent> (array->getReference (i))); result.failed())
                return result;

        return juce::Result::ok();
    }

    return function (-1, objectAs<ScriptComponent> (components));
}

juce::Result callValueFunction (const WeakCallbackHolder& function, int index, const ScriptBroadcaster::Values& arguments, int maxArguments,
                                juce::var& returned)
{
    const auto list = withIndex (index, arguments, maxArguments);

    // A failed call is returned as it is, before the returned value is looked at, so a script
    // error is not hidden behind the message about a missing return value.
    if (auto result = function.callSynchronously (list.begin(), list.size(), &returned); result.failed())
        return result;

    return isDefined (returned) ? juce::Result::ok() : juce::Result::fail ("You need to return a value");
}
} // namespace

//==============================================================================
ScriptBroadcaster::ScriptTarget::ScriptTarget (ScriptBroadcaster& owner, const juce::var& targetObject, const juce::var& data,
                                               const juce::var& function)
    : TargetBase (ItemMetadata::fromVar (data, true), targetObject),
      callback (owner.getScriptHost(), &owner, function, owner.getNumArguments())
{
    // The target takes the location of its script function.
    location = locateFunction (function);
}

// An array with at least one object in it is treated as a list of children and returned whole,
// including entries that are not objects. Anything else is a single child: ["a", "b"] gives one
// child that is the array itself, not two strings.
juce::Array<juce::var> ScriptBroadcaster::ScriptTarget::createChildArray() const
{
    if (auto* array = object.getArray())
        if (std::any_of (array->begin(), array->end(), [] (const auto& v) { return v.isObject(); }))
            return *array;

    return { object };
}

juce::Result ScriptBroadcaster::ScriptTarget::callSync (const Values& arguments)
{
    // A holder runs nothing for a function that has gone; a target says so, and the delivery stops.
    if (callback.hasLostItsFunction())
        return functionGone;

    // The target's object is passed as the this object of the call, with the message's arguments
    // unchanged.
    return callback.callNow ({ object, arguments.begin(), arguments.size() });
}

bool ScriptBroadcaster::addListener (const juce::var& object, const juce::var& data, const juce::var& function)
{
    // Outside realtime mode any function is accepted. A value that is not a callable object gives
    // null here and is not reported by this check.
    if (auto* callable = objectAs<WeakCallbackHolder::CallableObject> (function);
        realtimeMode && callable != nullptr && ! callable->isRealtimeSafe())
        reportSoftError ("You need to use inline functions in order to ensure realtime safe execution");

    addTarget (std::make_unique<ScriptTarget> (*this, object, data, function));
    return true;
}

//==============================================================================
ScriptBroadcaster::DelayedFunction::DelayedFunction (ScriptBroadcaster& owner, const juce::var& function, Values args,
                                                     int delayInMilliseconds, const juce::var& thisObject)
    : arguments (std::move (args)), callback (owner.getScriptHost(), &owner, function, 0), broadcaster (&owner)
{
    callback.setHighPriority();

    // The broadcaster itself is not set as the this object; only some other object is.
    if (thisObject.isObject() && thisObject.getObject() != static_cast<ApiClass*> (&owner))
        callback.setThisObject (thisObject);

    callback.registerCallSource (&owner, "delayedFunction");
    // The lower limit turns a negative delay into the shortest timer: -5 becomes 1 ms.
    startTimer (juce::jmax (1, delayInMilliseconds));
}

ScriptBroadcaster::DelayedFunction::~DelayedFunction()
{
    stopped = true;
    stopTimer();
}

// Takes ownership of a function that is no longer wanted and may be called from any thread. The
// flag is set before the timer is stopped, so a timer callback that starts in the meantime finds
// it and returns without calling the script.
void ScriptBroadcaster::DelayedFunction::retire (std::unique_ptr<DelayedFunction> function)
{
    if (function == nullptr)
        return;

    function->stopped = true;
    function->stopTimer();

    // On the message thread the parameter deletes the function when this method returns.
    if (juce::MessageManager::existsAndIsCurrentThread())
        return;

    // On another thread the deletion is posted to the message thread, because that is where
    // timerCallback() runs and may still be using the object. The shared_ptr is there because
    // callAsync() stores a copyable function, which a captured unique_ptr would prevent.
    juce::MessageManager::callAsync ([dead = std::shared_ptr<DelayedFunction> (std::move (function))] {});
}

void ScriptBroadcaster::DelayedFunction::timerCallback()
{
    // A juce::Timer repeats until it is stopped; stopping it first makes this a single call.
    stopTimer();

    if (stopped)
        return;

    // No lock is held for the call: it may run at once and take the script lock, under which callWithDelay() takes the
    // delay lock. A function is only ever deleted on this thread, so it cannot go while it calls.
    if (auto* owner = broadcaster.get(); owner != nullptr && ! owner->bypassed)
        callback.callWithArgs (arguments.begin(), arguments.size());
}

ScriptBroadcaster::DelayedItem::DelayedItem (ScriptBroadcaster& owner, int delayInMilliseconds, const juce::var& targetObject,
                                             const juce::var& data, const juce::var& targetFunction)
    : TargetBase (ItemMetadata::fromVar (data, true), targetObject),
      delay (delayInMilliseconds),
      function (targetFunction),
      broadcaster (&owner)
{
    location = locateFunction (function);
}

ScriptBroadcaster::DelayedItem::~DelayedItem()
{
    // The lock guards the pending pointer, which callSync() swaps and hasPendingCall() reads.
    const std::scoped_lock guard (lock);
    DelayedFunction::retire (std::move (pending));
}

// Each message replaces the call that is still waiting, so a burst ends in one call. With a delay
// of 100 ms and messages at 0 and 60 ms, the first timer is retired and the function runs once, at
// about 160 ms. The values are those the broadcaster holds when the message is delivered, not when
// the timer fires.
juce::Result ScriptBroadcaster::DelayedItem::callSync (const Values&)
{
    if (auto* owner = broadcaster.get())
    {
        // The new function is built before the lock is taken, so the lock covers just the swap and
        // the retiring of the old one.
        auto next = std::make_unique<DelayedFunction> (*owner, function, owner->getCurrentValues(), delay, object);
        const std::scoped_lock guard (lock);
        std::swap (next, pending);
        DelayedFunction::retire (std::move (next));
    }

    return juce::Result::ok();
}

bool ScriptBroadcaster::DelayedItem::hasPendingCall() const
{
    const std::scoped_lock guard (lock);
    // A function that has already run stays in pending until the next message replaces it, so a
    // non-null pointer alone does not mean that a call is waiting.
    return pending != nullptr && pending->isPending();
}

bool ScriptBroadcaster::addDelayedListener (int delayInMilliSeconds, const juce::var& object, const juce::var& data,
                                            const juce::var& function)
{
    // Only a delay of exactly 0 becomes an ordinary listener that is called within the delivery; a
    // negative one still goes through the timer.
    if (delayInMilliSeconds == 0)
        return addListener (object, data, function);

    insertTarget (std::make_unique<DelayedItem> (*this, delayInMilliSeconds, object, data, function));
    return true;
}

//==============================================================================
ScriptBroadcaster::OtherBroadcasterTarget::OtherBroadcasterTarget (ScriptBroadcaster& from, ScriptBroadcaster& to,
                                                                   const juce::var& transformFunction, bool isSync)
    : TargetBase (ItemMetadata::fromVar (to.getMetadata().toScriptObject(), false), juce::var (static_cast<ApiClass*> (&to))),
      synchronous (isSync),
      source (&from),
      destination (&to),
      transform (from.getScriptHost(), &from, transformFunction, from.getNumArguments())
{
}

// Without a transform function the arguments are forwarded as they are. With one, the function
// decides both what is sent and whether anything is sent. If the source sends (3, 4) and the
// function returns [7], the destination receives [7].
juce::Result ScriptBroadcaster::OtherBroadcasterTarget::callSync (const Values& arguments)
{
    auto* to = destination.get();

    if (to == nullptr)
        return juce::Result::fail ("no broadcaster");

    if (transform)
    {
        juce::var returned;
        // The transform function sees the source broadcaster, not the destination, as its this
        // object.
        const juce::var thisObject (static_cast<ApiClass*> (source.get()));

        if (auto result = transform.callNow ({ thisObject, arguments.begin(), arguments.size() }, &returned); result.failed())
            return result;

        // A result that is not an array works as a filter: returning 7 or nothing sends no
        // message, and the delivery still counts as successful.
        if (! returned.isArray())
            return juce::Result::ok();

        to->sendMessageInternal (returned, synchronous);
    }
    else
    {
        to->sendMessageInternal (juce::var (arguments), synchronous);
    }

    // Handing back the destination's own result lets a failure recorded there show up in the
    // source's delivery.
    return to->getLastDeliveryResult();
}

//==============================================================================
ScriptBroadcaster::ComponentValueItem::ComponentValueItem (ScriptBroadcaster& owner, const juce::var& components, const juce::var& data,
                                                           const juce::var& function)
    : TargetBase (ItemMetadata::fromVar (data, true), components)
{
    if (isCallableObject (function))
    {
        // One argument more than the broadcaster has, because withIndex() puts the entry's index
        // in front.
        valueFunction = WeakCallbackHolder (owner.getScriptHost(), &owner, function, owner.getNumArguments() + 1);
        valueFunction.holdCallableStrongly();
    }
}

juce::Result ScriptBroadcaster::ComponentValueItem::callSync (const Values& arguments)
{
    if (! valueFunction)
    {
        // Without a function the last argument is the value for all entries: a message (knob, 0.5)
        // sets 0.5. An empty message sets undefined.
        const auto value = arguments.isEmpty() ? juce::var::undefined() : arguments.getLast();

        return forEachEntry (object,
                             [&] (int, ScriptComponent* component)
                             {
                                 if (component != nullptr)
                                     component->setValue (value);

                                 return juce::Result::ok();
                             });
    }

    return forEachEntry (object,
                         [&] (int index, ScriptComponent* component)
                         {
                             juce::var value;

                             // The function runs before the null check below, so it is also called
                             // for an entry that is not a component, and it must return a value
                             // there too or the remaining entries are not reached.
                             if (auto result = callValueFunction (valueFunction, index, arguments, 5, value); result.failed())
                                 return result;

                             if (component != nullptr)
                                 component->setValue (value);

                             return juce::Result::ok();
                         });
}

bool ScriptBroadcaster::addComponentValueListener (const juce::var& components, const juce::var& data, const juce::var& function)
{
    addTarget (std::make_unique<ComponentValueItem> (*this, toComponentValue (getComponentList (components), true), data, function));
    return true;
}

//==============================================================================
ScriptBroadcaster::ComponentRefreshItem::Mode ScriptBroadcaster::ComponentRefreshItem::getModeFromText (const juce::String& text)
{
    static const juce::StringArray names { "repaint", "changed", "updateValueFromProcessorConnection", "loseFocus", "resetValueToDefault" };
    const auto index = names.indexOf (text);
    // The position in the list is cast straight to the enum, so the names must stay in the order
    // of the Mode values: "changed" is at 1 and becomes the mode with value 1. The lookup is case
    // sensitive, so "Repaint" gives none.
    return index == -1 ? Mode::none : (Mode) index;
}

ScriptBroadcaster::ComponentRefreshItem::ComponentRefreshItem (ScriptBroadcaster&, const juce::var& components, const juce::String& type,
                                                               const juce::var& data)
    : TargetBase (ItemMetadata::fromVar (data, true), components), refreshType (type), mode (getModeFromText (type))
{
    // One time object per component, at the same index. A juce::var that is not an array has size
    // 0, so the components must come as an array even when there is just one.
    for (int i = 0; i < components.size(); ++i)
        times.add (new RefCountedTime());
}

juce::Array<juce::var> ScriptBroadcaster::ComponentRefreshItem::createChildArray() const
{
    juce::Array<juce::var> children;

    // The child holds the same time object that callSync() writes to, so a child array handed out
    // earlier sees later refreshes without being rebuilt.
    for (int i = 0; i < object.size(); ++i)
        children.add (juce::Array<juce::var> { object[i], times[i].get(), refreshType });

    return children;
}

juce::Result ScriptBroadcaster::ComponentRefreshItem::callSync (const Values&)
{
    for (int i = 0; i < object.size(); ++i)
    {
        auto* component = objectAs<ScriptComponent> (object[i]);

        if (component == nullptr)
            continue;

        // The time is stamped before the action and for any mode, including none. A skipped entry
        // keeps its old time, and the index still matches its component.
        if (auto* time = times.getObjectPointer (i))
            time->lastTime = juce::Time::getMillisecondCounter();

        switch (mode)
        {
            case Mode::repaint: component->sendRepaintMessage(); break;
            case Mode::changed: component->changed(); break;
            case Mode::updateValueFromProcessorConnection: component->updateValueFromProcessorConnection(); break;
            case Mode::loseFocus: component->loseFocus(); break;
            case Mode::resetValueToDefault: component->restoreDefaultValue(); break;
            case Mode::none: break;
        }
    }

    return juce::Result::ok();
}

bool ScriptBroadcaster::addComponentRefreshListener (const juce::var& componentIds, const juce::String& refreshType, const juce::var& data)
{
    const auto components = getComponentList (componentIds);

    if (components.empty())
        reportSoftError ("Can't find components for the given componentId object");

    // The text is checked here as well as in the item's constructor because the item reports
    // nothing itself; with mode none it would deliver successfully and leave the components alone.
    if (ComponentRefreshItem::getModeFromText (refreshType) == ComponentRefreshItem::Mode::none)
        reportSoftError ("Unknown refresh mode: " + refreshType);

    addTarget (std::make_unique<ComponentRefreshItem> (*this, toComponentValue (components, false), refreshType, data));
    return true;
}

//==============================================================================
ScriptBroadcaster::ComponentPropertyItem::ComponentPropertyItem (ScriptBroadcaster& owner, const juce::var& components,
                                                                 const juce::Array<juce::Identifier>& ids, const juce::var& data,
                                                                 const juce::var& function)
    : TargetBase (ItemMetadata::fromVar (data, true), components), properties (ids)
{
    if (isCallableObject (function))
    {
        valueFunction = WeakCallbackHolder (owner.getScriptHost(), &owner, function, owner.getNumArguments() + 1);
        valueFunction.holdCallableStrongly();
    }
    else if (owner.getNumArguments() != 3)
    {
        owner.reportSoftError ("A Component property target must be added to a broadcaster with three arguments (component, "
                               "property, value)");
    }
}

juce::Array<juce::var> ScriptBroadcaster::ComponentPropertyItem::createChildArray() const
{
    juce::Array<juce::var> children, names;

    for (const auto& id : properties)
        names.add (id.toString());

    // The loop also covers a single component, which gives one child. The lambda never fails, so
    // the result can be ignored.
    forEachEntry (object,
                  [&] (int, ScriptComponent* component)
                  {
                      auto* child = new PlainObject();
                      child->setProperty ("component", component);
                      child->setProperty ("properties", names);
                      children.add (child);
                      return juce::Result::ok();
                  });

    return children;
}

juce::Result ScriptBroadcaster::ComponentPropertyItem::callSync (const Values& arguments)
{
    // A disabled target reports success, so switching it off does not stop the delivery to others.
    if (! enabled)
        return juce::Result::ok();

    const auto setAll = [this] (ScriptComponent& component, const juce::var& value)
    {
        for (const auto& id : properties)
        {
            // The check happens just before each write, so a missing property leaves the earlier
            // ones changed. With the properties x, foo, y and a component without foo, x is set,
            // the call fails and y is not touched.
            if (! component.hasProperty (id))
                return juce::Result::fail ("illegal property " + id.toString());

            component.setScriptObjectPropertyWithChangeMessage (id, value);
        }

        return juce::Result::ok();
    };

    if (valueFunction)
    {
        return forEachEntry (object,
                             [&] (int index, ScriptComponent* component)
                             {
                                 juce::var value;

                                 // All of the message's arguments follow the index here. There is
                                 // no test for the sender on this path, so a component that is
                                 // named in the message is also written if it is in the list.
                                 if (auto result = callValueFunction (valueFunction, index, arguments, arguments.size(), value);
                                     result.failed())
                                     return result;

                                 return component != nullptr ? setAll (*component, value) : juce::Result::ok();
                             });
    }

    const auto* sender = objectAs<ScriptComponent> (arguments[0]);

    return forEachEntry (object,
                         [&] (int, ScriptComponent* component)
                         {
                             // The component that the message is about already has the change, so
                             // it is not written again; the others follow it.
                             if (component == nullptr || component == sender)
                                 return juce::Result::ok();

                             // The value goes to all of the target's own properties, and the
                             // property name in argument 1 is not read: (knob, "width", 80) with
                             // the properties x and y sets both to 80.
                             return setAll (*component, arguments[2]);
                         });
}

bool ScriptBroadcaster::addComponentPropertyListener (const juce::var& componentIds, const juce::var& propertyList, const juce::var& data,
                                                      const juce::var& function)
{
    const auto components = getComponentList (componentIds);
    const auto ids = toIdentifierList (propertyList);

    for (const auto& component : components)
    {
        // The search stops at the first missing property, and the break below leaves the loop over
        // the components, so one call gives at most one report. Delivery checks again through
        // setAll().
        if (auto missing = std::find_if (ids.begin(), ids.end(), [&] (const auto& id) { return ! component->hasProperty (id); });
            missing != ids.end())
        {
            reportSoftError ("illegal property: " + missing->toString());
            break;
        }
    }

    addTarget (std::make_unique<ComponentPropertyItem> (*this, toComponentValue (components, true), ids, data, function));
    return true;
}
} // namespace vexa::ScriptingObjects
