/*
 * Turns mouse events on a control into calls of a script's listener. The mouse handlers pass
 * through report(), which builds the event object, then afterDelay(), then send(), which makes the
 * call under the script lock. A popup menu takes the same last step, but sends the index of the
 * chosen item instead of an event object.
 */
#include "scripting/rendering/AdditionalMouseCallback.h"

#include "base/async/Prompts.h"
#include "base/async/SafeAsyncCall.h"
#include "core/controller/MainController.h"
#include "scripting/graphics/ScriptedLookAndFeel.h"
#include "scripting/processors/JavascriptThreadPool.h"
#include "scripting/rendering/ComponentWithAdditionalMouseProperties.h"
#include "scripting/rendering/ScriptCall.h"
#include "ui/widgets/controls/SubmenuComboBox.h"

namespace vexa
{
// The level is read from data, since registration has been moved from by then.
AdditionalMouseCallback::AdditionalMouseCallback (ScriptComponent& component, juce::Component& listenedControl,
                                                  ScriptComponent::MouseListenerData registration)
    : scriptComponent (component), control (listenedControl), data (std::move (registration)), level ((Level) data.callbackLevel)
{
    // The flag true includes nested children, which is why report() converts positions to the
    // control's own coordinates.
    control.addMouseListener (this, true);
}

void AdditionalMouseCallback::mouseDown (const juce::MouseEvent& e)
{
    // The flags must match exactly: a modifier key held in addition makes the test fail, and the
    // press goes to report() instead.
    if (level == Level::PopupMenuOnly && e.mods.getRawFlags() == data.popupModifiers)
        afterDelay ([] (auto& self) { self.showPopupMenu(); });
    else
        report (e, Level::ClicksOnly, Action::Clicked);
}

void AdditionalMouseCallback::mouseDrag (const juce::MouseEvent& e)
{
    // A movement of up to 3 pixels still counts as a click. The distance is measured anew each
    // time, so dragging back close to the start stops the reports.
    if (e.getDistanceFromDragStart() > 3)
        report (e, Level::Drag, Action::Dragged);
}

void AdditionalMouseCallback::report (const juce::MouseEvent& e, Level needed, Action action, EnterState enterState)
{
    // Levels are compared by order, so a listener registered for a higher level also gets what the
    // lower ones report.
    if (level < needed)
        return;

    // A new object each time: one reused would be written over under a listener that kept it, or whose call is delayed.
    auto event = MouseCallbackComponent::createMouseEventObject (control, e.getEventRelativeTo (&control), level, action, enterState);

    // The search starts at the component that was hit and climbs through its parents. The nearest
    // one with extra properties adds them, and those further up are not asked.
    for (auto* c = e.eventComponent; c != nullptr; c = c->getParentComponent())
        if (auto* extra = dynamic_cast<ComponentWithAdditionalMouseProperties*> (c))
        {
            if (auto* object = event.getDynamicObject())
                extra->attachMouseProperties (e, *object);

            break;
        }

    // The var is captured by value and shares ownership of the event object, which therefore
    // outlives this method during a delay.
    afterDelay ([event] (auto& self) { self.send (event); });
}

void AdditionalMouseCallback::afterDelay (std::function<void (AdditionalMouseCallback&)> function)
{
    // Without a delay the function runs at once, inside the mouse handler that led here.
    if (data.delay > 0)
        SafeAsyncCall::callWithDelay (*this, std::move (function), data.delay);
    else
        function (*this);
}

void AdditionalMouseCallback::send (const juce::var& argument)
{
    // While another thread has the scripts to itself, as a compilation does, the event is dropped rather than waited for.
    auto* pool = scriptComponent.getMainController()->getServices().find<JavascriptThreadPool>();
    // Tried before the script lock is requested, so an event that is dropped does not wait for
    // that lock either.
    const SpinReadWriteLock::ScopedTryReadLock reading (pool != nullptr ? &pool->getLookupLock() : nullptr);

    if (! reading)
        return;

    const ScriptingObjects::ScriptedLookAndFeel::ScopedPaintRead runningScript;

    // The listener is another object's: the component comes as the first argument, not as "this".
    const LockHelpers::ScopedTypeLock lock (scriptComponent.getMainController(), LockHelpers::Type::ScriptLock);

    // The callable may be gone by now, above all after a delay; then nothing is called.
    if (auto* callable = data.callable.get())
    {
        // Two arguments are declared, the component and the event or menu index. The strong hold
        // keeps the callable alive for the length of the call.
        WeakCallbackHolder call (scriptComponent.getScriptHost(), nullptr, callable->asScriptValue(), 2);
        call.holdCallableStrongly();
        callScriptNow (scriptComponent, call, { &scriptComponent, argument });
    }
}

void AdditionalMouseCallback::showPopupMenu()
{
    // Held while createMenu() runs, because that asks the registration's functions for items,
    // texts and states.
    const LockHelpers::ScopedTypeLock lock (scriptComponent.getMainController(), LockHelpers::Type::ScriptLock);

    if (data.callable.get() == nullptr)
        return;

    // Through the prompts, asynchronously: a menu shown at once would run a message loop of its own inside the host's call.
    scriptComponent.getMainController()->getPrompts().chooseFromMenu (createMenu(), &control,
                                                                      [self = juce::WeakReference (this)] (int id)
                                                                      {
                                                                          // An id of 0 means that the menu was dismissed. Ids
                                                                          // start at 1 and the listener's indices at 0, so id
                                                                          // 3 is sent as 2. The weak reference covers a
                                                                          // callback object deleted while the menu was open.
                                                                          if (id > 0 && self.get() != nullptr)
                                                                              self->send (id - 1);
                                                                      });
}

// Builds the menu from the items function, editing each text in place before the submenu builder
// reads its marks.
juce::PopupMenu AdditionalMouseCallback::createMenu() const
{
    auto items = data.itemsFunction != nullptr ? data.itemsFunction() : juce::StringArray();
    juce::Array<int> ticked;

    // The index counts only entries that can be chosen: in "**Title**", "A", "___", "B", the item
    // A has index 0 and B has index 1. The loop therefore advances it by hand, at its end.
    for (int index = 0; auto& item : items)
    {
        if (data.textFunction != nullptr && item.contains ("{DYNAMIC}"))
            item = item.replace ("{DYNAMIC}", data.textFunction (index).toString());

        if (item.startsWith ("**") || item.startsWith ("__"))
            continue;

        // Only the last part of a path is marked: "File::Open" becomes "File::~~Open~~", and a
        // plain "Open" becomes "~~Open~~". Items that carry the mark already are left as they are,
        // so it is not doubled.
        if (data.enabledFunction != nullptr && ! item.contains ("~~") && ! data.enabledFunction (index))
        {
            const auto name = item.fromLastOccurrenceOf ("::", false, false);
            item = item.dropLastCharacters (name.length()) + "~~" + name + "~~";
        }

        if (data.tickedFunction != nullptr && data.tickedFunction (index))
            ticked.add (index);

        // Entries skipped above must not reach this, or the ticks and the enabled states would
        // shift against the items.
        ++index;
    }

    return buildSubmenuPopupMenu (items, ticked, &control.getLookAndFeel());
}
} // namespace vexa
