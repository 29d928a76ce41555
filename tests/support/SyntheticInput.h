#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa::test
{
/** A mouse over one component. It calls that component's own handlers and needs no window. */
class Mouse
{
public:
    using Point = juce::Point<float>;

    /** The modifiers are held throughout; without a button among them, it is the left one that is pressed. */
    explicit Mouse (juce::Component& target, juce::ModifierKeys modifiers = {});

    Mouse& enter (Point);
    Mouse& move (Point);
    Mouse& exit();
    Mouse& down (Point);
    Mouse& drag (Point);
    Mouse& up();
    Mouse& click (Point);
    Mouse& doubleClick (Point);
    Mouse& wheel (Point, float deltaY, float deltaX = 0.0f);

    /** The event as it stands, for handing to a listener directly. */
    juce::MouseEvent getEvent (bool buttonDown) const;

private:
    juce::Component& target;
    juce::ModifierKeys modifiers;
    Point position, downPosition;
    int numClicks = 1;
    bool dragged = false;
};

/** A mouse over a real window. Its events take JUCE's whole route: hit tests, listeners, modal state and focus. */
class WindowMouse
{
public:
    using Point = juce::Point<float>;

    /** Positions are relative to the given component, which must be in a window. */
    explicit WindowMouse (juce::Component& reference, juce::ModifierKeys modifiers = {});

    WindowMouse& move (Point);
    WindowMouse& down (Point);
    WindowMouse& drag (Point);
    WindowMouse& up();
    WindowMouse& click (Point);

private:
    void send (bool buttonDown);
    void setPosition (Point);

    juce::Component::SafePointer<juce::Component> reference, window;
    juce::ModifierKeys modifiers;
    Point position;
};

/** Puts a component in a window of its own and waits until it is on the screen. */
void showInWindow (juce::Component&);

/** Offers a key to a component and then to its parents. True if one of them used it. */
bool pressKey (juce::Component&, int keyCode, juce::ModifierKeys = {}, juce::juce_wchar character = 0);

void typeText (juce::Component&, const juce::String&);
} // namespace vexa::test
