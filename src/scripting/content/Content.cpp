/*
 * Turns a layout tree into the components of a scripted interface, and keeps the two in step while
 * a script adds to them. addComponent() finds or appends a node and createComponent() builds from
 * it; rebuildComponents() saves the values, drops the list and builds it again from the same
 * nodes. Dropped components go through retireComponents(), which keeps them until no script holds
 * them and lets them die on the message thread. The component list has a short lock for readers on
 * other threads, whereas the tree has none, so one thread at a time may change it.
 */
#include "scripting/content/Content.h"

#include "base/valuetree/Conversions.h"
#include "base/valuetree/Walks.h"
#include "core/controller/MainController.h"
#include "scripting/content/ProcessorWithScriptingContent.h"
#include "scripting/content/ScriptComponentEditBroadcaster.h"
#include "scripting/content/components/ScriptAudioWaveform.h"
#include "scripting/content/components/ScriptButton.h"
#include "scripting/content/components/ScriptComboBox.h"
#include "scripting/content/components/ScriptFloatingTile.h"
#include "scripting/content/components/ScriptImage.h"
#include "scripting/content/components/ScriptLabel.h"
#include "scripting/content/components/ScriptPanel.h"
#include "scripting/content/components/ScriptSlider.h"
#include "scripting/content/components/ScriptSliderPack.h"
#include "scripting/content/components/ScriptTable.h"
#include "scripting/content/components/ScriptWebView.h"
#include "scripting/content/components/ScriptedViewport.h"
#include "scripting/language/runtime/NativeCall.h"

namespace vexa
{
namespace
{
/** Keeps components that a script may still hold after their content has gone, until nothing else does, so that they
    die on the message thread, where the views reach them. Those still held at shutdown are let go then.
*/
class RetiredComponents final : private juce::Timer, private juce::DeletedAtShutdown
{
public:
    /** Any thread. */
    static void releaseOnMessageThread (ScriptComponent::List components)
    {
        if (! juce::MessageManager::existsAndIsCurrentThread())
            return (void) juce::MessageManager::callAsync ([held = std::move (components)]() mutable
                                                           { releaseOnMessageThread (std::move (held)); });

        // The new object belongs to itself: timerCallback() deletes it once its list is empty, or
        // else the shutdown does.
        if (releaseUnheld (components))
            new RetiredComponents (std::move (components));
    }

private:
    explicit RetiredComponents (ScriptComponent::List components) : held (std::move (components)) { startTimer (50); }

    /** True if any is left. */
    static bool releaseUnheld (ScriptComponent::List& components)
    {
        // A count of 1 is this list's own reference. A component that a script variable holds too
        // has 2, and stays for a later look.
        std::erase_if (components, [] (const auto& component) { return component->getReferenceCount() == 1; });
        return ! components.empty();
    }

    void timerCallback() override
    {
        if (! releaseUnheld (held))
            delete this;
    }

