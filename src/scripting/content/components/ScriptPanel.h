#pragma once

#include "core/controller/SampleManager.h"
#include "scripting/content/ComponentImage.h"
#include "scripting/content/ContentSeams.h"
#include "scripting/content/ScriptComponent.h"
#include "scripting/language/debug/CycleCheck.h"

#include <optional>

namespace vexa
{
class RLottieAnimation;

/** A component that the script paints, and whose mouse events, timer and file drops it handles. */
class ScriptPanel final : public ScriptComponent,
                          public SuspendableTimer,
                          public CyclicReferenceCheckBase,
                          private MainController::SampleManager::PreloadListener
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptPanel>;
    static constexpr auto typeName = "ScriptPanel";

    enum Properties
    {
        borderSize = ScriptComponent::numProperties,
        borderRadius,
        opaque,
        allowDragging,
        allowCallbacks,
        popupMenuItems,
        popupOnRightClick,
        popupMenuAlign,
        selectedPopupIndex,
        stepSize,
        enableMidiLearn,
        holdIsRightClick,
        isPopupPanel,
        bufferToImage
    };

    /** A path that isn't empty takes the place of the standard cursor. Its hit point runs from 0 to 1. */
    struct MouseCursorInfo
    {
        juce::MouseCursor::StandardCursorType standardCursor = juce::MouseCursor::NormalCursor;
        juce::Path path;
        juce::Colour colour = juce::Colours::white;
        juce::Point<float> hitPoint;
    };

    struct FileDropFilter
    {
        juce::String level, wildcard;
    };

    /** Called on the message thread. */
    class AnimationListener
    {
    public:
        virtual ~AnimationListener() = default;

        virtual void animationChanged() = 0;
        virtual void paintRoutineChanged() = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (AnimationListener)
    };

    ScriptPanel (Content&, const juce::ValueTree& node);
    ~ScriptPanel() override;

    juce::Identifier getObjectName() const override { return typeName; }
    bool isAutomatable() const override { return true; }
    juce::StringArray getOptionsFor (const juce::Identifier&) const override;
    bool isShowing (bool checkParents = true) const override;
    void restoreDefaultValue() override;
    /** Also stops the timer, and lets go of the timer, mouse and loading callbacks. */
    void resetValueState() override;
    void releaseCallbacks() override;

    using ScriptComponent::setValueWithUndo;
    void setValueWithUndo (const juce::var& oldValue, const juce::var& newValue);

    //==============================================================================
    void setPaintRoutine (const juce::var&);
    bool isUsingCustomPaintRoutine() const { return isCallableObject (paintRoutine.get()); }

    /** Queues the paint routine. A panel that is hidden or has no size is not painted. */
    void repaint() override;
    /** A repaint that goes through the script thread pool as a paint task; the control callback of a panel ends with it. */
    void repaintWrapped();
    void sendRepaintMessage() override;

    /** Null if nothing makes canvases. */
    PanelCanvas* getCanvas() const { return objectAs<PanelCanvas> (canvas); }
    float getScaleFactorForCanvas() const;
    juce::Rectangle<int> getBoundsForImage() const;

    void loadImage (const juce::String& reference, const juce::String& prettyName);
    void unloadAllImages();

    /** Whether an entry has that name, even one whose reference held no image. */
    bool isImageLoaded (const juce::String& prettyName) const;
    /** Invalid if nothing is loaded under that name. */
    juce::Image getLoadedImage (const juce::String& prettyName) const;

    /** From now on shows a part of a loaded image in place of any paint routine. One of the offsets must be 0. */
    void setImage (const juce::String& prettyName, int xOffset, int yOffset);
    bool isUsingClippedFixedImage() const noexcept { return usesClippedFixedImage; }

    /** An empty text removes the animation. */
    void setAnimation (const juce::String& compressedAnimation);
    void setAnimationFrame (int);
    juce::var getAnimationData();

    /** Once it is set, only the message thread changes or draws it. A new frame is announced as a repaint message. */
    std::shared_ptr<RLottieAnimation> getAnimation() const { return animation.get(); }

    void addAnimationListener (AnimationListener* listener) { animationListeners.add (listener); }
    void removeAnimationListener (AnimationListener* listener) { animationListeners.remove (listener); }

