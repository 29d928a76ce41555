/*
 * Shows a component in front of a window as its child, and deletes it when it is closed.
 * closeAndDelete() goes through the window if that holds the component, and otherwise deletes it
 * directly; both ways call aboutToBeDeleted() first.
 */
#include "ui/widgets/dialogs/ModalBaseWindow.h"

#include "ui/widgets/ComponentTree.h"

namespace vexa
{
bool QuasiModalComponent::setModalBaseWindowComponent (juce::Component* insideTheWindow)
{
    auto* window = findEnclosing<ModalBaseWindow> (insideTheWindow);
    auto& component = dynamic_cast<juce::Component&> (*this);

    if (window == nullptr)
        return false;

    component.setWantsKeyboardFocus (true);

    // Handing over a component already held would delete it, since setModalComponent() clears the
    // old one first.
    if (window->getModalComponent() != &component)
        window->setModalComponent (std::unique_ptr<juce::Component> (&component));

    if (component.isShowing())
        component.grabKeyboardFocus();

    return true;
}

void QuasiModalComponent::closeAndDelete()
{
    auto& component = dynamic_cast<juce::Component&> (*this);

    if (auto* window = component.findParentComponentOfClass<ModalBaseWindow>();
        window != nullptr && window->getModalComponent() == &component)
        return window->clearModalComponent();

    aboutToBeDeleted();
    delete this;
}

void ModalBaseWindow::setModalComponent (std::unique_ptr<juce::Component> component)
{
    clearModalComponent();

    if (component == nullptr)
        return;

    modalComponent = component.release();
    dynamic_cast<juce::Component&> (*this).addChildComponent (*modalComponent);
    modalComponent->setVisible (true);
    modalComponent->centreWithSize (modalComponent->getWidth(), modalComponent->getHeight());

    shadower = std::make_unique<juce::DropShadower> (modalShadow);
    shadower->setOwner (modalComponent);
}

void ModalBaseWindow::clearModalComponent()
{
    // The member is emptied before aboutToBeDeleted() runs, so a nested call finds nothing to
    // delete a second time. With no component held, this only drops the shadow.
    std::unique_ptr<juce::Component> owned (std::exchange (modalComponent, nullptr).getComponent());

    if (auto* quasiModal = dynamic_cast<QuasiModalComponent*> (owned.get()))
        quasiModal->aboutToBeDeleted();

    shadower.reset();
}
} // namespace vexa
