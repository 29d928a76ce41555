#pragma once

#include "nodes/runtime/VexaDspBase.h"

namespace nodalis::wrap
{
/** Stands for a node that has no polyphonic form, in a polyphonic network. It keeps parameters and data, and refuses to run. */
template <typename Node>
class illegal_poly : public VexaDspBase, polyphonic_base
{
public:
    static constexpr NodeTraits traits { .id = "illegal_poly",
                                         .description = "(not available in a poly network)",
                                         .numDataObjects = Node::traits.numDataObjects,
                                         .isPoly = true };

    illegal_poly() : polyphonic_base (traits.id) {}

    void createParameters (NodeParameterDataList& list) { node.createParameters (list); }
    void initialise (NodeContext& context) { node.initialise (context); }
    void setExternalData (const plyx::ExternalData& data, int slotIndex) { node.setExternalData (data, slotIndex); }
    void prepare (const PrepareSpecs&) { throwNodeError (ErrorCode::PolyphonicNotAllowed); }

private:
    Node node;
};
} // namespace nodalis::wrap
