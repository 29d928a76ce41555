/*
 * Constructing one of these helpers records properties of a node type in the node property
 * registry, under the node's id.
 */
#include "nodes/library/control/ControlBase.h"

#include "nodes/runtime/properties/NodePropertyRegistry.h"
#include "nodes/runtime/properties/PropertyIds.h"

namespace nodalis::control::pimpl
{
no_mod_normalisation::no_mod_normalisation (const char* nodeId, std::span<const char* const> unscaledParameters)
{
    const NodePropertyRegistry::Handle registry;
    registry->addNodeId (nodeId, PropertyIds::UseUnnormalisedModulation);

    // With an empty list only the property above is set, and no input is added.
    for (const auto* name : unscaledParameters)
        registry->addToIdList (nodeId, name);
}

templated_mode::templated_mode (const char* nodeId, const char* modeNamespace)
{
    const NodePropertyRegistry::Handle registry;
    registry->addNodeId (nodeId, PropertyIds::HasModeTemplateArgument);
    registry->addModeNamespace (nodeId, modeNamespace);
}
} // namespace nodalis::control::pimpl
