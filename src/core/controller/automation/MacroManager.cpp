/*
 * Looks up the macros on the master chain and drops a module's connections from each of them,
 * followed by one message for the whole chain.
 */
#include "core/controller/automation/MacroManager.h"

#include "core/processors/synths/ModulatorSynthChain.h"

namespace vexa
{
MacroControlBroadcaster* MainController::MacroManager::getMacroChain() const noexcept { return controller.getMainSynthChain(); }

void MainController::MacroManager::removeMacroControlsFor (Processor* processor)
{
    auto* chain = controller.getMainSynthChain();

    // The master chain's own macros go with it.
    if (chain == nullptr || chain == processor)
        return;

    for (int i = 0; i < MacroControlBroadcaster::numMacros; ++i)
        chain->getMacroControlData (i)->removeAllParametersWithProcessor (processor);

    chain->sendMacroChangeMessage();
}
} // namespace vexa
