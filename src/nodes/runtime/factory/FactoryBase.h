#pragma once

#include "data/ExternalData.h"
#include "nodes/runtime/Error.h"

namespace nodalis
{
class OpaqueNode;
}

namespace nodalis::dll
{
/** Makes the compiled networks of a product, by index. An index out of range reads as an entry without id or slots. */
class FactoryBase
{
public:
    virtual ~FactoryBase() = default;

    virtual int getNumNodes() const = 0;
    virtual juce::String getNodeId (int index) const = 0;
    virtual int getNumDataObjects (int index, plyx::ExternalData::DataType) const = 0;

    /** 1 for a network with a modulation output, and 0 otherwise. */
    virtual int getWrapperType (int index) const = 0;

    /** Of the network's source, where that is known, and otherwise -1. */
    virtual int getHash (int index) const = 0;
    virtual bool isThirdPartyNode (int index) const = 0;

    /** False, with the node left as it was, if the network can't be made. */
    virtual bool initOpaqueNode (OpaqueNode&, int index, bool polyphonicIfPossible) = 0;

    /** Call this before a node that the factory has filled is deleted. */
    virtual void deInitOpaqueNode (OpaqueNode&) {}

    /** The last error of a node whose exceptions can't reach the host. */
    virtual Error getError() const = 0;
    virtual void clearError() = 0;

    /** In order of index. */
    juce::StringArray getNodeIds() const
    {
        juce::StringArray ids;

        for (int i = 0; i < getNumNodes(); ++i)
            ids.add (getNodeId (i));

        return ids;
    }
};
} // namespace nodalis::dll
