/*
 * Declares the items that a broadcaster works with: targets, which receive a list of values
 * through callSync(), and sources, which watch something and can describe its present state. A
 * source brings a target up to date through replayToTarget(), and gives the same state as numbered
 * lists through getInitialCallCount() and getInitialArguments(). Sources of passing events, such
 * as mouse clicks, have nothing to repeat and report success. The fields below refer to
 * broadcasters, components and modules by weak reference, so code that uses them must expect null.
 */
#pragma once

#include "base/dispatch/ProcessorSource.h"
#include "base/valuetree/Listeners.h"
#include "core/processors/Processor.h"
#include "data/ComplexDataUIUpdaterBase.h"
#include "data/ExternalData.h"
#include "scripting/broadcaster/ScriptBroadcaster.h"
#include "scripting/content/ScriptComponent.h"

// The sources and targets of a broadcaster. Each kind is one class; what they share is in ScriptBroadcaster.h.
namespace vexa::ScriptingObjects
{
using ComponentPtr = juce::ReferenceCountedObjectPtr<ScriptComponent>;
using WeakComponent = juce::WeakReference<ScriptComponent>;
using WeakBroadcaster = juce::WeakReference<ScriptBroadcaster>;

/** The components as script values: one of them alone, or an array. */
juce::var toComponentValue (const std::vector<ComponentPtr>&, bool singleAsItself);

//==============================================================================
// Targets

struct ScriptBroadcaster::ScriptTarget final : TargetBase
{
    ScriptTarget (ScriptBroadcaster&, const juce::var& object, const juce::var& metadata, const juce::var& function);

    juce::Identifier getItemKind() const override { return "Script Callback"; }
    juce::Array<juce::var> createChildArray() const override;
    juce::Result callSync (const Values&) override;

    // Does not guarantee that the function still exists when a message comes, which is the case
    // that functionGone answers.
    WeakCallbackHolder callback;

    /** Made beforehand, so that a delivery on the audio thread reports it without allocating. */
    const juce::Result functionGone = juce::Result::fail ("function not found");
};

/** Calls a script function once, after a delay, on the scripting thread. Deleted on the message thread only, so that it
    never goes while its timer fires.
*/
struct ScriptBroadcaster::DelayedFunction final : private juce::Timer
{
    // The arguments are taken by value and kept const, so the function gets the list that was
    // handed over here, not the one that the broadcaster holds when the delay ends.
    DelayedFunction (ScriptBroadcaster&, const juce::var& function, Values arguments, int delayInMilliseconds, const juce::var& thisObject);
    ~DelayedFunction() override;

    /** Stops it for good, and deletes it where that is safe. */
    static void retire (std::unique_ptr<DelayedFunction>);

    bool isPending() const { return isTimerRunning(); }

    /** Set before it goes, so that a callback already under way does nothing. */
    std::atomic<bool> stopped { false };

private:
    void timerCallback() override;

    const Values arguments;
    WeakCallbackHolder callback;
    WeakBroadcaster broadcaster;
};

// A target that answers a message with a DelayedFunction instead of calling at once. There is room
// for one pending call, so calls don't pile up behind each other while a delay runs.
struct ScriptBroadcaster::DelayedItem final : TargetBase
{
    DelayedItem (ScriptBroadcaster&, int delayInMilliseconds, const juce::var& object, const juce::var& metadata,
                 const juce::var& function);
    // A pending call can't just be left to its unique_ptr, which would delete it on whatever
    // thread the item goes. It may be deleted on the message thread only, and
    // DelayedFunction::retire() sees to that.
    ~DelayedItem() override;

    juce::Identifier getItemKind() const override { return "Delayed Callback"; }
    juce::Result callSync (const Values&) override;

    /** Whether a call waits for its delay. Any thread. */
    bool hasPendingCall() const;

    const int delay;
    // Kept as a plain value, because each DelayedFunction is given the function and has a holder
    // of its own.
    const juce::var function;
    WeakBroadcaster broadcaster;

private:
    // Guards pending, which one thread may be replacing for a new message while another asks
    // hasPendingCall(). It is mutable because that question is const.
    mutable std::mutex lock;
    std::unique_ptr<DelayedFunction> pending;
};

/** Lives on the source broadcaster, and sends to the destination. */
struct ScriptBroadcaster::OtherBroadcasterTarget final : TargetBase
{
    OtherBroadcasterTarget (ScriptBroadcaster& source, ScriptBroadcaster& destination, const juce::var& transformFunction, bool isSync);

