#pragma once

#include "nodes/runtime/OpaqueNode.h"
#include "nodes/runtime/parameter/DynamicParameter.h"

namespace nodalis
{
/** Holds one object, T, around an OpaqueNode, and lets a graph reach the node inside without knowing T. */
template <typename T>
class SingleWrapper
{
public:
    virtual ~SingleWrapper() = default;

    /** Appends the parameters that the wrapper shows. None, unless the wrapper says otherwise. */
    virtual void createParameters (NodeParameterDataList&) {}

    /** Once, when the node has its place in a network. */
    virtual void initialise (NodeContext& context) { getOpaqueNode().initialise (context); }

    OpaqueNode& getOpaqueNode() noexcept
    {
        if constexpr (std::same_as<T, OpaqueNode>)
            return obj;
        else
            return obj.getOpaqueNode();
    }

    const OpaqueNode& getOpaqueNode() const noexcept { return const_cast<SingleWrapper*> (this)->getOpaqueNode(); }

    T obj;
};

namespace wrap
{
/** A node with an output: what handleModulation() gives goes out through the holder. */
template <typename ParameterHolder, typename T>
class mod : public SingleWrapper<T>
{
public:
    /** Sends the node's new value, if it has one. Audio thread. */
    void forwardModulation() noexcept
    {
        double value = 0.0;

        if (this->getOpaqueNode().handleModulation (value))
            holder.call (value);
    }

    ParameterHolder holder;
};
} // namespace wrap

namespace bypass
{
/** A switch in front of the object: while it is set, the graph leaves the object alone. The flag is read at each call. */
template <typename T>
class simple : public SingleWrapper<T>
{
public:
    void createParameters (NodeParameterDataList& list) override
    {
        for (const auto& parameter : this->getOpaqueNode().getParameters())
            list.add (parameter);
    }

    void setBypassed (bool shouldBeBypassed) noexcept { bypassed = shouldBeBypassed; }
    bool isBypassed() const noexcept { return bypassed; }

private:
    std::atomic<bool> bypassed { false };
};
} // namespace bypass
} // namespace nodalis
