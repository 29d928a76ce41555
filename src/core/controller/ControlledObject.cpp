/*
 * Enters an object in its controller's list if it asks for that and has a controller, and takes it
 * out again on destruction if it is still marked as registered.
 */
#include "core/controller/ControlledObject.h"

#include "core/controller/MainController.h"

namespace vexa
{
ControlledObject::ControlledObject (MainController* controller, bool registerForShutdown)
    : mainController (controller), registered (registerForShutdown && controller != nullptr)
{
    if (registered)
        mainController->registeredObjects.add (this);
}

ControlledObject::~ControlledObject()
{
    if (registered)
        mainController->registeredObjects.remove (this);
}
} // namespace vexa
