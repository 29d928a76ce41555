/*
 * Implements what scripted controls have in common: a stored value, its followers and listeners,
 * the control callback and the saved form. setValue() stores and notifies but never runs the
 * control callback, which is the work of changed(). On the scripting thread changed() runs the
 * callback at once, and elsewhere it leaves it to a sender on the content's dispatcher, with
 * controlCallbackPending holding back a second run. The module is reached through getOwner(),
 * which is null once the content has been detached, so a component may outlive its module's
 * content.
 */
#include "scripting/content/ScriptComponent.h"

#include "base/values/FloatSanitizers.h"
#include "core/controller/KillStateHandler.h"
#include "core/controller/LockHelpers.h"
#include "core/controller/automation/MacroControlledObject.h"
#include "nodes/graph/network/DspNetwork.h"
#include "scripting/content/ControlUndo.h"
#include "scripting/content/ProcessorWithScriptingContent.h"
#include "scripting/language/VexaJavascriptEngine.h"
#include "scripting/language/runtime/InlineFunction.h"
#include "base/values/Json.h"

namespace vexa
{
namespace
{
// Marks a saved text as an object or array. exportAsValueTree() puts it in front and
// convertStoredValue() strips it.
const char* const jsonPrefix = "JSON";

// Returns x, y, width and height within the component itself. For a size of 100 by 20, an inset of
// 5 gives 5, 5, 90, 10, and an inset of 15 gives 15, 15, 70, 0, as a size never drops below zero.
juce::var getLocalBounds (ScriptComponent& component, double inset)
{
    const auto reduced = [&] (int index)
    { return (float) std::max (0.0, (double) component.getScriptObjectProperty (index) - 2.0 * inset); };
    return juce::Array<juce::var> { (float) inset, (float) inset, reduced (ScriptComponent::width), reduced (ScriptComponent::height) };
}
} // namespace

ScriptComponent::DeferredCall::DeferredCall (Content& content, std::function<void()> call)
    : Listener (&content.getUpdateDispatcher()), function (std::move (call))
{
}

ScriptComponent::ScriptComponent (Content& parent, const juce::ValueTree& node)
    : ConstScriptingObject (parent.getScriptHost()),
      controller (parent.getMainController()),
      content (&parent),
      componentName (toIdentifier (node["id"])),
      propertyTree (node),
      viewUpdater (parent, [this] { sendSynchronousChangeMessage(); }),
      controlCallbackSender (parent, [this] { runControlCallback(); }),
      scriptCallbackSender (parent,
                            [this]
                            {
                                // Calls only the script step and not controlCallback(), because
                                // the value has already been offered to the host and the other
                                // targets before the script's part was deferred.
                                if (auto* owner = getOwner())
                                    owner->runScriptCallback (*this, getCallbackValue());
                            }),
      valueListenerSender (parent, [this] { sendValueListenerMessage(); }),
      subComponentSender (parent, [this] { deliverSubComponentChanges(); })
{
    // The first weak reference allocates, and must not be left to the audio thread or to two threads at once.
    masterReference.getSharedPointer (this);

    // The colours are 64 bits wide because 0xffffffff does not fit into a 32-bit int and would
    // turn into -1.
    addProperties ({ { "text", componentName.toString() },
                     { "visible", true },
                     { "enabled", true },
                     { "locked", false },
                     { "x", 0 },
                     { "y", 0 },
                     { "width", 0 },
                     { "height", 0 },
                     { "min", 0.0 },
                     { "max", 1.0 },
                     { "defaultValue", 0 },
                     { "tooltip", "" },
                     { "bgColour", juce::int64 (0x55ffffff) },
                     { "itemColour", juce::int64 (0x66333333) },
                     { "itemColour2", juce::int64 (0xfb111111) },
                     { "textColour", juce::int64 (0xffffffff) },
                     { "macroControl", -1 },
                     { "saveInPreset", true },
                     { "isPluginParameter", false },
                     { "pluginParameterName", "" },
                     { "isMetaParameter", false },
                     { "linkedTo", "" },
                     { "automationID", "" },
                     { "useUndoManager", false },
                     { "parentComponent", "" },
                     { "processorId", " " },
                     { "parameterId", "" } });

    setHidden ({ isPluginParameter });
    addApiMethods();

    repaintBroadcaster.enableLockFreeUpdate (controller->getGlobalUIUpdater());
    fadeBroadcaster.enableLockFreeUpdate (controller->getGlobalUIUpdater());
    // The node may have its parent already, which no listener call would announce. The handler is
    // therefore called by hand before listening starts.
    valueTreeParentChanged (propertyTree);
    propertyTree.addListener (this);
}

ScriptComponent::~ScriptComponent()
{
    // The tree can live longer than the component, and must not call into one that is being
    // destroyed.
    stopFollowingLayout();
    automationListener.set (nullptr);

    // Otherwise the leader's setValue() would go on addressing this component.
    if (auto* leader = getLinkedComponent())
        leader->followers.remove (this);
}

// The strings are the names that scripts call, so renaming one breaks existing scripts. The
// lambdas adapt members whose name, signature or notification differs from what the script sees.
void ScriptComponent::addApiMethods()
{
    using C = ScriptComponent;

    addMethod<&C::set> ("set");
    addMethod<&C::get> ("get");
    addMethod<&C::getAllProperties> ("getAllProperties");
    addMethod ("getId", [] (C& c) { return c.getName(); });
    addMethod<&C::setColour> ("setColour");
    addMethod ("setTooltip", [] (C& c, const juce::String& tip) { c.setScriptObjectProperty (tooltip, tip, juce::dontSendNotification); });

    addMethod<&C::getValue> ("getValue");
    addMethod<&C::setValue> ("setValue");
    addMethod<&C::getValueNormalized> ("getValueNormalized");
    addMethod<&C::setValueNormalized> ("setValueNormalized");
    addMethod<&C::setValueWithUndo> ("setValueWithUndo");
    addMethod<&C::changed> ("changed");
    addMethod<&C::setControlCallback> ("setControlCallback");
    addMethod<&C::addToMacroControl> ("addToMacroControl");
    addMethod<&C::updateValueFromProcessorConnection> ("updateValueFromProcessorConnection");

    addMethod<&C::setPosition> ("setPosition");
    addMethod ("getWidth", [] (C& c) { return (int) c.getScriptObjectProperty (width); });
    addMethod ("getHeight", [] (C& c) { return (int) c.getScriptObjectProperty (height); });
    addMethod<&getLocalBounds> ("getLocalBounds");
    addMethod ("getGlobalPositionX", [] (C& c) { return c.getGlobalPosition().x; });
    addMethod ("getGlobalPositionY", [] (C& c) { return c.getGlobalPosition().y; });
    addMethod ("getChildComponents", [] (C& c) { return toScriptArray (c.getChildComponents()); });

    addMethod ("showControl", [] (C& c, bool shouldShow) { c.applyProperty (visible, shouldShow, juce::sendNotification); });
    addMethod<&C::fadeComponent> ("fadeComponent");
    addMethod<&C::sendRepaintMessage> ("sendRepaintMessage");
    addMethod<&C::setLocalLookAndFeel> ("setLocalLookAndFeel");
    addMethod<&C::setZLevel> ("setZLevel");
    addMethod<&C::setKeyPressCallback> ("setKeyPressCallback");
    addMethod<&C::grabFocus> ("grabFocus");
    addMethod<&C::loseFocus> ("loseFocus");
}

Content* ScriptComponent::getContent() const noexcept
{
    // A content can still exist after it has been detached from its processor. It counts as gone
    // then, so that callers have just one pointer to test.
    return content != nullptr && content->getOwner() != nullptr ? content.get() : nullptr;
}

ProcessorWithScriptingContent* ScriptComponent::getOwner() const noexcept { return content != nullptr ? content->getOwner() : nullptr; }

bool ScriptComponent::isInitialising() const noexcept { return content != nullptr && content->isComponentCreationAllowed(); }
bool ScriptComponent::isContentInitialised() const noexcept { return content != nullptr && content->isInitialised(); }

void ScriptComponent::stopFollowingLayout()
{
    // The exchange lets the listener be removed once only, so the destructor may call this again
    // after an earlier stop.
    if (followsLayout.exchange (false))
        propertyTree.removeListener (this);
}

void ScriptComponent::resetValueState()
{
    // A cancelled call never gets to the end of runControlCallback(), where the pending flag is
    // cleared. It has to be cleared here as well, or changed() would never start another callback.
    controlCallbackSender.cancelPendingUpdate();
    scriptCallbackSender.cancelPendingUpdate();
    controlCallbackPending = false;
    localLookAndFeel.set ({});
}

void ScriptComponent::releaseCallbacks()
{
    resetValueState();
    controlFunction.set ({});
    keyPressCallback.clear();

    // Just the marks are cleared. The properties keep their values.
    for (auto& property : properties)
        property.setByScript = false;
}

//==============================================================================
void ScriptComponent::setValue (const juce::var& newValue)
{
    // Stored first, because the listener message below reads the value back through getValue().
    storeValue (newValue);
    // Each follower goes through its own setValue(), and so updates its own view, listener and
    // followers.
    followers.call ([&] (ScriptComponent& follower) { follower.setValue (newValue); });
    triggerViewUpdate();
    sendValueListenerMessage();
}

void ScriptComponent::setValueWithUndo (const juce::var& newValue)
{
    // The event names the component by its index in the module and carries the old and the new
    // value. Both are floats, so an object or array counts as 0. A non-null owner implies a
    // non-null content.
    if (auto* owner = getOwner())
        ControlUndo::perform (*controller, std::make_unique<MacroControlledObject::UndoableControlEvent> (
                                               &owner->asProcessor(), content->getComponentIndex (componentName),
                                               toNormalFloat (getValue()), toNormalFloat (newValue)));
}

void ScriptComponent::changed()
{
    if (! isContentInitialised())
        return reportSoftError ("Skipping changed() callback during onInit for " + componentName.toString());

    auto callbackFailed = false;

    // The exchange lets a single caller through. A call made while a run is pending, or from
    // within the callback itself, starts no other run but still informs the value listener below.
    if (! controlCallbackPending.exchange (true))
    {
        if (controller->getKillStateHandler().getCurrentThread() == TargetThread::ScriptingThread)
        {
            auto* owner = getOwner();
            // controlCallback() returns no result, so a failure shows only in the count: 4 before
            // and 5 after means that a callback failed in between.
            const auto failuresBefore = owner != nullptr ? owner->getNumFailedCallbacks() : 0;
            // The former setting is put back instead of false, so that a changed() nested in
            // another component's callback does not end the deferral for the outer one.
            const auto wasDeferring = controller->shouldDeferParameterUpdates();
            controller->setDeferParameterUpdates (true);
            runControlCallback();
            controller->setDeferParameterUpdates (wasDeferring);

            callbackFailed = owner != nullptr && owner->getNumFailedCallbacks() != failuresBefore;
        }
        else
        {
            // Off the scripting thread the callback runs later, so its failure cannot be reported
            // by this call.
            controlCallbackSender.triggerAsyncUpdate();
        }
    }

    sendValueListenerMessage();

    // Reported last, so that the value listener is informed even after a failed callback.
    if (callbackFailed)
        reportSoftError ("Aborting script execution after error occured during changed() callback");
}

void ScriptComponent::runControlCallback()
{
    // The value is read when the callback runs. If it was set to 0.2 and then 0.7 before a queued
    // run, the script gets 0.7 once.
    if (auto* owner = getOwner())
        owner->controlCallback (this, getValue());

    repaint();

    // Only now, so that a callback which calls changed() doesn't run again.
    controlCallbackPending = false;
}

void ScriptComponent::setControlCallback (const juce::var& function)
{
    // Null for anything that is not an inline function, including undefined, which is therefore
    // tested first below.
    const auto* inlineFunction = objectAs<script::InlineFunction> (function);

    // The callback is kept all the same: the network may stop taking the controls.
    if (auto* owner = getOwner(); owner != nullptr && function.isObject())
        if (const auto* holder = dynamic_cast<const nodalis::DspNetwork::Holder*> (&owner->asProcessor()))
            if (const auto* network = holder->getActiveNetwork(); network != nullptr && network->isForwardingControlsToParameters())
                reportSoftError ("This script processor has a network that consumes the parameters");

    // An undefined argument removes the function, and control falls back to the general callback.
    // One of the wrong kind, or without exactly two parameters, is reported and leaves the
    // previous function in place.
    if (! isDefined (function))
        controlFunction.set ({});
    else if (inlineFunction == nullptr)
        reportSoftError ("Control Callback function must be a inline function");
    else if (inlineFunction->getNumParameters() != 2)
        reportSoftError ("Control Callback function must have 2 parameters: component and value");
    else
        controlFunction.set (function);
}

void ScriptComponent::setValueListener (WeakCallbackHolder::CallableObject* listener, bool callNow)
{
    valueListener.set (listener);

    // Gives a new listener the current value without waiting for the next change.
    if (callNow)
        sendValueListenerMessage();
}

void ScriptComponent::sendValueListenerMessage()
{
    // Fetched once, so that the test and the call concern the same listener.
    const auto listener = valueListener.get();

    if (listener == nullptr)
        return;

    // Script code must not run here on the audio thread. The sender calls this method again later,
    // which then reads the listener and the value afresh.
    if (controller->getKillStateHandler().getCurrentThread() == TargetThread::AudioThread)
        return valueListenerSender.triggerAsyncUpdate();

    if (auto* engine = getScriptHost() != nullptr ? getScriptHost()->getScriptEngine() : nullptr)
    {
        // The component comes first and the value second, as in the control callback.
        const juce::var noThisObject, arguments[] { this, getValue() };
        listener->callWithThisObject (*engine, { noThisObject, arguments, 2 }, nullptr, nullptr);
    }
}

//==============================================================================
juce::ValueTree ScriptComponent::exportAsValueTree() const
{
    auto stored = getStoredValue();

    // Plain numbers and texts skip the lock, so that only controls holding an object or array can
    // make a save wait for a running script.
    if (stored.isObject() || stored.isArray())
    {
        // The script changes the object in place, and does so holding this lock.
        const LockHelpers::ScopedTypeLock lock (controller, LockHelpers::Type::ScriptLock);

        try
        {
            // The array [1, 2] is saved as JSON text behind the prefix, which lets a single
            // property hold it.
            stored = jsonPrefix + toJson (stored, true);
        }
        catch (const juce::String& whyNot)
        {
            // A value that cannot be written is saved as 0, and the control still gets its entry
            // in the tree.
            reportSoftError (whyNot);
            stored = 0;
        }
    }

    return { "Control", { { "type", getObjectName().toString() }, { "id", componentName.toString() }, { "value", stored } } };
}

void ScriptComponent::restoreFromValueTree (const juce::ValueTree& control)
{
    static const juce::Identifier valueId ("value");
    // Text without the prefix is turned into a number here, as keepText is false. A control
    // without a saved value becomes 0. Followers and listeners are informed, but the control
    // callback is left to the caller.
    setValue (convertStoredValue (control[valueId], false));
}

juce::var ScriptComponent::convertStoredValue (const juce::var& stored, bool keepText)
{
    // Only the first occurrence of the prefix is cut off, so the same letters further inside the
    // text survive. "JSON[1,2]" gives an array of two numbers.
    if (stored.isString() && stored.toString().startsWith (jsonPrefix))
        return parseJson (stored.toString().fromFirstOccurrenceOf (jsonPrefix, false, false));

    // With keepText, "0.5" stays a text; without it, it becomes the number 0.5. Numbers pass
    // through a float, so a stored 0.1 comes back as about 0.10000000149.
    return stored.isString() && keepText ? stored : juce::var ((double) toNormalFloat (stored));
}

float ScriptComponent::toNormalFloat (const juce::var& number)
{
    const double wide = number;
    // Converting a double beyond the float range is undefined in C++, so 1e300 becomes 0 instead.
    // So do infinity and NaN, for which the comparison is false.
    auto narrow = std::abs (wide) <= std::numeric_limits<float>::max() ? (float) wide : 0.0f;
    return FloatSanitizers::sanitizeFloatNumber (narrow);
}
} // namespace vexa
