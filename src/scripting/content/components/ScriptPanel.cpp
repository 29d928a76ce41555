/*
 * Connects a panel to the script that drives it. The constructor sets up the properties and the
 * script methods; these methods fill callback slots and guarded values, which mouse events, file
 * drops, the timer and preload messages use later. resetValueState() clears some of the slots,
 * while releaseCallbacks() drops what a replaced script left behind, child panels included. Child
 * panels are guarded by listLock and the cached debug entries by debugEntriesLock. Objects that
 * may outlive the panel, such as undo events and drag callbacks, reach it through weak references.
 */
#include "scripting/content/components/ScriptPanel.h"

#include "base/values/ScriptColour.h"
#include "core/controller/LockHelpers.h"
#include "core/controller/automation/MacroControlledObject.h"
#include "scripting/content/ControlUndo.h"
#include "scripting/content/ProcessorWithScriptingContent.h"
#include "scripting/language/debug/DebugEntries.h"
#include "scripting/language/objects/ApiHelpers.h"

namespace vexa
{
namespace
{
/** In the order of JUCE's standard cursor types. */
juce::StringArray getCursorNames()
{
    // setMouseCursor() casts a name's position in this list straight to the JUCE enum:
    // "NormalCursor" is at 2, which is juce::MouseCursor::NormalCursor. A name added or left out
    // in the middle would shift all those after it.
    return { "ParentCursor",
             "NoCursor",
             "NormalCursor",
             "WaitCursor",
             "IBeamCursor",
             "CrosshairCursor",
             "CopyingCursor",
             "PointingHandCursor",
             "DraggingHandCursor",
             "LeftRightResizeCursor",
             "UpDownResizeCursor",
             "UpDownLeftRightResizeCursor",
             "TopEdgeResizeCursor",
             "BottomEdgeResizeCursor",
             "LeftEdgeResizeCursor",
             "RightEdgeResizeCursor",
             "TopLeftCornerResizeCursor",
             "TopRightCornerResizeCursor",
             "BottomLeftCornerResizeCursor",
             "BottomRightCornerResizeCursor" };
}

/** A change between values that a processor's attribute can't carry. */
class PanelComplexDataUndoEvent final : public juce::UndoableAction
{
public:
    PanelComplexDataUndoEvent (ScriptPanel& target, juce::var oldValue, juce::var newValue)
        : panel (&target), before (std::move (oldValue)), after (std::move (newValue))
    {
    }

    // Doing and undoing differ only in which of the two stored values is applied, so the event can
    // be repeated in both directions.
    bool perform() override { return apply (after); }
    bool undo() override { return apply (before); }

private:
    bool apply (const juce::var& value) const
    {
        // The undo history can outlast the panel. False then reports that nothing was applied.
        if (panel == nullptr)
            return false;

        panel->setValue (value);
        panel->changed();
        return true;
    }

