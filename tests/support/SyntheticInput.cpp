#include "support/SyntheticInput.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace vexa::test
{
namespace
{
juce::ModifierKeys withButton (juce::ModifierKeys modifiers, bool buttonDown)
{
    if (! buttonDown)
        return modifiers.withoutMouseButtons();

    return modifiers.isAnyMouseButtonDown() ? modifiers : modifiers.withFlags (juce::ModifierKeys::leftButtonModifier);
}
} // namespace

Mouse::Mouse (juce::Component& component, juce::ModifierKeys held) : target (component), modifiers (held) {}

juce::MouseEvent Mouse::getEvent (bool buttonDown) const
{
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return {
        source,    position, withButton (modifiers, buttonDown), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now, downPosition, now,
        numClicks, dragged
    };
}

Mouse& Mouse::enter (Point where)
{
    position = where;
    target.mouseEnter (getEvent (false));
    return *this;
}

Mouse& Mouse::move (Point where)
{
    position = where;
    target.mouseMove (getEvent (false));
    return *this;
}

Mouse& Mouse::exit()
{
    target.mouseExit (getEvent (false));
    return *this;
}

Mouse& Mouse::down (Point where)
{
    position = downPosition = where;
    dragged = false;
    target.mouseDown (getEvent (true));
    return *this;
}

Mouse& Mouse::drag (Point where)
{
    position = where;
    dragged = true;
    target.mouseDrag (getEvent (true));
    return *this;
}

Mouse& Mouse::up()
{
    target.mouseUp (getEvent (true));
    return *this;
}

Mouse& Mouse::click (Point where) { return down (where).up(); }

Mouse& Mouse::doubleClick (Point where)
{
    click (where);
    const juce::ScopedValueSetter secondClick (numClicks, 2);
    click (where);
    target.mouseDoubleClick (getEvent (true));
    return *this;
}

Mouse& Mouse::wheel (Point where, float deltaY, float deltaX)
{
    position = where;
    target.mouseWheelMove (getEvent (false), { deltaX, deltaY, false, false, false });
    return *this;
}

WindowMouse::WindowMouse (juce::Component& component, juce::ModifierKeys held)
    : reference (&component), window (component.getTopLevelComponent()), modifiers (held)
{
}

WindowMouse& WindowMouse::move (Point where)
{
    setPosition (where);
    send (false);
    return *this;
}

WindowMouse& WindowMouse::down (Point where) { return move (where).drag (where); }

WindowMouse& WindowMouse::drag (Point where)
{
    setPosition (where);
    send (true);
    return *this;
}

WindowMouse& WindowMouse::up()
{
    send (false);
    return *this;
}

WindowMouse& WindowMouse::click (Point where) { return down (where).up(); }

void WindowMouse::setPosition (Point where)
{
    if (reference != nullptr && window != nullptr)
        position = window->getLocalPoint (reference, where);
}

void WindowMouse::send (bool buttonDown)
{
    ASSERT_TRUE (window != nullptr && window->getPeer() != nullptr);

    juce::ModifierKeys::currentModifiers = withButton (modifiers, buttonDown);
    window->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, juce::ModifierKeys::currentModifiers,
                                         juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                         juce::Time::currentTimeMillis());

    if (! buttonDown)
        juce::ModifierKeys::currentModifiers = {};
}

void showInWindow (juce::Component& component)
{
    component.setVisible (true);
    component.addToDesktop (0);
    component.toFront (true);
    ASSERT_TRUE (pumpUntil ([&] { return component.getPeer()->isFocused(); }));
}

bool pressKey (juce::Component& component, int keyCode, juce::ModifierKeys modifiers, juce::juce_wchar character)
{
    const juce::KeyPress key (keyCode, modifiers, character);

    for (juce::Component::SafePointer<juce::Component> receiver (&component); receiver != nullptr;)
    {
        if (receiver->keyPressed (key))
            return true;

        if (receiver != nullptr)
            receiver = receiver->getParentComponent();
    }

    return false;
}

void typeText (juce::Component& component, const juce::String& text)
{
    for (const auto character : text)
        pressKey (component, character == '\n' ? juce::KeyPress::returnKey : (int) character, {}, character);
}
} // namespace vexa::test
