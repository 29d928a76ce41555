#pragma once

#include "base/async/LambdaBroadcaster.h"
#include "base/async/SafeChangeBroadcaster.h"
#include "base/async/UpdateDispatcher.h"
#include "core/processors/Processor.h"
#include "core/services/presets/CustomAutomationData.h"
#include "scripting/content/ComponentValue.h"
#include "scripting/content/ScriptCallbackSlot.h"
#include "scripting/language/objects/ObjectInterfaces.h"
#include "ui/controls/MacroControlledComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
class Content;
class ProcessorWithScriptingContent;
struct GlobalCableConnection;

/** The model of one control of a scripted interface: its properties, its value, and what that value is connected to.

    Properties are set by the thread that runs the script, and are stored in the component's node of the layout tree unless
    they have their default. Any thread may read them, and get or set the value. A change of value reaches the window as a
    change message. Misuse is a soft error, which doesn't stop the script.
*/
class ScriptComponent : public RestorableObject,
                        public ConstScriptingObject,
                        public AssignableObject,
                        public SafeChangeBroadcaster,
                        private juce::ValueTree::Listener
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptComponent>;
    using List = std::vector<Ptr>;

    /** A type's own properties follow these. */
    enum Properties
    {
        text = 0,
        visible,
        enabled,
        locked,
        x,
        y,
        width,
        height,
        min,
        max,
        defaultValue,
        tooltip,
        bgColour,
        itemColour,
        itemColour2,
        textColour,
        macroControl,
        saveInPreset,
        isPluginParameter,
        pluginParameterName,
        isMetaParameter,
        linkedTo,
        automationID,
        useUndoManager,
        parentComponent,
        processorId,
        parameterId,
        numProperties
    };

    enum class ZLevel
    {
        Invalid = -1,
        Back = 0,
        Default = 1,
        Front = 2,
        AlwaysOnTop = 3
    };

    /** Called on the thread that sets the property. Unlike a listener of the tree, it may be added while a script runs. */
    class PropertyListener
    {
    public:
        virtual ~PropertyListener() = default;
        virtual void propertyChanged (int index) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (PropertyListener)
    };

    /** A script object that is called with the component and a mouse event, or the index of an item of its context menu. */
    struct MouseListenerData
    {
        juce::WeakReference<WeakCallbackHolder::CallableObject> callable;
        int callbackLevel = 0;

        // The menu. Each function may be empty; they are called under the script lock.
        std::function<bool (int)> tickedFunction {}, enabledFunction {};
        std::function<juce::var (int)> textFunction {};
        std::function<juce::StringArray()> itemsFunction {};
        int popupModifiers = juce::ModifierKeys::rightButtonModifier;

        int delay = 0; ///< In milliseconds.
    };

    /** Called on the thread that runs the script. */
    class ZLevelListener
    {
    public:
        virtual ~ZLevelListener() = default;

        virtual void zLevelChanged (ZLevel) = 0;
        virtual void wantsToLoseFocus() {}
        virtual void wantsToGrabFocus() {}

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (ZLevelListener)
    };

    /** Hears of components that come and go at run time, on the message thread. */
    class SubComponentListener
    {
    public:
        virtual ~SubComponentListener() = default;

        virtual void subComponentAdded (ScriptComponent*) = 0;
        virtual void subComponentRemoved (ScriptComponent*) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (SubComponentListener)
    };

    /** A module, and one of its attributes or a ProcessorHelpers::SpecialParameter. */
    struct ModuleConnection
    {
        juce::WeakReference<Processor> processor;
        int parameter = -1;
    };

    ~ScriptComponent() override;

    /** Null for a child panel. */
    const juce::Identifier& getName() const noexcept { return componentName; }
    MainController* getMainController() const noexcept { return controller; }

    /** These two are null once the processor has gone. */
    Content* getContent() const noexcept;
    ProcessorWithScriptingContent* getOwner() const noexcept;

    juce::String describeName() const override { return componentName.toString(); }
    juce::String describeKind() const override { return getObjectName().toString(); }
    juce::String describeValue() const override { return getValue().toString(); }
    bool showsInWatchTable() const override { return true; }
    bool objectExists() const override { return true; }

    /** The script's call that made it, for the debugger to show; nowhere for one made from a stored layout. */
    Location locate() const override { return creationCall.get(); }
    void setLocation (Location creatingCall) { creationCall.set (std::move (creatingCall)); }

    //==============================================================================
    int getNumProperties() const noexcept { return (int) properties.size(); }

    /** These give -1 and the null id for what is no property. */
    int getPropertyIndex (const juce::Identifier&) const noexcept;
    juce::Identifier getIdFor (int index) const;
    bool hasProperty (const juce::Identifier& id) const noexcept { return getPropertyIndex (id) >= 0; }

    /** The stored value, or else the default. Void for what is no property. */
    juce::var getScriptObjectProperty (int index) const;

    /** As above, and for a key of the node that is no property, such as "type", what the node holds. That key is read from
        the node itself, and so only on the thread that sets the properties.
    */
    juce::var getScriptObjectProperty (const juce::Identifier& id) const;

    /** Only stores. Adding a property to the tree is announced even if no notification is asked for. */
    void setScriptObjectProperty (int index, const juce::var&, juce::NotificationType = juce::sendNotification);

    /** Also does whatever the property stands for: connects, loads, moves. */
    void setScriptObjectPropertyWithChangeMessage (const juce::Identifier&, const juce::var&,
                                                   juce::NotificationType = juce::sendNotification);

    /** Applies an object's properties in the component's own order. Those of a stored layout don't count as set by the script. */
    void setPropertiesFromJSON (const juce::var& object, bool isFromScript = true);

    /** What a property editor offers. Empty for free values. */
    virtual juce::StringArray getOptionsFor (const juce::Identifier&) const;

    bool isPropertyHidden (int index) const;
    bool wasPropertySetByScript (const juce::Identifier&) const noexcept;

    /** Listen to this for changes of the properties. */
    juce::ValueTree getPropertyValueTree() const { return propertyTree; }

    /** Stored layouts hold numbers as texts. This converts those of the numeric properties, all the way down. */
    static void convertNumericProperties (juce::ValueTree& layout);

    // The script's own accessors.
    void set (const juce::String& name, const juce::var&);
    juce::var get (const juce::String& name) const;
    juce::var getAllProperties() const;
    void setColour (int colourIndex, juce::int64 argb);
    void setPosition (int newX, int newY, int newWidth, int newHeight);
    void moveTo (int newX, int newY);

    void assign (int index, const juce::var& value) override { setScriptObjectProperty (index, value, juce::dontSendNotification); }
    juce::var getAssignedValue (int index) const override { return getScriptObjectProperty (index); }
    int toIndex (const juce::var& subscript) const override;

    //==============================================================================
    virtual juce::var getValue() const { return getStoredValue(); }

    /** Stores the value, and passes it on to the components that are linked to this one. It runs no callback. */
    virtual void setValue (const juce::var&);

    virtual void setValueNormalized (double proportion) { setValue (proportion); }
    virtual double getValueNormalized() const { return getValue(); }
    virtual void restoreDefaultValue() { setValue (0); }

    /** Goes through the processor's attribute, and so runs the control callback. */
    void setValueWithUndo (const juce::var&);

    /** Runs the control callback: at once on the scripting thread, and later from any other. Not before onInit has ended. */
    virtual void changed();

    /** Takes an inline function of two parameters, or undefined. */
    void setControlCallback (const juce::var&);
    juce::var getCustomControlCallback() const { return controlFunction.get(); }

    /** What the control callback gets: the value, unless a type says otherwise. */
    virtual juce::var getCallbackValue() const { return getValue(); }

    /** For the audio thread: has the script hear of the value from the message thread. */
    void deferScriptCallback() { scriptCallbackSender.triggerAsyncUpdate(); }

    /** The owner's control callback runs with the value on the message thread, at the content's next tick. Any thread; it
        neither allocates nor waits.
    */
    void deferControlCallback()
    {
        if (! controlCallbackPending.exchange (true))
            controlCallbackSender.triggerAsyncUpdate();
    }

    /** The listener is called with the component and its value: now, unless told not to, and after each change. It is
        held weakly.
    */
    void setValueListener (WeakCallbackHolder::CallableObject*, bool callNow = true);
    WeakCallbackHolder::CallableObject* getValueListener() const { return valueListener.get(); }

    /** What a modulation matrix offers for the control's popup; a new one replaces the old. Any thread. */
    void setModulationData (MacroControlledComponent::ModulationPopupData::Ptr data) { modulationData.set (std::move (data)); }
    MacroControlledComponent::ModulationPopupData::Ptr getModulationData() const { return modulationData.get(); }

    /** Whether it can be one of the host's parameters. */
    virtual bool isAutomatable() const { return false; }

    /** The "Control" tree, which holds the value and none of the properties. */
    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

    /** Reads a "Control" tree's value. Unless it is JSON, or a text that is to be kept, it becomes a number of single precision. */
    static juce::var convertStoredValue (const juce::var&, bool keepText);

    /** Narrows to a float, and gives 0 for what is not a normal one. */
    static float toNormalFloat (const juce::var&);

    /** Lets go of what a script left pending in the component: a control callback that has yet to run, and the local
        look-and-feel. On the thread that replaces the script engine.
    */
    virtual void resetValueState();

    /** Lets go of everything that belongs to the current compilation, the value state included. */
    virtual void releaseCallbacks();

    /** For the content as it drops the component, on the thread that changes the layout: the node is followed no more,
        so that the component may die on another thread while the layout changes.
    */
    void stopFollowingLayout();

    //==============================================================================
    ModuleConnection getModuleConnection() const { return moduleConnection.get(); }
    Processor* getConnectedProcessor() const { return getModuleConnection().processor; }
    bool isConnectedToProcessor() const;

    /** Takes the value of the connected module's parameter. */
    void updateValueFromProcessorConnection();

    /** Each of these sends to one kind of target, and is false if the component has none of that kind. */
    bool sendToMacro();
    bool sendToModule (float);
    bool sendToAutomation (float);
    bool sendToGlobalCable (float);

    /** Negative for none. */
    int getMacroIndex() const noexcept { return macroIndex; }
    void addToMacroControl (int index) noexcept { macroIndex = index; }
    static juce::StringArray getMacroOptionNames();

    ScriptComponent* getLinkedComponent() const { return linkedComponent.get(); }
    CustomAutomationData::Ptr getAutomationSlot() const { return automationSlot.get(); }
    bool isConnectedToGlobalCable() const { return cableConnection.get() != nullptr; }

    //==============================================================================
    Ptr getParentScriptComponent() const;
    bool isDescendantOf (const ScriptComponent&) const;

    /** At any depth, in the content's order. */
    List getChildComponents() const;

    /** In the parent, and in the whole interface. */
    juce::Rectangle<int> getPosition() const;
    juce::Point<int> getGlobalPosition() const;

    virtual bool isShowing (bool checkParents = true) const;
    virtual bool acceptsMouseClicks() const { return getScriptObjectProperty (enabled); }
    void fadeComponent (bool shouldBeVisible, int milliseconds);
    virtual void sendRepaintMessage() { repaintBroadcaster.sendMessage (juce::sendNotificationAsync, true); }

    /** Has a component that paints itself do that again. Any thread. */
    virtual void repaint() {}

    /** These two send on the message thread. The fade has the new visibility and the time in milliseconds. */
    LambdaBroadcaster<bool>& getRepaintBroadcaster() noexcept { return repaintBroadcaster; }
    LambdaBroadcaster<bool, int>& getFadeBroadcaster() noexcept { return fadeBroadcaster; }

    /** A look-and-feel object also goes to the components below. Anything else clears only this one's. */
    void setLocalLookAndFeel (const juce::var&);

    /** Null if it has none. */
    std::unique_ptr<juce::LookAndFeel> createLocalLookAndFeel() const;

    void setZLevel (const juce::String& name);
    ZLevel getZLevel() const noexcept { return zLevel; }
    void grabFocus();
    void loseFocus();

    void addPropertyListener (PropertyListener* listener) { propertyListeners.add (listener); }
    void removePropertyListener (PropertyListener* listener) { propertyListeners.remove (listener); }

    /** The window sees these changes when it is next built. */
    void addMouseListener (MouseListenerData);
    void removeMouseListener (const WeakCallbackHolder::CallableObject*);
    const CallbackList<MouseListenerData>& getMouseListeners() const noexcept { return mouseListeners; }

    void addZLevelListener (ZLevelListener* listener) { zLevelListeners.add (listener); }
    void removeZLevelListener (ZLevelListener* listener) { zLevelListeners.remove (listener); }
    void addSubComponentListener (SubComponentListener* listener) { subComponentListeners.add (listener); }
    void removeSubComponentListener (SubComponentListener* listener) { subComponentListeners.remove (listener); }

    void setKeyPressCallback (const juce::var&);
    bool wantsKeyPresses() const { return keyPressCallback.get() != nullptr; }

    /** Message thread. These run the script's function at once. True if it consumed the key. */
    bool handleKeyPress (const juce::KeyPress&);
    void handleFocusChange (bool hasFocus);

    static juce::var createKeyPressObject (const juce::KeyPress&);

