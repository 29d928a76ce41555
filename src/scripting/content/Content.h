#pragma once

#include "base/valuetree/ValueTreeUpdateWatcher.h"
#include "scripting/content/ContentSeams.h"
#include "scripting/content/ScriptComponent.h"
#include "scripting/content/TextInputData.h"

namespace vexa
{
/** Takes part in screenshots, and shows the visual guides. Called on the message thread. */
class ScreenshotListener
{
public:
    virtual ~ScreenshotListener() = default;

    virtual void prepareScreenshot() {}

    /** Between the preparing of all listeners and the first picture. Returns the milliseconds it waited. */
    virtual int waitForScreenshot() { return 0; }
    virtual void makeScreenshot (const juce::File& /*target*/, juce::Rectangle<float> /*area*/) {}
    virtual void visualGuidesChanged() {}

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ScreenshotListener)
};

/** The scripted interface of one processor, which its script knows as "Content": the components, the layout tree that they
    are built from, and the settings of the whole.

    One thread at a time changes it: the one that compiles or restores. Any thread may look components up and read the settings.
*/
class Content final : public ScriptingObject,
                      public PlainObject,
                      public RestorableObject,
                      private PooledUIUpdater::SimpleTimer,
                      private ValueTreeUpdateWatcher::Listener
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Content>;

    enum class DragAction
    {
        Start = 0,
        RefreshImage = 2
    };

    /** A view of the content. Called on the message thread. */
    class RebuildListener
    {
    public:
        virtual ~RebuildListener() = default;

        virtual void contentWasRebuilt() = 0;

        /** For whoever reports a rebuild's start (true) and end (false); the content itself does not. */
        virtual void contentRebuildStateChanged (bool /*isNowRebuilding*/) {}

        /** True keeps the action from the other views. */
        virtual bool onDragAction (DragAction, ScriptComponent* /*source*/, const juce::var& /*data*/) { return false; }

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (RebuildListener)
    };

    struct VisualGuide
    {
        enum class Kind
        {
            HorizontalLine = 0,
            VerticalLine = 1,
            Rectangle = 2
        };

        juce::Rectangle<float> area;
        juce::Colour colour;
        Kind kind = Kind::HorizontalLine;
    };

    /** The host is null for a processor that has no script. An invalid layout starts an empty one. */
    Content (ProcessorWithScriptingContent&, ScriptHost*, const juce::ValueTree& layout);
    ~Content() override;

    /** Null once the processor has gone. */
    ProcessorWithScriptingContent* getOwner() const noexcept { return owner; }
    MainController* getMainController() const noexcept { return controller; }
    ContentFactories& getFactories() const;
    UpdateDispatcher& getUpdateDispatcher() noexcept { return updateDispatcher; }

    /** For the processor to call as it is deleted: scripts may still hold the content and its components. */
    void detachFromProcessor();

    //==============================================================================
    /** A component's index is also that of the processor's attribute. */
    int getNumComponents() const noexcept;
    ScriptComponent::Ptr getComponentAt (int index) const;
    ScriptComponent::Ptr getComponentByName (const juce::Identifier& name) const { return getComponentAt (getComponentIndex (name)); }
    int getComponentIndex (const juce::Identifier&) const noexcept;

    /** The names of the components that a build of the layout makes, in their order. */
    std::vector<juce::Identifier> getLayoutComponentIds() const;
    ScriptComponent::List getComponents() const;

    /** Moves the component of that name if there is one already. Null after onInit, and if that one is of another type. */
    template <typename Type>
    Type* addComponent (const juce::Identifier& componentName, int x = 0, int y = 0)
    {
        return dynamic_cast<Type*> (addComponent (Type::typeName, componentName, x, y));
    }

    ScriptComponent* addComponent (const juce::String& type, const juce::Identifier&, int x, int y);

    //==============================================================================
    juce::ValueTree getContentProperties() const { return layoutTree; }

    /** Drops the components. Without createComponents there are none until the next rebuild. */
    void setContentProperties (const juce::ValueTree& layout, bool createComponents = true);

    /** Makes the components anew from the layout, keeping their values. */
    void rebuildComponents();

    /** The first node with that id, at any depth. */
    juce::ValueTree findComponentTree (const juce::Identifier&) const;

    /** The components see the change with the next rebuild. */
    void replaceComponentTree (const juce::Identifier&, const juce::var& description, juce::UndoManager*);

    /** These bracket onInit. */
    void beginInitialization();
    void endInitialization();

    /** Gathers the layout's changes of structure into one call. There is none during onInit, nor before the first one
        ends or a layout is set; a new one comes with each. For the thread that changes the layout, which may delay its
        calls with a ValueTreeUpdateWatcher::ScopedDelay.
    */
    ValueTreeUpdateWatcher* getUpdateWatcher() const noexcept { return treeWatcher.get(); }
    bool isComponentCreationAllowed() const noexcept { return componentCreationAllowed; }
    bool isInitialised() const noexcept { return initialised; }

    void releaseComponentCallbacks();

    /** Any thread. The content lets go of these components, which die on the message thread, where the views reach them,
        once nothing else holds them.
    */
    void retireComponents (ScriptComponent::List);

    //==============================================================================
    /** The values of the components that are saved in presets. Restoring runs no callback. */
    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

    /** Restores all values first, and then sends each to wherever a change by the user would go. */
    void restoreControlValuesFromPreset (const juce::ValueTree&);

    /** A name that is not a full path lies in the user presets folder. Several processors can share a file. */
    juce::Result storeAllControlsAsPreset (const juce::String& fileName) const;
    /** Fails for a name that holds no values for this processor, after every saved control has gone back to its default. */
    juce::Result restoreAllControlsFromPreset (const juce::String& fileName);

    //==============================================================================
    void makeFrontInterface (int newWidth, int newHeight);

    /** Only during onInit, and up to 1280 by 800. */
    void setWidth (int);
    void setHeight (int);

    int getContentWidth() const noexcept { return width; }
    int getContentHeight() const noexcept { return height; }
    juce::String getContentName() const { return name.get(); }
    void setContentName (const juce::String& newName) { name.set (newName); }
    juce::String getTooltip() const { return tooltip.get(); }
    /** The colour that the module's views show the interface in. */
    juce::Colour getColour() const noexcept { return juce::Colour (colour.load()); }
    void setColour (juce::Colour newColour) noexcept { colour = newColour.getARGB(); }
    bool usesHighResolutionForPanels() const noexcept { return useHighResolutionForPanels; }
    juce::var getValuePopupData() const { return valuePopupData.get(); }

    /** What is no array removes all guides. */
    void addVisualGuide (const juce::var& area, const juce::var& colour);
    std::vector<VisualGuide> getVisualGuides() const;

    /** The area is a component or a rectangle. The picture is taken later, on the message thread. */
    void createScreenshot (const juce::var& area, const juce::var& directory, const juce::String& fileName);

    //==============================================================================
    /** A value that cannot be called removes the key's function. */
    void setKeyPressCallback (const juce::var& key, const juce::var& function);

    /** For the window. Queues the key's function; false if there is none. */
    bool handleKeyPress (const juce::KeyPress&) const;
    bool hasKeyPressCallbacks() const;

    void suspendStateChanged (bool isSuspended);
    void addPanelPopup (ScriptComponent::Ptr panel, bool closeOthers);

    /** Offers the drag to the views on the message thread. False if there is no view. */
    bool startComponentDrag (ScriptComponent* source, const juce::var& data);

    /** For the view to keep up to date: nothing while no drag runs, else the name of the component under it. */
    void setDragState (std::optional<juce::String> componentUnderDrag) { dragState.set (std::move (componentUnderDrag)); }

    /** Sends on the message thread. */
    LambdaBroadcaster<TextInputData::Ptr>& getTextInputBroadcaster() noexcept { return textInputBroadcaster; }

    void addRebuildListener (RebuildListener*);
    void removeRebuildListener (RebuildListener* listener) { rebuildListeners.remove (listener); }
    void addScreenshotListener (ScreenshotListener* listener) { screenshotListeners.add (listener); }
    void removeScreenshotListener (ScreenshotListener* listener) { screenshotListeners.remove (listener); }

