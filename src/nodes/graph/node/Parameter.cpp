/*
 * Ties one parameter tree of a node to the runtime target that its value drives, and finds, makes
 * or drops the connection that automates it. Range edits and undoable value edits are written to
 * the tree, and listeners on the tree pass them on to the target; setValueAsync is the one path
 * that goes straight to the target. Connections are stored in the trees of the nodes that drive,
 * not here, so finding one means walking the network's node list. connectionTree remembers the
 * entry last found or set, and the remove listener relies on it.
 */
#include "nodes/graph/node/Parameter.h"

#include "nodes/graph/connections/DragDescription.h"
#include "nodes/graph/containers/NodeContainer.h"
#include "nodes/graph/factories/NodeFactory.h"
#include "nodes/graph/network/DspNetwork.h"
#include "nodes/graph/node/InterpretedNode.h"
#include "nodes/runtime/properties/NodePropertyRegistry.h"
#include "nodes/runtime/properties/PropertyIds.h"

#include <cmath>

namespace nodalis
{
namespace
{
// Used in the constructor's initialiser list, before the parent member exists, so it takes the raw
// node. A missing node or network gives null.
vexa::ScriptHost* getScriptHostOf (NodeBase* node)
{
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;
    return network != nullptr ? network->getScriptHost() : nullptr;
}
} // namespace

Parameter::Parameter (NodeBase* parentNode, const juce::ValueTree& tree)
    : ConstScriptingObject (getScriptHostOf (parentNode)), parent (parentNode), data (tree)
{
    registerScriptMethods();

    using enum vexa::valuetree::AsyncMode;

    valueListener.setCallback (data, { PropertyIds::Value }, Synchronous,
                               [this] (const juce::Identifier&, const juce::var& value) { setValueAsync ((double) value); });

    // setRangeProperty and setRangeFromObject only write the tree; this is what carries their
    // changes to the target. Without a target nothing is lost, as setDynamicParameter reads the
    // range from the tree later.
    rangeListener.setCallback (data, vexa::ParameterRange::getRangePropertyIds(), Synchronous,
                               [this] (const juce::Identifier&, const juce::var&)
                               {
                                   if (dynamicParameter != nullptr)
                                       dynamicParameter->updateRange (data);
                               });

    // The connection that drives this parameter lies in another node's tree, so removing the
    // parameter does not take it along; without this it would stay there and name a parameter that
    // is gone.
    removeListener.setCallback (data, Synchronous, false,
                                [this] (juce::ValueTree&)
                                {
                                    // A move takes the tree out and puts it back in; dropping the
                                    // connection here would lose it on the way.
                                    if (NodeBase::isBeingMovedByParent (parent.get()))
                                        return;

                                    // An invalid connectionTree has an invalid parent, so a
                                    // parameter without a known connection removes nothing.
                                    if (auto list = connectionTree.getParent(); list.isValid())
                                        list.removeChild (connectionTree, parent != nullptr ? parent->getUndoManager() : nullptr);
                                });
}

// Cleared before the members go, so that weak references to this object read null from here on.
Parameter::~Parameter() { masterReference.clear(); }

NodeBase* Parameter::getParentNode() const { return parent.get(); }

double Parameter::getValue() const
{
    // The two can differ: with 0.2 in the tree, a setValueAsync (0.7) changes what the target
    // reports while the tree still holds 0.2.
    if (dynamicParameter != nullptr)
        return dynamicParameter->getDisplayValue();

    return (double) data.getProperty (PropertyIds::Value, 0.0);
}

// Despite its name this calls the target before it returns. The value listener and
// setDynamicParameter end up here as well.
void Parameter::setValueAsync (double value)
{
    auto* node = parent.get();

    // No finite number, such as a script's 0 / 0, would stay in the node's state for good.
    if (dynamicParameter == nullptr || node == nullptr || ! std::isfinite (value))
        return;

    // The scope has to be open while the target is called, or the value would not be meant for all
    // voices. A node without a network has no voice handler to open it on, and calls the target
    // directly.
    if (auto* network = node->getRootNetwork())
    {
        const plyx::Types::PolyHandler::AllVoicesScope allVoices (*network->getRootPolyHandler());
        dynamicParameter->call (value);
    }
    else
        dynamicParameter->call (value);
}

void Parameter::setValueWithUndo (double value)
{
    if (! std::isfinite (value))
        return;

    // The target is not called here: the write sets off valueListener, and so does an undo or redo
    // of it. A ValueTree reports no change when the new value equals the stored one, so writing
    // the same value again sends nothing.
    if (auto* node = parent.get())
        data.setProperty (PropertyIds::Value, value, node->getUndoManager());
}

juce::String Parameter::getId() const { return data[PropertyIds::ID].toString(); }

void Parameter::setDynamicParameter (parameter::dynamic_base::Ptr newTarget)
{
    auto* node = parent.get();
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;

    {
        // The audio thread may be reading the old target: it leaves under the lock, and is released after it.
        std::optional<vexa::SpinReadWriteLock::ScopedWriteLock> guard;

        // The lock is needed only for a node that is in its network; for others the swap goes
        // ahead without it.
        if (network != nullptr && node->isInNetwork (true))
            guard.emplace (network->getNetworkLock());

        // After the swap the argument holds the old target. It outlives the inner block and with
        // it the guard, which is what delays the release.
        std::swap (dynamicParameter, newTarget);
    }

    if (dynamicParameter != nullptr)
    {
        // The range goes first, so that the value below meets a target that already has it.
        dynamicParameter->updateRange (data);

        // A tree without a stored value leaves the new target at the value it came with.
        if (data.hasProperty (PropertyIds::Value))
            setValueAsync ((double) data[PropertyIds::Value]);
    }
}

//==============================================================================
void Parameter::registerScriptMethods()
{
    addMethod ("getValue", [] (Parameter& p) { return p.getValue(); });
    addMethod<&Parameter::addConnectionFrom> ("addConnectionFrom");
    addMethod<&Parameter::setValueAsync> ("setValueAsync");
    // Scripts know setValueWithUndo under the name setValueSync.
    addMethod<&Parameter::setValueWithUndo> ("setValueSync");
    addMethod<&Parameter::setRangeProperty> ("setRangeProperty");
    addMethod ("getId", [] (Parameter& p) { return p.getId(); });
    addMethod<&Parameter::setRangeFromObject> ("setRangeFromObject");
    addMethod<&Parameter::getRangeObject> ("getRangeObject");

    // Each constant holds its own name, so that a script can pass it as the id to
    // setRangeProperty.
    for (auto* id : { "MinValue", "MaxValue", "MidPoint", "StepSize" })
        addConstant (id, id);
}

// The id is looked up among the range's own properties, and one that is not there is ignored.
void Parameter::setRangeProperty (const juce::String& id, const juce::var& value)
{
    // "MidPoint" is only a name here.
    for (const auto& rangeId : vexa::ParameterRange::getRangePropertyIds())
        if (rangeId.toString() == id)
        {
            // Written without an undo manager, unlike setRangeFromObject, so this change cannot be
            // undone. rangeListener brings it to the target.
            data.setProperty (rangeId, value, nullptr);
            return;
        }
}

// Replaces the whole range, not just the keys given: an object with only MaxValue 10 gives 0 to
// 10, skew 1, no step, not inverted. A value that is no object gives every default, 0 to 1.
void Parameter::setRangeFromObject (const juce::var& object)
{
    const auto read = [&object] (const char* id, const juce::var& fallback) { return object.getProperty (id, fallback); };

    vexa::ParameterRange range;
    range.start = read ("MinValue", 0.0);
    range.end = read ("MaxValue", 1.0);
    range.skew = read ("SkewFactor", 1.0);
    range.interval = read ("StepSize", 0.0);
    range.inverted = read ("Inverted", false);
    range.updateIdentityFlag();

    auto* node = parent.get();
    range.storeToValueTree (data, node != nullptr ? node->getUndoManager() : nullptr);
}

// Uses the same five keys that setRangeFromObject reads, so the result can be edited and handed
// back.
juce::var Parameter::getRangeObject() const
{
    const auto range = vexa::ParameterRange::fromValueTree (data);
    // The returned var takes a counted reference, which owns the object.
    auto* object = new juce::DynamicObject();
    object->setProperty ("MinValue", range.start);
    object->setProperty ("MaxValue", range.end);
    object->setProperty ("SkewFactor", range.skew);
    object->setProperty ("StepSize", range.interval);
    object->setProperty ("Inverted", range.inverted);
    return juce::var (object);
}

bool Parameter::isUnscaled (const juce::ValueTree& parameterTree)
{
    // A parameter sits in its node's list of parameters, hence two steps up. From a detached tree
    // this ends in an invalid one, which fails the type check below.
    const auto nodeTree = parameterTree.getParent().getParent();
    const auto path = NodeFactory::splitPath (nodeTree[PropertyIds::FactoryPath].toString());

    if (! nodeTree.hasType (PropertyIds::Node) || ! path.has_value())
        return false;

    // The registry is keyed by the second part of the path, and the parameter's ID is looked up in
    // that node type's list.
    return NodePropertyRegistry::Handle()->getIdList (path->second).contains (parameterTree[PropertyIds::ID].toString());
}

bool Parameter::matchesConnection (const juce::ValueTree& tree) const
{
    auto* node = parent.get();

    if (node == nullptr)
        return false;

    // For a node tree the question is another one: whether this parameter lies anywhere inside it,
    // at any depth.
    if (tree.hasType (PropertyIds::Node))
        return tree == node->getValueTree() || node->getValueTree().isAChildOf (tree);

    // Both ids must agree, since a parameter's ID alone does not tell which node it belongs to.
    return tree[PropertyIds::NodeId].toString() == node->getId() && tree[PropertyIds::ParameterId].toString() == getId();
}

// Gives a void var whenever no connection is made, else what the source's addConnectionTo returns.
juce::var Parameter::addConnectionFrom (const juce::var& description)
{
    auto* node = parent.get();
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;

    if (network == nullptr)
        return {};

    if (! description.isObject())
    {
        if (auto connection = findConnectionSource(); connection.isValid())
            connection.getParent().removeChild (connection, network->getUndoManager());

        // findConnectionSource has just stored the entry it found here; kept, it would point the
        // remove listener at a connection that is no longer in use.
        connectionTree = {};
        return {};
    }

    // One source for each parameter; "Automated" follows the binding of the new connection.
    if ((bool) data[PropertyIds::Automated])
        return {};

    const auto sourceId = getDragSourceNodeId (description);
    const auto parameterId = getDragSourceParameterId (description);

    // A dragged modulation output names its node; anything else names a container's macro parameter.
    if (auto* modulation = getDragModulationSource (*this, description); modulation != nullptr && network->isInSignalPath (modulation))
        return modulation->addConnectionTo (0, this);

    // A parameter that drove itself would feed its own value back without end.
    if (sourceId == node->getId() && parameterId == getId())
        return {};

    auto* source = network->getNodeWithId (sourceId);
    return source != nullptr ? source->addConnectionTo (parameterId, this) : juce::var();
}

juce::Array<Parameter*> Parameter::getConnectedMacroParameters() const
{
    juce::Array<Parameter*> macros;
    auto* node = parent.get();

    // Starts at the parent, so the node's own parameters are not asked even if it is a container
    // itself.
    for (auto* container = node != nullptr ? node->findParentNode() : nullptr; container != nullptr;
         container = container->findParentNode())
        for (auto* candidate : container->getParameters())
            if (auto* macro = dynamic_cast<NodeContainer::MacroParameter*> (candidate); macro != nullptr && macro->isConnectedTo (*this))
                macros.add (macro);

    return macros;
}

// Also stores what it finds in connectionTree. When nothing is found, connectionTree keeps its
// earlier entry, so a caller that wants it empty must clear it.
juce::ValueTree Parameter::findConnectionSource()
{
    auto* node = parent.get();
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;

    if (network == nullptr)
        return {};

    // A list that does not exist is an invalid tree without children and simply gives no match.
    // The type check matters because matchesConnection would answer a node tree by its place in
    // the graph.
    const auto matches = [this] (const juce::ValueTree& list) -> juce::ValueTree
    {
        for (const auto& connection : list)
            if (connection.hasType (PropertyIds::Connection) && matchesConnection (connection))
                return connection;

        return {};
    };

    // The macro parameters of every container first, then the outputs of every wrapper node.
    for (auto* candidate : network->getNodeList())
        if (dynamic_cast<NodeContainer*> (candidate) != nullptr && network->isInSignalPath (candidate))
            for (const auto& parameter : candidate->getValueTree().getChildWithName (PropertyIds::Parameters))
                if (auto found = matches (parameter.getChildWithName (PropertyIds::Connections)); found.isValid())
                    return connectionTree = found;

    for (auto* candidate : network->getNodeList())
    {
        if (dynamic_cast<WrapperNode*> (candidate) == nullptr || ! network->isInSignalPath (candidate))
            continue;

        const auto tree = candidate->getValueTree();

        if (auto found = matches (tree.getChildWithName (PropertyIds::ModulationTargets)); found.isValid())
            return connectionTree = found;

        // Switch targets lie one level deeper than modulation targets: each has a connection list
        // of its own.
        for (const auto& switchTarget : tree.getChildWithName (PropertyIds::SwitchTargets))
            if (auto found = matches (switchTarget.getChildWithName (PropertyIds::Connections)); found.isValid())
                return connectionTree = found;
    }

    return {};
}
} // namespace nodalis
