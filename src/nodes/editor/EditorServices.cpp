#include "nodes/editor/EditorServices.h"

#include "core/controller/MainController.h"
#include "core/processors/Processor.h"
#include "nodes/graph/network/DspNetwork.h"

namespace nodalis
{
vexa::MainController* findController (const DspNetwork* network)
{
    auto* owner = network != nullptr ? network->getOwner() : nullptr;
    return owner != nullptr ? owner->getMainController() : nullptr;
}

vexa::MainController* findController (const NodeBase* node) { return findController (node != nullptr ? node->getRootNetwork() : nullptr); }

vexa::PooledUIUpdater* findUpdater (const NodeBase* node)
{
    auto* controller = findController (node);
    return controller != nullptr ? controller->getGlobalUIUpdater() : nullptr;
}
} // namespace nodalis
