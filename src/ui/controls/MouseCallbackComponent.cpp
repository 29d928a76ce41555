/*
 * Turns mouse, touch and file drag events into property objects and sends them to the listeners
 * when the level set for the component is high enough. Mouse handlers go through report(), which
 * builds the event and hands it to send(). Presses and held touches take a detour through
 * reportPress(), where a popup menu may open instead, and the chosen item then reaches the same
 * mouse callback. File drags go through reportFile(), with a level of their own. mouseDown() sets
 * up the state of a press, touchAndHold() may change it, and mouseUp() ends it, so the three must
 * agree on touchHeld and isBeingDragged.
 */
#include "ui/controls/MouseCallbackComponent.h"

#include "base/async/Prompts.h"
#include "core/controller/MainController.h"
#include "ui/controls/GlobalLookAndFeel.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/widgets/controls/SubmenuComboBox.h"

namespace vexa
{
namespace
{
using Members = std::initializer_list<std::pair<const char*, juce::var>>;

// The object must hold a DynamicObject. A var refers to it rather than copying it, so the new
// properties show through every var that shares it, even though this one is const.
void setMembers (const juce::var& object, Members members)
{
    for (const auto& [name, value] : members)
        object.getDynamicObject()->setProperty (name, value);
}

juce::var makeObject (Members members)
{
    juce::var object (new juce::DynamicObject());
    setMembers (object, members);
    return object;
}

// Submenus are searched too. An id of 0 means that the menu was dismissed, and separators carry it
// as well, so it is never looked up and gives an empty text.
juce::String findItemText (const juce::PopupMenu& menu, int itemId)
{
    for (juce::PopupMenu::MenuItemIterator iterator (menu, true); itemId != 0 && iterator.next();)
        if (iterator.getItem().itemID == itemId)
            return iterator.getItem().text;

    return {};
}
} // namespace

void MouseCallbackComponent::RectangleConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>&,
                                                                const juce::Rectangle<int>&, bool, bool, bool, bool)
{
    // With an area from 0 to 100 and a width of 30, an x of 90 becomes 70. With a width of 120 the
    // x is -20, since the outer min() wins.
    if (! area.isEmpty())
        bounds.setPosition (std::min (std::max (bounds.getX(), area.getX()), area.getRight() - bounds.getWidth()),
                            std::min (std::max (bounds.getY(), area.getY()), area.getBottom() - bounds.getHeight()));

    // Told on each check, with the bounds after clamping, even if the area is empty or nothing
    // moved.
    listeners.call ([&] (Listener& listener) { listener.boundsChanged (bounds); });
}

//==============================================================================
MouseCallbackComponent::MouseCallbackComponent() : MacroControlledComponent (static_cast<Component&> (*this)) {}

// The position of a name in its list is the value of its enum, as the setters cast the index they
// find. Names and enum values must therefore keep the same order.
juce::StringArray MouseCallbackComponent::getCallbackLevels (bool forFiles)
{
    if (forFiles)
        return { "No Callbacks", "Drop Only", "Drop & Hover", "All Callbacks" };

    return { "No Callbacks", "Context Menu", "Clicks Only", "Clicks & Hover", "Clicks, Hover & Dragging", "All Callbacks" };
}

juce::Identifier MouseCallbackComponent::getActionId (Action action)
{
    // Indexed by the value of the enum, so an action added there needs its name at the same place
    // here. Values outside the table give an empty identifier.
    static const juce::Identifier ids[] = { "Moved",    "Dragged",   "Clicked",  "DoubleClicked", "MouseUp", "Entered",
                                            "FileMove", "FileEnter", "FileExit", "FileDrop",      "Nothing" };

    return juce::isPositiveAndBelow ((int) action, (int) std::size (ids)) ? ids[(size_t) action] : juce::Identifier();
}

juce::Identifier MouseCallbackComponent::getCallbackLevelId (CallbackLevel callbackLevel)
{
    static const juce::Identifier ids[] = { "NoCallbacks", "PopupMenuOnly", "ClicksOnly", "ClicksAndEnter", "Drag", "AllCallbacks" };

    return juce::isPositiveAndBelow ((int) callbackLevel, (int) std::size (ids)) ? ids[(size_t) callbackLevel] : juce::Identifier();
}

