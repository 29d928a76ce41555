/*
 * Ties a component's value to what it can drive or follow: a module's parameter, a macro, a global
 * cable, an automation slot or another component. The connect functions and linkTo() look a target
 * up by its id and store it, and the send functions later pass values to what was stored. Values
 * that come in from a module, a slot or a leader go through setValue(), which runs no control
 * callback.
 */
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/modulators/Modulation.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "core/services/presets/UserPresetHandler.h"
#include "scripting/content/ProcessorWithScriptingContent.h"

namespace vexa
{
namespace
{
// Bypass and enabled are two views of one flag: a bypassed module reads as 1 for the first and 0
// for the second. A module that isn't a Modulation gives an intensity of 0.
float readParameter (Processor& module, int parameter)
{
    const auto* modulation = dynamic_cast<const Modulation*> (&module);

    switch (parameter)
    {
        case ProcessorHelpers::intensityParameter: return modulation != nullptr ? modulation->getIntensity() : 0.0f;
        case ProcessorHelpers::bypassParameter: return module.isBypassed() ? 1.0f : 0.0f;
        case ProcessorHelpers::enabledParameter: return module.isBypassed() ? 0.0f : 1.0f;
        default: return module.getAttribute (parameter);
    }
}

// The switches split at 0.5, and exactly 0.5 leaves the module running in both cases, since
// neither comparison holds. An intensity for a module that isn't a Modulation is dropped.
void writeParameter (Processor& module, int parameter, float value)
{
    switch (parameter)
    {
        case ProcessorHelpers::bypassParameter: return module.setBypassed (value > 0.5f, juce::sendNotification);
        case ProcessorHelpers::enabledParameter: return module.setBypassed (value < 0.5f, juce::sendNotification);

        case ProcessorHelpers::intensityParameter:
            if (auto* modulation = dynamic_cast<Modulation*> (&module))
                modulation->setIntensity (value);

            return;

        default: return module.setAttribute (parameter, value, juce::sendNotificationSync);
    }
}
} // namespace

void ScriptComponent::connectToModule (const juce::String& id)
{
    // Set before anything else, because connectToParameter() goes by it to take its id for a
    // cable's or for a parameter's.
    usesGlobalCable = id == "GlobalCable";

    if (! usesGlobalCable)
        cableConnection.set (nullptr);

    if (id.isEmpty() || id == " ")
    {
        moduleConnection.set ({});
        applyProperty (parameterId, "", juce::sendNotification);
        return;
    }

    // The index that the parameter had in the previous module means nothing in this one.
    auto* module = ProcessorHelpers::findProcessorWithId (controller->getMainSynthChain(), id);
    const auto parameter = toIdentifier (getScriptObjectProperty (parameterId));
    moduleConnection.set ({ module, parameter.isValid() ? ProcessorHelpers::getParameterIndexForId (module, parameter) : -1 });
    updateValueFromProcessorConnection();
}

void ScriptComponent::connectToParameter (const juce::String& id)
{
    if (usesGlobalCable)
    {
        // The old cable goes first, so that it is gone even where no new one can be made.
        moduleConnection.set ({});
        cableConnection.set (nullptr);

        if (auto* owner = getOwner(); owner != nullptr && content->getFactories().connectToCable != nullptr)
            cableConnection.set (
                content->getFactories().connectToCable (id, "Control: " + owner->asProcessor().getId() + "." + componentName.toString()));

        return;
    }

    auto* module = getConnectedProcessor();
    moduleConnection.set ({ module, id.isNotEmpty() ? ProcessorHelpers::getParameterIndexForId (module, id) : -1 });
    updateValueFromProcessorConnection();
}

bool ScriptComponent::isConnectedToProcessor() const
{
    const auto connection = getModuleConnection();
    return connection.processor != nullptr && connection.parameter != ProcessorHelpers::noParameter;
}

// Connecting calls this, so the control takes over the module's value and not the other way round.
void ScriptComponent::updateValueFromProcessorConnection()
{
    if (const auto connection = getModuleConnection();
        connection.processor != nullptr && connection.parameter != ProcessorHelpers::noParameter)
        setValue (toNormalFloat (readParameter (*connection.processor, connection.parameter)));
}

// True means that there is a target, even if the write was skipped.
bool ScriptComponent::sendToModule (float newValue)
{
    const auto connection = getModuleConnection();

    if (connection.processor == nullptr || connection.parameter == ProcessorHelpers::noParameter)
        return false;

    // Controls of script processors can be connected in a ring. Another thread, however, must get through.
    if (const auto thisThread = juce::Thread::getCurrentThreadId(); threadDrivingModule.exchange (thisThread) != thisThread)
    {
        // If A drives B and B drives A, the second call for A finds this thread's id already
        // stored and skips the write, which ends the ring.
        writeParameter (*connection.processor, connection.parameter, newValue);
        threadDrivingModule = nullptr;
    }

    repaint();
    return true;
}

//==============================================================================
juce::StringArray ScriptComponent::getMacroOptionNames()
{
    juce::StringArray names { "No MacroControl" };

    for (int i = 1; i <= MacroControlBroadcaster::numMacros; ++i)
        names.add ("Macro " + juce::String (i));

    return names;
}

// The macro gets the stored value, limited to its range, so -3 is sent as 0. The index is tested
// before the flag is raised, as returning after that would leave the flag up and block later
// calls.
bool ScriptComponent::sendToMacro()
{
    // A macro that drives this very component comes back here, and is then passed on to the other targets.
    if (macroIndex < 0 || isDrivingMacro.exchange (true))
        return false;

    const auto position = std::clamp (toNormalFloat (getValue()), 0.0f, MacroControlBroadcaster::maxMacroValue);
    controller->getMainSynthChain()->setMacroControl (macroIndex, position);
    isDrivingMacro = false;
    return true;
}

bool ScriptComponent::sendToGlobalCable (float newValue)
{
    // This copy of the shared pointer keeps the connection alive through the broadcast, even if it
    // is replaced meanwhile.
    const auto cable = cableConnection.get();

    if (cable != nullptr)
        cable->broadcastValue (newValue);

    return cable != nullptr;
}

//==============================================================================
void ScriptComponent::connectToAutomation (const juce::String& id)
{
    using Listener = dispatch::SingleValueSource<float>::Listener;

    auto& presets = controller->getUserPresetHandler();
    // An empty id just disconnects. An unknown one is an error if there are slots; if there are
    // none yet, the component waits for them, and the flag keeps a retry from adding a second
    // listener.
    const auto slot = id.isNotEmpty() ? presets.getCustomAutomationData (id) : nullptr;
    automationListener.set (nullptr);
    automationSlot.set (slot);

    if (slot != nullptr)
    {
        auto listener = std::make_shared<Listener> ([this] (int, float slotValue) { setValue (slotValue); });
        listener->listenToSingleValue (slot->getValueSource(), dispatch::DispatchType::sync);
        automationListener.set (std::move (listener));
    }
    else if (id.isNotEmpty() && presets.getNumCustomAutomationSlots() == 0)
    {
        // Tried again each time the slots are defined, with the id that the script names by then, which may be another or none.
        if (! waitsForAutomationSlots.exchange (true))
            presets.getAutomationRebuiltBroadcaster().addListener (
                *this, [] (ScriptComponent& component, bool) { component.connectToAutomation (component.getScriptObjectProperty (automationID)); },
                false);
    }
    else if (id.isNotEmpty())
    {
        reportSoftError ("Automation ID " + id + " wasn't found");
    }
}

bool ScriptComponent::sendToAutomation (float newValue)
{
    const auto slot = getAutomationSlot();

    if (slot != nullptr)
        slot->setValue (newValue, dispatch::DispatchType::sync);

    return slot != nullptr;
}

//==============================================================================
ScriptComponent::LinkedProperties ScriptComponent::getLinkedPropertyDefaults() const
{
    // The undefined entries, min and max, come from the leader, so that its values fit. The others
    // are fixed, and give up the follower's own targets, as its value now comes from the leader.
    return { { min, juce::var::undefined() },
             { max, juce::var::undefined() },
             { saveInPreset, false },
             { macroControl, -1 },
             { isPluginParameter, false },
             { pluginParameterName, "" },
             { isMetaParameter, false },
             { processorId, "" },
             { parameterId, "" } };
}

// False means that the link was refused as circular and nothing has changed. An unknown name is
// reported too, but returns true and leaves the component unlinked.
bool ScriptComponent::linkTo (const juce::String& otherName)
{
    const auto leader = otherName.isNotEmpty() && getContent() != nullptr ? content->getComponentByName (otherName) : nullptr;

    for (auto* ahead = leader.get(); ahead != nullptr; ahead = ahead->getLinkedComponent())
    {
        // If A follows B, linking B to A walks from A to B, which is this component. A component
        // that names itself is caught in the first step.
        if (ahead == this)
        {
            reportSoftError (otherName + " is linked to " + componentName.toString());
            return false;
        }
    }

    // The former leader is left even if it is also the new one, which is then joined again below.
    if (const auto previous = linkedComponent.set (leader.get()))
        previous->followers.remove (this);

    if (leader == nullptr)
    {
        if (otherName.isNotEmpty())
            reportSoftError ("Component with name " + otherName + " wasn't found");

        return true;
    }

    const juce::var takenOver (new PlainObject);

    for (const auto& [index, fixed] : getLinkedPropertyDefaults())
        if (const auto id = getIdFor (index); leader->hasProperty (id))
            takenOver.getDynamicObject()->setProperty (id, isDefined (fixed) ? fixed : leader->getScriptObjectProperty (id));

    setPropertiesFromJSON (takenOver, recordsScriptChanges);
    leader->followers.add (this);
    // Comes after the properties, so that the leader's range is in place when its value arrives.
    setValue (leader->getValue());
    return true;
}
} // namespace vexa
