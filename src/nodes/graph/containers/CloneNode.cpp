/*
 * Runs a container's children as clones of one another and keeps their trees alike. Blocks go from
 * process to cloneData, which calls back into the children, while "NumClones" and "SplitSignal"
 * decide how many run and how the signal passes through them. Edits take another path: a listener
 * on the "Nodes" tree finds the place of a change as a list of child indexes, then walks the same
 * indexes below the other clones and repeats it there. That writing triggers the listener again,
 * so idsInProgress and mirroringConnections must be set around it. Adding or removing a clone
 * leads synchronously to checkStructure, which refits "NumClones".
 */
#include "nodes/graph/containers/CloneNode.h"

#include "nodes/graph/network/DspNetwork.h"
#include "nodes/graph/node/Parameter.h"
#include "nodes/runtime/properties/PropertyIds.h"

namespace nodalis
{
namespace
{
    // The properties that are copied from one clone to the others when they change; a change of an
    // id that is not listed here stays in its own clone.
    const juce::Array<juce::Identifier>& getWatchedIds()
    {
        using namespace PropertyIds;
        static const juce::Array<juce::Identifier> ids { NodeColour, Folded,     ShowParameters, IsVertical, Comment,   Frozen,
                                                         MinValue,   MaxValue,   StepSize,       SkewFactor, Value,     Automated,
                                                         Bypassed,   Index,      EmbeddedData };
        return ids;
    }

    /** The properties that a parameter's tree holds; a node property's tree has a "Value" too, and stays each clone's own. */
    bool isParameterProperty (const juce::Identifier& id)
    {
        using namespace PropertyIds;
        return id == MinValue || id == MaxValue || id == StepSize || id == SkewFactor || id == Value || id == Automated;
    }

    bool isConnectionList (const juce::ValueTree& tree)
    {
        return tree.hasType (PropertyIds::Connections) || tree.hasType (PropertyIds::ModulationTargets);
    }

    // Compares the factory paths and the nesting of the nodes, in order. Ids, property values and
    // connections don't count, so clones with ids of their own still match. A tree with no "Nodes"
    // child gives an invalid tree with 0 children, which ends the recursion.
    bool haveSameStructure (const juce::ValueTree& a, const juce::ValueTree& b)
    {
        if (a[PropertyIds::FactoryPath] != b[PropertyIds::FactoryPath])
            return false;

        const auto nodesA = a.getChildWithName (PropertyIds::Nodes), nodesB = b.getChildWithName (PropertyIds::Nodes);

        if (nodesA.getNumChildren() != nodesB.getNumChildren())
            return false;

        for (int i = 0; i < nodesA.getNumChildren(); ++i)
            if (! haveSameStructure (nodesA.getChild (i), nodesB.getChild (i)))
                return false;

        return true;
    }

    // Searches depth first through child trees of every type, as nested nodes lie inside a "Nodes"
    // tree. The result is invalid if nothing matches.
    juce::ValueTree findNodeTreeWithId (const juce::ValueTree& root, const juce::var& id)
    {
        if (root.hasType (PropertyIds::Node) && root[PropertyIds::ID] == id)
            return root;

        for (const auto& child : root)
            if (auto found = findNodeTreeWithId (child, id); found.isValid())
                return found;

        return {};
    }

    // Compares by content, because a translated copy is never the same object as the tree in the
    // list. Of several equal children, the first is returned.
    juce::ValueTree findEquivalentChild (const juce::ValueTree& parent, const juce::ValueTree& wanted)
    {
        for (const auto& child : parent)
            if (child.isEquivalentTo (wanted))
                return child;

        return {};
    }