void MouseCallbackComponent::setCallbackLevel (const juce::String& levelName)
{
    // indexOf() gives -1 for an unknown name, which becomes 0. "Clicks & Hover" is at 3, which is
    // ClicksAndEnter.
    level = (CallbackLevel) std::max (0, getCallbackLevels().indexOf (levelName));
}

void MouseCallbackComponent::setFileCallbackLevel (const juce::String& levelName, const juce::String& wildcards)
{
    // Without wildcards no file could match, so the level drops to none whatever its name.
    fileLevel = (FileCallbackLevel) (wildcards.isEmpty() ? 0 : std::max (0, getCallbackLevels (true).indexOf (levelName)));
    // "*.wav; *.aif;" gives the two patterns "*.wav" and "*.aif": the space is trimmed and the
    // empty token dropped. A separator inside quotes does not split.
    filePatterns = juce::StringArray::fromTokens (wildcards, ";,", "\"'");
    filePatterns.trim();
    filePatterns.removeEmptyStrings();
}

void MouseCallbackComponent::setDragBounds (juce::Rectangle<int> areaInParent, RectangleConstrainer::Listener* listener)
{
    constrainer.area = areaInParent;
    constrainer.listeners.add (listener);
}

void MouseCallbackComponent::send (void (Listener::*callback) (const juce::var&), const juce::var& event)
{
    // A listener may delete this component, and the list with it.
    std::vector<juce::WeakReference<Listener>> receivers;
    // The weak references also cover a listener that is deleted by one called before it. The loop
    // below must use locals and parameters alone, and callers must not touch the component after
    // this returns unless they have checked that it still exists.
    listeners.call ([&] (Listener& listener) { receivers.emplace_back (&listener); });

    for (const auto& receiver : receivers)
        if (auto* listener = receiver.get())
            (listener->*callback) (event);
}

//==============================================================================
juce::var MouseCallbackComponent::createMouseEventObject (const juce::Component& target, const juce::MouseEvent& e, CallbackLevel detail,
                                                          Action action, EnterState state)
{
    // A fresh object each time: a shared one would change under a script that kept an earlier event, and keep keys of a higher level.
    const auto object = makeObject ({});
    // Relies on the enum keeping Dragged, Clicked, DoubleClicked and MouseUp next to each other.
    // For moves, rightClick is false.
    const auto hasButton = action >= Action::Dragged && action <= Action::MouseUp;

    // The blocks add up: a level gets its own keys and those of the lower ones. Below ClicksOnly
    // the object stays empty.
    if (detail >= CallbackLevel::ClicksOnly)
        setMembers (object, { { "clicked", action == Action::Clicked },
                              { "doubleClick", action == Action::DoubleClicked },
                              { "rightClick", hasButton && e.mods.isRightButtonDown() },
                              { "mouseUp", action == Action::MouseUp },
                              { "mouseDownX", e.getMouseDownX() },
                              { "mouseDownY", e.getMouseDownY() },
                              { "x", e.x },
                              { "y", e.y },
                              { "shiftDown", e.mods.isShiftDown() },
                              { "cmdDown", e.mods.isCommandDown() },
                              { "altDown", e.mods.isAltDown() },
                              { "ctrlDown", e.mods.isCtrlDown() } });

    // True for clicks and drags as well, because just an exit clears it.
    if (detail >= CallbackLevel::ClicksAndEnter)
        setMembers (object, { { "hover", state != EnterState::Exited } });

    if (detail >= CallbackLevel::Drag)
        setMembers (object, { { "insideDrag", target.getLocalBounds().contains (e.getPosition()) },
                              { "drag", action == Action::Dragged },
                              { "isDragOnly", ! e.getOffsetFromDragStart().isOrigin() },
                              { "dragX", e.getDistanceFromDragStartX() },
                              { "dragY", e.getDistanceFromDragStartY() } });

    return object;
}

