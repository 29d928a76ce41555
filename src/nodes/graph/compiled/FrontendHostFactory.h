#pragma once

#include "nodes/graph/factories/NodeFactory.h"

namespace nodalis::dll
{
class FactoryBase;
class StaticLibraryHostFactory;
} // namespace nodalis::dll

namespace vexa
{
/** The family "project": every compiled network of the product, as a node "project." + its id.

    An entry of compiled code becomes an interpreted node that hosts it, with the data slots that it declares; an entry
    that carries a stored network becomes a node that runs that network nested inside this one. Each node holds the
    factory, which so outlives the nodes that it filled.
*/
class FrontendHostFactory final : public nodalis::NodeFactory
{
public:
    /** Registers nothing for a null factory. */
    FrontendHostFactory (nodalis::DspNetwork*, std::shared_ptr<nodalis::dll::FactoryBase>);
    ~FrontendHostFactory() override;

    juce::Identifier getId() const override;

    const std::shared_ptr<nodalis::dll::FactoryBase>& getProjectFactory() const noexcept { return projectFactory; }

    /** Makes the node of entry i over the tree. Null for an index that the factory doesn't have. */
    static nodalis::NodeBase* createProjectNode (const std::shared_ptr<nodalis::dll::FactoryBase>&, int index, nodalis::DspNetwork*,
                                          juce::ValueTree nodeTree);

private:
    std::shared_ptr<nodalis::dll::FactoryBase> projectFactory;
};
} // namespace vexa
