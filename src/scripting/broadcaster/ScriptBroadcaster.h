#pragma once

#include "base/async/LambdaBroadcaster.h"
#include "base/threads/SpinReadWriteLock.h"
#include "scripting/language/objects/ObjectInterfaces.h"
#include "scripting/language/objects/WeakCallbackHolder.h"

#include <juce_events/juce_events.h>

namespace vexa
{
class Content;
class MainController;
class ScriptComponent;
} // namespace vexa

namespace vexa::ScriptingObjects
{
/** An event bus of a script: a fixed list of values that its sources change and its targets hear.

    Sources watch components, modules, complex data, the processing specs, the script and other broadcasters; targets are
    script functions (at once, delayed or on the audio thread in realtime mode), components and other broadcasters.
    A send is synchronous on the calling thread, or asynchronous: a task on the scripting thread, one for any number of
    sends unless the queue is on. Misuse never stops the script: it is a soft error, or a text on the error channel,
    which the broadcaster's display shows against the item.
*/
class ScriptBroadcaster final : public ConstScriptingObject,
                                public WeakCallbackHolder::CallableObject,
                                public AssignableDotObject,
                                public BypassableObject,
                                private juce::Timer
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptBroadcaster>;
    using Values = juce::Array<juce::var>;

    /** What the script says of the broadcaster, or of one of its items. Two records are equal when their ids are. */
    struct ItemMetadata
    {
        /** A text is an id; otherwise an object with "id", and optionally "comment", "colour", "priority", "tags" and
            "visible". Where it must be valid, what is wrong is kept in the error.
        */
        static ItemMetadata fromVar (const juce::var&, bool mustBeValid);

        /** "id", "comment", "colour" and "tags". */
        juce::var toScriptObject() const;

        bool operator== (const ItemMetadata& other) const noexcept { return hash == other.hash; }

        juce::Result error = juce::Result::ok();
        juce::String comment;
        juce::Identifier id;
        juce::int64 hash = 0;
        juce::uint32 colour = 0;
        int priority = 0;
        juce::Array<juce::Identifier> tags;
        bool visible = true;
    };

    /** A source or a target. The display reads its kind and its children, and picks its body by the kind. */
    struct ItemBase
    {
        explicit ItemBase (ItemMetadata data) : metadata (std::move (data)) {}
        virtual ~ItemBase() = default;

        virtual juce::Identifier getItemKind() const = 0;
        virtual juce::Array<juce::var> createChildArray() const = 0;

        const ItemMetadata metadata;

        /** Set when it is taken off its list; a delivery under way passes it over. */
        std::atomic<bool> removed { false };
    };

    /** What the broadcaster calls as it delivers. */
    struct TargetBase : ItemBase
    {
        TargetBase (ItemMetadata data, juce::var targetObject) : ItemBase (std::move (data)), object (std::move (targetObject)) {}

        /** On the delivering thread. A failure ends the delivery. */
        virtual juce::Result callSync (const Values& arguments) = 0;

        /** The object's elements if it is an array, and else the object. */
        juce::Array<juce::var> createChildArray() const override;

        const juce::var object;

        /** The display switches it; only a component-property target obeys. */
        std::atomic<bool> enabled { true };
        DebugableObjectBase::Location location;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (TargetBase)
    };

    /** What turns the changes of something else into messages, and tells a new target how things stand. */
    struct ListenerBase : ItemBase
    {
        using ItemBase::ItemBase;

        virtual int getInitialCallCount() const { return 0; }
        virtual Values getInitialArguments (int /*index*/) const { return {}; }

        /** Calls the target once for each of its initial lists, and stops at the first failure. */
        virtual juce::Result replayToTarget (TargetBase&) = 0;

        /** After a delivery in which every target succeeded, outside realtime mode. */
        virtual void followDelivery (const Values& /*currentValues*/) {}

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (ListenerBase)
    };

    struct ScriptTarget;
    struct DelayedItem;
    struct DelayedFunction;
    struct OtherBroadcasterTarget;
    struct ComponentValueItem;
    struct ComponentRefreshItem;
    struct ComponentPropertyItem;

    struct ComponentValueListener;
    struct ComponentVisibilityListener;
    struct ComponentPropertyListener;
    struct MouseEventListener;
    struct ContextMenuListener;
    struct RadioGroupListener;
    struct ModuleParameterListener;
    struct RoutingMatrixListener;
    struct EqListener;
    struct ProcessingSpecSource;
    struct ComplexDataListener;
    struct ScriptCallListener;
    struct DebugableObjectListener;
    struct OtherBroadcasterListener;