    ScriptComponent::List held;
};

// Ties the name of a type in the layout to the script method that adds it and to the function that
// makes it.
struct ComponentType
{
    const char *name, *addMethod;
    ScriptComponent* (*create) (Content&, const juce::ValueTree&);
};

template <typename Type>
constexpr ComponentType describe (const char* addMethod)
{
    // The lambda captures nothing, so it converts to the plain function pointer that a constexpr
    // table can hold.
    return { Type::typeName, addMethod,
             [] (Content& content, const juce::ValueTree& node) -> ScriptComponent* { return new Type (content, node); } };
}

// A new type needs a row here: the constructor's script methods, the walk over the layout and
// createComponent() all work from this table, and a node whose type is not in it is skipped along
// with its children.
constexpr ComponentType componentTypes[] = {
    describe<ScriptButton> ("addButton"),
    describe<ScriptSlider> ("addKnob"),
    describe<ScriptLabel> ("addLabel"),
    describe<ScriptComboBox> ("addComboBox"),
    describe<ScriptTable> ("addTable"),
    describe<ScriptImage> ("addImage"),
    describe<ScriptedViewport> ("addViewport"),
    describe<ScriptPanel> ("addPanel"),
    describe<ScriptAudioWaveform> ("addAudioWaveform"),
    describe<ScriptSliderPack> ("addSliderPack"),
    describe<ScriptFloatingTile> ("addFloatingTile"),
    describe<ScriptWebView> ("addWebView"),
};

const ComponentType* findType (const juce::String& name)
{
    for (const auto& type : componentTypes)
        if (name == type.name)
            return &type;

    return nullptr;
}

/** Parents first. Nothing below a node of an unknown type is taken. */
void collectComponentNodes (const juce::ValueTree& node, std::vector<juce::ValueTree>& found)
{
    // The root, and any other node that is no Component, is not taken itself, but its children are
    // still searched.
    if (node.hasType ("Component"))
    {
        if (findType (node["type"]) == nullptr)
            return;

        found.push_back (node);
    }

    for (const auto& child : node)
        collectComponentNodes (child, found);
}
} // namespace

// A ValueTree shares its data, so nodes that are added later also appear in the tree that the
// caller passed. Components come with a later rebuild or addComponent().
Content::Content (ProcessorWithScriptingContent& processor, ScriptHost* scriptHost, const juce::ValueTree& layout)
    : ScriptingObject (scriptHost),
      SimpleTimer (processor.asProcessor().getMainController()->getGlobalUIUpdater(), false),
      owner (&processor),
      controller (processor.asProcessor().getMainController()),
      layoutTree (layout.isValid() ? layout : juce::ValueTree ("ContentProperties"))
{
    for (const auto& type : componentTypes)
    {
        // The captured reference is to a row of a static table, so it outlives both this loop and
        // the method.
        setMethod (type.addMethod,
                   [&type] (const juce::var::NativeFunctionArgs& args)
                   {
                       auto* content = objectAs<Content> (args.thisObject);
                       // An undefined name becomes a null identifier, which addComponent() turns
                       // down.
                       const auto id = isDefined (getArgument (args, 0)) ? toIdentifier (getArgument (args, 0)) : juce::Identifier();
                       return binding::toScript (
                           content ? content->addComponent (type.name, id, getArgument (args, 1), getArgument (args, 2)) : nullptr);
                   });
    }

    addApiMethods();

    // A script asks in its onInit, which may run on another thread before the timer has looked.
    if (juce::MessageManager::existsAndIsCurrentThread())
        updateDesktopState();
    else
        postToViews ([] (Content& self) { self.updateDesktopState(); });
}

Content::~Content()
{
    treeWatcher.reset();
    detachFromProcessor();

    // By now detachFromProcessor() has moved the last components to retired. No timer of this
    // object will look at them again, so a holder that does not need the content takes them over.
    if (const std::scoped_lock guard (retiredLock); ! retired.empty())
        RetiredComponents::releaseOnMessageThread (std::exchange (retired, {}));
}

void Content::detachFromProcessor()
{
    // A second call ends here, such as the destructor's after the processor has already made its
    // own.
    if (getOwner() == nullptr)
        return;

    startOrStop (false);
    updateDispatcher.stopTimer();
    rebuildNotifier.cancelPendingUpdate();

    if (auto* editing = controller->getServices().find<ScriptComponentEditBroadcaster>())
        editing->clearSelection (false);

    dropComponents();
    owner = nullptr;
}

ContentFactories& Content::getFactories() const { return controller->getService<ContentFactories>(); }

std::vector<juce::Identifier> Content::getLayoutComponentIds() const
{
    std::vector<juce::ValueTree> nodes;
    // This has to stay the same walk as in rebuildComponents(), or the names would no longer match
    // the order and the choice of the components built.
    collectComponentNodes (layoutTree, nodes);

    std::vector<juce::Identifier> ids;

    for (const auto& node : nodes)
        ids.push_back (toIdentifier (node["id"]));

    return ids;
}

//==============================================================================
int Content::getNumComponents() const noexcept
{
    const std::scoped_lock guard (componentLock);
    return (int) components.size();
}

ScriptComponent::Ptr Content::getComponentAt (int index) const
{
    const std::scoped_lock guard (componentLock);
    // The cast turns a negative index into a huge one, so a single comparison rejects both ends.
    // getComponentByName() relies on this: an unknown name gives -1, and so null.
    return (size_t) index < components.size() ? components[(size_t) index] : nullptr;
}

int Content::getComponentIndex (const juce::Identifier& id) const noexcept
{
    const std::scoped_lock guard (componentLock);
    const auto found = std::find_if (components.begin(), components.end(), [&] (const auto& c) { return c->getName() == id; });
    return found != components.end() && id.isValid() ? (int) (found - components.begin()) : -1;
}

ScriptComponent::List Content::getComponents() const
{
    // Allocates outside the lock, which the audio thread shares.
    ScriptComponent::List copy;
    // The count is only a hint for the reserve, taken before the guard because getNumComponents()
    // uses the same lock. The list may change in between, and assign() copies whatever is there by
    // then.
    copy.reserve ((size_t) getNumComponents());

    const std::scoped_lock guard (componentLock);
    copy.assign (components.begin(), components.end());
    return copy;
}

// A name already in the list makes this a move. Otherwise the stored node wins over the arguments:
// with a node "A" at x 50, adding "A" at x 10 builds it at 50, while on an empty layout a node
// with x 10 is appended first.
ScriptComponent* Content::addComponent (const juce::String& type, const juce::Identifier& id, int x, int y)
{
    if (! componentCreationAllowed)
        reportSoftError ("Tried to add a component after onInit()");

    // A nameless component, or one of a content that has left its module, could never be one of the module's attributes.
    if (! componentCreationAllowed || id.isNull() || getOwner() == nullptr)
        return nullptr;

    // The raw pointer outlives the temporary Ptr because the list holds a reference of its own.
    auto* component = getComponentByName (id).get();

    // A node that a stored layout already holds for the name keeps its own position; a second node of the name would
    // become a second component at the next rebuild.
    if (component != nullptr)
        component->moveTo (x, y);
    else
    {
        auto node = findComponentTree (id);

        if (! node.isValid())
        {
            node = { "Component", { { "type", type }, { "id", id.toString() }, { "x", x }, { "y", y } } };
            // A rebuild reads nothing but the tree, so a component without a node in it would
            // vanish then. With no undo manager, the addition is not a step that the user can
            // undo.
            layoutTree.appendChild (node, nullptr);
        }

        if ((component = createComponent (node)) == nullptr)
            return nullptr;

        updateParameterSlots();

        if (const auto saved = getOwner()->getSavedControl (id); saved.isValid())
            component->restoreFromValueTree (saved);
    }

    // A component of a stored layout is made before the script runs, which then takes it with its own call.
    component->setLocation (script::ScopedNativeCall::getCallerLocation());
    // If the stored node is of another type, its component has been made and stays in the list,
    // but the caller gets null.
    return component->getObjectName().toString() == type ? component : nullptr;
}

ScriptComponent* Content::createComponent (const juce::ValueTree& node)
{
    const auto* type = findType (node["type"]);

    if (type == nullptr)
        return nullptr;

    // create() returns a plain pointer, so the Ptr takes ownership at once. After the return it is
    // the reference in the list that keeps the component alive.
    const ScriptComponent::Ptr component = type->create (*this, node);

    {
        const std::scoped_lock guard (componentLock);
        components.push_back (component);
    }

    const juce::var stored (new PlainObject);

    // The nesting in the tree supplies the parent's name first. The node's own properties follow,
    // so a parentComponent stored on the node itself replaces it.
    if (const auto parent = node.getParent(); parent.hasType ("Component"))
        stored.getDynamicObject()->setProperty ("parentComponent", parent["id"]);

    for (int i = 0; i < node.getNumProperties(); ++i)
        stored.getDynamicObject()->setProperty (node.getPropertyName (i), node[node.getPropertyName (i)]);

    component->setPropertiesFromJSON (stored, false);
    return component.get();
}

// The owner is used without a test, so callers have to check it first, as addComponent() and
// rebuildComponents() do.
void Content::updateParameterSlots() { getOwner()->asProcessor().updateParameterSlots(); }

//==============================================================================
void Content::setContentProperties (const juce::ValueTree& layout, bool createComponents)
{
    // The components stop following the old tree before it is replaced.
    dropComponents();
    treeWatcher.reset();
    layoutTree = layout.isValid() ? layout : juce::ValueTree ("ContentProperties");
    // The previous watcher was made for the old tree, so the new one needs its own.
    treeWatcher = makeTreeWatcher();

    if (createComponents)
        rebuildComponents();
}

void Content::dropComponents()
{
    releaseComponentCallbacks();
    ScriptComponent::List dropped;

    {
        const std::scoped_lock guard (componentLock);
        // Swapping keeps the lock to a moment, which matters as the audio thread shares it. The
        // slower work on the components follows outside.
        components.swap (dropped);
    }

    // A script may hold a component long after this, and it must not go on reacting to a layout
    // that it has left.
    for (const auto& component : dropped)
        component->stopFollowingLayout();

    retireComponents (std::move (dropped));
}

void Content::retireComponents (ScriptComponent::List dropped)
{
    if (dropped.empty())
        return;

    {
        const std::scoped_lock guard (retiredLock);
        // The pointers are moved, not copied. References left behind in dropped would raise the
        // counts, and releaseRetiredComponents() would take every one of these for held elsewhere.
        retired.insert (retired.end(), std::make_move_iterator (dropped.begin()), std::make_move_iterator (dropped.end()));
    }

    if (juce::MessageManager::existsAndIsCurrentThread())
        releaseRetiredComponents();
    else
        postToViews ([] (Content& self) { self.releaseRetiredComponents(); });
}

void Content::releaseRetiredComponents()
{
    // Declared outside the locked scope, so that the components die after the lock is let go. A
    // destructor that retired further components would otherwise wait for its own thread.
    ScriptComponent::List released;
    bool isAnyHeld = false;

    {
        const std::scoped_lock guard (retiredLock);
        // Those still held move to the front: counts of 2, 1 and 3 become 2, 3 and 1, and the
        // result points at the 1, from where on everything is released.
        const auto heldElsewhere = std::stable_partition (retired.begin(), retired.end(),
                                                          [] (const auto& component) { return component->getReferenceCount() > 1; });
        released.assign (std::make_move_iterator (heldElsewhere), std::make_move_iterator (retired.end()));
        retired.erase (heldElsewhere, retired.end());
        isAnyHeld = ! retired.empty();
    }

    // The timer looks again for those that a script still holds.
    if (isAnyHeld && getOwner() != nullptr)
        startOrStop (true);
}

void Content::rebuildComponents()
{
    // A rebuild that is asked for in the middle of this one is ignored, not queued.
    if (isRebuilding || getOwner() == nullptr)
        return;

    const juce::ScopedValueSetter rebuilding (isRebuilding, true);
    // Has to come before dropComponents(), which empties the list that the values are read from.
    const auto values = exportAsValueTree();
    dropComponents();

    // Gathered first, since a stored parentComponent moves its node.
    std::vector<juce::ValueTree> nodes;
    collectComponentNodes (layoutTree, nodes);

    for (const auto& node : nodes)
        createComponent (node);

    for (const auto& component : getComponents())
    {
        // The exported values cover only components that are saved in presets, so for the others
        // there is nothing to put back.
        if (! component->getScriptObjectProperty (ScriptComponent::saveInPreset))
            continue;

        // A new component shows what its module has. Its default would overwrite that, and with a table or a file the module's too.
        if (const auto control = values.getChildWithProperty ("id", component->getName().toString()); control.isValid())
            component->restoreFromValueTree (control);
        else if (component->getConnectedProcessor() == nullptr)
            component->restoreDefaultValue();
    }

    updateParameterSlots();

    // Listeners expect the message thread. From any other, the notifier posts the call, and
    // several rebuilds before it arrives lead to one notification.
    if (juce::MessageManager::existsAndIsCurrentThread())
        notifyRebuildListeners();
    else
        rebuildNotifier.triggerAsyncUpdate();
}

void Content::notifyRebuildListeners()
{
    // A view that went without removing itself leaves here, so that no drag or desktop query waits for it.
    rebuildListeners.remove (nullptr);
    rebuildListeners.call ([] (RebuildListener& listener) { listener.contentWasRebuilt(); });

    if (auto* editing = controller->getServices().find<ScriptComponentEditBroadcaster>())
        editing->clearSelection();
}

juce::ValueTree Content::findComponentTree (const juce::Identifier& id) const
{
    juce::ValueTree found;

    valuetree::iterateTrees (layoutTree,
                             [&] (juce::ValueTree& node)
                             {
                                 // A node without an id reads as empty text, and so does a null
                                 // identifier. Without the test for validity, the two would match.
                                 if (id.isValid() && node["id"].toString() == id.toString())
                                     found = node;

                                 return found.isValid();
                             });

    return found;
}

void Content::replaceComponentTree (const juce::Identifier& id, const juce::var& description, juce::UndoManager* undoManager)
{
    const auto node = findComponentTree (id);

    // An id that is not found gives an invalid node, whose parent is invalid too, and the root has
    // no parent. In both cases nothing changes.
    if (auto parent = node.getParent(); parent.isValid() && description.getDynamicObject() != nullptr)
    {
        // Taken before the removal, so that the replacement gets the same place among its
        // siblings: a node at 2 is removed, and the new one is inserted at 2.
        const auto index = parent.indexOf (node);
        parent.removeChild (index, undoManager);
        parent.addChild (ValueTreeConversions::componentTreeFromJSON (description), index, undoManager);
    }
}

//==============================================================================
std::unique_ptr<ValueTreeUpdateWatcher> Content::makeTreeWatcher()
{
    // The listener base is private, so the conversion has to be made here, inside the class;
    // make_unique() has no access to it.
    return std::make_unique<ValueTreeUpdateWatcher> (layoutTree, static_cast<ValueTreeUpdateWatcher::Listener*> (this));
}

void Content::beginInitialization()
{
    componentCreationAllowed = true;
    // The nodes that onInit adds are not to be reported as changes of the layout.
    // endInitialization() starts a new watcher on the finished tree.
    treeWatcher.reset();

    const std::scoped_lock guard (callbackLock);
    // Otherwise guides and key functions that the new script no longer sets would live on from the
    // last run.
    visualGuides.clear();
    keyPressCallbacks.clear();
}

void Content::endInitialization()
{
    componentCreationAllowed = false;
    initialised = true;
    treeWatcher = makeTreeWatcher();
}

void Content::releaseComponentCallbacks()
{
    initialised = false;
    // The exchange empties popupPanels first, since references left there would make the panels
    // count as still held.
    retireComponents (std::exchange (popupPanels, {}));

    for (const auto& component : getComponents())
        component->releaseCallbacks();
}

void Content::suspendStateChanged (bool isSuspended)
{
    std::unique_lock guard (callbackLock);
    // Copied under the lock but called without it, so that whatever the call sets off can take
    // callbackLock again.
    const auto callback = suspendCallback;
    guard.unlock();

    callback.callWithBool (isSuspended);

    for (const auto& component : getComponents())
        if (auto* panel = dynamic_cast<ScriptPanel*> (component.get()))
            panel->suspendTimer (isSuspended);
}

void Content::addPanelPopup (ScriptComponent::Ptr panel, bool closeOthers)
{
    // Removing the panel first keeps it from being listed twice, and from being closed along with
    // the others when it is shown again.
    std::erase (popupPanels, panel);

    if (closeOthers)
    {
        // Only a ScriptPanel may be in this list, for the cast to a reference throws on anything
        // else.
        for (const auto& other : popupPanels)
            dynamic_cast<ScriptPanel&> (*other).closeAsPopup();

        retireComponents (std::exchange (popupPanels, {}));
    }

    popupPanels.push_back (std::move (panel));
}
} // namespace vexa