// The lowest level decides whether the event is sent, the component's own level how much it tells.
// A click at level Drag thus carries the drag keys too. The comparison needs the enum to stay in
// ascending order.
void MouseCallbackComponent::report (const juce::MouseEvent& e, CallbackLevel lowestLevel, Action action, EnterState state)
{
    if (level >= lowestLevel)
        send (&Listener::mouseCallback, createMouseEventObject (*this, e, level, action, state));
}

void MouseCallbackComponent::mouseMove (const juce::MouseEvent& e) { report (e, CallbackLevel::AllCallbacks, Action::Moved); }
void MouseCallbackComponent::mouseEnter (const juce::MouseEvent& e)
{
    // Sent as a move, so the hover key is what tells a listener about entering and leaving.
    report (e, CallbackLevel::ClicksAndEnter, Action::Moved, EnterState::Entered);
}
void MouseCallbackComponent::mouseExit (const juce::MouseEvent& e)
{
    report (e, CallbackLevel::ClicksAndEnter, Action::Moved, EnterState::Exited);
}
// JUCE calls this after the second mouseUp(), so the presses and releases of the double click have
// been handled by then.
void MouseCallbackComponent::mouseDoubleClick (const juce::MouseEvent& e) { report (e, CallbackLevel::ClicksOnly, Action::DoubleClicked); }

void MouseCallbackComponent::mouseDown (const juce::MouseEvent& e)
{
    // Cleared before the touch starts, so that a hold in an earlier press can't swallow the
    // release of this one.
    touchHeld = false;
    startTouch (e.getPosition());

    if (rightClickLearn && e.mods.isRightButtonDown())
        return;

    if (draggable)
    {
        // Remembered for the whole press, so that mouseUp() undoes the always-on-top state even if
        // dragging is disabled in between.
        isBeingDragged = true;
        dragger.startDraggingComponent (this, e);
        setAlwaysOnTop (true);
    }

    // Decided before the press is reported, because a listener may change the level or the menu
    // items, or delete the component, which the safe pointer detects. A press that opens the menu
    // leaves the layout alone.
    const auto togglesLayout = level != CallbackLevel::NoCallbacks && ! opensMenu (e);
    const SafePointer<Component> self (this);
    reportPress (e);

    if (self != nullptr && togglesLayout)
        popupLayout.toggle (*this);
}

void MouseCallbackComponent::mouseDrag (const juce::MouseEvent& e)
{
    setDragDistance ((float) e.getDistanceFromDragStart());

    // The dragger needs the start position that mouseDown() gave it, which the flag guarantees.
    // The component moves before the event is sent, so a listener that reads its bounds gets the
    // new ones.
    if (isBeingDragged)
        dragger.dragComponent (this, e, &constrainer);

    report (e, CallbackLevel::Drag, Action::Dragged);
}

void MouseCallbackComponent::mouseUp (const juce::MouseEvent& e)
{
    abortTouch();

    if (std::exchange (isBeingDragged, false))
        setAlwaysOnTop (false);

    // A held touch has been handled as a right click already, so its release is not reported as
    // the end of another click.
    if (! touchHeld)
        report (e, CallbackLevel::ClicksOnly, Action::MouseUp);
}

void MouseCallbackComponent::touchAndHold (juce::Point<int> position)
{
    // Set before the early return, so that a hold during MIDI learning also keeps the release from
    // being reported.
    touchHeld = true;

    if (rightClickLearn)
        return;

    using Source = juce::MouseInputSource;
    const auto now = juce::Time::getCurrentTime();

    // Stands in for a right click at the held position. The right button modifier makes
    // opensMenu() and the rightClick key treat it as one, and equal start and current positions
    // make the drag distances 0.
    reportPress ({ juce::Desktop::getInstance().getMainMouseSource(), position.toFloat(), juce::ModifierKeys::rightButtonModifier,
                   Source::defaultPressure, Source::defaultOrientation, Source::defaultRotation, Source::defaultTiltX, Source::defaultTiltY,
                   this, this, now, position.toFloat(), now, 1, false });
}

