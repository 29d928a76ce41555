/*
 * Carries control values between a module, its scripted components and the script, and decides on
 * which thread the script's callbacks run. setComponentValue() stores a value and hands it to
 * controlCallback(), which offers it to the host and to the component's other targets before
 * runScriptCallback() takes what is left. That method defers, queues or calls directly, and
 * callScript() runs the function under the script lock. A restore raises numRestores while it
 * holds the same lock, which makes callbacks queued earlier drop out. The content is null before
 * createContent() and after releaseContent().
 */
#include "scripting/content/ProcessorWithScriptingContent.h"

#include "base/valuetree/Walks.h"
#include "core/controller/HostLink.h"
#include "core/controller/SampleManager.h"
#include "core/services/log/DebugLogger.h"
#include "core/services/presets/UserPresetHandler.h"
#include "scripting/content/components/ScriptButton.h"
#include "scripting/content/components/ScriptPanel.h"
#include "scripting/language/VexaJavascriptEngine.h"

namespace vexa
{
namespace
{
constexpr double callbackTimeLimitSeconds = 5.0;

// Other component types yield 0, which stands for no group. The type is tested first because the
// index radioGroup belongs to ScriptButton.
int getRadioGroup (const ScriptComponent& component)
{
    return dynamic_cast<const ScriptButton*> (&component) != nullptr ? (int) component.getScriptObjectProperty (ScriptButton::radioGroup)
                                                                     : 0;
}
} // namespace

ProcessorWithScriptingContent::~ProcessorWithScriptingContent() { releaseContent(); }

void ProcessorWithScriptingContent::createContent (ScriptHost* host, const juce::ValueTree& contentProperties)
{
    // The old content is detached before the new one is built, so its components can no longer
    // reach this module through their owner.
    releaseContent();
    // Creates the shared pointer behind weak references up front, as its first creation allocates
    // and runScriptCallback() may be called from several threads.
    masterReference.getSharedPointer (this);
    content = new Content (*this, host, contentProperties);
}

void ProcessorWithScriptingContent::releaseContent()
{
    // Detaching comes before the release because something else may still hold the content.
    // ScriptComponent::getContent() reports a content without an owner as null. A second call
    // finds a null pointer and does nothing.
    if (content != nullptr)
        content->detachFromProcessor();

    content = nullptr;
}

//==============================================================================
void ProcessorWithScriptingContent::controlCallback (ScriptComponent* component, const juce::var& value)
{
    auto& controller = *thisModule.getMainController();
    // The targets below take a float, while the script gets the value as it is. A text such as
    // "abc" reaches a macro as 0 but the script as "abc".
    const auto number = ScriptComponent::toNormalFloat (value);

    // Telling the host does not use the value up: it still goes to one of the targets below.
    if (component->isAutomatable() && component->getScriptObjectProperty (ScriptComponent::isPluginParameter)
        && controller.isHostEchoEnabled())
        controller.getHost().setScriptedPluginParameter (component->getName(), number);

    // The order is the priority. The first call that returns true takes the value, and those after
    // it are not made.
    if (component->sendToMacro() || component->sendToModule (number) || component->sendToAutomation (number))
        return;

    // A function of the component's own comes before the cable and the modulation matrix, so both
    // are tried only without one.
    if (component->getCustomControlCallback().isVoid())
    {
        if (component->sendToGlobalCable (number))
            return;

        // A modulation matrix target takes the value in place of the script.
        if (const auto modulation = component->getModulationData(); modulation != nullptr && modulation->valueFunction)
            return modulation->valueFunction (number);
    }

    runScriptCallback (*component, value);
}

void ProcessorWithScriptingContent::runScriptCallback (ScriptComponent& component, const juce::var& value)
{
    auto* host = content != nullptr ? content->getScriptHost() : nullptr;

    if (host == nullptr)
        return;

    auto& controller = *thisModule.getMainController();
    const auto role = controller.getKillStateHandler().getCurrentThread();
    const auto holdsScriptLock = LockHelpers::isLockedByCurrentThread (&controller, LockHelpers::Type::ScriptLock);

    // Even offline, a block must not wait for the script lock: it has the audio lock, which comes later in the order.
    const auto mayWait = controller.getSampleManager().isNonRealtime() && ! controller.isInsideAudioRendering();

    // An audio thread that holds the script lock, or that renders offline outside a block, passes
    // this test and calls the script directly further down.
    if (role == TargetThread::AudioThread && ! holdsScriptLock && ! mayWait)
        return component.deferScriptCallback();

    controller.getDebugLogger().logParameterChange (&thisModule, component.getName(), value);

    // The host expects a state that it restores to be in force when its call returns.
    if (role != TargetThread::MessageThread || holdsScriptLock || controller.getUserPresetHandler().isInternalPresetLoad())
        return controlCallbackFinished (callScript (component, value));

    // The component and this object may both be gone when the queue gets to the task, hence the
    // weak references.
    const auto task = [self = juce::WeakReference (this), source = juce::WeakReference (&component), value, restores = numRestores.load()]
    {
        // The null tests must precede the access to self. If a task was queued at restore count 3
        // and a restore has made it 4, it returns ok without calling the script.
        const auto isCurrent = self != nullptr && source != nullptr && self->numRestores == restores;
        return isCurrent ? self->callScript (*source, value) : juce::Result::ok();
    };

    host->enqueueCallback (task, ScriptHost::Priority::High);
}

juce::Result ProcessorWithScriptingContent::callScript (ScriptComponent& component, const juce::var& value)
{
    const LockHelpers::ScopedTypeLock lock (thisModule.getMainController(), LockHelpers::Type::ScriptLock);
    // Looked up again under the lock, since the content may have been replaced while the call was
    // queued.
    auto* host = content != nullptr ? content->getScriptHost() : nullptr;
    auto* engine = host != nullptr ? host->getScriptEngine() : nullptr;
    auto result = juce::Result::ok();

    if (engine == nullptr)
        return result;

    // Callbacks can nest when one of them changes another component. Putting the previous value
    // back keeps the flag true until the outermost call ends.
    const auto wasExecuting = executingCallback.exchange (true);
    const juce::var arguments[] { &component, value };
    engine->maximumExecutionSeconds = callbackTimeLimitSeconds;

    // The component's own function replaces the general callback. With neither defined, nothing
    // runs and the result is ok.
    if (const auto function = component.getCustomControlCallback(); ! function.isVoid())
    {
        engine->callInlineFunction (function, arguments, &result);
    }
    else if (const auto index = getControlCallbackIndex(); index >= 0 && engine->isCallbackDefined (index))
    {
        engine->setCallbackArgument (index, 0, arguments[0]);
        engine->setCallbackArgument (index, 1, arguments[1]);
        engine->runCallback (index, &result);
    }

    executingCallback = wasExecuting;

    // A count rather than a flag, because ScriptComponent::changed() compares it before and after
    // a call.
    if (result.failed())
        ++numFailedCallbacks;

    // What the callback did to the panel's state shows in its next picture.
    if (auto* panel = dynamic_cast<ScriptPanel*> (&component))
        panel->repaintWrapped();

    return result;
}

//==============================================================================
void ProcessorWithScriptingContent::setComponentValue (int index, float value)
{
    auto component = content != nullptr ? content->getComponentAt (index) : nullptr;

    if (component == nullptr)
        return;

    // The leader's setValue() passes the value on to its followers, so the component that was
    // addressed gets it too, and the callback below runs once, for the leader.
    if (auto* leader = component->getLinkedComponent())
        component = leader;

    // Stored before the callback, which may read the value back from the component.
    component->setValue (value);

    // Only switching on affects the group: 1 turns the others off, while 0 or exactly 0.5 leaves
    // them alone.
    if (value > 0.5f)
        switchOffRadioGroup (*component);

    controlCallback (component.get(), value);
}

void ProcessorWithScriptingContent::switchOffRadioGroup (const ScriptComponent& chosen)
{
    // The loop ends at the first index without a component. With buttons 2, 3 and 4 in group 1,
    // choosing 3 sets 2 and 4 to 0. They get no controlCallback() of their own, and are already
    // off when that of the chosen one runs.
    if (const auto group = getRadioGroup (chosen); group != 0)
        for (int i = 0; const auto other = content->getComponentAt (i); ++i)
            if (other != &chosen && getRadioGroup (*other) == group)
                other->setValue (0);
}

float ProcessorWithScriptingContent::getComponentValue (int index) const
{
    const auto component = content != nullptr ? content->getComponentAt (index) : nullptr;
    return component != nullptr ? ScriptComponent::toNormalFloat (component->getValue()) : 1.0f;
}

float ProcessorWithScriptingContent::getComponentDefaultValue (int index) const
{
    const auto component = content != nullptr ? content->getComponentAt (index) : nullptr;
    return component != nullptr ? ScriptComponent::toNormalFloat (component->getScriptObjectProperty (ScriptComponent::defaultValue))
                                : 0.0f;
}

int ProcessorWithScriptingContent::getNumScriptParameters() const
{
    if (content == nullptr)
        return 0;

    // Components, not every entry of the tree: parameter i has to be component i, and folders or unknown types are none.
    const auto numBuilt = content->getNumComponents();
    // With 12 ids in the layout and nothing built yet, this returns 12. From the first built
    // component on, the layout is ignored.
    return numBuilt > 0 ? numBuilt : (int) content->getLayoutComponentIds().size();
}

juce::Identifier ProcessorWithScriptingContent::getScriptParameterId (int index) const
{
    if (content == nullptr)
        return {};

    // Once components exist, an index without one gives a null identifier and not an id from the
    // layout.
    if (const auto component = content->getComponentAt (index); component != nullptr || content->getNumComponents() > 0)
        return component != nullptr ? component->getName() : juce::Identifier();

    const auto ids = content->getLayoutComponentIds();
    // The cast turns a negative index into a huge one, so a single comparison rejects both ends of
    // the range.
    return (size_t) index < ids.size() ? ids[(size_t) index] : juce::Identifier();
}

int ProcessorWithScriptingContent::getScriptParameterIndex (const juce::Identifier& id) const
{
    if (content == nullptr)
        return -1;

    // Uses the same source as getScriptParameterId(), so that ids and indices agree before and
    // after the components are built.
    if (content->getNumComponents() > 0)
        return content->getComponentIndex (id);

    const auto ids = content->getLayoutComponentIds();
    const auto found = std::find (ids.begin(), ids.end(), id);
    return found != ids.end() ? (int) (found - ids.begin()) : -1;
}

//==============================================================================
juce::ValueTree ProcessorWithScriptingContent::exportContentValues() const
{
    // Without the script lock: a host that saves must not wait for a script, and the components guard their own values.
    return content != nullptr ? content->exportAsValueTree() : juce::ValueTree();
}

void ProcessorWithScriptingContent::restoreContentValues (const juce::ValueTree& values)
{
    if (content == nullptr)
        return;

    // Holding the lock also makes runScriptCallback() call the script at once, even on the message
    // thread, instead of queueing behind the restore.
    const LockHelpers::ScopedTypeLock lock (thisModule.getMainController(), LockHelpers::Type::ScriptLock);
    // Raised before the values are written, so that an older task which compares the count from
    // here on is dropped and cannot follow the restored values with a stale one.
    ++numRestores;
    content->restoreControlValuesFromPreset (values);
}

void ProcessorWithScriptingContent::saveContent (juce::ValueTree& moduleState) const
{
    if (content != nullptr)
        moduleState.appendChild (content->exportAsValueTree(), nullptr);
}

void ProcessorWithScriptingContent::restoreContent (const juce::ValueTree& moduleState)
{
    const auto& presets = thisModule.getMainController()->getUserPresetHandler();

    // With a custom data model the component values are not restored here: either the whole module
    // state is kept for the state managers, or nothing changes.
    if (! presets.isUsingCustomDataModel())
    {
        // Kept even without a content, since getSavedControl() looks components up in it later. A
        // state without the child leaves an invalid tree, in which no control is found.
        restoredContentValues = moduleState.getChildWithName ("Content");

        if (content != nullptr)
            content->restoreFromValueTree (restoredContentValues);
    }
    else if (presets.isUsingPersistentCustomState())
    {
        restoredContentValues = moduleState;
        presets.restoreStateManagers (moduleState, PresetStateIds::customJson);
    }
}

void ProcessorWithScriptingContent::restoreInterfaceData (const juce::ValueTree& contentProperties)
{
    // Needs a content, so createContent() has to come first. The parameter slots follow the layout
    // and are therefore updated after it.
    content->setContentProperties (contentProperties, ! thisModule.getMainController()->isBuildingModules());
    thisModule.updateParameterSlots();
}

juce::ValueTree ProcessorWithScriptingContent::getSavedControl (const juce::Identifier& name) const
{
    return restoredContentValues.getChildWithProperty ("id", name.toString());
}

void ProcessorWithScriptingContent::onSuspendStateChange (bool suspended)
{
    if (content != nullptr)
        content->suspendStateChanged (suspended);
}
} // namespace vexa
