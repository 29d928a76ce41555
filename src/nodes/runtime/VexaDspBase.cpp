/*
 * The constructors of two mixins put flags under a node's id into the NodePropertyRegistry, so the
 * flags are recorded when an object of the type is made.
 */
#include "nodes/runtime/VexaDspBase.h"

#include "nodes/runtime/properties/NodePropertyRegistry.h"
#include "nodes/runtime/properties/PropertyIds.h"

namespace nodalis
{
polyphonic_base::polyphonic_base (const char* nodeId) { NodePropertyRegistry::Handle()->addNodeId (nodeId, PropertyIds::IsPolyphonic); }

flags_base::flags_base (const char* nodeId, std::initializer_list<juce::Identifier> flags)
{
    const NodePropertyRegistry::Handle registry;

    for (const auto& flag : flags)
        registry->addNodeId (nodeId, flag);
}
} // namespace nodalis
