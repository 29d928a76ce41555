/*
 * Finds the services around an editor object by walking outwards: from a node to its root network,
 * to the network's owner, to that owner's controller. Each step tests for null, so a broken chain
 * ends in null or an untouched list.
 */
#include "nodes/editor/EditorServices.h"

#include "core/controller/MainController.h"
#include "core/processors/Processor.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "nodes/graph/network/DspNetwork.h"
#include "scripting/content/ProcessorWithScriptingContent.h"
#include "ui/tiles/FloatingTile.h"

namespace nodalis
{
vexa::MainController* findController (const DspNetwork* network)
{
    auto* owner = network != nullptr ? network->getOwner() : nullptr;
    return owner != nullptr ? owner->getMainController() : nullptr;
}

// Passes a null network on for a null node, so the other overload does all the checking.
vexa::MainController* findController (const NodeBase* node) { return findController (node != nullptr ? node->getRootNetwork() : nullptr); }

vexa::PooledUIUpdater* findUpdater (const NodeBase* node)
{
    auto* controller = findController (node);
    return controller != nullptr ? controller->getGlobalUIUpdater() : nullptr;
}

void collectScriptProcessorIds (const juce::Component& component, juce::StringArray& ids)
{
    // Components reach the controller through the tile around them, not through a network.
    // Existing entries of ids stay, since the new ones are appended.
    auto* tile = vexa::findParentFloatingTile (&component);
    auto* controller = tile != nullptr ? tile->getMainController() : nullptr;

    if (controller != nullptr)
        ids.addArray (vexa::ProcessorHelpers::getIdsOfType<vexa::ProcessorWithScriptingContent> (controller->getMainSynthChain()));
}
} // namespace nodalis