    //==============================================================================
    /** For the window. These queue the script's function, once onInit has ended. */
    void fireMouseCallback (const juce::var& event) const;
    void fireFileDropCallback (const juce::var& event) const;
    FileDropFilter getFileDropFilter() const { return fileDropFilter.get(); }

    /** Takes a path with its colour and hit point, or the name of a standard cursor. */
    void setMouseCursor (const juce::var& pathOrName, const juce::var& colour, const juce::var& hitPoint);
    MouseCursorInfo getMouseCursorInfo() const { return std::get<0> (cursorBroadcaster.getLastValues()); }
    LambdaBroadcaster<MouseCursorInfo>& getCursorBroadcaster() noexcept { return cursorBroadcaster; }

    /** Empty if dragging is not confined. */
    juce::Rectangle<int> getDragBounds() const { return dragBounds.get(); }

    /** Offers copies of files to other programs, through the controller's ContentFactories::dragFilesOut. False if no
        file is named or nothing can drag them. */
    bool startExternalFileDrag (const juce::var& files, const juce::var& whenFinished);

    void timerCallback() override { timerFunction.call(); }

    /** The function hears true when samples start to preload and false when they are done. Anything else stops it. */
    void setLoadingCallback (const juce::var& function);

    //==============================================================================
    /** Child panels have no name, and are in neither the layout nor the presets. */
    Ptr addChildPanel();
    bool removeFromParent();
    std::vector<Ptr> getChildPanels() const;
    ScriptPanel* getParentPanel() const { return parentPanel.get(); }

    void showAsPopup (bool closeOtherPopups);
    void closeAsPopup();
    bool isShownAsPopup() const noexcept { return shownAsPopup; }
    bool isModalPopup() const noexcept { return modalPopup; }

    /** Stops the script if the position is no rectangle. */
    void setPopupData (const juce::var& popup, const juce::var& position);
    juce::var getPopupData() const { return popupData.get(); }
    juce::Rectangle<int> getPopupPosition() const { return popupPosition.get(); }
    juce::StringArray getItemList() const { return getLinesOf (popupMenuItems); }

    //==============================================================================
    bool runCycleCheck (CycleCheckContext&, const juce::String& id) override;
    /** The entries are listed once, on the first request, and again after resetValueState(). */
    int getChildCount() const override;
    DebugInformationBase::Ptr getChildElement (int index) override;

private:
    struct NamedImage
    {
        juce::String prettyName, reference;
        ComponentImage image;
    };

    void addPanelMethods();
    void applyProperty (int index, const juce::var&, juce::NotificationType) override;
    void preloadStateChanged (bool isPreloading) override { loadingFunction.call ({ isPreloading }); }

    juce::Result runPaintRoutine();
    void tellAnimationListeners (void (AnimationListener::*)());
    void updateShownAnimation();
    void flushCanvas() const;
    void setShownAsPopup (bool);
    std::vector<DebugInformationBase::Ptr> createDebugEntries() const;

    const juce::var data { new PlainObject };
    const juce::var animationData { new PlainObject };
    juce::var canvas;
    Guarded<juce::var> paintRoutine, popupData;
    DeferredCall deferredRepaint;
    std::atomic<bool> isPainting { false }, usesClippedFixedImage { false }, shownAsPopup { false }, modalPopup { false };

    ScriptCallbackSlot timerFunction, mouseFunction, loadingFunction, fileDropFunction;
    Guarded<FileDropFilter> fileDropFilter;
    LambdaBroadcaster<MouseCursorInfo> cursorBroadcaster;
    Guarded<juce::Rectangle<int>> dragBounds, popupPosition;

    Guarded<std::shared_ptr<RLottieAnimation>> animation;
    std::atomic<int> animationFrame { 0 };
    WeakListenerList<AnimationListener> animationListeners;

    mutable std::mutex debugEntriesLock;
    mutable std::optional<std::vector<DebugInformationBase::Ptr>> debugEntries;

    mutable std::mutex listLock; // for the next two
    std::vector<std::shared_ptr<const NamedImage>> images;
    std::vector<Ptr> childPanels;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptPanel)
    Guarded<juce::WeakReference<ScriptPanel>> parentPanel;
    const juce::WeakReference<ScriptPanel> weakPanel { this };
};
} // namespace vexa
