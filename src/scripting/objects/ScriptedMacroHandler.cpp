/*
 * Turns the connections of the master chain's macros into an array of script objects and back, and
 * tells a script function when they change. Reading walks the macros and makes one object a
 * connection; writing empties every macro, adds the elements one by one and then sends one message
 * for them all. A change message only sets a flag, which the timer on the global UI updater turns
 * into a single queued call. A suspension is likewise left as a pending value, and the same tick
 * applies it before it looks at the flag.
 */
#include "scripting/objects/ScriptedMacroHandler.h"

#include "base/values/ParameterRange.h"
#include "core/controller/automation/MacroManager.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "core/services/presets/UserPresetHandler.h"

namespace vexa::ScriptingObjects
{
namespace
{
using Range = MacroControlBroadcaster::Range;
using Scheme = ParameterRange::Scheme;

// Inversion is kept beside the broadcaster's range, as a flag of the connection, so it comes in as
// an argument of its own. The full range of a parameter is converted with the default, upright.
ParameterRange toParameterRange (const Range& range, bool inverted = false)
{
    ParameterRange converted { .start = range.start, .end = range.end, .interval = range.interval, .skew = range.skew };
    converted.inverted = inverted;
    return converted;
}

// The inverted flag is lost on this way, so a caller must carry it over itself, as
// addConnectionFromObject does with setInverted.
Range toRange (const ParameterRange& range) { return { range.start, range.end, range.interval, range.skew }; }
} // namespace

ScriptedMacroHandler::ScriptedMacroHandler (ScriptHost* owner, MainController* controller)
    : ConstScriptingObject (owner), ControlledObject (controller), updateTimer (*this, controller->getGlobalUIUpdater())
{
    addMethod<&ScriptedMacroHandler::getMacroDataObject> ("getMacroDataObject");
    addMethod<&ScriptedMacroHandler::setMacroDataFromObject> ("setMacroDataFromObject");
    addMethod<&ScriptedMacroHandler::setUpdateCallback> ("setUpdateCallback");
    addMethod ("setExclusiveMode",
               [] (ScriptedMacroHandler& handler, bool shouldBeExclusive)
               { handler.getMainController()->getMacroManager().setExclusiveMode (shouldBeExclusive); });

    // There may be no macro chain, so it is looked up and tested at each use instead of being
    // kept.
    if (auto* macros = getMacroChain())
        macros->addMacroConnectionListener (this);

    // Started last, when the listener is registered. The timer is also the last member, so the
    // flags its callback reads are made before it.
    updateTimer.startOrStop (true);
}

ScriptedMacroHandler::~ScriptedMacroHandler()
{
    // Stopped first, so that no tick reaches the handler while its members are being destroyed.
    updateTimer.startOrStop (false);

    if (auto* macros = getMacroChain())
        macros->removeMacroConnectionListener (this);
}

MacroControlBroadcaster* ScriptedMacroHandler::getMacroChain() const { return getMainController()->getMacroManager().getMacroChain(); }

juce::var ScriptedMacroHandler::getMacroDataObject() const
{
    juce::Array<juce::var> connections;

    // Without a macro chain the script still gets an array, an empty one.
    if (const auto* macros = getMacroChain())
        for (int index = 0; index < MacroControlBroadcaster::numMacros; ++index)
            for (const auto& connection : macros->getMacroControlData (index)->getParameters())
                connections.add (makeConnectionObject (index, *connection));

    return connections;
}

juce::var ScriptedMacroHandler::makeConnectionObject (int macroIndex, const MacroControlBroadcaster::MacroControlledParameterData& data) const
{
    juce::var object (new juce::DynamicObject());
    auto& properties = *object.getDynamicObject();
    properties.setProperty ("MacroIndex", macroIndex);

    const auto* processor = data.getProcessor();

    // A connection whose module is gone is described by its macro index alone; names and ranges
    // can't be had without the module.
    if (processor == nullptr)
        return object;

    properties.setProperty ("Processor", processor->getId());
    properties.setProperty ("Attribute", processor->getIdentifierForParameterIndex (data.getParameter()).toString());

    if (data.isCustomAutomation())
    {
        // For custom automation the parameter number counts the automation slots and not the
        // module's attributes, so the name written above is replaced by the slot's id. Without
        // such a slot the earlier name stays.
        properties.setProperty ("CustomAutomation", true);

        if (const auto slot = getMainController()->getUserPresetHandler().getCustomAutomationData (data.getParameter()))
            properties.setProperty ("Attribute", slot->getId());
    }

    // Both ranges go into the same object, told apart by their scheme: the whole range of the
    // parameter and the part of it that the macro covers. addConnectionFromObject must read them
    // with the same two schemes. Only the macro's part carries the inversion.
    toParameterRange (data.getParameterRange()).storeToDynamicObject (object, Scheme::FullAutomation);
    toParameterRange (data.getRange(), data.isInverted()).storeToDynamicObject (object, Scheme::Automation);
    return object;
}

void ScriptedMacroHandler::setMacroDataFromObject (const juce::var& connections)
{
    auto* macros = getMacroChain();

    // Tested before anything is removed, so a value that is not an array leaves the connections as
    // they are, while an empty array clears them.
    if (! connections.isArray() || macros == nullptr)
        return;

    for (int index = 0; index < MacroControlBroadcaster::numMacros; ++index)
    {
        auto* macro = macros->getMacroControlData (index);
        // The indices are gathered first and removed in one call. Removing one at a time while
        // counting up would shift the remaining ones and skip some: after index 0 is gone, the
        // former 1 is the new 0.
        juce::Array<int> all;

        for (int i = 0; i < macro->getNumParameters(); ++i)
            all.add (i);

        macro->removeParametersByIndex (all, juce::sendNotificationSync);
    }

    for (const auto& element : *connections.getArray())
        addConnectionFromObject (element);

    // The connections were added without notification, so the listeners hear of them here, once
    // the whole set is in place.
    macros->sendMacroConnectionChangeMessageForAll (true);
}

// Checks the element step by step and returns at the first thing that can't be resolved, before
// the macro is touched, so one bad element does not stop the others.
void ScriptedMacroHandler::addConnectionFromObject (const juce::var& element)
{
    // An element without an index goes to the first macro. With eight macros 0 to 7 pass, and -1
    // or 8 is left out.
    const auto macroIndex = (int) element.getProperty ("MacroIndex", 0);
    auto* macros = getMacroChain();

    if (! juce::isPositiveAndBelow (macroIndex, MacroControlBroadcaster::numMacros) || macros == nullptr)
        return;

    auto* processor = ProcessorHelpers::findProcessorWithId (getMainController()->getMainSynthChain(), element["Processor"].toString());

    if (processor == nullptr)
        return;

    const auto isCustom = (bool) element.getProperty ("CustomAutomation", false);
    const auto& presets = getMainController()->getUserPresetHandler();
    const auto attribute = element["Attribute"];
    int parameterIndex = -1;
    juce::String name;

    // The attribute may be a name, as getMacroDataObject writes it, or a number. Either way both
    // index and name are needed for addParameter, so the missing one is looked up: among the
    // automation slots for a custom connection, else among the module's parameters.
    if (attribute.isString())
    {
        name = attribute.toString();
        parameterIndex = isCustom ? presets.getCustomAutomationIndex (name) : ProcessorHelpers::getParameterIndexForId (processor, name);
    }
    else
    {
        parameterIndex = (int) attribute;
        const auto slot = isCustom ? presets.getCustomAutomationData (parameterIndex) : nullptr;
        name = isCustom ? (slot != nullptr ? slot->getId() : juce::String())
                        : processor->getIdentifierForParameterIndex (parameterIndex).toString();
    }

    // An attribute or a custom automation slot that isn't there would be connected under a made-up index.
    const auto numTargets = isCustom ? presets.getNumCustomAutomationSlots() : processor->getNumParameters();

    // With ten targets, 0 to 9 pass; -1, the start value above, and 10 do not.
    if (! juce::isPositiveAndBelow (parameterIndex, numTargets))
        return;

    auto range = ParameterRange::fromDynamicObject (element, Scheme::Automation);
    auto fullRange = ParameterRange::fromDynamicObject (element, Scheme::FullAutomation);

    // An element without a usable full range, its end not above its start, lets the macro's own
    // range stand for both. With a full range of 0 to 0 and a macro range of 0 to 1, both become 0
    // to 1 and no narrowing follows below.
    if (fullRange.end <= fullRange.start)
        fullRange = range;

    auto& macro = *macros->getMacroControlData (macroIndex);
    // No notification for the single connection: setMacroDataFromObject sends one message after
    // the last element.
    const auto connection =
        macro.addParameter (processor, parameterIndex, name, toRange (fullRange), true, isCustom, juce::dontSendNotification);

    if (connection == nullptr)
        return;

    const auto differs = range.start != fullRange.start || range.end != fullRange.end || range.interval != fullRange.interval
                         || range.skew != fullRange.skew;

    // The connection was made with the full range and is narrowed only where the macro's part
    // differs: for 0 to 100 with a part of 20 to 80, the start becomes 20 and the end 80. An empty
    // or reversed part, such as 80 to 20, is ignored and the connection keeps what addParameter
    // gave it.
    if (differs && range.start < range.end)
    {
        connection->setRangeStart (range.start);
        connection->setRangeEnd (range.end);
    }

    // Read back as getMacroDataObject gives it, or an inverted connection would come back upright.
    connection->setInverted (range.inverted);
}

void ScriptedMacroHandler::setUpdateCallback (const juce::var& function)
{
    // A getter is handed over instead of the data, so the connections are collected when they are
    // asked for. It captures this handler, which owns the callback.
    updateCallback.set (*this, function, "onMacroConnectionUpdate", [this] { return getMacroDataObject(); });
}

void ScriptedMacroHandler::sendUpdate (UpdateMode mode)
{
    // Whether the function still lives is asked where its call runs: on the scripting side for a queued call, whose engine
    // may be going there meanwhile, and on this thread for a synchronous one.
    if (mode == UpdateMode::dontSend || ! updateCallback.isSet())
        return;

    const auto callback = updateCallback.get();
    const auto connections = getMacroDataObject();

    if (mode == UpdateMode::sendSync)
        callback.callSynchronously (&connections, 1);
    else
        callback.callWithOneArg (connections);
}

void ScriptedMacroHandler::setSuspended (bool shouldBeSuspended, UpdateMode modeOnResume)
{
    // Flag and mode share one atomic value, so a tick can't see the flag of one request with the
    // mode of another. Suspending with sendAsync stores 4 | 1 = 5, resuming with sendSync stores
    // 2. The modes must stay below suspendingBit. A later request before the tick replaces an
    // earlier one.
    pendingSuspension = (shouldBeSuspended ? suspendingBit : 0) | (int) modeOnResume;
}

void ScriptedMacroHandler::applyPendingSuspension()
{
    // Taken and cleared in one step, so a request made from here on waits for the next tick and is
    // not lost. The packed values are never negative, so -1 can't be mistaken for one.
    const auto pending = pendingSuspension.exchange (noPendingSuspension);

    if (pending == noPendingSuspension)
        return;

    suspended = (pending & suspendingBit) != 0;

    if (! suspended)
    {
        // Cleared before the update is sent: the update covers the changes up to here, and one
        // that arrives later sets the flag again and gets its own. With dontSend the changes made
        // during the suspension are dropped.
        changed = false;
        sendUpdate ((UpdateMode) (pending & ~suspendingBit));
    }
}

void ScriptedMacroHandler::UpdateTimer::timerCallback()
{
    owner.applyPendingSuspension();

    // While suspended the flag is not even read, so it stays set until the suspension ends. The
    // exchange makes one update of however many messages came since the last tick.
    if (! owner.suspended && owner.changed.exchange (false))
        owner.sendUpdate (UpdateMode::sendAsync);
}
} // namespace vexa::ScriptingObjects