private:
    struct Api;

    /** What scripts may ask about the desktop, which only the message thread may look at. */
    struct DesktopState
    {
        juce::Rectangle<int> totalArea, userArea;
        juce::String componentUnderMouse, tooltip;
    };

    struct RebuildNotifier final : juce::AsyncUpdater
    {
        explicit RebuildNotifier (Content& owner) : content (owner) {}
        void handleAsyncUpdate() override { content.notifyRebuildListeners(); }

        Content& content;
    };

    void addApiMethods();
    ScriptComponent* createComponent (const juce::ValueTree& node);
    void dropComponents();
    void releaseRetiredComponents();
    void updateParameterSlots();
    void notifyRebuildListeners();
    void sendRestoredValue (int index, ScriptComponent&, const juce::ValueTree& control);
    std::optional<juce::File> findPresetFile (const juce::String& fileName) const;

    void postToViews (std::function<void (Content&)>);
    bool offerDragAction (DragAction, ScriptComponent::Ptr source, const juce::var& data);
    DesktopState getDesktopState();
    void updateDesktopState();
    void timerCallback() override;

    /** The components follow the layout at the next rebuild, so a change of its structure asks for nothing here. */
    void valueTreeStructureChanged() override {}
    std::unique_ptr<ValueTreeUpdateWatcher> makeTreeWatcher();

    std::atomic<ProcessorWithScriptingContent*> owner;
    MainController* const controller;
    UpdateDispatcher updateDispatcher;

    juce::ValueTree layoutTree;
    std::unique_ptr<ValueTreeUpdateWatcher> treeWatcher;
    mutable SpinLock componentLock;
    ScriptComponent::List components, popupPanels;
    std::mutex retiredLock;
    ScriptComponent::List retired;
    std::atomic<bool> componentCreationAllowed { true }, initialised { false };
    bool isRebuilding = false;

    std::atomic<int> width { 600 }, height { 50 };
    std::atomic<juce::uint32> colour { 0xff777777 };
    std::atomic<bool> useHighResolutionForPanels { false }, isDesktopWanted { false };
    Guarded<juce::String> name, tooltip;
    Guarded<juce::var> valuePopupData;
    Guarded<std::optional<juce::String>> dragState;
    Guarded<DesktopState> desktopState;

    mutable std::mutex callbackLock; // for the next three
    std::vector<VisualGuide> visualGuides;
    std::vector<std::pair<juce::KeyPress, WeakCallbackHolder>> keyPressCallbacks;
    WeakCallbackHolder suspendCallback;

    LambdaBroadcaster<TextInputData::Ptr> textInputBroadcaster;
    WeakListenerList<RebuildListener> rebuildListeners;
    WeakListenerList<ScreenshotListener> screenshotListeners;
    RebuildNotifier rebuildNotifier { *this };

    JUCE_DECLARE_WEAK_REFERENCEABLE (Content)
    const juce::WeakReference<Content> weakSelf { this };
};
} // namespace vexa
