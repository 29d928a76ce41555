/*
 * Holds a set of script values and passes changes to them on to targets, either at once or through
 * the script host's queue. Sends meet in sendMessageInternal, which stores the values, drops
 * unchanged ones and picks the route; deliverToTargets then calls the targets and afterwards lets
 * the sources follow, while deliverRealtime is the variant that does not wait for locks. The
 * values sit behind a read-write lock and the item lists behind itemLock, which normal deliveries
 * hold only long enough to copy pointers. Those raw pointers stay valid because ScopedDelivery
 * counts running deliveries and retire() parks removed items until the count is back at zero.
 */
#include "scripting/broadcaster/ScriptBroadcaster.h"

#include "base/values/Json.h"
#include "core/controller/MainController.h"
#include "core/processors/Processor.h"
#include "scripting/broadcaster/BroadcasterItems.h"
#include "scripting/content/Content.h"
#include "scripting/content/ProcessorWithScriptingContent.h"
#include "scripting/language/debug/DebugEntries.h"
#include "scripting/language/objects/ApiHelpers.h"
#include "scripting/language/values/ScriptValues.h"

namespace vexa::ScriptingObjects
{
namespace
{
juce::Colour readColour (const juce::var& value, juce::int64 hash)
{
    // Strings are settled here and never reach the -1 test below: the text "-1" becomes
    // 0xffffffff, opaque white, while the number -1 asks for a colour made from the hash. Text
    // without "0x" is read as decimal, so "255" gives 0x000000ff, a blue with zero alpha.
    if (value.isString())
    {
        const auto text = value.toString().trim();
        return juce::Colour ((juce::uint32) (text.startsWithIgnoreCase ("0x") ? text.getHexValue64() : text.getLargeIntValue()));
    }

    // The low 32 bits of the hash serve as ARGB. Brightness and saturation are then fixed, so that
    // items differ in hue and alpha only, and the same id gets the same colour each time.
    if ((juce::int64) value == -1)
        return juce::Colour ((juce::uint32) (hash & 0xffffffff)).withBrightness (0.7f).withSaturation (0.6f);

    return juce::Colour ((juce::uint32) (juce::int64) value);
}

/** Takes the first item of equal metadata out of the list; null if there is none. */
template <typename Item>
std::unique_ptr<Item> takeFirstWith (std::vector<std::unique_ptr<Item>>& list, const ScriptBroadcaster::ItemMetadata& wanted)
{
    const auto found = std::find_if (list.begin(), list.end(), [&] (const auto& item) { return item->metadata == wanted; });

    if (found == list.end())
        return {};

    // Ownership moves out before the slot is erased, so the item is not destroyed here, where the
    // caller holds itemLock. Erasing keeps the order of the rest.
    auto item = std::move (*found);
    list.erase (found);
    return item;
}

template <typename Item>
std::vector<juce::WeakReference<Item>> weakCopies (const std::vector<std::unique_ptr<Item>>& list)
{
    // The caller holds itemLock during the copy. Afterwards an entry turns null once its item is
    // destroyed, so users must test each one.
    std::vector<juce::WeakReference<Item>> copies;

    for (const auto& item : list)
        copies.emplace_back (item.get());

    return copies;
}

/** Element i of an array, or the value itself for one that is not. */
juce::var getElement (const juce::var& args, int index)
{
    if (auto* array = args.getArray())
        return juce::isPositiveAndBelow (index, array->size()) ? array->getReference (index) : juce::var::undefined();

    return args;
}
} // namespace

//==============================================================================
ScriptBroadcaster::ItemMetadata ScriptBroadcaster::ItemMetadata::fromVar (const juce::var& value, bool mustBeValid)
{
    ItemMetadata data;

    if (value.isString())
    {
        // The short form, where the text is the id itself. Priority, tags and comment keep their
        // defaults, and an empty text leaves the id unset, which counts as an error only when
        // mustBeValid is set.
        data.colour = 0xff808080;

        if (const auto text = value.toString(); text.isNotEmpty())
        {
            data.id = text;
            data.hash = text.hashCode64();
        }
        else if (mustBeValid)
        {
            data.error = juce::Result::fail ("metadata string must not be empty");
        }

        return data;
    }

    // Null for anything but an object. The property reads below then yield empty values, so a
    // wrong type ends in defaults, plus an error if mustBeValid is set.
    auto* object = value.getDynamicObject();

    if (mustBeValid)
    {
        if (object == nullptr)
            data.error = juce::Result::fail ("metadata must be a JSON object with `id`, [`commment` and `colour`]");
        else if (value["id"].toString().isEmpty())
            data.error = juce::Result::fail ("metadata must have at least a id property");
    }

    data.priority = (int) value.getProperty ("priority", 0);
    data.comment = value["comment"].toString();

    if (auto* tags = value["tags"].getArray())
        for (const auto& tag : *tags)
            // An empty text makes no tag: an Identifier may not be empty, and one made so asserts.
            if (tag.toString().isNotEmpty())
                data.tags.add (tag.toString());

    const auto idText = value["id"].toString();
    data.id = toIdentifier (idText);
    data.visible = object == nullptr || ! object->hasProperty ("visible") || (bool) value["visible"];
    // Taken from the text as written, as in the short form, so "a" and {"id": "a"} have the same
    // hash. It must be set before the colour, which may be derived from it.
    data.hash = idText.hashCode64();
    data.colour = object == nullptr || ! object->hasProperty ("colour") ? 0xffd3d3d3 : readColour (value["colour"], data.hash).getARGB();
    return data;
}

juce::var ScriptBroadcaster::ItemMetadata::toScriptObject() const
{
    auto* object = new PlainObject();
    juce::Array<juce::var> tagTexts;

    for (const auto& tag : tags)
        tagTexts.add (tag.toString());

    object->setProperty ("id", id.toString());
    object->setProperty ("comment", comment);
    // Widened to 64 bits because an opaque colour does not fit a signed 32-bit integer: 0xffd3d3d3
    // is 4292072403. Priority and visibility are not written, so an object read back through
    // fromVar has priority 0 and is visible.
    object->setProperty ("colour", (juce::int64) colour);
    object->setProperty ("tags", tagTexts);
    return object;
}

juce::Array<juce::var> ScriptBroadcaster::TargetBase::createChildArray() const
{
    // A target whose object is an array shows its elements as children; any other object becomes
    // the only child.
    if (auto* array = object.getArray())
        return *array;

    return { object };
}

//==============================================================================
struct ScriptBroadcaster::ScopedDelivery
{
    // Must be created before item pointers are copied out of the lists. From then on retire()
    // parks items instead of destroying them, so the copied pointers hold until this object goes.
    explicit ScopedDelivery (ScriptBroadcaster& b, bool mayFree) : broadcaster (b), freesRetired (mayFree) { ++broadcaster.numDeliveries; }