    juce::Identifier getItemKind() const override { return "Other Broadcaster"; }
    juce::Result callSync (const Values&) override;

    const bool synchronous;
    // Weak on both sides: two broadcasters that forward to each other don't keep each other alive,
    // and either may go first.
    WeakBroadcaster source, destination;
    WeakCallbackHolder transform;
};

/** Sets the value of its components. */
struct ScriptBroadcaster::ComponentValueItem final : TargetBase
{
    ComponentValueItem (ScriptBroadcaster&, const juce::var& components, const juce::var& metadata, const juce::var& function);

    juce::Identifier getItemKind() const override { return "ComponentValue"; }
    juce::Result callSync (const Values&) override;

    WeakCallbackHolder valueFunction;
};

// Refreshes components in one way, chosen when the item is made. The script names that way as
// text, and the const mode holds it as an enum, so that a delivery needs no string comparison.
struct ScriptBroadcaster::ComponentRefreshItem final : TargetBase
{
    enum class Mode
    {
        repaint = 0,
        changed,
        updateValueFromProcessorConnection,
        loseFocus,
        resetValueToDefault,
        none
    };

    /** The time of a component's last refresh, for the display. */
    struct RefCountedTime : juce::ReferenceCountedObject
    {
        // Atomic, since the refresh that writes it and the display that reads it may be on
        // different threads.
        std::atomic<juce::uint32> lastTime { 0 };
    };

    ComponentRefreshItem (ScriptBroadcaster&, const juce::var& components, const juce::String& refreshType, const juce::var& metadata);

    juce::Identifier getItemKind() const override { return "ComponentRefreshItem"; }
    juce::Array<juce::var> createChildArray() const override;
    juce::Result callSync (const Values&) override;

    static Mode getModeFromText (const juce::String&);

    const juce::String refreshType;
    const Mode mode;
    // The entries are reference-counted, so a script value in a child array can hold one even
    // after the item has gone.
    juce::ReferenceCountedArray<RefCountedTime> times;
};

struct ScriptBroadcaster::ComponentPropertyItem final : TargetBase
{
    ComponentPropertyItem (ScriptBroadcaster&, const juce::var& components, const juce::Array<juce::Identifier>& properties,
                           const juce::var& metadata, const juce::var& function);

    juce::Identifier getItemKind() const override { return "ComponentProperties"; }
    juce::Array<juce::var> createChildArray() const override;
    juce::Result callSync (const Values&) override;

    // Fixed at construction, so deliveries and the display can read it without a lock.
    const juce::Array<juce::Identifier> properties;
    WeakCallbackHolder valueFunction;
};

//==============================================================================
// Sources

/** What the component sources share: the components, and a list of messages for each. */
struct ComponentSourceBase : ScriptBroadcaster::ListenerBase
{
    // Takes strong pointers but keeps weak ones: the components are sure to exist during
    // construction, and afterwards the source does not keep them alive.
    ComponentSourceBase (const juce::var& metadata, std::vector<ComponentPtr> watched);

    juce::Array<juce::var> createChildArray() const override;
    juce::Result replayToTarget (ScriptBroadcaster::TargetBase&) override;
    // Derived from getStateLists(), so a subclass with two lists answers 2 without overriding
    // this, and one that leaves the default answers 0. The lists are built anew for each question.
    // Not for use in this class's constructor, where a virtual call would not reach the subclass
    // yet.
    int getInitialCallCount() const override { return (int) getStateLists().size(); }
    ScriptBroadcaster::Values getInitialArguments (int index) const override;

    /** The lists that describe the current state, in order. */
    virtual std::vector<ScriptBroadcaster::Values> getStateLists() const { return {}; }

    // An entry turns null when its component is deleted, but is not removed by that, so the
    // positions of the others stay the same.
    std::vector<WeakComponent> components;
};

struct ScriptBroadcaster::ComponentValueListener final : ComponentSourceBase
{
    ComponentValueListener (ScriptBroadcaster&, const juce::var& metadata, std::vector<ComponentPtr>);
    ~ComponentValueListener() override;

    juce::Identifier getItemKind() const override { return "ComponentValue"; }
    std::vector<Values> getStateLists() const override;

    WeakBroadcaster broadcaster;
};

// Reports whether components can be seen, which depends on their parents too: a visible button in
// a hidden panel gives its id and false. Showing or hiding the panel therefore changes the state
// of what is inside it, even though no property of the button has changed.
struct ScriptBroadcaster::ComponentVisibilityListener final : ComponentSourceBase
{
    ComponentVisibilityListener (ScriptBroadcaster&, const juce::var& metadata, std::vector<ComponentPtr>);

