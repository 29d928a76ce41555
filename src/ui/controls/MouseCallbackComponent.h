#pragma once

#include "ui/controls/MacroControlledComponent.h"
#include "ui/tiles/FloatingTilePopup.h"
#include "ui/widgets/controls/TouchAndHoldComponent.h"

namespace vexa
{
/** Turns mouse and file events into the objects that a script's callbacks are given. The base of script panels and images. */
class MouseCallbackComponent : public juce::Component,
                               public MacroControlledComponent,
                               public TouchAndHoldComponent,
                               public juce::FileDragAndDropTarget
{
public:
    /** Each level reports what those before it do. */
    enum class CallbackLevel
    {
        NoCallbacks = 0,
        PopupMenuOnly,
        ClicksOnly,
        ClicksAndEnter,
        Drag,
        AllCallbacks
    };

    enum class FileCallbackLevel
    {
        NoCallbacks = 0,
        DropOnly,
        DropAndHover,
        AllCallbacks
    };

    enum class Action
    {
        Moved = 0,
        Dragged,
        Clicked,
        DoubleClicked,
        MouseUp,
        Entered,
        FileMove,
        FileEnter,
        FileExit,
        FileDrop,
        Nothing
    };

    enum class EnterState
    {
        Nothing = 0,
        Entered,
        Exited
    };

    /** Called on the message thread. Each event is a new object. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void mouseCallback (const juce::var& event) = 0;
        virtual void fileCallback (const juce::var& event) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    /** Keeps a dragged component inside an area, unless that is empty. If it doesn't fit, the right and bottom edges hold. */
    class RectangleConstrainer final : public juce::ComponentBoundsConstrainer
    {
    public:
        class Listener
        {
        public:
            virtual ~Listener() = default;
            virtual void boundsChanged (const juce::Rectangle<int>& newBounds) = 0;

        private:
            JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
        };

        void checkBounds (juce::Rectangle<int>&, const juce::Rectangle<int>&, const juce::Rectangle<int>&, bool, bool, bool, bool) override;

        juce::Rectangle<int> area;
        WeakListenerList<Listener> listeners;
    };

    MouseCallbackComponent();

    /** As scripts write them, in the order of the levels. */
    static juce::StringArray getCallbackLevels (bool forFiles = false);

    /** The names of the kinds of event and of the levels, as traces and scripts spell them. Empty for other values. */
    static juce::Identifier getActionId (Action);
    static juce::Identifier getCallbackLevelId (CallbackLevel);

    /** What a level reports of an event. Also for components of other classes, which have no levels of their own. */
    static juce::var createMouseEventObject (const juce::Component&, const juce::MouseEvent&, CallbackLevel, Action,
                                             EnterState = EnterState::Nothing);

    /** An unknown name is the level that reports nothing. */
    void setCallbackLevel (const juce::String& levelName);
    CallbackLevel getCallbackLevel() const noexcept { return level; }

    /** The wildcards are separated by ";" or ",". */
    void setFileCallbackLevel (const juce::String& levelName, const juce::String& wildcards);

    /** In the form that buildSubmenuPopupMenu() takes. */
    void setPopupMenuItems (const juce::StringArray& items) { menuItems = items; }
    void setUseRightClickForPopup (bool shouldUseRightClick) noexcept { menuOnRightClick = shouldUseRightClick; }
    void setPopupMenuAlign (bool shouldOpenAtComponent) noexcept { menuAligned = shouldOpenAtComponent; }

    /** The id of the ticked item, counted from 1. */
    void setActivePopupItem (int itemId) noexcept { activeMenuItem = itemId; }

    /** Keeps the right button for MIDI learning, so that its presses are not reported. */
    void setRightClickLearn (bool shouldLearn) noexcept { rightClickLearn = shouldLearn; }

    void setDraggingEnabled (bool shouldBeDraggable) noexcept { draggable = shouldBeDraggable; }
    void setDragBounds (juce::Rectangle<int> areaInParent, RectangleConstrainer::Listener*);

    /** A layout of tiles that each press opens or closes. */
    void setPopupData (const juce::var& description, juce::Rectangle<int> area) { popupLayout.set (description, area); }

    /** Any thread but the audio thread. */
    void addMouseCallbackListener (Listener* listener) { listeners.add (listener); }
    void removeMouseCallbackListener (Listener* listener) { listeners.remove (listener); }

    void setValueRange (const juce::NormalisableRange<double>& range) { valueRange = range; }
    juce::NormalisableRange<double> getValueRange() const override { return valueRange; }
    void updateValue (juce::NotificationType) override { repaint(); }
    void touchAndHold (juce::Point<int>) override;

    void resized() override { getNumberTag().setBounds (getLocalBounds()); }
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

private:
    void report (const juce::MouseEvent&, CallbackLevel lowestLevel, Action, EnterState = EnterState::Nothing);
    void reportFile (const juce::StringArray& files, juce::Point<int>, FileCallbackLevel lowestLevel, Action);
    void reportPress (const juce::MouseEvent&);
    bool opensMenu (const juce::MouseEvent&) const;
    void showMenu (bool wasRightClick);
    void send (void (Listener::*callback) (const juce::var&), const juce::var& event);

    CallbackLevel level = CallbackLevel::NoCallbacks;
    FileCallbackLevel fileLevel = FileCallbackLevel::NoCallbacks;
    juce::StringArray filePatterns, menuItems;
    int activeMenuItem = 0;
    bool menuOnRightClick = true, menuAligned = false, rightClickLearn = false, draggable = false;
    bool touchHeld = false, isBeingDragged = false;

    PopupLayout popupLayout;
    juce::NormalisableRange<double> valueRange;
    RectangleConstrainer constrainer;
    juce::ComponentDragger dragger;
    WeakListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MouseCallbackComponent)
};
} // namespace vexa
