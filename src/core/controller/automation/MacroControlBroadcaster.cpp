/*
 * Owns the eight macros, routes values and connections to them by index, and announces what
 * changes. Value changes go out as a change message of the container, while connection changes go
 * to the connection listeners, either at once or posted to the message thread. Clearing and
 * loading both replace a macro's state through restoreMacro(), which reports the connections that
 * ended. Loading then reports the present connections and sets the values last.
 */
#include "core/controller/automation/MacroControlBroadcaster.h"

#include "core/processors/ProcessorHelpers.h"

namespace vexa
{
namespace
{
// Saving and both ways of loading look for this name, so changing it would leave stored macros
// unread.
const char* const macroTreeType = "macro_controls";
}

MacroControlBroadcaster::MacroControlBroadcaster (Processor& container) : macroContainer (container)
{
    for (size_t i = 0; i < macros.size(); ++i)
        macros[i] = std::make_unique<MacroControlData> (*this, (int) i);
}

MacroControlBroadcaster::~MacroControlBroadcaster() = default;

MacroControlBroadcaster::MacroControlData* MacroControlBroadcaster::getMacroControlData (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, numMacros) ? macros[(size_t) index].get() : nullptr;
}

void MacroControlBroadcaster::setMacroControl (int index, float value)
{
    if (auto* macro = getMacroControlData (index))
    {
        macro->setValue (value);
        sendMacroChangeMessage();
    }
}

void MacroControlBroadcaster::sendMacroChangeMessage() { macroContainer.sendOtherChangeMessage (macroChangeSlot); }

void MacroControlBroadcaster::addControlledParameter (int macroIndex, const juce::String& processorId, int parameterIndex,
                                                      const juce::String& name, const Range& range)
{
    // Both ends are looked up before anything is removed, so an unknown id or macro index leaves
    // the existing connections alone.
    auto* processor = ProcessorHelpers::findProcessorWithId (&macroContainer, processorId);
    auto* target = getMacroControlData (macroIndex);

    if (processor == nullptr || target == nullptr)
        return;

    // The connection of that processor and index: the first of that name may be a namesake on another module, and the
    // parameter moved here would stay under two macros.
    for (const auto& macro : macros)
        macro->remove (macro->getParameterWithProcessorAndIndex (processor, parameterIndex), juce::sendNotificationAsync);

    target->addParameter (processor, parameterIndex, name, range);
    // The module gets the message as well as the container, because its own connection to a macro
    // has changed.
    processor->sendOtherChangeMessage (macroChangeSlot);
    sendMacroChangeMessage();
}

int MacroControlBroadcaster::findMacro (const std::function<bool (const MacroControlledParameterData&)>& matches) const
{
    // Searches in index order, so the lowest macro wins if several match.
    for (const auto& macro : macros)
        if (macro->findFirst (matches) != nullptr)
            return macro->macroIndex;

    return -1;
}

int MacroControlBroadcaster::getMacroControlIndexForProcessorParameter (const Processor* processor, int parameterIndex) const
{
    // Custom automation is left out because its parameter number is a slot: slot 3 must not be
    // taken for attribute 3.
    const auto matches = [=] (const MacroControlledParameterData& connection)
    { return ! connection.isCustomAutomation() && connection.getProcessor() == processor && connection.getParameter() == parameterIndex; };

    // A connection whose module is gone also has a null processor, so a search for null could
    // match it by index alone.
    return processor != nullptr ? findMacro (matches) : -1;
}

int MacroControlBroadcaster::getMacroControlIndexForCustomAutomation (const juce::String& id) const
{
    return findMacro ([&] (const MacroControlledParameterData& connection) { return connection.matchesCustomAutomation (id); });
}

/** Announces the old connections' end once they are gone, since a listener then asks what is left. */
static void restoreMacro (MacroControlBroadcaster& macros, int index, const juce::ValueTree& state)
{
    // The index must be in range, since the pointer is used without a test.
    auto& macro = *macros.getMacroControlData (index);
    // These shared pointers keep the old connections readable after the restore has replaced them.
    const auto oldConnections = macro.getParameters();
    macro.restoreFromValueTree (state);

    for (const auto& old : oldConnections)
        macros.sendMacroConnectionChangeMessage (index, old->getProcessor(), old->getParameter(), false, juce::sendNotificationAsync);
}

