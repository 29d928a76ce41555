#pragma once

#include "base/valuetree/Listeners.h"
#include "nodes/runtime/parameter/DynamicParameter.h"
#include "scripting/language/objects/ScriptingObject.h"

namespace nodalis
{
class NodeBase;

/** One "Parameter" tree of a node, and the runtime target that its value drives.

    A value written to the tree reaches the target at once, on the thread that writes it. The object holds its node weakly:
    once the node has gone, its methods do nothing and give their neutral results.
*/
class Parameter : public vexa::ConstScriptingObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Parameter>;

    Parameter (NodeBase* parent, const juce::ValueTree& data);
    ~Parameter() override;

    juce::Identifier getObjectName() const override { return "Parameter"; }

    /** The target's last value if it has one, else the stored value. */
    double getValue() const;

    /** Sends the value to every voice of the target, leaving the tree alone. Any thread but the audio thread. A value
        that is no finite number is ignored, here and in setValueWithUndo().
    */
    void setValueAsync (double);

    /** Stores the value through the node's undo manager, which sends it. */
    void setValueWithUndo (double);

    juce::String getId() const;
    juce::ValueTree getTreeWithValue() const { return data; }
    NodeBase* getParentNode() const;

    /** Exchanges the target under the network's write lock, and gives the new one the range and the stored value. */
    virtual void setDynamicParameter (parameter::dynamic_base::Ptr);
    parameter::dynamic_base::Ptr getDynamicParameter() const { return dynamicParameter; }

    /** The "Connection" entry that drives this parameter, if any. */
    juce::ValueTree getConnectionTree() const { return connectionTree; }
    void setConnectionTree (const juce::ValueTree& tree) { connectionTree = tree; }

    bool isMarked = false;

    /** Whether the node type of the parameter's node (its "FactoryPath") takes this input unscaled. */
    static bool isUnscaled (const juce::ValueTree& parameterTree);

    /** Whether the tree is this parameter's connection, or the tree of its node or an ancestor. */
    bool matchesConnection (const juce::ValueTree&) const;

    /** Connects the described source to this parameter; with no object, drops the connection that drives it. */
    juce::var addConnectionFrom (const juce::var& sourceDescription);

    /** The "Connection" that drives this parameter, found in the containers' and the sources' lists. */
    juce::ValueTree findConnectionSource();

    /** The macro parameters of the containers around the node that drive this parameter, the nearest first. */
    juce::Array<Parameter*> getConnectedMacroParameters() const;

    // What scripts call.
    void setRangeProperty (const juce::String& id, const juce::var& value);
    void setRangeFromObject (const juce::var& object);
    juce::var getRangeObject() const;

private:
    void registerScriptMethods();

    juce::WeakReference<NodeBase> parent;
    juce::ValueTree data;
    parameter::dynamic_base::Ptr dynamicParameter;
    juce::ValueTree connectionTree;

    vexa::valuetree::PropertyListener valueListener, rangeListener;
    vexa::valuetree::RemoveListener removeListener;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Parameter)
};
} // namespace nodalis