    juce::Identifier getItemKind() const override { return "ComponentVisibility"; }
    std::vector<Values> getStateLists() const override;

    /** The "id", and whether the component and every component above it is visible. */
    static Values getVisibility (const juce::ValueTree& componentNode);

    // The source declares no destructor, so the watch ends when this vector is destroyed. That
    // happens before the base class lets go of the components.
    std::vector<std::unique_ptr<valuetree::RecursivePropertyListener>> listeners;
};

// Watches one set of properties on all of its components; a script that needs different properties
// for different components attaches more than one source.
struct ScriptBroadcaster::ComponentPropertyListener final : ComponentSourceBase
{
    ComponentPropertyListener (ScriptBroadcaster&, const juce::var& metadata, std::vector<ComponentPtr>,
                               juce::Array<juce::Identifier> properties);

    juce::Identifier getItemKind() const override { return "ComponentProperties"; }
    juce::Array<juce::var> createChildArray() const override;
    std::vector<Values> getStateLists() const override;

    const juce::Array<juce::Identifier> properties;
    juce::String illegalId;
    std::vector<std::unique_ptr<valuetree::PropertyListener>> listeners;
};

// A mouse event leaves no state behind, so both ways of asking for one are overridden: replaying
// succeeds without calling the target, and there are no initial lists.
struct ScriptBroadcaster::MouseEventListener final : ComponentSourceBase
{
    MouseEventListener (ScriptBroadcaster&, const juce::var& metadata, std::vector<ComponentPtr>, int callbackLevel);
    ~MouseEventListener() override;

    juce::Identifier getItemKind() const override { return "MouseEvents"; }
    juce::Result replayToTarget (TargetBase&) override { return juce::Result::ok(); }
    int getInitialCallCount() const override { return 0; }

    WeakBroadcaster broadcaster;
};

// A context menu as a source. Its texts and its enabled and ticked states come from a script
// function, which refresh() asks ahead of time. The getters read only what was stored then, so
// showing the menu need not run a script. Like mouse events, it has no state to replay to a
// target.
struct ScriptBroadcaster::ContextMenuListener final : ComponentSourceBase
{
    ContextMenuListener (ScriptBroadcaster&, const juce::var& metadata, std::vector<ComponentPtr>, const juce::var& stateFunction,
                         juce::StringArray items, bool useLeftClick);
    ~ContextMenuListener() override;

    juce::Identifier getItemKind() const override { return "ContextMenu"; }
    juce::Array<juce::var> createChildArray() const override { return {}; }
    juce::Result replayToTarget (TargetBase&) override { return juce::Result::ok(); }
    int getInitialCallCount() const override { return 0; }
    // A message may change what the state function looks at, so the function is asked again with
    // each delivery, whatever the values are.
    void followDelivery (const Values&) override { refresh(); }

    /** Asks the state function about every item, on the calling thread. */
    void refresh();

    /** What the menu shows; these read what the last refresh stored. */
    juce::StringArray getItems() const;
    juce::var getText (int index) const;
    bool isEnabled (int index) const;
    bool isTicked (int index) const;

    /** The four functions that a component calls, which ask the broadcaster's first menu source. */
    static ScriptComponent::MouseListenerData createMenuListener (ScriptBroadcaster&, bool useLeftClick);

    WeakBroadcaster broadcaster;
    WeakCallbackHolder stateFunction;
    // The items as they were given, never changed afterwards. What the menu shows for them is in
    // texts, which a refresh renews.
    const juce::StringArray itemTexts;

private:
    // Guards the three containers below, which a refresh replaces on its calling thread while the
    // menu may be reading on another. Even separate entries need it: std::vector<bool> packs its
    // flags into shared words, so writing one can disturb its neighbour.
    mutable std::mutex stateLock;
    juce::StringArray texts;
    std::vector<bool> enabled, ticked;
};

struct ScriptBroadcaster::RadioGroupListener final : ComponentSourceBase
{
    RadioGroupListener (ScriptBroadcaster&, const juce::var& metadata, int groupIndex);
    ~RadioGroupListener() override;

    juce::Identifier getItemKind() const override { return "RadioGroup"; }
    juce::Result replayToTarget (TargetBase&) override;
    // One list with one number, whatever the size of the group: {2} when the third button is on,
    // and {-1} as long as no button is known to be on. A new target is thus told about an empty
    // selection too.
    std::vector<Values> getStateLists() const override { return { { currentIndex.load() } }; }
    void followDelivery (const Values&) override;

