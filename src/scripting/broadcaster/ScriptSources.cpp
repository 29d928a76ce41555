/*
 * Implements three kinds of source that a broadcaster can list: recorded script calls, a
 * debuggable object and other broadcasters. Each turns what it holds into an array of child vars,
 * and the last two can also supply current values, either by replaying them to a target or by
 * returning them as initial arguments. Objects that may disappear are checked at each use, so a
 * vanished one yields an empty result. Chaining broadcasters puts a target into each upstream one
 * and then registers a single source here.
 */
#include "scripting/broadcaster/BroadcasterItems.h"

#include "scripting/language/values/ScriptValues.h"

namespace vexa::ScriptingObjects
{
namespace
{
ScriptBroadcaster::ItemMetadata makeCallMetadata()
{
    ScriptBroadcaster::ItemMetadata data;
    data.colour = 0xffc65638;
    return data;
}
} // namespace

ScriptBroadcaster::ScriptCallListener::ScriptCallListener() : ListenerBase (makeCallMetadata()) {}

bool ScriptBroadcaster::ScriptCallListener::addCall (const juce::Identifier& id, const Location& location, Processor* module)
{
    const std::scoped_lock guard (lock);

    // File and position alone identify a call: a second one at position 120 of the same file
    // returns false even with another id or module, while one at position 340 is added.
    for (const auto* call : calls)
        if (call->position == location.position && call->location == location.fileName)
            return false;

    auto* call = new ScriptCallItem();
    call->id = id;
    call->location = location.fileName;
    call->position = location.position;
    call->module = module;
    calls.add (call);
    return true;
}

juce::Array<juce::var> ScriptBroadcaster::ScriptCallListener::createChildArray() const
{
    // Shares the lock with addCall, so the list can't grow while it is being walked.
    const std::scoped_lock guard (lock);
    juce::Array<juce::var> children;

    for (auto* call : calls)
        children.add (call);

    return children;
}

//==============================================================================
ScriptBroadcaster::DebugableObjectListener::DebugableObjectListener (ScriptBroadcaster& owner, DebugableObjectBase* caller,
                                                                     const juce::Identifier& id)
    : ListenerBase (ItemMetadata()), object (caller), callbackId (id), broadcaster (&owner)
{
}

juce::Array<juce::var> ScriptBroadcaster::DebugableObjectListener::createChildArray() const
{
    // A var takes a reference and drops it again, which would delete an object whose count is
    // still zero; such an object is left out.
    if (auto* counted = dynamic_cast<juce::ReferenceCountedObject*> (object.get()); counted != nullptr && counted->getReferenceCount() > 0)
        return { juce::var (counted) };

    return {};
}

juce::Result ScriptBroadcaster::DebugableObjectListener::replayToTarget (TargetBase& target)
{
    auto* owner = broadcaster.get();

    if (owner == nullptr)
        return juce::Result::ok();

    const auto values = owner->getCurrentValues();

    // One undefined value suppresses the replay and still reports success. An empty list passes
    // the test, so the target is then called without arguments.
    if (! std::all_of (values.begin(), values.end(), [] (const auto& v) { return isDefined (v); }))
        return juce::Result::ok();

    return target.callSync (values);
}

//==============================================================================
ScriptBroadcaster::OtherBroadcasterListener::OtherBroadcasterListener (const juce::var& data,
                                                                       const juce::Array<ScriptBroadcaster*>& broadcasters)
    : ListenerBase (ItemMetadata::fromVar (data, false))
{
    for (auto* other : broadcasters)
        others.emplace_back (other);
}

juce::Array<juce::var> ScriptBroadcaster::OtherBroadcasterListener::createChildArray() const
{
    juce::Array<juce::var> children;

    for (const auto& other : others)
        if (auto* live = other.get())
            children.add (static_cast<ApiClass*> (live));

    return children;
}

ScriptBroadcaster::Values ScriptBroadcaster::OtherBroadcasterListener::getInitialArguments (int index) const
{
    // The index counts vanished broadcasters too, so it may differ from a position in
    // createChildArray, which skips them.
    if (! juce::isPositiveAndBelow (index, (int) others.size()))
        return {};

    auto* other = others[(size_t) index].get();
    return other != nullptr ? other->getCurrentValues() : Values();
}

void ScriptBroadcaster::attachToOtherBroadcaster (const juce::var& otherBroadcasters, const juce::var& argTransformFunction, bool async,
                                                  const juce::var& data)
{
    juce::Array<ScriptBroadcaster*> others;
    // A single broadcaster is treated as a list of one.
    const auto list = otherBroadcasters.isArray() ? *otherBroadcasters.getArray() : juce::Array<juce::var> { otherBroadcasters };

    for (const auto& element : list)
    {
        if (auto* other = objectAs<ScriptBroadcaster> (element))
            others.add (other);
        else
            reportSoftError ("not a broadcaster");
    }

    // A broadcaster listed twice gets two targets.
    for (auto* other : others)
        other->insertTarget (std::make_unique<OtherBroadcasterTarget> (*other, *this, argTransformFunction, async));

    addSource (std::make_unique<OtherBroadcasterListener> (data, others));
}
} // namespace vexa::ScriptingObjects
