/*
 * Keeps a family's creators in two lists and builds nodes from them. Registration puts every type
 * in the monophonic list, so that list serves both as the fallback for polyphonic networks and as
 * the source of the module list. createNode splits the tree's path, checks the family and looks up
 * the id.
 */
#include "nodes/graph/factories/NodeFactory.h"

#include "nodes/graph/network/DspNetwork.h"
#include "nodes/runtime/properties/PropertyIds.h"

namespace nodalis
{
NodeFactory::NodeFactory (DspNetwork* n) : network (n) {}
NodeFactory::~NodeFactory() = default;

void NodeFactory::setNetworkToUse (DspNetwork* n) { network = n; }

void NodeFactory::registerMonoNode (CreatorFunction creator, const juce::Identifier& nodeId)
{
    monoNodes.add ({ std::move (creator), nodeId });
}

void NodeFactory::registerPolyNodePair (Creator poly, Creator mono, const juce::Identifier& nodeId)
{
    polyNodes.add ({ poly, nodeId });
    monoNodes.add ({ mono, nodeId });
}

void NodeFactory::registerRows (std::span<const Row> rows)
{
    for (const auto& row : rows)
    {
        const juce::Identifier id (row.id);

        // A null poly creator marks a type with one form.
        if (row.poly != nullptr)
            registerPolyNodePair (row.poly, row.mono, id);
        else
            registerMonoNode (row.mono, id);
    }
}

void NodeFactory::sortByNodeId()
{
    const auto byId = [] (const CreatorItem& a, const CreatorItem& b)
    { return a.id.toString().compareNatural (b.id.toString(), false) < 0; };

    // The sort is stable, so ids that compare as equal keep their registered order. "fix8" would
    // come before "fix16".
    for (auto* list : { &monoNodes, &polyNodes })
        std::stable_sort (list->begin(), list->end(), byId);
}

std::optional<std::pair<juce::String, juce::String>> NodeFactory::splitPath (const juce::String& factoryPath)
{
    const auto dot = factoryPath.indexOfChar ('.');

    // Covers no dot (-1), a leading dot (0) and a trailing one: "core." has its dot at 4, which is
    // its length less 1.
    if (dot <= 0 || dot == factoryPath.length() - 1)
        return std::nullopt;

    return std::pair { factoryPath.substring (0, dot), factoryPath.substring (dot + 1) };
}

NodeBase* NodeFactory::createNode (const juce::ValueTree& nodeTree, bool createPolyIfAvailable) const
{
    const auto parts = splitPath (nodeTree[PropertyIds::FactoryPath].toString());

    if (! parts.has_value() || parts->first != getId().toString())
        return nullptr;

    auto* n = network.get();
    const auto& nodeId = parts->second;
    // The first match wins, so a second type with the same id would never be built.
    const auto find = [&nodeId] (const juce::Array<CreatorItem>& list) -> const CreatorFunction*
    {
        for (const auto& item : list)
            if (item.id.toString() == nodeId)
                return &item.creator;

        return nullptr;
    };

    const CreatorFunction* creator = nullptr;

    if (createPolyIfAvailable && n != nullptr && n->isPolyphonic())
        creator = find (polyNodes);

    // Also reached when a polyphonic network asks for a type with one form.
    if (creator == nullptr)
        creator = find (monoNodes);

    return creator != nullptr && *creator ? (*creator) (n, nodeTree) : nullptr;
}

juce::StringArray NodeFactory::getModuleList() const
{
    juce::StringArray list;

    for (const auto& item : monoNodes)
        list.add (getId().toString() + "." + item.id.toString());

    return list;
}
} // namespace nodalis
