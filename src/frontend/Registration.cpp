#include "frontend/Registration.h"

#include "core/controller/MainController.h"
#include "modules/hardcoded/HardcodedModules.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/rendering/InterfaceContentPanel.h"

namespace vexa
{
void registerRuntime (MainController& controller)
{
    registerHardcodedModules (controller.getModuleRegistry());
    registerScriptProcessors (controller);
    registerInterfacePanel (controller);
}
} // namespace vexa
