#pragma once

#include "nodes/runtime/NodeContext.h"

namespace nodalis
{
/** A setting of a node that is no parameter, such as a mode. It lives in the node's tree, so it is saved and undone with it.

    For the thread that edits the network.
*/
class NodeProperty : private juce::ValueTree::Listener
{
public:
    NodeProperty (const juce::Identifier& propertyId, juce::var initial) : baseId (propertyId), defaultValue (std::move (initial)) {}

    /** Finds its entry in the node's tree, or makes one with the default value, and takes the value from there. */
    void initialise (NodeContext&);

    /** Null until it is initialised. */
    juce::Identifier getId() const { return tree.isValid() ? baseId : juce::Identifier(); }
    juce::ValueTree getPropertyTree() const { return tree; }

    /** For an editor. It writes through the network's undo manager. */
    juce::Value asValue();

protected:
    /** The tree holds another value, which somebody else has put there. */
    virtual void update (const juce::Identifier&, const juce::var& newValue) = 0;

    void store (const juce::var& newValue, juce::UndoManager*);

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    const juce::Identifier baseId;
    const juce::var defaultValue;
    juce::ValueTree tree;
    juce::UndoManager* undoManager = nullptr;
    bool isStoring = false;

    JUCE_DECLARE_NON_COPYABLE (NodeProperty)
};

/** A property of type int, bool or juce::String. */
template <typename Value>
class NodePropertyT final : public NodeProperty
{
public:
    NodePropertyT (const juce::Identifier& propertyId, const Value& initial) : NodeProperty (propertyId, initial), value (initial) {}

    const Value& getValue() const noexcept { return value; }

    using ChangeCallback = std::function<void (const juce::Identifier&, const juce::var&)>;

    /** Does not call the change callback. */
    void storeValue (const Value& newValue, juce::UndoManager* manager)
    {
        store (newValue, manager);
        value = newValue;
    }

    /** Called at initialisation, and for every change from elsewhere, on the thread that makes it. It may be set before
        or after initialise().
    */
    void setChangeCallback (ChangeCallback newCallback) { changeCallback = std::move (newCallback); }

private:
    void update (const juce::Identifier& id, const juce::var& newValue) override
    {
        value = juce::VariantConverter<Value>::fromVar (newValue);

        if (changeCallback != nullptr)
            changeCallback (id, newValue);
    }

    Value value;
    ChangeCallback changeCallback;
};
} // namespace nodalis
