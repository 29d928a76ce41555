/*
 * Hooks a broadcaster up to script components. Each attach method builds a source object that
 * registers with the components it watches and then hands that source to the broadcaster. Value,
 * mouse, menu and radio sources register the broadcaster itself with the components, so their
 * destructors must take it off again; visibility and property sources own tree listeners that
 * reach the broadcaster through a weak reference. Each source's present state is available as
 * argument lists, in the same shape as its live messages, for replay to a target. Components can
 * vanish during a source's life, so the code that builds these lists skips those that are gone.
 */
#include "scripting/broadcaster/BroadcasterItems.h"

#include "scripting/content/Content.h"
#include "scripting/language/values/ScriptValues.h"

namespace vexa::ScriptingObjects
{
namespace
{
// Climbs until a node has no valid parent. A tree without a parent, or an invalid one, comes back
// unchanged.
juce::ValueTree getRoot (juce::ValueTree tree)
{
    while (tree.getParent().isValid())
        tree = tree.getParent();

    return tree;
}

// isAChildOf looks up through all levels, so a grandparent counts as an ancestor too, not just the
// direct parent.
bool isSelfOrAncestor (const juce::ValueTree& candidate, const juce::ValueTree& node)
{
    return candidate == node || node.isAChildOf (candidate);
}

// Accepts a whole array or one single value: an array gives the text of each element, a lone
// "Save" gives a list of one, and an undefined value gives an empty list.
juce::StringArray toStringList (const juce::var& value)
{
    juce::StringArray list;

    if (auto* array = value.getArray())
        for (const auto& element : *array)
            list.add (element.toString());
    else if (isDefined (value))
        list.add (value.toString());

    return list;
}
} // namespace

//==============================================================================
ComponentSourceBase::ComponentSourceBase (const juce::var& data, std::vector<ComponentPtr> watched)
    : ListenerBase (ScriptBroadcaster::ItemMetadata::fromVar (data, false))
{
    for (const auto& component : watched)
        components.emplace_back (component.get());
}

// Components that are gone leave no gap, so a position in this array need not match the position
// in the components list.
juce::Array<juce::var> ComponentSourceBase::createChildArray() const
{
    juce::Array<juce::var> children;

    for (const auto& component : components)
        if (auto* live = component.get())
            children.add (live);

    return children;
}

// The lists are built afresh for each call, so the values are those of this moment. The index
// counts the lists, not the components, and one below zero or past the end gives empty Values
// instead of an error.
ScriptBroadcaster::Values ComponentSourceBase::getInitialArguments (int index) const
{
    const auto lists = getStateLists();
    return juce::isPositiveAndBelow (index, (int) lists.size()) ? lists[(size_t) index] : ScriptBroadcaster::Values();
}

// Calls the target once per list, in order, and stops at the first failure, so the lists after it
// are not sent. With no lists the replay counts as a success.
juce::Result ComponentSourceBase::replayToTarget (ScriptBroadcaster::TargetBase& target)
{
    for (const auto& list : getStateLists())
        if (auto result = target.callSync (list); result.failed())
            return result;

    return juce::Result::ok();
}

//==============================================================================
ScriptBroadcaster::ComponentValueListener::ComponentValueListener (ScriptBroadcaster& owner, const juce::var& data,
                                                                   std::vector<ComponentPtr> watched)
    : ComponentSourceBase (data, std::move (watched)), broadcaster (&owner)
{
}

// A component that has taken another value listener in the meantime keeps it, since the pointer is
// compared before it is cleared.
ScriptBroadcaster::ComponentValueListener::~ComponentValueListener()
{
    // The components forget the broadcaster as their value listener: else a removed source would go on sending.
    for (const auto& component : components)
        if (auto* live = component.get(); live != nullptr && live->getValueListener() == broadcaster.get())
            live->setValueListener (nullptr, false);
}

// Each list holds the component and its value, which are the two arguments that
// attachToComponentValue asks of the broadcaster.
std::vector<ScriptBroadcaster::Values> ScriptBroadcaster::ComponentValueListener::getStateLists() const
{
    std::vector<Values> lists;

    for (const auto& component : components)
        if (auto* live = component.get())
            lists.push_back (Values { juce::var (live), live->getValue() });

    return lists;
}

void ScriptBroadcaster::attachToComponentValue (const juce::var& componentIds, const juce::var& data)
{
    const auto components = getComponentList (componentIds);
    auto source = std::make_unique<ComponentValueListener> (*this, data, components);
    // Moving the unique_ptr further down leaves the object at its address, so this reference can
    // still be used for the error report and the initial calls.
    auto& added = *source;

    // Each component calls the broadcaster with its value now, before the source is in the list.
    for (const auto& component : components)
        component->setValueListener (this);

    appendSource (std::move (source));

    if (getNumArguments() != 2)
        reportItemError (&added, "If you want to attach a broadcaster to value events, it needs two parameters (component, value)");

    runInitialCalls (added);
}

//==============================================================================
ScriptBroadcaster::Values ScriptBroadcaster::ComponentVisibilityListener::getVisibility (const juce::ValueTree& componentNode)
{
    // A component counts as visible when neither it nor an enclosing component is hidden.
    auto visible = true;

    // The walk goes up as long as the nodes are of type Component and ends at the first other
    // node. A missing "visible" property counts as true. For a button with visible = true inside a
    // panel with visible = false the result is false.
    for (auto node = componentNode; node.hasType ("Component"); node = node.getParent())
        visible = visible && (bool) node.getProperty ("visible", true);

    return { componentNode.getProperty ("id"), visible };
}

ScriptBroadcaster::ComponentVisibilityListener::ComponentVisibilityListener (ScriptBroadcaster& owner, const juce::var& data,
                                                                             std::vector<ComponentPtr> watched)
    : ComponentSourceBase (data, watched)
{
    // The base class was given a copy of the list instead of a moved one, because this loop still
    // walks it.
    for (const auto& component : watched)
    {
        const auto node = component->getPropertyValueTree();
        auto listener = std::make_unique<valuetree::RecursivePropertyListener>();

        // The listener sits on the root, because hiding a parent changes a node above the
        // component, which a listener on the component's own node would not hear. The root is
        // looked up once, here, so the component's tree has to be in its place by the time the
        // source is built.
        listener->setCallback (getRoot (node), { "visible" }, valuetree::AsyncMode::Synchronous,
                               [weak = WeakBroadcaster (&owner), node] (const juce::ValueTree& changed, const juce::Identifier&)
                               {
                                   // From the root, changes to unrelated components arrive as
                                   // well; they are dropped here. What is sent is the combined
                                   // visibility of the watched component and not the property that
                                   // changed: showing a panel whose button is itself hidden
                                   // reports false for the button.
                                   if (auto* b = weak.get(); b != nullptr && isSelfOrAncestor (changed, node))
                                       b->sendMessageInternal (juce::var (getVisibility (node)), false);
                               });

        listeners.push_back (std::move (listener));
    }
}

// The lists have the (id, visible) form of the live message, so a target can't tell a replay from
// a change.
std::vector<ScriptBroadcaster::Values> ScriptBroadcaster::ComponentVisibilityListener::getStateLists() const
{
    std::vector<Values> lists;

    for (const auto& component : components)
        if (auto* live = component.get())
            lists.push_back (getVisibility (live->getPropertyValueTree()));

    return lists;
}

void ScriptBroadcaster::attachToComponentVisibility (const juce::var& componentIds, const juce::var& data)
{
    auto source = std::make_unique<ComponentVisibilityListener> (*this, data, getComponentList (componentIds));
    auto& added = *source;
    appendSource (std::move (source));

    if (getNumArguments() != 2)
        reportItemError (&added, "If you want to attach a broadcaster to visibility events, it needs two parameters (id, isVisible)");

    runInitialCalls (added);
}

//==============================================================================
ScriptBroadcaster::ComponentPropertyListener::ComponentPropertyListener (ScriptBroadcaster& owner, const juce::var& data,
                                                                         std::vector<ComponentPtr> watched,
                                                                         juce::Array<juce::Identifier> ids)
    : ComponentSourceBase (data, watched), properties (std::move (ids))
{
    for (const auto& component : watched)
    {
        // Remembers the first id that a component lacks. After that the remaining components are
        // no longer checked, but they still get their listeners, because the break leaves just the
        // loop over the ids.
        if (illegalId.isEmpty())
            for (const auto& id : properties)
                if (! component->hasProperty (id))
                {
                    illegalId = id.toString();
                    break;
                }

        auto listener = std::make_unique<valuetree::PropertyListener>();
        listener->setCallback (component->getPropertyValueTree(), properties, valuetree::AsyncMode::Synchronous,
                               [weak = WeakBroadcaster (&owner),
                                watchedComponent = WeakComponent (component.get())] (const juce::Identifier& id, juce::var value)
                               {
                                   auto* b = weak.get();
                                   auto* live = watchedComponent.get();

                                   // The callback belongs to a listener on the property tree and
                                   // holds both the broadcaster and the component weakly, so
                                   // either may be gone when a property changes.
                                   if (b == nullptr || live == nullptr)
                                       return;

                                   // A change can arrive without a defined value. The component is
                                   // then asked for the property, so that the message carries what
                                   // the component reports and not an undefined third argument.
                                   if (! isDefined (value))
                                       value = live->getScriptObjectProperty (id);

                                   b->sendMessageInternal (juce::Array<juce::var> { live, id.toString(), value }, false);
                               });

        listeners.push_back (std::move (listener));
    }
}

// Groups the children by component: each entry pairs one component with the full list of watched
// property names, where the base version lists bare components.
juce::Array<juce::var> ScriptBroadcaster::ComponentPropertyListener::createChildArray() const
{
    juce::Array<juce::var> children, names;

    for (const auto& id : properties)
        names.add (id.toString());

    for (const auto& component : components)
    {
        auto* child = new PlainObject();
        child->setProperty ("component", component.get());
        child->setProperty ("properties", names);
        children.add (child);
    }

    return children;
}

// Runs through all properties of one component before the next. With two components and three
// properties there are six lists, and index 4 is the second property of the second component.
std::vector<ScriptBroadcaster::Values> ScriptBroadcaster::ComponentPropertyListener::getStateLists() const
{
    std::vector<Values> lists;

    for (const auto& component : components)
        if (auto* live = component.get())
            for (const auto& id : properties)
                lists.push_back (Values { juce::var (live), id.toString(), live->getScriptObjectProperty (id) });

    return lists;
}

void ScriptBroadcaster::attachToComponentProperties (const juce::var& componentIds, const juce::var& propertyIds, const juce::var& data)
{
    if (getNumArguments() != 3)
        reportSoftError (
            "If you want to attach a broadcaster to property events, it needs three parameters (component, propertyId, value)");

    auto source = std::make_unique<ComponentPropertyListener> (*this, data, getComponentList (componentIds), toIdentifierList (propertyIds));

    // The illegal id is known only once the constructor has compared the ids with the components.
    // The report has to come before the move below, which empties the source pointer.
    if (source->illegalId.isNotEmpty())
        reportItemError (source.get(), "Illegal property id: " + source->illegalId);

    // No initial calls are made by this method, unlike the value and visibility versions.
    appendSource (std::move (source));
}

//==============================================================================
ScriptBroadcaster::MouseEventListener::MouseEventListener (ScriptBroadcaster& owner, const juce::var& data,
                                                           std::vector<ComponentPtr> watched, int callbackLevel)
    : ComponentSourceBase (data, watched), broadcaster (&owner)
{
    // The broadcaster itself is the callable, so mouse events go straight to it and this source
    // merely sets up and removes the registration. A new data object is filled for each component,
    // since the previous one was moved away.
    for (const auto& component : watched)
    {
        ScriptComponent::MouseListenerData listener;
        listener.callable = &owner;
        listener.callbackLevel = callbackLevel;
        component->addMouseListener (std::move (listener));
    }
}

ScriptBroadcaster::MouseEventListener::~MouseEventListener()
{
    // The components drop the broadcaster as their mouse listener: else a removed source would go on sending, past any call.
    for (const auto& component : components)
        if (auto* live = component.get())
            live->removeMouseListener (broadcaster.get());
}

void ScriptBroadcaster::attachToComponentMouseEvents (const juce::var& componentIds, const juce::var& callbackLevel, const juce::var& data)
{
    // The order matters: a name's position is the numeric callback level given to the components.
    // "Context Menu" is 1, the same level that the context menu source sets directly, and "Clicks
    // Only" is 2.
    static const juce::StringArray levels { "No Callbacks", "Context Menu", "Clicks Only", "Clicks & Hover", "Clicks, Hover & Dragging",
                                            "All Callbacks" };

    if (getNumArguments() != 2)
        reportSoftError ("If you want to attach a broadcaster to mouse events, it needs two parameters (component, event)");

    // The comparison is exact, including case, and gives -1 for a name that is not in the list.
    const auto level = levels.indexOf (callbackLevel.toString());

    if (level == -1)
        reportSoftError ("illegal callback level: " + callbackLevel.toString());

    auto source = std::make_unique<MouseEventListener> (*this, data, getComponentList (componentIds), level);
    // This is a flag of the broadcaster and not of the source, so it applies to its other sources
    // too.
    forceDelivery = true;
    addSource (std::move (source));
}

//==============================================================================
ScriptBroadcaster::ContextMenuListener::ContextMenuListener (ScriptBroadcaster& owner, const juce::var& data,
                                                             std::vector<ComponentPtr> watched, const juce::var& function,
                                                             juce::StringArray items, bool useLeftClick)
    : ComponentSourceBase (data, watched),
      broadcaster (&owner),
      stateFunction (owner.getScriptHost(), &owner, function, 2),
      itemTexts (std::move (items))
{
    for (const auto& component : watched)
    {
        // An earlier registration of this broadcaster on the component goes first, so that the
        // menu listener replaces it and does not stand beside it.
        component->removeMouseListener (&owner);
        component->addMouseListener (createMenuListener (owner, useLeftClick));
    }

    // Fetches the first answers now, so that texts and states are filled before a menu asks for
    // them.
    refresh();
}

ScriptBroadcaster::ContextMenuListener::~ContextMenuListener()
{
    for (const auto& component : components)
        if (auto* live = component.get())
            live->removeMouseListener (broadcaster.get());
}

// Puts three questions to the script function for each item, "active", "enabled" and "text", each
// with the item's index, so two items take six calls. The answers are gathered in local lists and
// swapped in at the end, so a reader sees the old set or the new one and never a mixture.
void ScriptBroadcaster::ContextMenuListener::refresh()
{
    juce::StringArray newTexts;
    std::vector<bool> newEnabled, newTicked;

    for (int i = 0; i < itemTexts.size(); ++i)
    {
        const auto ask = [&] (const char* what)
        {
            juce::var result;
            const juce::var arguments[] { what, i };

            // A missing function or a failed call answers undefined, which becomes unticked,
            // disabled and an empty text below.
            if (! stateFunction || stateFunction.callSynchronously (arguments, 2, &result).failed())
                return juce::var();

            return result;
        };

        newTicked.push_back ((bool) ask ("active"));
        newEnabled.push_back ((bool) ask ("enabled"));
        const auto text = ask ("text");
        newTexts.add (isDefined (text) ? text.toString() : juce::String());
    }

    // The lock covers just the swaps, so no script code runs while it is held. The guard is the
    // last local declared and so is released first; the old lists, now in the locals, are freed
    // after that.
    const std::scoped_lock guard (stateLock);
    texts.swapWith (newTexts);
    enabled.swap (newEnabled);
    ticked.swap (newTicked);
}

// Returns the items as given at construction, not the texts from the script function. Nothing here
// changes this list later, so it is read without the lock.
juce::StringArray ScriptBroadcaster::ContextMenuListener::getItems() const { return itemTexts; }

// An index without an answer gives the value false and not an empty string, the same reply that
// the menu callback gives when the source is gone.
juce::var ScriptBroadcaster::ContextMenuListener::getText (int index) const
{
    const std::scoped_lock guard (stateLock);
    return juce::isPositiveAndBelow (index, texts.size()) ? juce::var (texts[index]) : juce::var (false);
}

// An index outside the last answers counts as disabled, and in isTicked as unticked.
bool ScriptBroadcaster::ContextMenuListener::isEnabled (int index) const
{
    const std::scoped_lock guard (stateLock);
    return juce::isPositiveAndBelow (index, (int) enabled.size()) && enabled[(size_t) index];
}

bool ScriptBroadcaster::ContextMenuListener::isTicked (int index) const
{
    const std::scoped_lock guard (stateLock);
    return juce::isPositiveAndBelow (index, (int) ticked.size()) && ticked[(size_t) index];
}

ScriptComponent::MouseListenerData ScriptBroadcaster::ContextMenuListener::createMenuListener (ScriptBroadcaster& owner, bool useLeftClick)
{
    const WeakBroadcaster weak (&owner);
    // The callbacks look the menu source up each time they run and hold no pointer to it, because
    // the components keep them and the source may be removed. The lookup also has to be late
    // because this data is created in the source's constructor, before the broadcaster has the
    // source in its list.
    const auto firstMenu = [weak]() -> ContextMenuListener*
    {
        auto* b = weak.get();
        return b != nullptr ? b->findSource<ContextMenuListener>() : nullptr;
    };

    ScriptComponent::MouseListenerData listener;
    listener.callable = &owner;
    listener.callbackLevel = 1;
    listener.tickedFunction = [firstMenu] (int index)
    {
        auto* menu = firstMenu();
        return menu != nullptr && menu->isTicked (index);
    };
    listener.enabledFunction = [firstMenu] (int index)
    {
        auto* menu = firstMenu();
        return menu != nullptr && menu->isEnabled (index);
    };
    listener.textFunction = [firstMenu] (int index)
    {
        auto* menu = firstMenu();
        return menu != nullptr ? menu->getText (index) : juce::var (false);
    };
    listener.itemsFunction = [firstMenu]
    {
        auto* menu = firstMenu();
        return menu != nullptr ? menu->getItems() : juce::StringArray();
    };
    listener.popupModifiers = useLeftClick ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys::rightButtonModifier;
    listener.delay = 60;
    return listener;
}

void ScriptBroadcaster::attachToContextMenu (const juce::var& componentIds, const juce::var& stateFunction, const juce::var& itemList,
                                             const juce::var& data, const juce::var& useLeftClick)
{
    if (getNumArguments() != 2)
        reportSoftError ("If you want to attach a broadcaster to context menu events, it needs to parameters (component, menuItemIndex)");

    // The item list may be an array or one single text, which then makes a menu of one item.
    auto source = std::make_unique<ContextMenuListener> (*this, data, getComponentList (componentIds), stateFunction,
                                                         toStringList (itemList), (bool) useLeftClick);
    queueEnabled = true;
    addSource (std::move (source));
}

//==============================================================================
ScriptBroadcaster::RadioGroupListener::RadioGroupListener (ScriptBroadcaster& owner, const juce::var& data, int groupIndex)
    : ComponentSourceBase (data, {}), radioGroup (groupIndex), broadcaster (&owner)
{
    auto* content = owner.getContent();

    // Collects the buttons of the group in the order of the content; a button's position in this
    // list is the index that gets broadcast. Without a content object the loop does not run and
    // the group stays empty.
    for (int i = 0; content != nullptr && i < content->getNumComponents(); ++i)
    {
        const auto component = content->getComponentAt (i);

        if (component == nullptr || ! component->hasProperty ("radioGroup")
            || (int) component->getScriptObjectProperty ("radioGroup") != groupIndex)
            continue;

        components.emplace_back (component.get());

        // The button was added just before, so its index is the size minus one: if the third match
        // is on, the index is 2. With several buttons on, the last one counts.
        if ((bool) component->getValue())
            currentIndex = (int) components.size() - 1;
    }

    // Registration waits until the whole group is collected and the current index has been read
    // from the buttons.
    for (const auto& button : components)
        button->setValueListener (&owner, false);

    // With no button on, the broadcaster's first default value is taken as the index, if it has
    // one; otherwise the index stays -1.
    if (currentIndex == -1 && isDefined (owner.getDefaultValues()[0]))
        currentIndex = (int) owner.getDefaultValues()[0];
}

ScriptBroadcaster::RadioGroupListener::~RadioGroupListener()
{
    // The buttons forget the broadcaster as their value listener: else a removed group would go on sending.
    for (const auto& component : components)
        if (auto* live = component.get(); live != nullptr && live->getValueListener() == broadcaster.get())
            live->setValueListener (nullptr, false);
}

// Null is ruled out first, because an entry whose component is gone also yields null and would
// otherwise match.
int ScriptBroadcaster::RadioGroupListener::indexOf (const ScriptComponent* button) const
{
    for (size_t i = 0; i < components.size(); ++i)
        if (button != nullptr && components[i].get() == button)
            return (int) i;

    return -1;
}

// Reads the state from the buttons again and does not rely on the stored index. The first button
// that is on wins and is sent as a single argument; with none on, the target is not called and the
// replay still succeeds.
juce::Result ScriptBroadcaster::RadioGroupListener::replayToTarget (TargetBase& target)
{
    currentIndex = -1;

    for (size_t i = 0; i < components.size(); ++i)
    {
        if (auto* button = components[i].get(); button != nullptr && (bool) button->getValue())
        {
            currentIndex = (int) i;
            break;
        }
    }

    return currentIndex != -1 ? target.callSync ({ currentIndex.load() }) : juce::Result::ok();
}

// Brings the buttons in line with a delivered index, which is the way from the broadcaster back to
// the components. Empty values are read as index 0.
void ScriptBroadcaster::RadioGroupListener::followDelivery (const Values& values)
{
    const auto index = values.isEmpty() ? 0 : (int) values[0];

    // The exchange stores the new index and fetches the old one in a single step. A delivery that
    // repeats the index ends here, so the buttons are not set a second time.
    if (currentIndex.exchange (index) == index)
        return;

    // Each button gets a value, so the one that was on goes off: index 2 of four gives false,
    // false, true, false. An index of -1 or past the end switches them all off.
    for (size_t i = 0; i < components.size(); ++i)
        if (auto* button = components[i].get())
            button->setValue ((int) i == index);
}

void ScriptBroadcaster::attachToRadioGroup (int radioGroupIndex, const juce::var& data)
{
    if (radioGroupIndex == 0)
        reportSoftError ("illegal radio group index " + juce::String (radioGroupIndex));

    auto source = std::make_unique<RadioGroupListener> (*this, data, radioGroupIndex);

    // The constructor does the search for buttons, so an empty group shows only after the source
    // is built.
    if (source->components.empty())
        reportSoftError ("No buttons with radio group " + juce::String (radioGroupIndex) + " found");

    addSource (std::move (source));
}
} // namespace vexa::ScriptingObjects
