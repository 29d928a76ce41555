#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
/** Mixed into a component that is shown in front of a plug-in's window, where a system dialog would block the host. */
class QuasiModalComponent
{
public:
    virtual ~QuasiModalComponent() = default;

    /** Hands this component to the ModalBaseWindow around the given one, which then owns it. False if there is none. */
    bool setModalBaseWindowComponent (juce::Component* insideTheWindow);

    void closeAndDelete();

    /** Called by the window, and by closeAndDelete(), while the whole object still stands. */
    virtual void aboutToBeDeleted() {}
};

/** Mixed into a window that shows one such component at a time. It owns that component, which may yet be deleted from
    elsewhere: the window then forgets it.
*/
class ModalBaseWindow
{
public:
    virtual ~ModalBaseWindow() { clearModalComponent(); }

    /** Centres it, in place of the one before. */
    void setModalComponent (std::unique_ptr<juce::Component>);
    void clearModalComponent();
    juce::Component* getModalComponent() const noexcept { return modalComponent.getComponent(); }

    juce::DropShadow modalShadow { juce::Colours::black, 20, {} };

private:
    juce::Component::SafePointer<juce::Component> modalComponent;
    std::unique_ptr<juce::DropShadower> shadower;
};
} // namespace vexa