    /** "1,3-4;6" as the 0-based clones 0, 2, 3 and 5. */
    juce::BigInteger parseCloneList (const juce::String& text)
    {
        juce::BigInteger result;

        for (auto item : juce::StringArray::fromTokens (text.replace (";", ","), ",", ""))
        {
            item = item.trim();

            if (item.isEmpty())
                continue;

            // Text that is no number reads as 0. So "-3" gives 0 to 3, which the loop raises to 1
            // to 3, while "2-", "5-2" and "0" name no clone. The limit of 1024 keeps a huge number
            // from growing the bit set.
            const auto first = item.upToFirstOccurrenceOf ("-", false, false).trim().getIntValue();
            const auto last = item.contains ("-") ? item.fromFirstOccurrenceOf ("-", false, false).trim().getIntValue() : first;

            for (int i = std::max (1, first); i <= std::min (last, 1024); ++i)
                result.setBit (i - 1);
        }

        return result;
    }
} // namespace

// The search starts at the parent, so a clone node never finds itself; with nested clone nodes the
// innermost one wins.
CloneNode* NodeBase::findParentCloneNode() const
{
    for (auto* parent = findParentNode(); parent != nullptr; parent = parent->findParentNode())
        if (auto* clone = dynamic_cast<CloneNode*> (parent))
            return clone;

    return nullptr;
}

CloneNode::CloneNode (DspNetwork* network, juce::ValueTree tree) : SerialNode (network, std::move (tree))
{
    if (! data.hasProperty (PropertyIds::ShowClones))
        data.setProperty (PropertyIds::ShowClones, true, getUndoManager());

    nodesTree = getNodeTree();
    attachTreeListeners (false);
    createBuiltInParameters();

    // Set after the built-in parameters exist, since checkStructure looks up "NumClones", and
    // before the default child is appended below, so that this child is counted too.
    structureListener.setCallback (nodesTree, vexa::valuetree::AsyncMode::Synchronous,
                                   [this] (juce::ValueTree, bool wasAdded) { checkStructure (wasAdded); });
    displayListener.setCallback (data, { PropertyIds::ShowClones, PropertyIds::DisplayedClones }, vexa::valuetree::AsyncMode::Synchronous,
                                 [this] (const juce::Identifier&, const juce::var&) { updateDisplayedClones(); });

    nodesTree.addListener (this);

    if (nodesTree.getNumChildren() == 0 && network != nullptr)
    {
        // An empty container gets one chain to clone from. Its subtrees are added without the undo
        // manager while it is still detached, so the append is the one step to undo.
        juce::ValueTree first (PropertyIds::Node, { { PropertyIds::ID, getId() + "_child" },
                                                    { PropertyIds::FactoryPath, "container.chain" },
                                                    { PropertyIds::NodeColour, (juce::int64) 0xff949494 } });
        first.appendChild (juce::ValueTree (PropertyIds::Nodes), nullptr);
        first.appendChild (juce::ValueTree (PropertyIds::Parameters), nullptr);
        nodesTree.appendChild (first, getUndoManager());
    }
}

// A JUCE listener belongs to the ValueTree object that it was added to, so it has to be removed
// through this same member.
CloneNode::~CloneNode() { nodesTree.removeListener (this); }

NodeParameterDataList CloneNode::createInternalParameterList()
{
    NodeParameterDataList list;
    // The maximum of 16 is only a start: checkStructure writes the number of clones that exist to
    // "MaxValue".
    list.add<&CloneNode::setNumClones> (this, { .name = "NumClones", .min = 1, .max = 16, .step = 1, .defaultValue = 1 });
    list.add<&CloneNode::setSplitSignal> (
        this, { .name = "SplitSignal", .min = 0, .max = 2, .step = 1, .defaultValue = 2, .valueNames = { "Serial", "Parallel", "Copy" } });
    return list;
}

// Clone i is bypassed once the value is no greater than i: with 4 clones and a value of 2, clones
// 0 and 1 run, and 2 and 3 are bypassed. The core's count is held to the children that exist, so a
// value of 5 with 3 clones gives it 3.
void CloneNode::setNumClones (double value) noexcept
{
    const auto children = getChildren();

    for (size_t i = 0; i < children.size(); ++i)
        children[i]->setBypassed (value <= (double) i);

    // Without children the clamp below would have an upper bound of 0 under its lower bound of 1,
    // which std::clamp doesn't allow.
    if (children.empty())
        return;

    cloneData.setNumClones (std::clamp ((int) value, 1, (int) children.size()));
}

void CloneNode::setSplitSignal (double value) noexcept
{
    const auto isVertical = value < 1.0;

    // The tree is the message thread's: a value that comes from elsewhere (a modulated parameter, a script) changes the
    // mode at once and leaves the layout as it is until the next change on the message thread.
    if ((bool) data[PropertyIds::IsVertical] != isVertical && juce::MessageManager::existsAndIsCurrentThread())
        data.setProperty (PropertyIds::IsVertical, isVertical, getUndoManager());

    // The number is cast as it is, so the order of the value names "Serial", "Parallel", "Copy"
    // has to follow the values of Mode.
    const auto mode = (CloneData::Mode) std::clamp ((int) value, 0, 2);

    if (mode != cloneData.getMode())
        cloneData.setMode (mode);
}

// Calls NodeBase's prepare rather than SerialNode's: blocks, events and resets go through
// cloneData here, so that is what gets prepared, after the children it runs.
void CloneNode::prepare (PrepareSpecs specs)
{
    NodeBase::prepare (specs);
    prepareChildren (specs);
    cloneData.prepare (specs);

    // The parent clears a node's errors before it prepares it.
    recordStructureErrors();
}

void CloneNode::process (const ProcessDataDyn& block) noexcept
{
    const ScopedCpuMeter meter (*this, block);

    if (isBypassed())
    {
        // Bypassed, the node still runs its first clone on the block, whatever the split mode;
        // without children the block passes unchanged.
        if (const auto children = getChildren(); ! children.empty())
            children.front()->process (block);

        return;
    }

    cloneData.process (block);
}

//==============================================================================
void CloneNode::recordStructureErrors()
{
    auto* network = getRootNetwork();

    if (network == nullptr)
        return;

    auto& errors = network->getErrorList();
    // Errors of earlier calls go first, so a mismatch that has been resolved disappears and one
    // that remains is not listed twice. Each clone is then compared with the first one, which
    // serves as the model.
    errors.clearErrors (this, ErrorCode::CloneMismatch);

    if (nodesTree.getNumChildren() > 0)
    {
        const auto first = nodesTree.getChild (0);

        if (! first[PropertyIds::FactoryPath].toString().startsWith ("container."))
            errors.recordError (*this, { ErrorCode::CloneMismatch }, "clone root element must be a container");

        for (int i = 1; i < nodesTree.getNumChildren(); ++i)
            if (! haveSameStructure (first, nodesTree.getChild (i)))
                errors.recordError (*this, { ErrorCode::CloneMismatch }, "clone doesn't match");
    }
}

// Runs after a clone was added or removed, when the tree already has its new number of children.
void CloneNode::checkStructure (bool wasAdded)
{
    if (getRootNetwork() == nullptr)
        return;

    recordStructureErrors();
    const auto numClones = nodesTree.getNumChildren();

    if (auto* numClonesParameter = findParameterById ("NumClones"))
    {
        const auto current = (int) numClonesParameter->getValue();
        auto parameterTree = numClonesParameter->getTreeWithValue();
        // The maximum is written before the value, so that a value raised to the new count is
        // within the range when it is set.
        parameterTree.setProperty (PropertyIds::MaxValue, std::max (1, numClones), getUndoManager());

        // The value follows the count only if all clones were running before. With 4 clones after
        // an addition, a value of 3 becomes 4, but a value of 2 stays; with 3 left after a
        // removal, a value of 4 becomes 3.
        if ((wasAdded && current == numClones - 1) || (! wasAdded && current == numClones + 1))
            parameterTree.setProperty (PropertyIds::Value, std::max (1, numClones), getUndoManager());

        // Needed even where the value stayed the same, as a new child still has to get its bypass.
        setNumClones (numClonesParameter->getValue());
    }

    updateDisplayedClones();

    // Listeners are told synchronously, and only when the count differs from the one last
    // announced.
    if (numClones != numChildrenSeen)
    {
        numChildrenSeen = numClones;
        cloneData.getCloneChangeBroadcaster().sendMessage (juce::sendNotificationSync, static_cast<NodeContext*> (this));
    }
}

void CloneNode::createClones (int numClones)
{
    auto* network = getRootNetwork();

    if (network == nullptr || nodesTree.getNumChildren() == 0)
        return;

    const vexa::SpinReadWriteLock::ScopedWriteLock guard (network->getNetworkLock());

    // Starts at 1 whatever the number of existing clones: a count of 4 appends 3 copies, which
    // makes 4 from a single clone but 6 from three. Each append runs checkStructure while the
    // write lock is held.
    for (int i = 1; i < std::clamp (numClones, 1, 128); ++i)
    {
        juce::Array<DspNetwork::IdChange> changes;
        nodesTree.appendChild (network->cloneValueTreeWithNewIds (nodesTree.getChild (0), changes, true), getUndoManager());
    }
}

void CloneNode::removeAllButFirstClone()
{
    auto* network = getRootNetwork();

    if (network == nullptr)
        return;

    juce::StringArray removedIds;

    {
        const vexa::SpinReadWriteLock::ScopedWriteLock guard (network->getNetworkLock());
        data.removeProperty (PropertyIds::DisplayedClones, getUndoManager());

        while (nodesTree.getNumChildren() > 1)
        {
            const auto clone = nodesTree.getChild (1);
            // Nested nodes have ids of their own, so the whole subtree is searched, not just the
            // clone's root.
            const std::function<void (const juce::ValueTree&)> collect = [&] (const juce::ValueTree& t)
            {
                if (t.hasType (PropertyIds::Node))
                    removedIds.add (t[PropertyIds::ID].toString());

                for (const auto& child : t)
                    collect (child);
            };

            collect (clone);
            nodesTree.removeChild (1, getUndoManager());
        }
    }

    // Runs after the lock above is released. The network may be gone by then, hence the weak
    // reference, and the ids are captured by value.
    juce::MessageManager::callAsync (
        [weakNetwork = juce::WeakReference<DspNetwork> (network), removedIds]
        {
            if (auto* n = weakNetwork.get())
                for (const auto& id : removedIds)
                    n->deleteIfUnused (id);
        });
}

void CloneNode::updateDisplayedClones() { displayedClones = parseCloneList (data[PropertyIds::DisplayedClones].toString()); }

bool CloneNode::isShowingClone (int index) const
{
    if ((bool) data[PropertyIds::ShowClones])
        return true;

    // Also the case for a text that names no valid clone, such as "0".
    if (displayedClones.isZero())
        return index == 0;

    return displayedClones[index];
}

//==============================================================================
std::vector<int> CloneNode::getIndexPath (const juce::ValueTree& tree) const
{
    // Built from the tree upwards, each index going to the front. The third node inside the second
    // clone gives { 1, 0, 2 } if "Nodes" is that clone's first subtree. Indexes count children of
    // every type, so twins are only found where the clones keep their subtrees in the same order.
    std::vector<int> path;

    for (auto t = tree; t.isValid(); t = t.getParent())
    {
        const auto parent = t.getParent();

        if (! parent.isValid())
            return {};

        path.insert (path.begin(), parent.indexOf (t));

        if (parent == nodesTree)
            return path;
    }

    return {};
}

// An index out of range gives an invalid tree, which ends the walk and is returned; an empty path
// gives the clone root itself.
juce::ValueTree CloneNode::getTreeAtPath (juce::ValueTree cloneRoot, std::span<const int> pathBelowRoot)
{
    for (auto index : pathBelowRoot)
    {
        if (! cloneRoot.isValid())
            break;

        cloneRoot = cloneRoot.getChild (index);
    }

    return cloneRoot;
}

void CloneNode::forEachTwin (const juce::ValueTree& tree, const std::function<void (juce::ValueTree)>& function)
{
    const auto path = getIndexPath (tree);

    if (path.empty())
        return;

    const auto below = std::span (path).subspan (1);

    // Where the clones differ, the same indexes can lead to a tree of another type, which is left
    // alone.
    for (int i = 0; i < nodesTree.getNumChildren(); ++i)
        if (i != path.front())
            if (auto twin = getTreeAtPath (nodesTree.getChild (i), below); twin.isValid() && twin.getType() == tree.getType())
                function (twin);
}

void CloneNode::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    if (! getWatchedIds().contains (id) || idsInProgress.contains (id))
        return;

