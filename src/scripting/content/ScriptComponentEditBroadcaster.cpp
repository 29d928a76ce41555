/*
 * Keeps the list of selected components, edits their properties and tells listeners of both. The
 * list is swapped under a lock in replaceSelection(), and readers work on the copy that
 * getSelection() returns. Edits of the whole selection go through the undo manager, while
 * setScriptComponentProperty() writes straight to one component and is also what the undoable
 * action calls. Selection and property messages reach only listeners that show the current module.
 * Learning has a single target of its own, which applyLearnData() sets up and connects before it
 * ends the session.
 */
#include "scripting/content/ScriptComponentEditBroadcaster.h"

#include "scripting/content/ProcessorWithScriptingContent.h"
#include "scripting/content/components/ScriptComboBox.h"
#include "scripting/content/components/ScriptSlider.h"

#include <optional>

namespace vexa
{
// Takes the components and their old values when it is made, so undo reaches the same ones after
// the selection has changed. Widths of 100 and 120 that were both set to 80 go back to 100 and
// 120.
class ScriptComponentEditBroadcaster::PropertyChange final : public juce::UndoableAction
{
public:
    PropertyChange (ScriptComponentEditBroadcaster& broadcaster, const juce::Identifier& id, const juce::var& value, bool shouldNotify)
        : owner (broadcaster), property (id), newValue (value), notify (shouldNotify)
    {
        for (const auto& component : owner.getSelection())
            targets.emplace_back (component.get(), component->getScriptObjectProperty (property));
    }

    bool perform() override { return apply (false); }
    bool undo() override { return apply (true); }

private:
    bool apply (bool isUndo)
    {
        for (const auto& [component, oldValue] : targets)
        {
            // A component that has gone makes the action fail. If that happens in an undo or redo,
            // the undo manager clears its history.
            if (component == nullptr)
                return false;

            owner.setScriptComponentProperty (*component, property, isUndo ? oldValue : newValue, notify);
        }

        return true;
    }