    ~ScopedDelivery()
    {
        // Deliveries nest when a target's callback sends again, so only the one that brings the
        // count to zero goes on. The realtime path passes false and leaves the parked items to a
        // later delivery, which keeps destructors off the audio thread.
        if (--broadcaster.numDeliveries > 0 || ! freesRetired)
            return;

        // Declared outside the locked block, so that the items' destructors run after itemLock has
        // been released.
        std::vector<std::unique_ptr<ItemBase>> dead;
        {
            const juce::ScopedLock guard (broadcaster.itemLock);

            // Tested again under the lock, since another thread may have begun a delivery after
            // the count was lowered. In that case the items stay parked for that delivery to free.
            if (broadcaster.numDeliveries == 0)
                dead.swap (broadcaster.retiredItems);
        }
    }

    ScriptBroadcaster& broadcaster;
    const bool freesRetired;
};

//==============================================================================
ScriptBroadcaster::ScriptBroadcaster (ScriptHost* owner, const juce::var& initialValues) : ConstScriptingObject (owner)
{
    // Names alone give arguments without a value, and delivery is held back while a value is
    // undefined. Both helpers add a name and a value together, so the two lists share their
    // indices. The caller has checked that the input is an array.
    const auto addNames = [this] (const juce::var& names)
    {
        for (const auto& name : *names.getArray())
        {
            argumentNames.add (toIdentifier (name.toString()));
            defaultValues.add (juce::var::undefined());
        }
    };

    const auto addProperties = [this] (const juce::var& object)
    {
        for (const auto& property : object.getDynamicObject()->getProperties())
        {
            argumentNames.add (property.name);
            defaultValues.add (property.value);
        }
    };

    // Only an object with both "id" and "args" is read as metadata. Any other object is the
    // argument list itself: {"x": 1, "y": 2} makes the arguments x and y with the defaults 1 and
    // 2.
    if (auto* object = initialValues.getDynamicObject(); object != nullptr && object->hasProperty ("id") && object->hasProperty ("args"))
    {
        metadata = ItemMetadata::fromVar (initialValues, true);

        if (const auto args = initialValues["args"]; args.isArray())
            addNames (args);
        else if (args.getDynamicObject() != nullptr)
            addProperties (args);
    }
    else if (initialValues.isArray())
    {
        addNames (initialValues);
    }
    else if (initialValues.getDynamicObject() != nullptr)
    {
        addProperties (initialValues);
    }
    else
    {
        // A plain value makes one argument without a name, so argumentNames stays empty and the
        // value cannot be reached as a dot property.
        defaultValues.add (initialValues);
    }

    currentValues = defaultValues;
    currentValuesLock.setEnabled (true);
    addMethods();
    wantsCallLocations = true;

    if (auto* manager = getScriptProcessor<WeakCallbackHolder::CallableObjectManager>())
        manager->registerCallableObject (this);
}

ScriptBroadcaster::~ScriptBroadcaster()
{
    // Stopped first, so that no delayed send starts while the items are taken apart.
    stopTimer();

    std::vector<std::unique_ptr<ListenerBase>> oldSources;
    std::vector<std::unique_ptr<TargetBase>> oldTargets;
    std::vector<std::unique_ptr<ItemBase>> oldRetired;
    {
        // The lists are emptied under the lock but destroyed outside it, so an item's destructor
        // may call back into this object without finding a half-cleared list or blocking other
        // threads.
        const juce::ScopedLock guard (itemLock);
        oldSources.swap (sources);
        oldTargets.swap (targets);
        oldRetired.swap (retiredItems);
    }

    oldSources.clear();
    oldTargets.clear();

    if (auto* manager = getScriptProcessor<WeakCallbackHolder::CallableObjectManager>())
        manager->deregisterCallableObject (this);

    std::unique_ptr<DelayedFunction> delayed;
    {
        const juce::ScopedLock guard (delayLock);
        delayed = std::move (currentDelayedFunction);
    }

    DelayedFunction::retire (std::move (delayed));
}

//==============================================================================
ScriptBroadcaster::Values ScriptBroadcaster::getCurrentValues() const
{
    // Returns a copy, so callers can run script code with the values while the lock is free again.
    const SpinReadWriteLock::ScopedReadLock guard (currentValuesLock);
    return currentValues;
}

juce::String ScriptBroadcaster::describeValue() const
{
    const auto values = getCurrentValues();

    try
    {
        const auto text = toJson (juce::var (values), true, 15);
        // Cuts off the outer brackets only, by searching for the first "[" and the last "]":
        // "[[1], 2]" becomes "[1], 2".
        const auto open = text.indexOfChar ('['), close = text.lastIndexOfChar (']');
        return open >= 0 && close > open ? text.substring (open + 1, close) : juce::String();
    }
    catch (const juce::String&)
    {
        // If the JSON conversion throws, each value is described by its script text instead.
        juce::StringArray texts;

        for (const auto& value : values)
            texts.add (getScriptValueText (value));

        return texts.joinIntoString (", ");
    }
}

juce::Result ScriptBroadcaster::getLastDeliveryResult() const
{
    // Stored by synchronous sends and by dot assignments. A queued delivery hands its result to
    // the script host instead, so this may still describe an earlier delivery.
    const juce::ScopedLock guard (resultLock);
    return lastDeliveryResult;
}

void ScriptBroadcaster::setCurrentValues (Values newValues)
{
    const SpinReadWriteLock::ScopedWriteLock guard (currentValuesLock);
    // Only a swap happens under the lock. The old values leave with the parameter, which is
    // destroyed after the guard, so releasing them does not hold up readers.
    currentValues.swapWith (newValues);
}

void ScriptBroadcaster::sendMessageInternal (const juce::var& args, bool isSync)
{
    isSync = isSync || forceSynchronousExecution;
    const auto numArguments = getNumArguments();

    // An array is always read as the list of arguments. With a single argument whose value is
    // itself an array, such as [1, 2], the caller must send [[1, 2]]; the bare array counts as two
    // arguments.
    if ((args.isArray() && args.size() != numArguments) || (! args.isArray() && numArguments != 1))
        reportSoftError ("argument amount mismatch. Expected: " + juce::String (numArguments));

    if (isSync && realtimeMode)
    {
        // Writes into the existing slots, so that the audio thread neither waits nor allocates. A send that meets
        // another thread at the values costs this one message, instead of writing under that thread's feet.
        const SpinReadWriteLock::ScopedTryWriteLock guard (currentValuesLock);

        if (! guard)
            return;

        for (int i = 0; i < currentValues.size(); ++i)
            currentValues.getReference (i) = getElement (args, i);

        // The targets get the stored slots by reference, without a copy, and the write lock stays
        // held until they are done, so no other thread can change the values in between.
        const auto result = deliverRealtime (currentValues);

        // If another thread has the result, this one is dropped rather than making the audio
        // thread wait.
        if (const juce::ScopedTryLock guard (resultLock); guard.isLocked())
            lastDeliveryResult = result;

        return;
    }

    Values newValues;
    auto changed = false;
    {
        const SpinReadWriteLock::ScopedReadLock guard (currentValuesLock);

        for (int i = 0; i < numArguments; ++i)
        {
            // Elements missing from a short array become undefined, which makes the delivery skip
            // the whole message.
            newValues.add (getElement (args, i));
            changed = changed || ! valuesEqual (newValues.getReference (i), currentValues[i]);
        }
    }

    // An unchanged send ends here. The queue mode lets repeats through because each send counts
    // there, and resendLastMessage sets forceDelivery to pass this test.
    if (! changed && ! queueEnabled && ! forceDelivery)
        return;

    // Stored before the bypass test, so a bypassed broadcaster still keeps up with the latest
    // values and can resend them when it is enabled again.
    setCurrentValues (newValues);

    if (bypassed)
        return;

    if (isSync)
    {
        const auto result = deliverToTargets (getCurrentValues());
        const juce::ScopedLock guard (resultLock);
        lastDeliveryResult = result;
        return;
    }

    const bool queued = queueEnabled;

    // Without the queue mode, sends are merged while a task is waiting. Sending 1, 2 and 3 before
    // it runs gives one delivery of 3; with the queue mode there are three tasks, each with its
    // own copy.
    if (! queued && asyncPending.exchange (true))
        return;

    auto* host = getScriptHost();

    if (host == nullptr)
    {
        // No task will run to clear the flag, so it is cleared here; otherwise all later merged
        // sends would return early.
        asyncPending = false;
        return;
    }

    // The task may outlive the broadcaster, hence the weak reference.
    auto task = [weak = juce::WeakReference<ScriptBroadcaster> (this), copy = queued ? newValues : Values(), queued]
    {
        auto* self = weak.get();

        if (self == nullptr)
            return juce::Result::fail ("dangling listener");

        // Cleared before the values are read, so that a send from now on queues a delivery of its own.
        if (! queued)
            self->asyncPending = false;

        return self->deliverToTargets (queued ? copy : self->getCurrentValues());
    };

    host->enqueueCallback (std::move (task), ScriptHost::Priority::High);
}

juce::Result ScriptBroadcaster::deliverToTargets (const Values& values)
{
    if (realtimeMode)
        return deliverRealtime (values);

    Values arguments;
    {
        const SpinReadWriteLock::ScopedReadLock guard (currentValuesLock);

        // One undefined argument withholds the whole message, and this counts as success. A
        // broadcaster made from names alone thus stays silent until every argument has been set.
        for (int i = 0; i < getNumArguments(); ++i)
            if (! isDefined (values[i]))
                return juce::Result::ok();

        arguments = values;
    }

    ++activity;
    // Comes before the pointers are collected: an item removed from here on is parked, not
    // destroyed, until this delivery ends.
    const ScopedDelivery delivery (*this, true);
    std::vector<TargetBase*> called;
    std::vector<ListenerBase*> followers;
    {
        // The lock covers the copying only. The callbacks below run without it and may therefore
        // add or remove items; an item added meanwhile is not part of this delivery.
        const juce::ScopedLock guard (itemLock);

        for (const auto& target : targets)
            called.push_back (target.get());

        for (const auto& source : sources)
            followers.push_back (source.get());
    }

    for (auto* target : called)
    {
        // An earlier callback in this loop, or another thread, may have removed this target. The
        // object still exists, but must no longer be called.
        if (target->removed)
            continue;

        // The first failure ends the delivery: the targets after it and the sources do not get
        // this message.
        if (const auto result = target->callSync (arguments); result.failed())
        {
            reportItemError (target, metadata.id.toString() + ": " + result.getErrorMessage());
            return result;
        }
    }

    // Read anew, because a target may have sent other values during its call. The sources then
    // follow the latest state and not the message that started this delivery.
    const auto current = getCurrentValues();

    for (auto* source : followers)
        if (! source->removed)
            source->followDelivery (current);

    return juce::Result::ok();
}

juce::Result ScriptBroadcaster::deliverRealtime (const Values& values)
{
    for (int i = 0; i < getNumArguments(); ++i)
        if (! isDefined (values[i]))
            return juce::Result::ok();

    ++activity;

    // The lists change only outside the audio thread; a change in progress costs this one message.
    const juce::ScopedTryLock guard (itemLock);

    if (! guard.isLocked())
        return juce::Result::ok();

    // Passing false means that nothing is freed here. The list is walked directly, without copying
    // pointers, which is possible because itemLock is held to the end.
    const ScopedDelivery delivery (*this, false);

    for (const auto& target : targets)
    {
        if (auto result = target->callSync (values); result.failed())
        {
            reportItemError (target.get(), result.getErrorMessage());
            return result;
        }
    }

    return juce::Result::ok();
}

void ScriptBroadcaster::reportItemError (ItemBase* item, const juce::String& message)
{
    errorChannel.sendMessage (juce::sendNotificationSync, item, message);
}

//==============================================================================
void ScriptBroadcaster::insertTarget (std::unique_ptr<TargetBase> target)
{
    const juce::ScopedLock guard (itemLock);

    // These go to the end of the list whatever their priority is.
    if (dynamic_cast<OtherBroadcasterTarget*> (target.get()) != nullptr)
    {
        targets.push_back (std::move (target));
        return;
    }

    // The binary search of a sorted insertion, which puts a target of equal priority right after the first it meets.
    const auto compare = [priority = target->metadata.priority] (const TargetBase* other)
    { return priority > other->metadata.priority ? -1 : (priority < other->metadata.priority ? 1 : 0); };

    // A higher priority comes first. Adding 5 to the priorities 10, 5, 0 moves first to 1, finds
    // an equal there and steps past it, which gives 10, 5, new 5, 0. Adding 7 narrows the range to
    // the 10 alone and inserts after it, at index 1.
    auto first = 0, last = (int) targets.size();

    while (first < last)
    {
        if (compare (targets[(size_t) first].get()) == 0)
        {
            ++first;
            break;
        }

        const auto halfway = (first + last) / 2;

        // One entry is left in the range. The loop has to end here, since setting first to halfway
        // would no longer move it.
        if (halfway == first)
        {
            if (compare (targets[(size_t) halfway].get()) >= 0)
                ++first;

            break;
        }

        if (compare (targets[(size_t) halfway].get()) >= 0)
            first = halfway;
        else
            last = halfway;
    }

    targets.insert (targets.begin() + first, std::move (target));
}

void ScriptBroadcaster::addTarget (std::unique_ptr<TargetBase> target)
{
    // An error in the metadata is reported, but the target is still added.
    if (target->metadata.error.failed())
        reportItemError (target.get(), target->metadata.error.getErrorMessage());

    std::vector<ListenerBase*> replayed;
    {
        const juce::ScopedLock guard (itemLock);

        for (const auto& source : sources)
            replayed.push_back (source.get());
    }

    {
        const ScopedDelivery delivery (*this, true);

        // With sources, each one replays its own state to the new target. Without any, the target
        // gets the current values, as long as they are all defined or sendMessageForUndefinedArgs
        // is set.
        if (! replayed.empty())
        {
            for (auto* source : replayed)
            {
                if (source->removed)
                    continue;

                if (const auto result = source->replayToTarget (*target); result.failed())
                    reportItemError (target.get(), result.getErrorMessage());
            }
        }
        else
        {
            const auto values = getCurrentValues();
            const auto allDefined = std::all_of (values.begin(), values.end(), [] (const auto& v) { return isDefined (v); });

            if (allDefined || sendMessageForUndefinedArgs)
                if (const auto result = target->callSync (values); result.failed())
                    reportItemError (target.get(), result.getErrorMessage());
        }
    }

    // Inserted last, so that no delivery can reach the target before its initial call has
    // finished. A failed initial call does not keep it out.
    insertTarget (std::move (target));
}

void ScriptBroadcaster::appendSource (std::unique_ptr<ListenerBase> source)
{
    const juce::ScopedLock guard (itemLock);
    sources.push_back (std::move (source));
}

void ScriptBroadcaster::runInitialCalls (ListenerBase& source)
{
    if (source.metadata.error.failed())
        reportItemError (&source, source.metadata.error.getErrorMessage());

    // Keeps the source itself alive too, in case a target called below removes it while the loop
    // still uses it.
    const ScopedDelivery delivery (*this, true);

    for (int i = 0; i < source.getInitialCallCount(); ++i)
    {
        // Each initial call overwrites the current values and calls the targets directly, without
        // the tests for change or bypass. Afterwards the values of the last call remain as the
        // current ones.
        setCurrentValues (source.getInitialArguments (i));
        const auto values = getCurrentValues();
        std::vector<TargetBase*> called;
        {
            const juce::ScopedLock guard (itemLock);

            for (const auto& target : targets)
                called.push_back (target.get());
        }

        for (auto* target : called)
            if (! target->removed)
                target->callSync (values);
    }
}

void ScriptBroadcaster::addSource (std::unique_ptr<ListenerBase> source)
{
    // The reference is taken before ownership moves into the list; the object itself stays where
    // it is. The source is in the list before its initial calls run, so their callbacks already
    // see it through hasSources().
    auto& added = *source;
    appendSource (std::move (source));
    runInitialCalls (added);
}

bool ScriptBroadcaster::hasSources() const
{
    const juce::ScopedLock guard (itemLock);
    return ! sources.empty();
}

void ScriptBroadcaster::retire (std::unique_ptr<ItemBase> item)
{
    if (item == nullptr)
        return;

    // The caller has already taken the item out of its list. The flag comes first, so that a
    // delivery which copied the pointer earlier skips the item from now on.
    item->removed = true;
    std::unique_ptr<ItemBase> dead;
    {
        const juce::ScopedLock guard (itemLock);

        // Checked under the same lock that ScopedDelivery uses to empty the parked list. With no
        // delivery running, the item is destroyed at the end of the function, after the lock is
        // released.
        if (numDeliveries > 0)
            retiredItems.push_back (std::move (item));
        else
            dead = std::move (item);
    }
}

std::vector<juce::WeakReference<ScriptBroadcaster::TargetBase>> ScriptBroadcaster::getTargets() const
{
    const juce::ScopedLock guard (itemLock);
    return weakCopies (targets);
}

std::vector<juce::WeakReference<ScriptBroadcaster::ListenerBase>> ScriptBroadcaster::getSources() const
{
    const juce::ScopedLock guard (itemLock);
    return weakCopies (sources);
}

//==============================================================================
template <typename Item>
bool ScriptBroadcaster::removeFirst (std::vector<std::unique_ptr<Item>>& list, const juce::var& data)
{
    std::unique_ptr<Item> removed;
    {
        const juce::ScopedLock guard (itemLock);
        // The data may be a plain id string or a metadata object, as fromVar takes both. If
        // several items match, only the first is removed.
        removed = takeFirstWith (list, ItemMetadata::fromVar (data, true));
    }

    const auto wasRemoved = removed != nullptr;
    retire (std::move (removed));
    return wasRemoved;
}

template <typename Item>
void ScriptBroadcaster::removeAll (std::vector<std::unique_ptr<Item>>& list)
{
    std::vector<std::unique_ptr<Item>> removed;
    {
        const juce::ScopedLock guard (itemLock);
        // The list is emptied in one step, so deliveries that start after this see none of the old
        // items, even while they are still being retired one by one.
        removed.swap (list);
    }

    for (auto& item : removed)
        retire (std::move (item));
}

// Mind the names: the listeners that scripts remove here are the targets, while the ListenerBase
// objects are kept in the list of sources.
bool ScriptBroadcaster::removeListener (const juce::var& idFromMetadata) { return removeFirst (targets, idFromMetadata); }
bool ScriptBroadcaster::removeSource (const juce::var& data) { return removeFirst (sources, data); }
void ScriptBroadcaster::removeAllListeners() { removeAll (targets); }
void ScriptBroadcaster::removeAllSources() { removeAll (sources); }

//==============================================================================
void ScriptBroadcaster::reset() { deliverToTargets (defaultValues); }

void ScriptBroadcaster::sendMessageWithDelay (const juce::var& args, int delayInMilliseconds)
{
    // With forced synchronous execution the delay is ignored and the message goes out at once.
    if (forceSynchronousExecution)
        return sendMessageInternal (args, true);

    {
        const juce::ScopedLock guard (delayLock);
        // There is one slot and one timer, so a new call replaces the waiting one. With two calls
        // of 500 ms made 100 ms apart, only the second is sent, 500 ms after it was made.
        pendingDelayedArgs = args;
    }

    startTimer (juce::jmax (1, delayInMilliseconds));
}

void ScriptBroadcaster::timerCallback()
{
    // The timer would repeat otherwise; stopping it makes each delayed send happen once.
    stopTimer();
    juce::var args;
    {
        const juce::ScopedLock guard (delayLock);
        args = pendingDelayedArgs;
    }

    sendMessageInternal (args, false);
}

void ScriptBroadcaster::resendLastMessage (const juce::var& isSync)
{
    const auto sync = forceSynchronousExecution || ApiHelpers::getDispatchTypeFromVar (isSync, false) == dispatch::DispatchType::sync;
    // The values being sent equal the stored ones, so the send would be dropped as unchanged
    // without this flag. The former state is put back afterwards, so a resend nested in another
    // does not switch the flag off too early.
    const auto wasForced = forceDelivery.exchange (true);
    sendMessageInternal (getCurrentValues(), sync);
    forceDelivery = wasForced;
}

void ScriptBroadcaster::setBypassed (bool shouldBeBypassed, bool sendMessageIfEnabled, bool async)
{
    // Setting the state it already has does nothing, so it triggers no resend either.
    if (bypassed.exchange (shouldBeBypassed) == shouldBeBypassed)
        return;

    if (! shouldBeBypassed && sendMessageIfEnabled)
        resendLastMessage (async);
}

void ScriptBroadcaster::refreshContextMenuState()
{
    // Works on weak copies, so refresh() runs without itemLock held. A source that has gone gives
    // null, which the cast passes on.
    for (const auto& source : getSources())
        if (auto* menu = dynamic_cast<ContextMenuListener*> (source.get()))
            menu->refresh();
}

void ScriptBroadcaster::callWithDelay (int delayInMilliseconds, const juce::var& argArray, const juce::var& function)
{
    {
        const juce::ScopedLock guard (delayLock);

        // Only one delayed call can be waiting. The earlier one is stopped even if the new
        // arguments turn out to be unusable, in which case no call is left waiting.
        if (currentDelayedFunction != nullptr)
            currentDelayedFunction->stopped = true;
    }

    std::unique_ptr<DelayedFunction> next;

    if (! argArray.isArray())
        reportSoftError ("argArray must be an array");
    else if (isCallableObject (function))
        next = std::make_unique<DelayedFunction> (*this, function, *argArray.getArray(), delayInMilliseconds, juce::var());

    {
        const juce::ScopedLock guard (delayLock);
        // After the swap, next holds the former function, which is then retired outside the lock.
        std::swap (next, currentDelayedFunction);
    }

    DelayedFunction::retire (std::move (next));
}

//==============================================================================
juce::Result ScriptBroadcaster::callWithThisObject (VexaJavascriptEngine&, const juce::var::NativeFunctionArgs& args, juce::var*,
                                                    const juce::NamedValueSet*)
{
    if (auto* radio = findSource<RadioGroupListener>())
    {
        // For a radio group the first argument is the button and the second its new value. Only a
        // button that is switched on sends its index; the one that goes off in exchange sends
        // nothing.
        if (args.numArguments > 1 && (bool) args.arguments[1])
            if (const auto index = radio->indexOf (objectAs<ScriptComponent> (args.arguments[0])); index != -1)
                sendMessageInternal (index, false);

        return getLastDeliveryResult();
    }

    if (args.numArguments != getNumArguments())
        return juce::Result::fail (metadata.id.toString()
                                   + " - argument amount mismatch for connected callback. Expected: " + juce::String (getNumArguments()));

    // With no sources the send is synchronous, so the result returned can be that of this very
    // message. With sources it goes through the queue.
    sendMessageInternal (juce::Array<juce::var> (args.arguments, args.numArguments), ! hasSources());
    return getLastDeliveryResult();
}

void ScriptBroadcaster::registerCallSource (DebugableObjectBase* source, const juce::Identifier& callbackId)
{
    addSource (std::make_unique<DebugableObjectListener> (*this, source, callbackId));
}

bool ScriptBroadcaster::recordCallLocation (const juce::Identifier& method, const Location& location)
{
    // A call from the audio thread is not noted: the list locks and grows.
    if (realtimeMode || (method != juce::Identifier ("sendMessage") && ! argumentNames.contains (method)))
        return false;

    auto* module = getScriptProcessor<Processor>();

    // A broadcaster keeps one ScriptCallListener, which collects later calls as well.
    if (auto* calls = findSource<ScriptCallListener>())
        return calls->addCall (method, location, module);

    // The first recorded call adds a source, so hasSources() is true from then on. The call is
    // entered before the source joins the list, so its initial calls can already draw on it.
    auto calls = std::make_unique<ScriptCallListener>();
    calls->addCall (method, location, module);
    addSource (std::move (calls));
    return true;
}

bool ScriptBroadcaster::assignDotProperty (const juce::Identifier& name, const juce::var& value)
{
    const auto index = argumentNames.indexOf (name);

    if (index == -1)
    {
        reportSoftError ("This broadcaster doesn't have a " + name.toString() + " property");
        return false;
    }

    // An equal value is ignored unless the queue mode is on. Otherwise the delivery is complete
    // before the assignment returns, and carries the other arguments at their current values.
    if (! valuesEqual (value, currentValues[index]) || queueEnabled)
    {
        currentValues.set (index, value);
        const auto result = deliverToTargets (currentValues);
        const juce::ScopedLock guard (resultLock);
        lastDeliveryResult = result;
    }

    return true;
}

juce::var ScriptBroadcaster::getDotProperty (const juce::Identifier& name) const
{
    const auto index = argumentNames.indexOf (name);

    if (index == -1)
    {
        reportSoftError ("This broadcaster doesn't have a " + name.toString() + " property");
        return juce::var::undefined();
    }

    const SpinReadWriteLock::ScopedReadLock guard (currentValuesLock);
    return juce::isPositiveAndBelow (index, currentValues.size()) ? currentValues[index] : juce::var::undefined();
}

juce::ReferenceCountedObjectPtr<DebugInformationBase> ScriptBroadcaster::getChildElement (int index)
{
    // An argument without a name is shown by its position; a broadcaster made from a plain value
    // has "arg0".
    const auto name = juce::isPositiveAndBelow (index, argumentNames.size()) && ! argumentNames[index].isNull()
                          ? argumentNames[index].toString()
                          : "arg" + juce::String (index);

    // The debugger may keep this entry longer than the broadcaster exists, so the getter holds a
    // weak reference and reads the value afresh on each call, or gives undefined.
    auto getter = [weak = juce::WeakReference<ScriptBroadcaster> (this), index]
    {
        if (auto* self = weak.get())
        {
            const SpinReadWriteLock::ScopedReadLock guard (self->currentValuesLock);

            if (juce::isPositiveAndBelow (index, self->currentValues.size()))
                return self->currentValues[index];
        }

        return juce::var::undefined();
    };

    return new LambdaValueInformation (getter, "%PARENT%." + name, {}, DebugInformation::Variables);
}

//==============================================================================
MainController* ScriptBroadcaster::getMainController() const
{
    auto* module = getScriptProcessor<Processor>();
    return module != nullptr ? module->getMainController() : nullptr;
}

Content* ScriptBroadcaster::getContent() const
{
    auto* owner = getScriptProcessor<ProcessorWithScriptingContent>();
    return owner != nullptr ? owner->getScriptingContent() : nullptr;
}

std::vector<ComponentPtr> ScriptBroadcaster::getComponentList (const juce::var& value) const
{
    std::vector<ComponentPtr> list;
    auto* content = getContent();

    // What names no component is left out, without a report.
    const auto addOne = [&] (const juce::var& element)
    {
        // The trailing void() gives this return the same type as the lambda's other way out, which
        // returns nothing.
        if (auto* component = objectAs<ScriptComponent> (element))
            return list.emplace_back (component), void();

        if (auto found =
                element.isString() && content != nullptr ? content->getComponentByName (toIdentifier (element.toString())) : nullptr)
            list.push_back (found);
    };

    // Only one level is unpacked: an array inside the array is neither a component nor a name, and
    // is left out.
    if (auto* array = value.getArray())
        for (const auto& element : *array)
            addOne (element);
    else
        addOne (value);

    return list;
}

juce::var toComponentValue (const std::vector<ComponentPtr>& components, bool singleAsItself)
{
    // An empty list still gives an empty array, even with singleAsItself, so callers must expect
    // either form.
    if (singleAsItself && components.size() == 1)
        return components.front().get();

    juce::Array<juce::var> list;

    for (const auto& component : components)
        list.add (component.get());

    return list;
}
} // namespace vexa::ScriptingObjects