protected:
    /** Takes its name from the node's "id". */
    ScriptComponent (Content&, const juce::ValueTree& node);

    // For the constructors of the types.
    void addProperties (std::initializer_list<std::pair<const char*, juce::var>> idsAndDefaults);
    void setDefaults (std::initializer_list<std::pair<int, juce::var>>);
    void setHidden (std::initializer_list<int> indexes, bool shouldBeHidden = true);

    /** Makes these the first that setPropertiesFromJSON() applies, in this order. A type may name its own before adding them. */
    void setPriorityProperties (std::initializer_list<int> indexes) { priorityProperties.assign (indexes); }

    /** A type handles its own properties here, and passes on the rest. The base ends by storing the value. */
    virtual void applyProperty (int index, const juce::var&, juce::NotificationType);

    /** What a component takes over when it is linked to another. Where the value is undefined, it takes the other's. */
    using LinkedProperties = std::vector<std::pair<int, juce::var>>;
    virtual LinkedProperties getLinkedPropertyDefaults() const;

    /** Has the window read the component again. Any thread. */
    void triggerViewUpdate() { viewUpdater.triggerAsyncUpdate(); }
    void announceProperty (int index) { propertyTree.sendPropertyChangeMessage (getIdFor (index)); }

    void sendSubComponentChangeMessage (Ptr, bool wasAdded);
    void repaintWithDescendants();

    juce::var getStoredValue() const { return value.get(); }
    void storeValue (const juce::var& newValue) { value.set (newValue); }

    /** Whether onInit is running. */
    bool isInitialising() const noexcept;
    bool isContentInitialised() const noexcept;

    /** The lines of a text property that aren't blank. */
    juce::StringArray getLinesOf (int index) const;

    /** The choice of filmstripImage that stands for none. */
    static constexpr auto defaultSkin = "Use default skin";

    /** The choices for fontName and fontStyle. */
    juce::StringArray getFontNames() const;
    static juce::StringArray getFontStyles();
    static juce::StringArray getMouseCallbackLevels();

    /** Runs a function on the content's next tick, however often it is triggered before that. */
    struct DeferredCall final : UpdateDispatcher::Listener
    {
        DeferredCall (Content&, std::function<void()>);
        void handleDispatchedUpdate() override { function(); }

        const std::function<void()> function;
    };

