/*
 * Turns each mouse event of one control into a call of report() that names the action, the enter
 * state and the lowest callback level at which the event counts. Pressing and dragging have bodies
 * of their own instead of going straight to report(). Work that has to wait is handed to
 * afterDelay() as a function that receives the object.
 */
#pragma once

#include "scripting/content/ScriptComponent.h"
#include "ui/controls/MouseCallbackComponent.h"

namespace vexa
{
/** Reports the mouse events of a control and its children to a listener that a script has attached, or shows its context menu. */
class AdditionalMouseCallback final : private juce::MouseListener
{
public:
    /** Both must outlive it. */
    AdditionalMouseCallback (ScriptComponent&, juce::Component& control, ScriptComponent::MouseListenerData);
    // Without this the control would keep a pointer to a deleted listener and call it on the next
    // mouse event.
    ~AdditionalMouseCallback() override { control.removeMouseListener (this); }

private:
    using Level = MouseCallbackComponent::CallbackLevel;
    using Action = MouseCallbackComponent::Action;
    using EnterState = MouseCallbackComponent::EnterState;

    void mouseMove (const juce::MouseEvent& e) override { report (e, Level::AllCallbacks, Action::Moved); }
    // Entering and leaving are both reported as Moved, so only the EnterState tells them from a
    // plain move, which passes the default.
    void mouseEnter (const juce::MouseEvent& e) override { report (e, Level::ClicksAndEnter, Action::Moved, EnterState::Entered); }
    void mouseExit (const juce::MouseEvent& e) override { report (e, Level::ClicksAndEnter, Action::Moved, EnterState::Exited); }
    void mouseUp (const juce::MouseEvent& e) override { report (e, Level::ClicksOnly, Action::MouseUp); }
    void mouseDoubleClick (const juce::MouseEvent& e) override { report (e, Level::ClicksOnly, Action::DoubleClicked); }
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

    void report (const juce::MouseEvent&, Level needed, Action, EnterState = {});
    void afterDelay (std::function<void (AdditionalMouseCallback&)>);
    void send (const juce::var& argument);
    void showPopupMenu();
    juce::PopupMenu createMenu() const;

    ScriptComponent& scriptComponent;
    juce::Component& control;
    const ScriptComponent::MouseListenerData data;
    const Level level;

    // Lets a juce::WeakReference point here and read as null once the object is deleted.
    JUCE_DECLARE_WEAK_REFERENCEABLE (AdditionalMouseCallback)
};
} // namespace vexa
