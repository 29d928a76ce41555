#pragma once

#include "nodes/graph/node/NodeBase.h"
#include "nodes/runtime/VexaDspBase.h"
#include "nodes/runtime/voices/PolyData.h"

namespace nodalis
{
/** The object that a node hosts, as its own type; null when it hosts none. */
template <typename NodeClass>
NodeClass* getHostedObject (NodeBase& node)
{
    return static_cast<NodeClass*> (node.getObjectPtr());
}

/** Whether a node hosts the form of its object for every voice. */
inline bool hostsPolyphonicObject (NodeBase& node) { return node.isPolyphonic(); }

/** The same for a type with a form for one voice and one for every voice, as the base that editors hold. */
template <template <int> typename NodeClass>
mothernode* getPolyHostedObject (NodeBase& node)
{
    if (hostsPolyphonicObject (node))
        return getHostedObject<NodeClass<numPolyphonicVoices>> (node);

    return getHostedObject<NodeClass<1>> (node);
}
} // namespace nodalis
