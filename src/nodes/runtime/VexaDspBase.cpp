#include "nodes/runtime/VexaDspBase.h"

#include "nodes/runtime/properties/NodePropertyRegistry.h"
#include "nodes/runtime/properties/PropertyIds.h"

namespace nodalis
{
polyphonic_base::polyphonic_base (const char* nodeId) { NodePropertyRegistry::Handle()->addNodeId (nodeId, PropertyIds::IsPolyphonic); }
} // namespace nodalis
