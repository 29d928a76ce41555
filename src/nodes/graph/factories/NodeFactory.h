#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <span>

namespace nodalis
{
class DspNetwork;
class NodeBase;

/** Makes the nodes of one family from their trees. A family is a table of rows, in the order that users see it. */
class NodeFactory
{
public:
    /** Returns a new node that the caller owns, or null. May throw what the node's constructor throws. */
    using Creator = NodeBase* (*) (DspNetwork*, juce::ValueTree);

    /** A creator that carries state, such as the entry of a factory that it makes. */
    using CreatorFunction = std::function<NodeBase* (DspNetwork*, juce::ValueTree)>;

    struct CreatorItem
    {
        CreatorFunction creator;
        juce::Identifier id;
    };

    /** One node type: its id, its one-voice creator, and its 256-voice creator if it has one. */
    struct Row
    {
        const char* id = "";
        Creator mono = nullptr;
        Creator poly = nullptr;
    };

    explicit NodeFactory (DspNetwork*);
    virtual ~NodeFactory();

    virtual juce::Identifier getId() const = 0;

    void registerMonoNode (CreatorFunction, const juce::Identifier& nodeId);

    /** The polyphonic form goes to its list, and the monophonic one to the other, which every type is in. */
    void registerPolyNodePair (Creator poly, Creator mono, const juce::Identifier& nodeId);

    /** Each row by the right one of the two above. */
    void registerRows (std::span<const Row>);

    /** Orders both lists by id, as a person would (case aside, numbers by value). */
    void sortByNodeId();

    /** Null unless the path's family is this one and it has the node id. A polyphonic network asks for the 256-voice
        form first, if createPolyIfAvailable.
    */
    NodeBase* createNode (const juce::ValueTree& nodeTree, bool createPolyIfAvailable) const;

    /** "family.id" of each type, in the order of the monophonic list. */
    juce::StringArray getModuleList() const;

    /** Splits "family.id" at its first ".". Nothing unless both parts have text. */
    static std::optional<std::pair<juce::String, juce::String>> splitPath (const juce::String& factoryPath);

    void setNetworkToUse (DspNetwork*);

private:
    juce::WeakReference<DspNetwork> network;
    juce::Array<CreatorItem> monoNodes, polyNodes;

    JUCE_DECLARE_WEAK_REFERENCEABLE (NodeFactory)
};

/** The factory of one family, known by a tag type. Each family has its table in a source file of its own. */
template <typename Family>
class FamilyFactory final : public NodeFactory
{
public:
    explicit FamilyFactory (DspNetwork* network) : NodeFactory (network) { Family::registerTypes (*this); }

    juce::Identifier getId() const override
    {
        static const juce::Identifier id { Family::id };
        return id;
    }
};

// The families, in the order in which a network asks them.
struct ContainerFamily
{
    static constexpr auto id = "container";
    static void registerTypes (NodeFactory&);
};

namespace core
{
struct Family
{
    static constexpr auto id = "core";
    static void registerTypes (NodeFactory&);
};

using Factory = FamilyFactory<Family>;
} // namespace core

namespace math
{
struct Family
{
    static constexpr auto id = "math";
    static void registerTypes (NodeFactory&);
};

using Factory = FamilyFactory<Family>;
} // namespace math

namespace envelope
{
struct Family
{
    static constexpr auto id = "envelope";
    static void registerTypes (NodeFactory&);
};

using Factory = FamilyFactory<Family>;
} // namespace envelope

namespace routing
{
struct Family
{
    static constexpr auto id = "routing";
    static void registerTypes (NodeFactory&);
};

using Factory = FamilyFactory<Family>;
} // namespace routing

namespace analyse
{
struct Family
{
    static constexpr auto id = "analyse";
    static void registerTypes (NodeFactory&);
};

using Factory = FamilyFactory<Family>;
} // namespace analyse

namespace fx
{
struct Family
{
    static constexpr auto id = "fx";
    static void registerTypes (NodeFactory&);
};

using Factory = FamilyFactory<Family>;
} // namespace fx

namespace control
{
struct Family
{
    static constexpr auto id = "control";
    static void registerTypes (NodeFactory&);
};

using Factory = FamilyFactory<Family>;
} // namespace control

namespace dynamics
{
struct Family
{
    static constexpr auto id = "dynamics";
    static void registerTypes (NodeFactory&);
};

using Factory = FamilyFactory<Family>;
} // namespace dynamics

namespace filters
{
struct Family
{
    static constexpr auto id = "filters";
    static void registerTypes (NodeFactory&);
};

using Factory = FamilyFactory<Family>;
} // namespace filters

namespace jdsp
{
struct Family
{
    static constexpr auto id = "jdsp";
    static void registerTypes (NodeFactory&);
};

using Factory = FamilyFactory<Family>;
} // namespace jdsp

using NodeContainerFactory = FamilyFactory<ContainerFamily>;
} // namespace nodalis