    // A clone root's bypass belongs to "NumClones".
    if (id == PropertyIds::Bypassed && tree.getParent() == nodesTree)
        return;

    if (isParameterProperty (id) && ! tree.hasType (PropertyIds::Parameter))
        return;

    // Each write to a twin calls this method again before it returns. The id in this list stops
    // that inner call from spreading the change once more, while changes of other ids still get
    // through.
    idsInProgress.add (id);
    const auto value = tree[id];
    forEachTwin (tree, [&] (juce::ValueTree twin) { twin.setProperty (id, value, getUndoManager()); });
    idsInProgress.removeAllInstancesOf (id);
}

// A target inside the source clone is replaced by the id of its twin, so each clone's connection
// stays within that clone. A target outside the clones isn't found and keeps its id, so all clones
// then connect to the same node.
juce::ValueTree CloneNode::translateConnection (const juce::ValueTree& connection, int sourceClone, int targetClone) const
{
    auto copy = connection.createCopy();
    const auto target = findNodeTreeWithId (nodesTree.getChild (sourceClone), connection[PropertyIds::NodeId]);

    if (target.isValid())
    {
        const auto path = getIndexPath (target);
        const auto twin = getTreeAtPath (nodesTree.getChild (targetClone), std::span (path).subspan (1));

        if (twin.isValid())
            copy.setProperty (PropertyIds::NodeId, twin[PropertyIds::ID], nullptr);
    }

    return copy;
}

