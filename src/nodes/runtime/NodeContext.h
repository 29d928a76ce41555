#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace plyx
{
class ExternalDataHolder;
}

namespace nodalis
{
class NodeErrorList;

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

    /** Names the connection that drives the bypass, if one does. */
    juce::String dynamicBypassSource;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (NodeContext)
};
} // namespace nodalis
