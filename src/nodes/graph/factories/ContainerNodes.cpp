#include "nodes/graph/containers/NodeContainer.h"
#include "nodes/graph/factories/NodeCreators.h"

namespace nodalis
{
void ContainerFamily::registerTypes (NodeFactory& factory)
{
    static constexpr NodeFactory::Row rows[] {
        { "chain", &createNodeOfClass<ChainNode> },        { "split", &createNodeOfClass<SplitNode> },
        { "multi", &createNodeOfClass<MultiChannelNode> }, { "modchain", &createNodeOfClass<ModulationChainNode> },
        { "branch", &createNodeOfClass<BranchNode> },
    };

    factory.registerRows (rows);
}
} // namespace nodalis