    /** The position of the button among the group's, or -1. */
    int indexOf (const ScriptComponent*) const;

    const int radioGroup;
    std::atomic<int> currentIndex { -1 };
    WeakBroadcaster broadcaster;
};

// Watches parameters of several modules, with one ProcessorListener for each. This class needs no
// destructor, because each of those ends its own watch when it is deleted.
struct ScriptBroadcaster::ModuleParameterListener final : ListenerBase
{
    // What can be watched besides the parameters with an index. The watch on a module holds a
    // single one of these, so bypassed and intensity together take two sources.
    enum class Special
    {
        none,
        bypassed,
        enabled,
        intensity
    };

    /** The watch on one module. */
    struct ProcessorListener
    {
        ProcessorListener (ScriptBroadcaster&, Processor&, juce::Array<int> indexes, Special, bool idsAreNumbers);
        ~ProcessorListener();

        Values getSpecialList() const;
        Values getList (int position, bool asSent) const;
        // The special value counts as one list more. Indexes {0, 3} with none give 0 + 2 = 2, and
        // bypassed without any indexes gives 1 + 0 = 1.
        int getNumLists() const { return (special != Special::none ? 1 : 0) + parameterIndexes.size(); }

        void send (const juce::var& parameter, double value) const;

        WeakBroadcaster broadcaster;
        juce::WeakReference<Processor> module;
        // A copy, so that the name is still there when the module has gone and its weak reference
        // is null.
        const juce::String moduleId;
        const juce::Array<int> parameterIndexes;
        // An atomic can be neither copied nor moved, so the vector must get its full size when it
        // is constructed and can't grow later.
        std::vector<std::atomic<float>> lastValues;
        juce::Array<juce::var> parameterIds;
        const Special special;

        // These two are declared after the values and the ids, and so are destroyed before them:
        // no notice can arrive when those are already gone.
        dispatch::library::ProcessorHandler::AttributeListener attributeListener;
        dispatch::library::ProcessorHandler::BypassListener bypassListener;

        JUCE_DECLARE_WEAK_REFERENCEABLE (ProcessorListener)
    };

    ModuleParameterListener (const juce::var& metadata);

    juce::Identifier getItemKind() const override { return "ModuleParameter"; }
    juce::Array<juce::var> createChildArray() const override;
    int getInitialCallCount() const override;
    Values getInitialArguments (int index) const override;
    juce::Result replayToTarget (TargetBase&) override;

    static juce::String getSpecialName (Special);

    // Held by pointer so that each watch stays at one address for life, as weak references to it
    // require.
    std::vector<std::unique_ptr<ProcessorListener>> listeners;
};

struct ScriptBroadcaster::RoutingMatrixListener final : ListenerBase
{
    struct MatrixListener;

    RoutingMatrixListener (ScriptBroadcaster&, const juce::var& metadata, const juce::Array<Processor*>&);
    // Must be defined where MatrixListener is complete. It is only declared in this header, and a
    // unique_ptr can't delete an incomplete type.
    ~RoutingMatrixListener() override;

    juce::Identifier getItemKind() const override { return "RoutingMatrix"; }
    juce::Array<juce::var> createChildArray() const override;
    int getInitialCallCount() const override { return (int) matrices.size(); }
    Values getInitialArguments (int index) const override;
    juce::Result replayToTarget (TargetBase&) override;

    std::vector<std::unique_ptr<MatrixListener>> matrices;
};

// Events of an equaliser, such as a band being added, are not kept as state, so replaying to a
// target succeeds without a call.
struct ScriptBroadcaster::EqListener final : ListenerBase
{
    EqListener (ScriptBroadcaster&, const juce::var& metadata, const juce::Array<Processor*>& eqs, juce::StringArray eventTypes);
    ~EqListener() override;

    juce::Identifier getItemKind() const override { return "EqListener"; }
    juce::Array<juce::var> createChildArray() const override;
    juce::Result replayToTarget (TargetBase&) override { return juce::Result::ok(); }

    static juce::StringArray getEventTypes() { return { "BandAdded", "BandRemoved", "BandSelected", "FFTEnabled" }; }

    WeakBroadcaster broadcaster;
    std::vector<juce::WeakReference<Processor>> eqs;
    const juce::StringArray eventTypes;
};

struct ScriptBroadcaster::ProcessingSpecSource final : ListenerBase
{
    ProcessingSpecSource (ScriptBroadcaster&, const juce::var& metadata);
    ~ProcessingSpecSource() override;