    const juce::WeakReference<ScriptPanel> panel;
    const juce::var before, after;
};
} // namespace

ScriptPanel::ScriptPanel (Content& parent, const juce::ValueTree& node)
    : ScriptComponent (parent, node),
      PreloadListener (parent.getMainController()->getSampleManager(), Registration::byOwner),
      deferredRepaint (parent, [this] { repaint(); })
{
    // Same order as the Properties enum in the header, borderSize first and bufferToImage last. An
    // entry added to one list needs the same place in the other.
    addProperties ({ { "borderSize", 2.0 },
                     { "borderRadius", 6.0 },
                     { "opaque", false },
                     { "allowDragging", 0 },
                     { "allowCallbacks", "No Callbacks" },
                     { "popupMenuItems", "" },
                     { "popupOnRightClick", true },
                     { "popupMenuAlign", false },
                     { "selectedPopupIndex", -1 },
                     { "stepSize", 0.0 },
                     { "enableMidiLearn", false },
                     { "holdIsRightClick", true },
                     { "isPopupPanel", false },
                     { "bufferToImage", false } });

    // The colours are ARGB: 0x23ffffff is white with an alpha of 35 out of 255, about 14 %, and
    // 0x30000000 is black with 48 out of 255, about 19 %.
    setDefaults ({ { x, 4 },
                   { y, 5 },
                   { width, 100 },
                   { height, 50 },
                   { saveInPreset, false },
                   { textColour, 0x23ffffff },
                   { itemColour, 0x30000000 },
                   { itemColour2, 0x30000000 } });

    setHidden ({ linkedTo });
    // The script's constant and the member refer to one object, which is why releaseCallbacks()
    // empties that object instead of replacing it.
    addConstant ("data", data);
    addPanelMethods();
    cursorBroadcaster.enableLockFreeUpdate (getMainController()->getGlobalUIUpdater());

    if (const auto& createCanvas = parent.getFactories().createCanvas)
        canvas = createCanvas (*this);

    // Panels are built and destroyed on the loading thread too, while the message thread tells the listeners.
    getPreloadManager()->addPreloadListener (this);
}

ScriptPanel::~ScriptPanel()
{
    if (auto* samples = getPreloadManager())
        samples->removePreloadListener (this);

    // Members are destroyed before base classes, so a timer left running could call
    // timerCallback() when timerFunction is already gone.
    stopTimer();
}

void ScriptPanel::setLoadingCallback (const juce::var& function)
{
    loadingFunction.set (*this, function, 1, "loadingCallback", ScriptHost::Priority::High);

    auto* samples = getPreloadManager();

    if (samples == nullptr)
        return;

    // What the slot holds after set() decides, not the argument itself, so passing something that
    // can't be called unregisters the panel.
    if (loadingFunction.get() != nullptr)
        samples->addPreloadListener (this);
    else
        samples->removePreloadListener (this);
}

void ScriptPanel::addPanelMethods()
{
    using P = ScriptPanel;
    using enum ScriptHost::Priority;

    addMethod<&P::repaint> ("repaint");
    // Both script names lead to the same queued repaint; this one doesn't paint before it returns
    // either.
    addMethod<&P::repaint> ("repaintImmediately");
    addMethod<&P::setPaintRoutine> ("setPaintRoutine");
    addMethod<&P::loadImage> ("loadImage");
    addMethod<&P::unloadAllImages> ("unloadAllImages");
    addMethod<&P::isImageLoaded> ("isImageLoaded");
    addMethod<&P::setImage> ("setImage");
    addMethod<&P::setAnimation> ("setAnimation");
    addMethod<&P::setAnimationFrame> ("setAnimationFrame");
    addMethod<&P::getAnimationData> ("getAnimationData");

    // The number is the count of arguments that the function receives: 1 for the mouse event here,
    // 0 for the timer. Mouse callbacks are queued with high priority, timer callbacks with low.
    addMethod ("setMouseCallback", [] (P& p, const juce::var& f) { p.mouseFunction.set (p, f, 1, "mouseCallback", High); });
    addMethod<&P::setLoadingCallback> ("setLoadingCallback");
    addMethod ("setTimerCallback", [] (P& p, const juce::var& f) { p.timerFunction.set (p, f, 0, "timerCallback", Low); });
    // An interval of 0 or less becomes 1 ms.
    addMethod ("startTimer", [] (P& p, int milliseconds) { p.startTimer (std::max (1, milliseconds)); });
    addMethod ("stopTimer", [] (P& p) { p.stopTimer(); });

    addMethod ("setFileDropCallback",
               [] (P& p, const juce::String& level, const juce::String& wildcard, const juce::var& f)
               {
                   p.fileDropFilter.set ({ level, wildcard });
                   p.fileDropFunction.set (p, f, 1, "fileDropCallback", High);
               });

    addMethod<&P::setMouseCursor> ("setMouseCursor");
    addMethod ("setDraggingBounds", [] (P& p, const juce::var& area) { p.dragBounds.set (ApiHelpers::getIntRectangleFromVar (area)); });
    addMethod ("startExternalFileDrag",
               [] (P& p, const juce::var& files, bool, const juce::var& f) { return p.startExternalFileDrag (files, f); });

    addMethod ("startInternalDrag",
               [] (P& p, const juce::var& dragData)
               {
                   if (auto* parent = p.getContent())
                       parent->startComponentDrag (&p, dragData);

                   return true;
               });

    addMethod ("setValueWithUndo",
               [] (P& p, const juce::var& from, const juce::var& to, const juce::var&) { p.setValueWithUndo (from, to); });

    addMethod<&P::setPopupData> ("setPopupData");
    addMethod<&P::showAsPopup> ("showAsPopup");
    addMethod<&P::closeAsPopup> ("closeAsPopup");
    addMethod ("setIsModalPopup", [] (P& p, bool shouldBeModal) { p.modalPopup = shouldBeModal; });
    addMethod ("isVisibleAsPopup", [] (P& p) { return p.isShownAsPopup(); });

    addMethod<&P::addChildPanel> ("addChildPanel");
    addMethod<&P::removeFromParent> ("removeFromParent");
    // Built from a copy of the list, so the script's array doesn't follow later changes to the
    // children.
    addMethod ("getChildPanelList", [] (P& p) { return toScriptArray (p.getChildPanels()); });
    addMethod<&P::getParentPanel> ("getParentPanel");
}

juce::StringArray ScriptPanel::getOptionsFor (const juce::Identifier& id) const
{
    return getPropertyIndex (id) == allowCallbacks ? getMouseCallbackLevels() : ScriptComponent::getOptionsFor (id);
}

void ScriptPanel::applyProperty (int index, const juce::var& newValue, juce::NotificationType notification)
{
    ScriptComponent::applyProperty (index, newValue, notification);

    // The animation is fitted again only for a new width or height, and after the base class has
    // handled the change.
    if (index == width || index == height)
        updateShownAnimation();
}

bool ScriptPanel::isShowing (bool checkParents) const
{
    // An ordinary panel passes the second test at once. One with isPopupPanel set counts as
    // showing only between showAsPopup() and closeAsPopup().
    return ScriptComponent::isShowing (checkParents) && (shownAsPopup || ! getScriptObjectProperty (isPopupPanel));
}

void ScriptPanel::restoreDefaultValue()
{
    setValue (toNormalFloat (getScriptObjectProperty (defaultValue)));
    repaint();
}

void ScriptPanel::resetValueState()
{
    {
        // The lock has its own block, so it is free again before the base class and the callback
        // slots are reset.
        const std::scoped_lock guard (debugEntriesLock);
        debugEntries.reset();
    }

    ScriptComponent::resetValueState();
    // Stopped before its function is cleared, so that no further ticks are started for an empty
    // slot.
    stopTimer();

    // The file-drop callback goes only with releaseCallbacks().
    for (auto* function : { &timerFunction, &mouseFunction, &loadingFunction })
        function->clear();
}

void ScriptPanel::releaseCallbacks()
{
    ScriptComponent::releaseCallbacks();
    // Values that the script stored here may refer to its own objects and functions, so they must
    // go with it.
    data.getDynamicObject()->clear();
    paintRoutine.set ({});
    // Kept, the popup's data would hold on to what the replaced script made.
    popupData.set ({});
    // Held strongly, it would keep the replaced engine's function, and a drop would run the script that went before.
    fileDropFunction.clear();

    // The script that is about to run makes its child panels anew; kept, the old ones would pile up beside them.
    for (const auto& child : getChildPanels())
    {
        // A child releases its own children the same way, which clears the whole tree from the
        // bottom up. The loop runs over the copy from getChildPanels(), because removeFromParent()
        // locks this panel's listLock and erases from childPanels.
        child->releaseCallbacks();
        child->removeFromParent();
    }
}

void ScriptPanel::setValueWithUndo (const juce::var& oldValue, const juce::var& newValue)
{
    if (getOwner() == nullptr)
        return;

    // Decides the kind of undo step. A change from 0.2 to 0.8 on a panel found at index 3 becomes
    // an attribute change of the processor with both values as floats. If either value is an
    // object, or the index is negative, the event keeps the values unconverted and sets them on
    // the panel itself.
    const auto index = getContent()->getComponentIndex (getName());

    // A child panel is no attribute of the processor.
    if (oldValue.isObject() || newValue.isObject() || index < 0)
        ControlUndo::perform (*getMainController(), std::make_unique<PanelComplexDataUndoEvent> (*this, oldValue, newValue));
    else
        ControlUndo::perform (*getMainController(),
                              std::make_unique<MacroControlledObject::UndoableControlEvent> (
                                  &getOwner()->asProcessor(), index, toNormalFloat (oldValue), toNormalFloat (newValue)));
}

//==============================================================================
void ScriptPanel::fireMouseCallback (const juce::var& event) const
{
    // Events that arrive before onInit has ended are dropped, not kept for later.
    if (isContentInitialised())
        mouseFunction.call ({ event });
}

void ScriptPanel::fireFileDropCallback (const juce::var& event) const
{
    if (isContentInitialised())
        fileDropFunction.call ({ event });
}

void ScriptPanel::setMouseCursor (const juce::var& pathOrName, const juce::var& colour, const juce::var& hitPoint)
{
    // Begins with the cursor sent last, so an unknown name leaves the present cursor in force.
    auto cursor = getMouseCursorInfo();

    if (const auto* icon = objectAs<ObjectWithPath> (pathOrName))
    {
        cursor.path = icon->getPath();
        cursor.colour = colourFromVar (colour);

        if (hitPoint.size() == 2)
            cursor.hitPoint = { hitPoint[0], hitPoint[1] };
        else
            reportSoftError ("hitPoint must be a [x, y] array");

        // The point is clamped to the unit square and compared with itself: [1.5, 0.5] would
        // become [1, 0.5], so it is reported, while [1, 1] lies on the edge and passes.
        if (juce::Rectangle (1.0f, 1.0f).getConstrainedPoint (cursor.hitPoint) != cursor.hitPoint)
            reportSoftError ("hitPoint must be within [0, 0, 1, 1] area");
    }
    else if (! pathOrName.isString())
    {
        reportSoftError ("pathIcon is not a path");
    }
    else if (const auto kind = getCursorNames().indexOf (pathOrName.toString()); kind >= 0)
    {
        // Resetting everything also removes an earlier path, which would otherwise take precedence
        // over the standard cursor.
        cursor = {};
        cursor.standardCursor = (juce::MouseCursor::StandardCursorType) kind;
    }
    else
    {
        reportSoftError ("Unknown Cursor name. Use the JUCE enum as string");
    }

    cursorBroadcaster.sendMessage (juce::sendNotificationAsync, cursor);
}

bool ScriptPanel::startExternalFileDrag (const juce::var& files, const juce::var& whenFinished)
{
    juce::StringArray paths;

    // A single value is treated as a list of one.
    for (const auto& file : files.isArray() ? *files.getArray() : juce::Array<juce::var> (files))
    {
        // Strings are taken as they are and file objects give their full path. Other values are
        // skipped, so an array of a string, a file object and a number yields two paths.
        if (file.isString())
            paths.add (file);
        else if (const auto* object = objectAs<ObjectWithFile> (file))
            paths.add (object->getFile().getFullPathName());
    }

    auto* parent = getContent();
    auto drag = parent != nullptr ? parent->getFactories().dragFilesOut : nullptr;

    // Refused before anything is queued, so whenFinished is not called in this case.
    if (paths.isEmpty() || drag == nullptr)
        return false;

    std::function<void()> finish;

    // The script's function runs as the drag ends, under the script lock, and only while the panel lasts.
    if (isCallableObject (whenFinished))
        finish = [panel = weakPanel, whenFinished]
        {
            // The weak reference is checked when the drag ends, which may be long after this
            // method returned.
            if (auto* source = panel.get())
            {
                const LockHelpers::ScopedTypeLock lock (source->getMainController(), LockHelpers::Type::ScriptLock);
                WeakCallbackHolder callback (source->getScriptHost(), source, whenFinished, 0);
                callback.setSourceObject (source);
                callback.callSynchronously (nullptr, 0);
            }
        };

    // The drag starts later on the message thread, from its own copies of the paths and functions.
    // True therefore means that it was queued, not that anything was dropped.
    juce::MessageManager::callAsync ([paths, finish, drag = std::move (drag)] { drag (paths, finish); });
    return true;
}

//==============================================================================
ScriptPanel::Ptr ScriptPanel::addChildPanel()
{
    if (getContent() == nullptr)
        return nullptr;

    const Ptr child (new ScriptPanel (*getContent(), juce::ValueTree ("Component")));
    // The parent owns the child through its list. The link back is weak, since two strong
    // references would keep both alive for good.
    child->parentPanel.set (weakPanel);

    {
        // Released before the message goes out, because the mutex isn't recursive and a receiver
        // that asked for the child panels would otherwise deadlock.
        const std::scoped_lock guard (listLock);
        childPanels.push_back (child);
    }

    sendSubComponentChangeMessage (child, true);
    return child;
}

bool ScriptPanel::removeFromParent()
{
    // Taking the parent out in one step means that a second call finds none and returns false. The
    // two strong references keep both panels alive until the end, even if the parent's list held
    // the last reference to this one.
    const Ptr self (this), parent (parentPanel.set (nullptr).get());

    if (parent == nullptr)
        return false;

    {
        const std::scoped_lock guard (parent->listLock);
        std::erase (parent->childPanels, self);
    }

    parent->sendSubComponentChangeMessage (self, false);

    if (auto* owner = getContent())
        owner->retireComponents ({ self });

    return true;
}

std::vector<ScriptPanel::Ptr> ScriptPanel::getChildPanels() const
{
    // Callers get a copy, so they can add or remove children while they loop and never hold the
    // lock themselves.
    const std::scoped_lock guard (listLock);
    return childPanels;
}

void ScriptPanel::showAsPopup (bool closeOtherPopups)
{
    if (auto* parent = getContent())
        parent->addPanelPopup (this, closeOtherPopups);

    setShownAsPopup (true);
}

void ScriptPanel::closeAsPopup() { setShownAsPopup (false); }

void ScriptPanel::setShownAsPopup (bool isShown)
{
    // Set before the repaint, since hidden panels are not painted and isShowing() of a popup panel
    // depends on this flag.
    shownAsPopup = isShown;
    repaintWithDescendants();
    triggerViewUpdate();
}

void ScriptPanel::setPopupData (const juce::var& popup, const juce::var& position)
{
    auto result = juce::Result::ok();
    popupData.set (popup);
    // A failed conversion is noted in the result and raised only after both values have been
    // stored.
    popupPosition.set (ApiHelpers::getIntRectangleFromVar (position, &result));

    if (result.failed())
        raiseScriptError (result.getErrorMessage());
}

//==============================================================================
bool ScriptPanel::runCycleCheck (CycleCheckContext& context, const juce::String& id)
{
    // The panel is noted as reaching both values, under its own id, so that one of them that holds the panel again closes
    // a cycle there, rather than being entered again and again until it is too deep.
    const juce::var self (this);

    // For an id of "Panel1" the two values are checked as "Panel1.data" and "Panel1.popupData".
    // The first failure ends the check.
    for (const auto& [value, childId] : { std::pair (data, id + ".data"), std::pair (getPopupData(), id + ".popupData") })
        if (! context.registerReference (self, getName().toString(), value, childId) || ! context.checkValue (value, childId))
            return false;

    return true;
}

std::vector<DebugInformationBase::Ptr> ScriptPanel::createDebugEntries() const
{
    std::vector<DebugInformationBase::Ptr> entries;

    // The readers capture nothing, so they convert to plain function pointers. An entry holds just
    // that pointer and a weak panel, and reads the value each time it is asked: the list is
    // cached, the values are not. Once the panel is gone, the value is undefined.
    const auto addValue = [&] (bool isThere, const char* name, juce::var (*read) (const ScriptPanel&))
    {
        if (isThere)
            entries.emplace_back (new LambdaValueInformation ([read, panel = weakPanel]
                                                              { return panel != nullptr ? read (*panel) : juce::var(); },
                                                              "%PARENT%." + juce::String (name), {}, DebugInformation::Kind::Constant));
    };

    addValue (! data.getDynamicObject()->getProperties().isEmpty(), "data", [] (const ScriptPanel& p) { return p.data; });
    addValue (! getChildPanels().empty(), "childPanels", [] (const ScriptPanel& p) { return toScriptArray (p.getChildPanels()); });
    addValue (isDefined (paintRoutine.get()), "paintRoutine", [] (const ScriptPanel& p) { return p.paintRoutine.get(); });

    for (const auto& [slot, name] : { std::pair { &timerFunction, "timerCallback" },
                                      { &mouseFunction, "mouseCallback" },
                                      { &loadingFunction, "loadingCallback" },
                                      { &fileDropFunction, "fileCallback" } })
    {
        // Empty slots add no entry, so an entry's index depends on what was set when the list was
        // built.
        if (const auto function = slot->get())
            if (auto entry = function->createDebugEntry (name))
                entries.push_back (std::move (entry));
    }

    return entries;
}

int ScriptPanel::getChildCount() const
{
    // This lock is held while createDebugEntries() takes listLock through getChildPanels(). Code
    // that holds listLock must therefore not ask for debug entries, or the two locks would be
    // taken in opposite orders.
    const std::scoped_lock guard (debugEntriesLock);

    if (! debugEntries.has_value())
        debugEntries = createDebugEntries();

    return (int) debugEntries->size();
}

DebugInformationBase::Ptr ScriptPanel::getChildElement (int index)
{
    const std::scoped_lock guard (debugEntriesLock);

    // Built here as well, because an element may be requested before the count.
    if (! debugEntries.has_value())
        debugEntries = createDebugEntries();

    // The cast turns a negative index into a huge number, so one comparison covers both ends: with
    // 3 entries, 2 gives the last one, while 3 and -1 give null.
    return (size_t) index < debugEntries->size() ? (*debugEntries)[(size_t) index] : nullptr;
}
} // namespace vexa