// The place is taken from the list, not from the connection, which has no parent any more once it
// is removed. The flag ignores the callbacks that the changes to the twins cause.
void CloneNode::mirrorConnection (const juce::ValueTree& list, const juce::ValueTree& connection, bool wasAdded)
{
    if (mirroringConnections || ! connection.hasType (PropertyIds::Connection) || ! isConnectionList (list))
        return;

    const auto path = getIndexPath (list);

    if (path.empty())
        return;

    const juce::ScopedValueSetter mirroring (mirroringConnections, true);
    const auto sourceClone = path.front();

    for (int i = 0; i < nodesTree.getNumChildren(); ++i)
    {
        auto twin = getTreeAtPath (nodesTree.getChild (i), std::span (path).subspan (1));

        if (i == sourceClone || ! twin.isValid())
            continue;

        const auto copy = translateConnection (connection, sourceClone, i);

        if (wasAdded)
            twin.appendChild (copy, getUndoManager());
        else if (auto match = findEquivalentChild (twin, copy); match.isValid())
            twin.removeChild (match, getUndoManager());
    }
}

void CloneNode::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) { mirrorConnection (parent, child, true); }

void CloneNode::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int) { mirrorConnection (parent, child, false); }

//==============================================================================
std::vector<parameter::dynamic_base::Ptr> CloneNode::findCloneTargets (const parameter::dynamic_base& target)
{
    auto* network = getRootNetwork();
    auto* parameter = findParameterWithTarget (*this, &target);

    if (network == nullptr || parameter == nullptr)
        return {};

    network->getErrorList().clearErrors (this, ErrorCode::CloneMismatch);
    const auto path = getIndexPath (parameter->getTreeWithValue());

    if (path.empty())
        return {};

    // Connections are made to the first clone and spread from there; a target in any other clone
    // gives an error and no targets.
    if (path.front() != 0)
    {
        network->getErrorList().recordError (*this, { ErrorCode::CloneMismatch }, "You need to connect the first clone");
        return {};
    }

    std::vector<parameter::dynamic_base::Ptr> targets;

    // Starts at 0, so the first clone's own parameter is part of the result. Clones whose node or
    // parameter can't be found are left out, so the result can be shorter than the number of
    // clones.
    for (int i = 0; i < nodesTree.getNumChildren(); ++i)
    {
        const auto twin = getTreeAtPath (nodesTree.getChild (i), std::span (path).subspan (1));
        auto* node = network->getNodeForValueTree (ConnectionSourceManager::findEnclosingNodeTree (twin));

        if (node == nullptr)
            continue;

        if (auto* twinParameter = node->findParameterById (twin[PropertyIds::ID].toString()))
            if (auto dynamic = twinParameter->getDynamicParameter(); dynamic != nullptr)
                targets.push_back (dynamic);
    }

    return targets;
}
} // namespace nodalis
