/*
 * Keeps a container's live children and macro parameters in step with its value tree, and passes
 * specs down to the children. Edits go to the tree first, scripts' included; synchronous listeners
 * then build or look up the node, swap the child list under the network's write lock and prepare
 * the container again. The specs last passed on are kept, and their sample rate also tells whether
 * the container was ever prepared. Errors from a child's prepare are recorded for that child, so
 * its siblings still get theirs.
 */
#include "nodes/graph/containers/NodeContainer.h"

#include "nodes/graph/containers/CloneNode.h"

#include "nodes/graph/network/DspNetwork.h"
#include "nodes/runtime/properties/PropertyIds.h"

namespace nodalis
{
using WriteLock = vexa::SpinReadWriteLock::ScopedWriteLock;

// A ValueTree copy refers to the same shared data, so the copy made here only gets round the
// const, and a new "Connections" child lands in the real tree.
NodeContainer::MacroParameter::MacroParameter (NodeBase* container, const juce::ValueTree& parameterTree)
    : Parameter (container, parameterTree),
      ConnectionSourceManager (
          container->getRootNetwork(),
          juce::ValueTree (parameterTree).getOrCreateChildWithName (PropertyIds::Connections, container->getUndoManager())),
      holder (new parameter::dynamic_base_holder())
{
    // The base version is named on purpose: this class's own override would put the holder behind
    // itself.
    Parameter::setDynamicParameter (holder.get());

    // A changed range rebuilds the connection target, which is made from the parameter's
    // connections as a whole.
    rangeListener.setCallback (getTreeWithValue(), vexa::ParameterRange::getRangePropertyIds(), vexa::valuetree::AsyncMode::Synchronous,
                               [this] (const juce::Identifier&, const juce::var&) { rebuildConnections(); });

    initConnectionSourceListeners();
}

NodeContainer::MacroParameter::~MacroParameter() = default;

void NodeContainer::MacroParameter::setDynamicParameter (parameter::dynamic_base::Ptr target)
{
    // Only what lies behind the holder changes, so whoever kept the parameter's target still
    // reaches the new one. The holder is installed again only if something else took its place.
    holder->setParameter (std::move (target));

    if (getDynamicParameter().get() != holder.get())
        Parameter::setDynamicParameter (holder.get());
}

void NodeContainer::MacroParameter::rebuildConnections()
{
    if (auto* node = getParentNode(); node != nullptr && initialised)
        setDynamicParameter (createConnectionTarget (*node, getConnectionList(), true));
}

//==============================================================================
NodeContainer::NodeContainer (NodeBase& node) : self (node) {}

NodeContainer::~NodeContainer() = default;

juce::ValueTree NodeContainer::getNodeTree()
{
    return self.getValueTree().getOrCreateChildWithName (PropertyIds::Nodes, self.getUndoManager());
}

void NodeContainer::attachTreeListeners (bool withParameterListener)
{
    using enum vexa::valuetree::AsyncMode;

    nodeListener.setCallback (getNodeTree(), Synchronous,
                              [this] (juce::ValueTree child, bool wasAdded) { childTreeChanged (child, wasAdded); });

    // Containers with a fixed list pass false: their parameter trees are wrapped by
    // createBuiltInParameters, and this listener would add a MacroParameter over the same tree.
    if (withParameterListener)
        parameterListener.setCallback (self.getParameterTree(), Synchronous,
                                       [this] (juce::ValueTree child, bool wasAdded) { parameterTreeChanged (child, wasAdded); });
}

void NodeContainer::childTreeChanged (const juce::ValueTree& child, bool wasAdded)
{
    auto* network = self.getRootNetwork();

    if (network == nullptr)
        return;

    // The lookup comes before creation, so a node moved from another container stays the same
    // object with its state. A removal never creates a node.
    NodeBase::Ptr node = network->getNodeForValueTree (child);

    if (wasAdded && node == nullptr)
        node = network->createNodeFromTree (child);

    if (node == nullptr)
        return;

    auto newChildren = children;

    if (wasAdded)
    {
        // A node already in the list is left where it is, as a second entry would process it
        // twice.
        if (std::find (children.begin(), children.end(), node.get()) != children.end())
            return;

        node->setParentNode (&self);
        // The tree can hold children for which no node could be made, so its index may lie past
        // the list. With A, X, B in the tree and no node for X, B has index 2 but the list has
        // size 1, and B goes in at 1.
        const auto index = std::clamp (getNodeTree().indexOf (child), 0, (int) newChildren.size());
        newChildren.insert (newChildren.begin() + index, node.get());
    }
    else
    {
        node->setParentNode (nullptr);
        std::erase (newChildren, node.get());
    }

    {
        // The new list is made before the lock, so the audio thread waits for no allocation.
        const WriteLock guard (network->getNetworkLock());
        // After the swap newChildren holds the old list, which is freed when the function ends,
        // outside the lock. The new layout is prepared inside the lock, so no block meets a child
        // that has not been offered its specs.
        std::swap (children, newChildren);
        refreshChannelLayout();
    }

    // The pending functions run after the lock is released.
    network->runPendingCallbacks();

    ownedChildren.clear();

    for (auto* c : children)
        ownedChildren.add (c);
}

void NodeContainer::refreshChannelLayout()
{
    // A sample rate of 0 means that prepareChildren has not run yet; the first prepare will then
    // reach all children anyway.
    if (receivedSpecs.sampleRate <= 0.0)
        return;

    try
    {
        auto specs = receivedSpecs;
        // receivedSpecs may hold a changed channel count. A sidechain with 2 channels stores 4
        // there, and preparing it with 4 would double the count again at every change of its
        // children, so the node's own count is used.
        specs.numChannels = self.getLastSpecs().numChannels;
        self.prepare (specs);
    }
    catch (const Error& error)
    {
        if (auto* network = self.getRootNetwork())
            network->getErrorList().recordError (self, error);
    }
}

void NodeContainer::checkBlocksAtNetworkRate (const PrepareSpecs& specs) const
{
    checkNoFrameProcessing (specs);

    if (auto* network = self.getRootNetwork())
        checkSampleRate (specs, network->getCurrentSpecs().sampleRate);
}

void NodeContainer::prepareAgain()
{
    auto* network = self.getRootNetwork();

    // Taken from the node and not from receivedSpecs, whose channel count may be the children's.
    const auto specs = self.getLastSpecs();

    if (network == nullptr || specs.sampleRate <= 0.0 || specs.blockSize <= 0 || specs.numChannels <= 0)
        return;

    {
        const WriteLock guard (network->getNetworkLock());

        try
        {
            // Old errors go first, so a prepare that now succeeds leaves none behind.
            network->getErrorList().clearErrors (&self);
            self.prepare (specs);
        }
        catch (const Error& error)
        {
            network->getErrorList().recordError (self, error);
        }

        if (network->getRootNode() == &self)
            network->checkRootId();
    }

    network->runPendingCallbacks();
}

// A removed parameter is found by its tree, not its name: two ValueTrees are equal only if they
// share the same data. The loop stops at the match, as removing shifts the later indices.
void NodeContainer::parameterTreeChanged (const juce::ValueTree& child, bool wasAdded)
{
    auto* network = self.getRootNetwork();

    if (network != nullptr)
        network->getErrorList().clearErrors (&self, ErrorCode::CloneMismatch);

    if (wasAdded)
    {
        // Every clone must take the same values, so the parameter is made all the same and the container says why not.
        if (network != nullptr && dynamic_cast<CloneNode*> (self.findParentNode()) != nullptr)
            network->getErrorList().recordError (self, { ErrorCode::CloneMismatch }, "A cloned container must not have any parameters of its own");

        self.addParameter (new MacroParameter (&self, child));
    }
    else
        for (int i = 0; i < self.getNumParameters(); ++i)
            if (self.getParameterAt (i)->getTreeWithValue() == child)
                return self.removeParameter (i);
}

void NodeContainer::prepareChildren (PrepareSpecs specs)
{
    // Must be stored before the two calls below, whose default versions read it.
    receivedSpecs = specs;
    specs.sampleRate = getChildSampleRate();
    specs.blockSize = getChildBlockSize();

    auto* network = self.getRootNetwork();

    for (auto* child : children)
    {
        try
        {
            if (network != nullptr)
                network->getErrorList().clearErrors (child);

            // A throw here also skips the reset, and the loop goes on with the next child.
            child->prepare (specs);
            child->reset();
        }
        catch (const Error& error)
        {
            if (network != nullptr)
                network->getErrorList().recordError (*child, error);
        }
    }
}

void NodeContainer::resetChildren() noexcept
{
    for (auto* child : children)
        child->reset();
}

// A true result means "stop": it ends the walk at once and is passed up through every level.
bool NodeContainer::visitChildren (const std::function<bool (NodeBase::WeakPtr)>& function)
{
    if (function (&self))
        return true;

    for (auto* child : children)
        if (child->forEach (function))
            return true;

    return false;
}

juce::Array<NodeBase::WeakPtr> NodeContainer::collectDescendants() const
{
    juce::Array<NodeBase::WeakPtr> list;

    for (auto* child : children)
    {
        list.add (child);

        // NodeContainer is not a base of NodeBase, so this cast goes sideways through the complete
        // object and gives null for a plain node.
        if (auto* container = dynamic_cast<NodeContainer*> (child))
            list.addArray (container->collectDescendants());
    }

    return list;
}

bool NodeContainer::isPolyphonicContext() const
{
    // The question climbs to the outermost container, which asks the network; without a network
    // the answer is false.
    if (auto* parent = dynamic_cast<const NodeContainer*> (self.findParentNode()))
        return parent->isPolyphonicContext();

    auto* network = self.getRootNetwork();
    return network != nullptr && network->isPolyphonic();
}

void NodeContainer::createBuiltInParameters()
{
    // Both this test and the list below are virtual calls, so the call belongs in the constructor
    // of the type that overrides them. From a base constructor the answer would still be false.
    if (! parametersAreFixed())
        return;

    auto parameterTree = self.getParameterTree();

    for (const auto& description : self.createInternalParameterList())
    {
        // A tree stored under the same ID is reused, which keeps its saved value; only a missing
        // one is built from the description and appended.
        auto tree = parameterTree.getChildWithProperty (PropertyIds::ID, description.getName());

        if (! tree.isValid())
        {
            tree = description.toValueTree();
            parameterTree.addChild (tree, -1, self.getUndoManager());
        }

        auto* parameter = new Parameter (&self, tree);
        self.addParameter (parameter);
        parameter->setDynamicParameter (new parameter::dynamic_base (description.callback));
    }
}

juce::var NodeContainer::connectMacroParameter (const juce::var& sourceInfo, Parameter* target)
{
    // A built-in parameter such as a branch's "Index" is a plain Parameter, so the cast fails and
    // the result is void.
    auto* macro = dynamic_cast<MacroParameter*> (self.findParameterById (sourceInfo.toString()));

    if (macro == nullptr || target == nullptr)
        return {};

    return macro->addTarget (*target);
}

void NodeContainer::assign (int index, const juce::var& value)
{
    auto* undoManager = self.getUndoManager();
    auto nodeTree = getNodeTree();

    // A node that moves leaves its old container and enters this one between two blocks, never missing from one.
    std::optional<WriteLock> guard;

    if (auto* network = self.getRootNetwork())
        guard.emplace (network->getNetworkLock());

    // Only the tree is edited here; the listeners update the lists. The index counts after the
    // removal: moving A to 2 in A, B, C leaves B, C first and then gives B, C, A. Any value that
    // is not a node removes the child at that index.
    if (auto* node = dynamic_cast<NodeBase*> (value.getObject()))
    {
        auto tree = node->getValueTree();
        const NodeBase::ScopedMoveFlag moving (*node);

        if (auto oldParent = tree.getParent(); oldParent.isValid())
            oldParent.removeChild (tree, undoManager);

        nodeTree.addChild (tree, index, undoManager);
    }
    else
        nodeTree.removeChild (index, undoManager);
}

juce::var NodeContainer::getAssignedValue (int index) const
{
    return juce::isPositiveAndBelow (index, (int) children.size()) ? juce::var (children[(size_t) index]) : juce::var::undefined();
}

int NodeContainer::toIndex (const juce::var& subscript) const { return (int) subscript; }
} // namespace nodalis
