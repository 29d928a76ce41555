#pragma once

#include <juce_core/juce_core.h>

namespace vexa
{
class MainController;

/** Belongs to one plug-in instance, and so to its controller. */
class ControlledObject
{
public:
    /** An object that registers is told when the controller shuts down, and may outlive it. */
    explicit ControlledObject (MainController*, bool registerForShutdown = false);
    virtual ~ControlledObject();

    MainController* getMainController() const noexcept { return mainController; }

    /** The last moment at which the controller's tree and services can be used. */
    virtual void mainControllerShuttingDown() {}

private:
    friend class MainController;

    MainController* const mainController;
    std::atomic<bool> registered;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ControlledObject)
};
} // namespace vexa
