#pragma once

#include "nodes/runtime/NodeContext.h"
#include "nodes/runtime/NodeErrorList.h"

namespace nodalis::test
{
/** A node's place in a network, without the network: its own tree, undo manager and error list, and whatever parent
    and clone manager a test gives it.
*/
struct Context final : NodeContext
{
    explicit Context (const char* nodeId) : id (nodeId) {}

    juce::String getId() const override { return id; }
    juce::ValueTree getValueTree() const override { return tree; }
    juce::UndoManager* getUndoManager() const override { return &undo; }
    NodeContext* getParentContext() const override { return parent; }
    NodeErrorList& getErrorList() const override { return errors; }
    plyx::ExternalDataHolder* getExternalDataHolder() const override { return nullptr; }
    void setBypassed (bool shouldBeBypassed) override { bypassed = shouldBeBypassed; }
    wrap::clone_manager* getCloneManager() noexcept override { return cloneManager; }

    juce::String id;
    juce::ValueTree tree { "Node" };
    mutable juce::UndoManager undo;
    mutable NodeErrorList errors;
    bool bypassed = false;
    NodeContext* parent = nullptr;
    wrap::clone_manager* cloneManager = nullptr;
};
} // namespace nodalis::test
