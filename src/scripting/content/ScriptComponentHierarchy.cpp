/*
 * Answers where a component sits among the components of its content, and passes requests and
 * events on to listeners and to the script. The parent is found by matching the remembered parent
 * node against the content's components; the ancestor test, the list of children, the global
 * position and the showing state all build on that lookup. Z-level and focus requests share one
 * listener list, sub-component changes wait in a queue for asynchronous delivery, and key and
 * focus events go to one script callback, called under the script lock.
 */
#include "core/controller/LockHelpers.h"
#include "scripting/content/Content.h"

namespace vexa
{
ScriptComponent::Ptr ScriptComponent::getParentScriptComponent() const
{
    const auto node = parentNode.get();

    // By node and not by name, which a stored layout need not keep unique.
    if (node.isValid() && content != nullptr)
        for (int i = 0; const auto candidate = content->getComponentAt (i); ++i)
            if (candidate->propertyTree == node)
                return candidate;

    return nullptr;
}

// The walk starts at the parent, so a component is not a descendant of itself.
bool ScriptComponent::isDescendantOf (const ScriptComponent& ancestor) const
{
    for (auto parent = getParentScriptComponent(); parent != nullptr; parent = parent->getParentScriptComponent())
        if (parent == &ancestor)
            return true;

    return false;
}

// Finds descendants at any depth, not just direct children: if A holds B and B holds C, A gets
// both. Each candidate walks up its own chain of parents, and each step of that walk scans the
// content, so this is costly in a large layout.
ScriptComponent::List ScriptComponent::getChildComponents() const
{
    auto found = content != nullptr ? content->getComponents() : List();
    std::erase_if (found, [this] (const Ptr& candidate) { return ! candidate->isDescendantOf (*this); });
    return found;
}

juce::Rectangle<int> ScriptComponent::getPosition() const
{
    return { getScriptObjectProperty (x), getScriptObjectProperty (y), getScriptObjectProperty (width), getScriptObjectProperty (height) };
}

// Adds up the offsets along the chain of parents: a child at (10, 20) in a parent at (100, 50),
// which has no parent itself, gives (110, 70).
juce::Point<int> ScriptComponent::getGlobalPosition() const
{
    const auto parent = getParentScriptComponent();
    return getPosition().getPosition() + (parent != nullptr ? parent->getGlobalPosition() : juce::Point<int>());
}

// With checkParents, one hidden ancestor is enough to make this false; without it, only the
// component's own property counts.
bool ScriptComponent::isShowing (bool checkParents) const
{
    const auto parent = checkParents ? getParentScriptComponent() : nullptr;
    return getScriptObjectProperty (visible) && (parent == nullptr || parent->isShowing (true));
}

void ScriptComponent::fadeComponent (bool shouldBeVisible, int milliseconds)
{
    if ((bool) getScriptObjectProperty (visible) == shouldBeVisible)
        return;

    // The property changes before the fade is announced, so a receiver of the asynchronous message
    // already reads the new visibility.
    applyProperty (visible, shouldBeVisible, juce::sendNotification);
    fadeBroadcaster.sendMessage (juce::sendNotificationAsync, shouldBeVisible, milliseconds);
}

void ScriptComponent::repaintWithDescendants()
{
    repaint();

    for (const auto& child : getChildComponents())
        child->repaint();
}

void ScriptComponent::setLocalLookAndFeel (const juce::var& lookAndFeel)
{
    const auto isUsable = objectAs<LocalLookAndFeelSource> (lookAndFeel) != nullptr;
    // A value that can't create a look and feel clears this component's own entry and leaves those
    // of its children as they are.
    localLookAndFeel.set (isUsable ? lookAndFeel : juce::var());

    if (isUsable)
        for (const auto& child : getChildComponents())
            child->localLookAndFeel.set (lookAndFeel);
}

std::unique_ptr<juce::LookAndFeel> ScriptComponent::createLocalLookAndFeel() const
{
    // This local copy keeps the object referenced while source points to it.
    const auto held = localLookAndFeel.get();
    auto* source = objectAs<LocalLookAndFeelSource> (held);
    return source != nullptr ? source->createLocalLookAndFeel() : nullptr;
}

//==============================================================================
void ScriptComponent::sendSubComponentChangeMessage (Ptr component, bool wasAdded)
{
    const std::scoped_lock guard (subComponentLock);
    pendingSubComponents.emplace_back (std::move (component), wasAdded);
    subComponentSender.triggerAsyncUpdate();
}

void ScriptComponent::deliverSubComponentChanges()
{
    std::unique_lock guard (subComponentLock);
    // Takes the whole queue in one step and unlocks before calling out, so each change is
    // delivered once, in the order it was sent, and a listener may queue further changes without
    // blocking on the lock.
    const auto changes = std::exchange (pendingSubComponents, {});
    guard.unlock();

    subComponentListeners.call (
        [&] (SubComponentListener& listener)
        {
            for (const auto& [component, wasAdded] : changes)
                wasAdded ? listener.subComponentAdded (component.get()) : listener.subComponentRemoved (component.get());
        });
}

//==============================================================================
void ScriptComponent::setZLevel (const juce::String& name)
{
    // The position in this list is the enum value, "Front" being 2, so both must keep the same
    // order. An unknown name gives -1.
    const auto level = (ZLevel) juce::StringArray { "Back", "Default", "Front", "AlwaysOnTop" }.indexOf (name);

    if (level == ZLevel::Invalid)
        reportSoftError ("Invalid z-Index: " + name);

    if (zLevel.exchange (level) != level)
        zLevelListeners.call ([level] (ZLevelListener& listener) { listener.zLevelChanged (level); });
}

void ScriptComponent::grabFocus()
{
    zLevelListeners.call (
        [isFirst = true] (ZLevelListener& listener) mutable
        {
            // Only one component can own the keyboard focus, so just the first listener is asked
            // and the flag turns the others away.
            if (std::exchange (isFirst, false))
                listener.wantsToGrabFocus();
        });
}

void ScriptComponent::loseFocus()
{
    zLevelListeners.call ([] (ZLevelListener& listener) { listener.wantsToLoseFocus(); });
}

void ScriptComponent::setKeyPressCallback (const juce::var& function)
{
    keyPressCallback.set (*this, function, 1, "keyPressCallback", ScriptHost::Priority::High);
}

juce::var ScriptComponent::callKeyPressCallback (const juce::var& event)
{
    juce::var result;

    // Without a callback the result stays void, which handleKeyPress turns into false.
    if (const auto function = keyPressCallback.get())
    {
        const LockHelpers::ScopedTypeLock lock (controller, LockHelpers::Type::ScriptLock);
        function->callSynchronously (&event, 1, &result);
    }

    return result;
}

void ScriptComponent::addMouseListener (MouseListenerData listener)
{
    // Passing null drops the entries whose callable has gone, so they don't pile up as new ones
    // are added.
    removeMouseListener (nullptr);
    mouseListeners.add (std::move (listener));
}

void ScriptComponent::removeMouseListener (const WeakCallbackHolder::CallableObject* callable)
{
    mouseListeners.removeIf ([callable] (const MouseListenerData& entry) { return entry.callable.get() == callable; });
}

bool ScriptComponent::handleKeyPress (const juce::KeyPress& key) { return callKeyPressCallback (createKeyPressObject (key)); }

void ScriptComponent::handleFocusChange (bool hasFocus)
{
    auto* event = new PlainObject;
    event->setProperty ("isFocusChange", true);
    event->setProperty ("hasFocus", hasFocus);
    callKeyPressCallback (event);
}

// A character that can't be printed is reported as a special key with an empty text: a tab has
// specialKey and isWhitespace true and character "", while "a" has specialKey false and isLetter
// true.
juce::var ScriptComponent::createKeyPressObject (const juce::KeyPress& key)
{
    using Characters = juce::CharacterFunctions;

    const auto character = key.getTextCharacter();
    const auto isPrintable = Characters::isPrintable (character);
    const auto modifiers = key.getModifiers();

    auto* event = new PlainObject;
    event->setProperty ("isFocusChange", false);
    event->setProperty ("character", isPrintable ? juce::String::charToString (character) : juce::String());
    event->setProperty ("specialKey", ! isPrintable);
    event->setProperty ("isWhitespace", Characters::isWhitespace (character));
    event->setProperty ("isLetter", Characters::isLetter (character));
    event->setProperty ("isDigit", Characters::isDigit (character));
    event->setProperty ("keyCode", key.getKeyCode());
    event->setProperty ("description", key.getTextDescription());
    event->setProperty ("shift", modifiers.isShiftDown());
    // The command key on macOS, and the control key elsewhere.
    event->setProperty ("cmd", modifiers.isCommandDown());
    event->setProperty ("alt", modifiers.isAltDown());
    return event;
}
} // namespace vexa
