#pragma once

#include "nodes/runtime/OpaqueNode.h"
#include "nodes/runtime/factory/FactoryBase.h"

namespace nodalis::dll
{
/** Makes networks that are linked into the plug-in. Once they are registered any thread may use it, and its nodes may outlive it. */
class StaticLibraryHostFactory : public FactoryBase
{
public:
    template <typename Node>
    void registerNode()
    {
        entries.push_back ({ Node::traits, create<Node>, nullptr, {}, {}, false });
    }

    template <typename MonoNode, typename PolyNode>
    void registerPolyNode()
    {
        entries.push_back ({ MonoNode::traits, create<MonoNode>, create<PolyNode>, {}, {}, false });
    }

    /** An entry that runs a whole network, nested in the one that asks for it. The tree is the base-64 text of a
        MemoryBlock that holds one zstd frame made without a dictionary.
    */
    void registerEmbeddedNetwork (const juce::String& id, const juce::String& networkData, bool hasModulationOutput);

    /** The stored network of an entry, or nothing for compiled code. */
    juce::String getEmbeddedNetworkData (int index) const;

    int getNumNodes() const override { return (int) entries.size(); }
    juce::String getNodeId (int index) const override;
    int getNumDataObjects (int index, plyx::ExternalData::DataType type) const override
    {
        return getEntry (index).traits.numDataObjects[type];
    }
    int getWrapperType (int index) const override;
    int getHash (int) const override { return -1; }
    bool isThirdPartyNode (int) const override { return false; }
    bool initOpaqueNode (OpaqueNode&, int index, bool polyphonicIfPossible) override;

    Error getError() const override { return {}; }
    void clearError() override {}

private:
    using Creator = void (*) (OpaqueNode&);

    struct Entry
    {
        NodeTraits traits;
        Creator monoCreator = nullptr, polyCreator = nullptr;
        juce::String embeddedId {}, networkData {};
        bool embeddedModulation = false;
    };

    template <typename Node>
    static void create (OpaqueNode& node)
    {
        node.create<Node>();
    }

    Entry getEntry (int index) const noexcept;

    std::vector<Entry> entries;
};
} // namespace nodalis::dll