    /** Its viewer in the debugging views; the room of those views builds it. */
    class Display;

    ScriptBroadcaster (ScriptHost*, const juce::var& defaultValues);
    ~ScriptBroadcaster() override;

    juce::Identifier getObjectName() const override { return "Broadcaster"; }

    //==============================================================================
    /** The one way in for new values. */
    void sendMessageInternal (const juce::var& args, bool isSync);

    juce::Result deliverToTargets (const Values&);

    /** Replays the sources to the target, or gives it the current values, and then inserts it by priority. */
    void addTarget (std::unique_ptr<TargetBase>);

    /** Appends the source and makes its initial calls. */
    void addSource (std::unique_ptr<ListenerBase>);

    /** The display's way to report against an item, and to read what was reported. */
    LambdaBroadcaster<ItemBase*, juce::String> errorChannel;

    //==============================================================================
    // The script methods that are more than a row.

    bool addListener (const juce::var& object, const juce::var& metadata, const juce::var& function);
    bool addDelayedListener (int delayInMilliSeconds, const juce::var& object, const juce::var& metadata, const juce::var& function);
    bool addComponentPropertyListener (const juce::var& object, const juce::var& propertyList, const juce::var& metadata,
                                       const juce::var& optionalFunction);
    bool addComponentValueListener (const juce::var& object, const juce::var& metadata, const juce::var& optionalFunction);
    bool addComponentRefreshListener (const juce::var& componentIds, const juce::String& refreshType, const juce::var& metadata);
    bool removeListener (const juce::var& idFromMetadata);
    bool removeSource (const juce::var& metadata);
    void removeAllListeners();
    void removeAllSources();
    void reset();
    void sendMessageWithDelay (const juce::var& args, int delayInMilliseconds);
    void resendLastMessage (const juce::var& isSync);
    void setBypassed (bool shouldBeBypassed, bool sendMessageIfEnabled, bool async);
    void refreshContextMenuState();
    void callWithDelay (int delayInMilliseconds, const juce::var& argArray, const juce::var& function);

    void attachToComponentProperties (const juce::var& componentIds, const juce::var& propertyIds, const juce::var& metadata);
    void attachToComponentMouseEvents (const juce::var& componentIds, const juce::var& callbackLevel, const juce::var& metadata);
    void attachToComponentValue (const juce::var& componentIds, const juce::var& metadata);
    void attachToComponentVisibility (const juce::var& componentIds, const juce::var& metadata);
    void attachToRoutingMatrix (const juce::var& moduleIds, const juce::var& metadata);
    void attachToModuleParameter (const juce::var& moduleIds, const juce::var& parameterIds, const juce::var& metadata);
    void attachToRadioGroup (int radioGroupIndex, const juce::var& metadata);
    void attachToComplexData (const juce::String& dataTypeAndEvent, const juce::var& moduleIds, const juce::var& dataIndexes,
                              const juce::var& metadata);
    void attachToEqEvents (const juce::var& moduleIds, const juce::var& eventTypes, const juce::var& metadata);
    void attachToContextMenu (const juce::var& componentIds, const juce::var& stateFunction, const juce::var& itemList,
                              const juce::var& metadata, const juce::var& useLeftClick);
    void attachToOtherBroadcaster (const juce::var& otherBroadcasters, const juce::var& argTransformFunction, bool async,
                                   const juce::var& metadata);
    void attachToProcessingSpecs (const juce::var& metadata);

    //==============================================================================
    const ItemMetadata& getMetadata() const noexcept { return metadata; }
    int getNumArguments() const noexcept { return defaultValues.size(); }
    const juce::Array<juce::Identifier>& getArgumentNames() const noexcept { return argumentNames; }
    const Values& getDefaultValues() const noexcept { return defaultValues; }
    Values getCurrentValues() const;
    juce::Result getLastDeliveryResult() const;

    bool isBypassed() const override { return bypassed; }
    bool isRealtimeMode() const noexcept { return realtimeMode; }
    void setEnableQueue (bool shouldUseQueue) noexcept { queueEnabled = shouldUseQueue; }
    void setForceDelivery (bool shouldForce) noexcept { forceDelivery = shouldForce; }