    juce::Identifier getItemKind() const override { return "ProcessingSpecs"; }
    /** One entry: the list of the sample rate and the block size. */
    juce::Array<juce::var> createChildArray() const override { return { juce::var (getCurrentList()) }; }
    // The list is a copy, so the target, which may run a script, is called without the lock.
    juce::Result replayToTarget (TargetBase& target) override { return target.callSync (getCurrentList()); }

    Values getCurrentList() const;

    WeakBroadcaster broadcaster;
    juce::WeakReference<MainController> controller;

private:
    // Guards currentList as a whole, so that a reader gets a sample rate and a block size that
    // belong together, such as 48000 and 512, and not one old and one new.
    mutable std::mutex lock;
    Values currentList;
};

struct ScriptBroadcaster::ComplexDataListener final : ListenerBase
{
    struct Item;

    ComplexDataListener (ScriptBroadcaster&, const juce::var& metadata, const juce::Identifier& kind, plyx::ExternalData::DataType,
                         bool isDisplay, const juce::Array<Processor*>&, const juce::Array<int>& indexes);
    // Like the routing source's destructor, this needs the full definition of the nested type,
    // here Item.
    ~ComplexDataListener() override;

    // Given at construction and not fixed, because one class serves several types of data.
    juce::Identifier getItemKind() const override { return kind; }
    juce::Array<juce::var> createChildArray() const override;
    int getInitialCallCount() const override { return (int) items.size(); }
    Values getInitialArguments (int index) const override;
    juce::Result replayToTarget (TargetBase&) override;

    const juce::Identifier kind;
    std::vector<std::unique_ptr<Item>> items;
};

// Watches nothing by itself: it collects the places in scripts that call the broadcaster, for
// display. Each place is added once, so a loop that sends a hundred messages from one line leaves
// one entry. There is no value to replay.
struct ScriptBroadcaster::ScriptCallListener final : ListenerBase
{
    // One such place. Reference-counted, so that the display can hold on to it as a script value
    // while the list goes on changing.
    struct ScriptCallItem : juce::ReferenceCountedObject
    {
        juce::Identifier id;
        juce::String location;
        int position = 0;
        juce::WeakReference<Processor> module;
    };

    ScriptCallListener();

    juce::Identifier getItemKind() const override { return "ScriptFunctionCalls"; }
    juce::Array<juce::var> createChildArray() const override;
    juce::Result replayToTarget (TargetBase&) override { return juce::Result::ok(); }

    /** False if that place is known already. */
    bool addCall (const juce::Identifier& id, const Location&, Processor* module);

    // Guards calls, as scripts may add a place on one thread while the display lists them on
    // another.
    mutable std::mutex lock;
    juce::ReferenceCountedArray<ScriptCallItem> calls;
};

// Ties a broadcaster to a callback of some other script object. The callback's id serves as the
// item's kind too, so the display shows which callback it is. The object is held weakly and may go
// before the source does.
struct ScriptBroadcaster::DebugableObjectListener final : ListenerBase
{
    DebugableObjectListener (ScriptBroadcaster&, DebugableObjectBase* object, const juce::Identifier& callbackId);

    juce::Identifier getItemKind() const override { return callbackId; }
    juce::Array<juce::var> createChildArray() const override;
    juce::Result replayToTarget (TargetBase&) override;

    juce::WeakReference<DebugableObjectBase> object;
    const juce::Identifier callbackId;
    WeakBroadcaster broadcaster;
};

// Sits on the receiving broadcaster and only describes where its messages come from. The sending
// is done by an OtherBroadcasterTarget on each of the others.
struct ScriptBroadcaster::OtherBroadcasterListener final : ListenerBase
{
    /** The forwarding targets are the other broadcasters' own: they stay when this source goes. */
    OtherBroadcasterListener (const juce::var& metadata, const juce::Array<ScriptBroadcaster*>&);

    juce::Identifier getItemKind() const override { return "BroadcasterSource"; }
    juce::Array<juce::var> createChildArray() const override;
    // Counts every attached broadcaster, even one that has gone meanwhile, since its entry turns
    // null but stays. getInitialArguments() can thus be asked about a null entry.
    int getInitialCallCount() const override { return (int) others.size(); }
    Values getInitialArguments (int index) const override;
    juce::Result replayToTarget (TargetBase&) override { return juce::Result::ok(); }

    std::vector<WeakBroadcaster> others;
};
} // namespace vexa::ScriptingObjects
