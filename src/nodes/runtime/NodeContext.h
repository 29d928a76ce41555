#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace plyx
{
class ExternalDataHolder;
}

#include <functional>
#include <memory>
#include <vector>

namespace nodalis
{
class NodeErrorList;

namespace parameter
{
class dynamic_base_holder;
}

namespace wrap
{
class clone_manager;
}

/** A node's place in a network that can be edited, as far as its signal code may know it. A compiled network has none. */
class NodeContext
{
public:
    virtual ~NodeContext() = default;

    /** Unique within the network. */
    virtual juce::String getId() const = 0;
    virtual juce::ValueTree getValueTree() const = 0;

    /** Null while changes are not to be recorded. */
    virtual juce::UndoManager* getUndoManager() const = 0;

    /** Null for the root. */
    virtual NodeContext* getParentContext() const = 0;

    virtual NodeErrorList& getErrorList() const = 0;

    /** Null if the network's owner has no data objects. */
    virtual plyx::ExternalDataHolder* getExternalDataHolder() const = 0;

    /** Any thread. Leaves the tree alone. */
    virtual void setBypassed (bool shouldBeBypassed) = 0;

    /** The connections of one output of a node with several: they follow a "Connections" tree and put their runtime
        target into the output's holder. Made by an editable network; the thread that edits it owns them.
    */
    class OutputConnections
    {
    public:
        virtual ~OutputConnections() = default;

        /** Whether the list names a target that is not there yet, as while the network loads. */
        virtual bool hasUnresolvedConnections() const = 0;

        /** Whether one of the connections drives that "Parameter" tree. */
        virtual bool isConnectedTo (const juce::ValueTree& parameterTree) const = 0;
    };

    /** Binds the "Connections" child of the output's tree (made if missing) to the holder. Null where nothing can be
        connected, as in a compiled network.
    */
    virtual std::unique_ptr<OutputConnections> createOutputConnections (const juce::ValueTree& /*outputTree*/, parameter::dynamic_base_holder&)
    {
        return nullptr;
    }

    /** Runs the function before the network's next prepare, and before each later one until it answers true. Where
        there is no network the function is dropped.
    */
    virtual void addPostInitFunction (std::function<bool()>) {}

    /** A node of the same network, with the signal code that it hosts. */
    struct HostedNode
    {
        juce::String id;
        void* object = nullptr;
    };

    /** The network's nodes of a path such as "routing::receive": those in the graph, and with includeUnused also
        those that are not. Empty where there is no network.
    */
    virtual std::vector<HostedNode> findHostedNodes (const juce::String& /*path*/, bool /*includeUnused*/) const { return {}; }

    /** The clone container's own part, which clone holders register with; null for every other node. */
    virtual wrap::clone_manager* getCloneManager() noexcept { return nullptr; }

    /** Names the connection that drives the bypass, if one does. */
    juce::String dynamicBypassSource;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (NodeContext)
};
} // namespace nodalis