private:
    struct Property
    {
        juce::Identifier id;
        juce::var fallback, current;
        bool hidden = false, setByScript = false;
    };

    void addApiMethods();
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeParentChanged (juce::ValueTree&) override;
    void cacheProperty (int index, juce::var);
    void writeThrough (int index, const juce::var&);
    bool moveUnder (const juce::String& parentName);

    void sendValueListenerMessage();
    void runControlCallback();
    void deliverSubComponentChanges();
    juce::var callKeyPressCallback (const juce::var& event);

    void connectToModule (const juce::String& id);
    void connectToParameter (const juce::String& id);
    void connectToAutomation (const juce::String& id);
    bool linkTo (const juce::String& otherName);

    MainController* const controller;
    const juce::WeakReference<Content> content;
    const juce::Identifier componentName;
    Guarded<Location> creationCall;

    // Other threads read the copies in here, since a ValueTree is for one thread at a time.
    juce::ValueTree propertyTree;
    std::atomic<bool> followsLayout { true };
    std::vector<Property> properties;
    mutable SpinLock propertyLock;
    Guarded<juce::ValueTree> parentNode;
    std::vector<int> priorityProperties;

    // Off while a stored layout is applied, so that what its properties set in turn, as a link does, isn't the script's either.
    bool recordsScriptChanges = true;

    ComponentValue value { 0.0 };
    Guarded<juce::var> controlFunction, localLookAndFeel;
    Guarded<juce::WeakReference<WeakCallbackHolder::CallableObject>> valueListener;
    Guarded<MacroControlledComponent::ModulationPopupData::Ptr> modulationData;
    std::atomic<bool> controlCallbackPending { false };
    DeferredCall viewUpdater, controlCallbackSender, scriptCallbackSender, valueListenerSender, subComponentSender;

    Guarded<ModuleConnection> moduleConnection;
    std::atomic<int> macroIndex { -1 };
    std::atomic<bool> isDrivingMacro { false };
    std::atomic<juce::Thread::ThreadID> threadDrivingModule { nullptr };
    Guarded<juce::WeakReference<ScriptComponent>> linkedComponent;
    WeakListenerList<ScriptComponent> followers;
    bool usesGlobalCable = false;
    Guarded<std::shared_ptr<GlobalCableConnection>> cableConnection;
    Guarded<CustomAutomationData::Ptr> automationSlot;
    Guarded<std::shared_ptr<dispatch::SingleValueSource<float>::Listener>> automationListener;
    std::atomic<bool> waitsForAutomationSlots { false };

    LambdaBroadcaster<bool> repaintBroadcaster;
    LambdaBroadcaster<bool, int> fadeBroadcaster;
    std::atomic<ZLevel> zLevel { ZLevel::Default };
    WeakListenerList<PropertyListener> propertyListeners;
    CallbackList<MouseListenerData> mouseListeners;
    WeakListenerList<ZLevelListener> zLevelListeners;
    WeakListenerList<SubComponentListener> subComponentListeners;
    std::mutex subComponentLock;
    std::vector<std::pair<Ptr, bool>> pendingSubComponents;
    ScriptCallbackSlot keyPressCallback;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptComponent)
};

/** An array of the objects, for a script. */
template <typename Range>
juce::var toScriptArray (const Range& objects)
{
    juce::Array<juce::var> array;

    for (const auto& object : objects)
        array.add (object.get());

    return array;
}
} // namespace vexa