    ScriptComponentEditBroadcaster& owner;
    const juce::Identifier property;
    const juce::var newValue;
    const bool notify;
    std::vector<std::pair<juce::WeakReference<ScriptComponent>, juce::var>> targets;
};

//==============================================================================
ScriptComponent::List ScriptComponentEditBroadcaster::getSelection() const
{
    // With a copy, callers go through the list without holding the lock, so a listener may change
    // the selection while it is called.
    const std::scoped_lock guard (selectionLock);
    return selection;
}

void ScriptComponentEditBroadcaster::replaceSelection (ScriptComponent::List components)
{
    // An empty selection leaves the current module as it was, so the listeners that show it still
    // hear of the clearing.
    if (auto* owner = components.empty() ? nullptr : components.back()->getOwner())
        currentProcessor.set (&owner->asProcessor());

    // The swap leaves the old list in the parameter, which outlives the guard, so no component is
    // destroyed under the lock.
    const std::scoped_lock guard (selectionLock);
    selection.swap (components);
}

// A selected component stands for its direct children. With a panel selected, adding its knob does
// nothing; with the knob selected, adding the panel replaces the knob.
void ScriptComponentEditBroadcaster::addToSelection (ScriptComponent* component)
{
    auto components = getSelection();
    const auto covers = [=] (const auto& selected)
    { return selected.get() == component || selected == component->getParentScriptComponent(); };

    if (component == nullptr || std::any_of (components.begin(), components.end(), covers))
        return;

    std::erase_if (components, [=] (const auto& selected) { return selected->getParentScriptComponent().get() == component; });
    components.emplace_back (component);
    setSelectionList (components);
}

void ScriptComponentEditBroadcaster::setSelection (ScriptComponent* component)
{
    // Silent if a component follows, so that listeners get one message and not two. As the list is
    // then empty, selecting the same component again is announced too.
    clearSelection (component == nullptr);
    addToSelection (component);
}

void ScriptComponentEditBroadcaster::setSelectionList (const ScriptComponent::List& components)
{
    // Order counts here, since the last component decides which module is current.
    if (components == getSelection())
        return;

    replaceSelection (components);
    sendSelectionChangeMessage();
}

void ScriptComponentEditBroadcaster::clearSelection (bool notify)
{
    replaceSelection ({});

    if (notify)
        sendSelectionChangeMessage();
}

void ScriptComponentEditBroadcaster::sendSelectionChangeMessage()
{
    listeners.call (
        [this] (ScriptComponentEditListener& listener)
        {
            if (isCurrentProcessor (listener.shownModule))
                listener.scriptComponentSelectionChanged();
        });
}

void ScriptComponentEditBroadcaster::sendPropertyChangeMessage (const juce::Identifier& property, const juce::var& value)
{
    listeners.call (
        [&] (ScriptComponentEditListener& listener)
        {
            if (isCurrentProcessor (listener.shownModule))
                for (const auto& component : getSelection())
                    listener.scriptComponentPropertyChanged (component.get(), property, value);
        });
}

//==============================================================================
void ScriptComponentEditBroadcaster::setScriptComponentProperty (ScriptComponent& component, const juce::Identifier& property,
                                                                 const juce::var& value, bool notify)
{
    component.setScriptObjectPropertyWithChangeMessage (property, value);

    if (notify)
        sendPropertyChangeMessage (property, value);
}

void ScriptComponentEditBroadcaster::setPropertyOfSelection (const juce::Identifier& property, const juce::var& value, bool notify)
{
    // The undo manager owns the action and performs it at once; the constructor has read the old
    // values by then.
    undoManager.perform (new PropertyChange (*this, property, value, notify));
}

void ScriptComponentEditBroadcaster::applyComponentDescriptions (const juce::var& descriptions)
{
    const auto components = getSelection();

    // The layout's watcher hears of all the replacements at once.
    std::optional<ValueTreeUpdateWatcher::ScopedDelay> delay;

    if (! components.empty())
        if (auto* content = components.front()->getContent())
            delay.emplace (content->getUpdateWatcher());

    // Pairs by position and stops at the shorter list: three descriptions for two components
    // replace two. A var that is no array has size 0 and changes nothing.
    for (int i = 0; i < std::min (descriptions.size(), (int) components.size()); ++i)
        if (const auto& component = components[(size_t) i]; auto* content = component->getContent())
            content->replaceComponentTree (component->getName(), descriptions[i], &undoManager);
}

//==============================================================================
void ScriptComponentEditBroadcaster::startLearn (ScriptComponent* target)
{
    learnTarget = target;
    learnBroadcaster.sendMessage (juce::sendNotificationSync, learnTarget);
}

void ScriptComponentEditBroadcaster::applyLearnData (const LearnData& data)
{
    const ScriptComponent::Ptr target (learnTarget.get());

    if (target == nullptr)
        return;

    const auto set = [&] (const char* property, const juce::var& value)
    { target->setScriptObjectPropertyWithChangeMessage (property, value); };
    const auto isSlider = dynamic_cast<ScriptSlider*> (target.get()) != nullptr;

    if (isSlider && data.mode.isNotEmpty())
        set ("mode", data.mode);

    if (dynamic_cast<ScriptComboBox*> (target.get()) != nullptr)
        set ("items", data.items.joinIntoString ("\n"));

    set ("text", data.text);
    set ("min", data.min);
    set ("max", data.max);

    // This is the value at half of the slider's travel. For 0 to 20000 and a skew of 0.5 it is
    // 20000 * 0.5^2 = 5000. A skew of 1 has it in the centre already, and the division rules out
    // 0.
    if (isSlider && data.skew != 1.0 && data.skew > 0.0)
        set ("middlePosition", data.min + (data.max - data.min) * std::pow (0.5, 1.0 / data.skew));

    target->setValue (data.value);
    // The module goes before the parameter, whose id is looked up in the connected module.
    // Connecting then replaces the value set above with the module's own.
    set ("processorId", data.processorId);
    set ("parameterId", data.parameterId);
    endLearn();
}

void ScriptComponentEditBroadcaster::endLearn()
{
    if (learnTarget != nullptr)
        startLearn (nullptr);
}
} // namespace vexa
