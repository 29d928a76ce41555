/*
 * Keeps a control's record of which macro drives its attribute or custom automation slot. setup()
 * registers the object with the master chain's macros. Connection changes that may concern it,
 * like a change of the id, lead to refreshMacroIndex, which asks the macros afresh and passes the
 * answer to addToMacroController or removeFromMacroController. Undo events set an attribute to a
 * stored value as long as the module exists.
 */
#include "core/controller/automation/MacroControlledObject.h"

#include "core/controller/automation/MacroManager.h"

namespace vexa
{
MacroControlledObject::UndoableControlEvent::UndoableControlEvent (Processor* processor, int attributeIndex, float oldValue, float newValue)
    : target (processor), attribute (attributeIndex), before (oldValue), after (newValue)
{
}

bool MacroControlledObject::UndoableControlEvent::apply (float value) const
{
    if (target == nullptr)
        return false;

    target->setAttribute (attribute, value, juce::sendNotificationAsync);
    return true;
}

//==============================================================================
MacroControlledObject::~MacroControlledObject()
{
    if (auto* macros = findMacros())
        macros->removeMacroConnectionListener (this);
}

MacroControlBroadcaster* MacroControlledObject::findMacros() const
{
    return connectedProcessor != nullptr ? connectedProcessor->getMainController()->getMacroManager().getMacroChain() : nullptr;
}

void MacroControlledObject::setup (Processor* processor, int parameterIndex, const juce::String& name)
{
    connectedProcessor = processor;
    connectedParameter = parameterIndex;
    parameterName = name;

    // Registered before the first query, so that a connection made in between is still announced.
    if (auto* macros = findMacros())
        macros->addMacroConnectionListener (this);

    refreshMacroIndex();
}

void MacroControlledObject::setCustomAutomationId (const juce::String& id)
{
    // The old id ends up in replaced, which outlives the guard, so its text is released after the
    // lock. The guard must end before refreshMacroIndex, which takes idLock again through
    // getCustomAutomationId.
    auto replaced = id;

    {
        const std::scoped_lock guard (idLock);
        std::swap (customAutomationId, replaced);
    }

    updateValue (juce::sendNotificationSync);
    refreshMacroIndex();
}

juce::String MacroControlledObject::getCustomAutomationId() const
{
    const std::scoped_lock guard (idLock);
    return customAutomationId;
}

// After a move from macro 0 to 2, the last message is the removal from 0, yet the query still
// finds 2.
void MacroControlledObject::macroConnectionChanged (int, Processor* processor, int parameterIndex, bool)
{
    // When a parameter moves, the removal is announced after the addition. So ask, rather than trust the message.
    if (getCustomAutomationId().isNotEmpty() || (processor == getConnectedProcessor() && parameterIndex == connectedParameter))
        refreshMacroIndex();
}

void MacroControlledObject::refreshMacroIndex()
{
    auto index = -1;
    const auto id = getCustomAutomationId();

    if (const auto* macros = findMacros())
        index = id.isNotEmpty() ? macros->getMacroControlIndexForCustomAutomation (id)
                                : macros->getMacroControlIndexForProcessorParameter (connectedProcessor, connectedParameter);

    if (index >= 0)
        addToMacroController (index);
    else
        removeFromMacroController();
}
} // namespace vexa