bool MouseCallbackComponent::opensMenu (const juce::MouseEvent& e) const
{
    // The button has to match the setting: if the menu is not on the right button, other presses
    // open it and right clicks are reported as clicks. PopupMenuOnly is enough for this.
    return level != CallbackLevel::NoCallbacks && ! menuItems.isEmpty() && e.mods.isRightButtonDown() == menuOnRightClick;
}

void MouseCallbackComponent::reportPress (const juce::MouseEvent& e)
{
    // A press either opens the menu or is reported, never both.
    if (opensMenu (e))
        showMenu (e.mods.isRightButtonDown());
    else
        report (e, CallbackLevel::ClicksOnly, Action::Clicked);
}

void MouseCallbackComponent::showMenu (bool wasRightClick)
{
    auto* controller = findController();

    // A control that is bound to no module takes the controller from the tile around it. With
    // neither there is no menu, as its look and its display both depend on the controller.
    if (const auto* tile = findParentFloatingTile (this); controller == nullptr && tile != nullptr)
        controller = tile->getMainController();

    if (controller == nullptr)
        return;

    // Ids count from 1 and indices from 0, so item 3 is passed as 2. The default of 0 becomes -1,
    // which is the index of no item.
    const auto menu =
        buildSubmenuPopupMenu (menuItems, juce::Array<int> (activeMenuItem - 1), &getGlobalLookAndFeel (*controller));

    // Keeps its own copy of the menu to look up the text, and a safe pointer in case the component
    // is gone when the choice arrives. A dismissed menu is reported too, with a result of 0 and no
    // text.
    const auto reportChoice = [self = SafePointer<MouseCallbackComponent> (this), menu, wasRightClick] (int result)
    {
        if (self != nullptr)
            self->send (
                &Listener::mouseCallback,
                makeObject ({ { "rightClick", wasRightClick }, { "result", result }, { "itemText", findItemText (menu, result) } }));
    };

    controller->getPrompts().chooseFromMenu (menu, menuAligned ? this : nullptr, reportChoice);
}

//==============================================================================
bool MouseCallbackComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Takes exactly one file, so files[0] exists in the callbacks that follow. Case is ignored:
    // "*.wav" accepts "Kick.WAV".
    return fileLevel != FileCallbackLevel::NoCallbacks && files.size() == 1
           && std::any_of (filePatterns.begin(), filePatterns.end(),
                           [&] (const auto& pattern) { return files[0].matchesWildcard (pattern, true); });
}

void MouseCallbackComponent::reportFile (const juce::StringArray& files, juce::Point<int> position, FileCallbackLevel lowestLevel,
                                         Action action)
{
    // Unlike mouse events, file events carry the same five keys at each level that reports them. A
    // drop counts as hovering.
    if (fileLevel >= lowestLevel)
        send (&Listener::fileCallback, makeObject ({ { "x", position.x },
                                                     { "y", position.y },
                                                     { "hover", action != Action::FileExit },
                                                     { "drop", action == Action::FileDrop },
                                                     { "fileName", files[0] } }));
}

void MouseCallbackComponent::fileDragEnter (const juce::StringArray& files, int x, int y)
{
    reportFile (files, { x, y }, FileCallbackLevel::DropAndHover, Action::FileEnter);
}

void MouseCallbackComponent::fileDragMove (const juce::StringArray& files, int x, int y)
{
    reportFile (files, { x, y }, FileCallbackLevel::AllCallbacks, Action::FileMove);
}

void MouseCallbackComponent::fileDragExit (const juce::StringArray& files)
{
    // JUCE gives no position for an exit, so x and y are 0.
    reportFile (files, {}, FileCallbackLevel::DropAndHover, Action::FileExit);
}

void MouseCallbackComponent::filesDropped (const juce::StringArray& files, int x, int y)
{
    // DropOnly is the lowest level that reports files, so a drop is sent at all levels but
    // NoCallbacks.
    reportFile (files, { x, y }, FileCallbackLevel::DropOnly, Action::FileDrop);
}
} // namespace vexa
