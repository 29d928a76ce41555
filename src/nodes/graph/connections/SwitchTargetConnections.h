#pragma once

#include "nodes/graph/connections/ConnectionSourceManager.h"

namespace nodalis
{
/** The connections of one output of a node with several outputs: the "Connections" of its "SwitchTarget", whose
    runtime target, scaled into each target's range, goes into the output's holder. For the thread that edits the network.
*/
class SwitchTargetConnections final : public NodeContext::OutputConnections, private ConnectionSourceManager
{
public:
    SwitchTargetConnections (NodeBase& source, const juce::ValueTree& switchTarget, parameter::dynamic_base_holder&);

    bool hasUnresolvedConnections() const override;
    bool isConnectedTo (const juce::ValueTree& parameterTree) const override;

private:
    void rebuildConnections() override;

    NodeBase& source;
    juce::ReferenceCountedObjectPtr<parameter::dynamic_base_holder> holder;
};
} // namespace nodalis