void MacroControlBroadcaster::clearData (int index)
{
    if (getMacroControlData (index) != nullptr)
    {
        // An empty state goes the same way as a loaded one, so the connections that end are
        // announced here too.
        restoreMacro (*this, index, juce::ValueTree ("macro"));
        sendMacroChangeMessage();
    }
}

void MacroControlBroadcaster::clearAllMacroControls()
{
    for (int i = 0; i < numMacros; ++i)
        clearData (i);
}

//==============================================================================
void MacroControlBroadcaster::saveMacrosToValueTree (juce::ValueTree& parent) const
{
    juce::ValueTree tree (macroTreeType);

    // Writes one child per macro in index order; loading relies on that position to match them up.
    for (const auto& macro : macros)
        tree.appendChild (macro->exportAsValueTree(), nullptr);

    parent.appendChild (tree, nullptr);
}

void MacroControlBroadcaster::loadMacrosFromValueTree (const juce::ValueTree& parent, bool loadValues)
{
    const auto tree = parent.getChildWithName (macroTreeType);

    if (! tree.isValid())
        return;

    // Handles only as many as both sides have: with three children, macros 3 to 7 keep their
    // state, and with ten, the last two are ignored.
    for (int i = 0; i < std::min (tree.getNumChildren(), numMacros); ++i)
        restoreMacro (*this, i, tree.getChild (i));

    // Posted after the removals from the loop above, so that a connection found in both the old
    // and the new state ends up reported as present.
    sendMacroConnectionChangeMessageForAll (true);

    // Comes after all connections are restored, and covers the macros that had no child in the
    // tree as well.
    for (const auto& macro : macros)
        setMacroControl (macro->macroIndex, macro->getCurrentValue());

    if (loadValues)
        loadMacroValuesFromValueTree (parent);
}

void MacroControlBroadcaster::loadMacroValuesFromValueTree (const juce::ValueTree& parent)
{
    const auto tree = parent.getChildWithName (macroTreeType);

    // Without the "macro_controls" child there are no children to count and nothing is set. A
    // child that lacks "value" sets its macro to 0.
    for (int i = 0; i < std::min (tree.getNumChildren(), numMacros); ++i)
        setMacroControl (i, tree.getChild (i)["value"]);
}

//==============================================================================
void MacroControlBroadcaster::sendMacroConnectionChangeMessage (int macroIndex, Processor* processor, int parameterIndex, bool wasAdded,
                                                                juce::NotificationType notification)
{
    if (notification == juce::sendNotificationAsync)
    {
        // The message may outlive the broadcaster or the module, so it holds both weakly and is
        // dropped if either is gone. Otherwise it calls this method again on the message thread,
        // with the synchronous type.
        juce::MessageManager::callAsync (
            [=, self = weakSelf, target = juce::WeakReference<Processor> (processor)]
            {
                if (self != nullptr && target != nullptr)
                    self->sendMacroConnectionChangeMessage (macroIndex, target, parameterIndex, wasAdded, juce::sendNotificationSync);
            });
    }
    else if (notification != juce::dontSendNotification)
    {
        // Runs on the caller's thread and, unlike the posted way, passes on a null processor.
        connectionListeners.call ([=] (MacroConnectionListener& listener)
                                  { listener.macroConnectionChanged (macroIndex, processor, parameterIndex, wasAdded); });
    }
}

void MacroControlBroadcaster::sendMacroConnectionChangeMessageForAll (bool wasAdded)
{
    for (const auto& macro : macros)
        for (const auto& connection : macro->getParameters())
            sendMacroConnectionChangeMessage (macro->macroIndex, connection->getProcessor(), connection->getParameter(), wasAdded,
                                              juce::sendNotificationAsync);
}
} // namespace vexa