    /** For the display: bumped by each delivery, and a flag that a debugger may stop at. */
    int getActivity() const noexcept { return activity; }
    std::atomic<bool> breakpointEnabled { false };

    /** Copies, for the display; the items stay the broadcaster's. */
    std::vector<juce::WeakReference<TargetBase>> getTargets() const;
    std::vector<juce::WeakReference<ListenerBase>> getSources() const;

    /** The first source of that type, or null. */
    template <typename Source>
    Source* findSource() const
    {
        const juce::ScopedLock guard (itemLock);

        for (const auto& source : sources)
            if (auto* found = dynamic_cast<Source*> (source.get()))
                return found;

        return nullptr;
    }

    /** What the sources and targets need of the script that made the broadcaster; null once it has gone. */
    MainController* getMainController() const;
    Content* getContent() const;

    /** A list of components from one value or an array, of names or components; what names none is left out. */
    std::vector<juce::ReferenceCountedObjectPtr<ScriptComponent>> getComponentList (const juce::var&) const;

    //==============================================================================
    // WeakCallbackHolder::CallableObject
    juce::Result callWithThisObject (VexaJavascriptEngine&, const juce::var::NativeFunctionArgs&, juce::var* returnValue,
                                     const juce::NamedValueSet* capturedValues) override;
    bool isRealtimeSafe() const override { return realtimeMode; }
    bool allowsStrongHold() const override { return false; }
    void registerCallSource (DebugableObjectBase* source, const juce::Identifier& callbackId) override;

    // AssignableDotObject
    bool assignDotProperty (const juce::Identifier& name, const juce::var& value) override;
    juce::var getDotProperty (const juce::Identifier& name) const override;

    // BypassableObject
    void setBypassedByScope (bool shouldBeBypassed) override { bypassed = shouldBeBypassed; }
    void resendLastMessageAfterScope() override { resendLastMessage (false); }

    // ApiClass
    bool recordCallLocation (const juce::Identifier& method, const Location&) override;
    /** The current values as the display's field shows them, JSON without the brackets around it. Values that JSON
        cannot write, such as one that holds itself, are written as the debugging views describe them. */
    juce::String describeValue() const override;
    int getChildCount() const override { return getNumArguments(); }
    juce::ReferenceCountedObjectPtr<DebugInformationBase> getChildElement (int index) override;

private:
    friend struct DelayedFunction;

    void addMethods();
    void timerCallback() override;
    void insertTarget (std::unique_ptr<TargetBase>);
    void reportItemError (ItemBase*, const juce::String&);
    void setCurrentValues (Values);
    bool hasSources() const;
    void retire (std::unique_ptr<ItemBase>);

    template <typename Item>
    bool removeFirst (std::vector<std::unique_ptr<Item>>&, const juce::var& metadata);
    template <typename Item>
    void removeAll (std::vector<std::unique_ptr<Item>>&);
    void appendSource (std::unique_ptr<ListenerBase>);
    void runInitialCalls (ListenerBase&);
    juce::Result deliverRealtime (const Values&);

    /** Items removed while a delivery runs are deleted when the last delivery ends. */
    struct ScopedDelivery;

    ItemMetadata metadata;
    std::atomic<bool> forceSynchronousExecution { false }, sendMessageForUndefinedArgs { false }, bypassed { false },
        realtimeMode { false }, queueEnabled { false }, forceDelivery { false }, replaceThisReference { true };

    juce::CriticalSection delayLock;
    std::unique_ptr<DelayedFunction> currentDelayedFunction;
    std::atomic<bool> asyncPending { false };
    juce::var pendingDelayedArgs;

    juce::Array<juce::Identifier> argumentNames;
    mutable SpinReadWriteLock currentValuesLock;
    Values defaultValues, currentValues;

    mutable juce::CriticalSection itemLock;
    std::vector<std::unique_ptr<ListenerBase>> sources;
    std::vector<std::unique_ptr<TargetBase>> targets;
    std::vector<std::unique_ptr<ItemBase>> retiredItems;
    std::atomic<int> numDeliveries { 0 };

    mutable juce::CriticalSection resultLock;
    juce::Result lastDeliveryResult = juce::Result::ok();
    std::atomic<int> activity { 0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptBroadcaster)
};
} // namespace vexa::ScriptingObjects
