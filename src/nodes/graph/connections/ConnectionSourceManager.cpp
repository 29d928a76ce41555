/*
 * Ties each connection of one list to the parameter or bypass that it names, and builds the
 * runtime target through which the source's value reaches them. An added child gets its own
 * listener, which finds the target by id, marks a parameter "Automated", and takes the connection
 * out again when a node at either end is removed. Changes to the list, and to the range of a bound
 * parameter, end in rebuildConnections(), where an owner can call createConnectionTarget(). The
 * trees are the shared state: the list says what is connected, and "Automated" tells other sources
 * that a parameter is taken.
 */
#include "nodes/graph/connections/ConnectionSourceManager.h"

#include "nodes/graph/connections/ConnectionBase.h"

#include "nodes/graph/containers/EventContainers.h"
#include "nodes/graph/containers/NodeContainer.h"
#include "nodes/graph/network/DspNetwork.h"
#include "nodes/graph/node/Parameter.h"
#include "nodes/runtime/properties/PropertyIds.h"

namespace nodalis
{
namespace
{
// Searches depth first and gives the node's tree, not the parameter's. A matching id alone is not
// enough: a node that lacks the parameter is passed over, so a caller that gets a valid tree can
// rely on the parameter being in it.
juce::ValueTree findTargetNode (const juce::ValueTree& tree, const juce::ValueTree& connection)
{
    const auto nodeId = connection[PropertyIds::NodeId].toString();
    const auto parameterId = connection[PropertyIds::ParameterId].toString();

    if (tree.hasType (PropertyIds::Node) && tree[PropertyIds::ID].toString() == nodeId)
    {
        // A bypass is driven on the node itself, not through an entry under "Parameters", so here
        // the id is enough.
        if (parameterId == PropertyIds::Bypassed.toString())
            return tree;

        if (tree.getChildWithName (PropertyIds::Parameters).getChildWithProperty (PropertyIds::ID, parameterId).isValid())
            return tree;
    }

    for (const auto& child : tree.getChildWithName (PropertyIds::Nodes))
        if (auto found = findTargetNode (child, connection); found.isValid())
            return found;

    return {};
}

bool rangesAreEqual (const vexa::ParameterRange& a, const vexa::ParameterRange& b)
{
    if (a.inverted != b.inverted)
        return false;

    if (a.start == b.start && a.end == b.end && a.skew == b.skew && a.interval == b.interval)
        return true;

    // The values need not match to the last bit: ends of 1.0 and 1.0005 differ by 0.0005 and count
    // as equal, ends of 1.0 and 1.01 do not.
    const auto largestDifference =
        std::max ({ std::abs (a.start - b.start), std::abs (std::max (a.start, a.end) - std::max (b.start, b.end)),
                    std::abs (a.skew - b.skew), std::abs (a.interval - b.interval) });
    return largestDifference < 0.001;
}
} // namespace

ConnectionSourceManager::ConnectionSourceManager (DspNetwork* n, const juce::ValueTree& list) : network (n), connectionList (list) {}

ConnectionSourceManager::~ConnectionSourceManager()
{
    // The listeners clear "Automated" on the targets that they leave.
    listeners.clear();
}

void ConnectionSourceManager::initConnectionSourceListeners()
{
    // Synchronous, so that bindings and runtime target match the list as soon as the tree call
    // that changed it returns.
    childListener.setCallback (connectionList, vexa::valuetree::AsyncMode::Synchronous,
                               [this] (juce::ValueTree connection, bool wasAdded)
                               {
                                   retired.clear();

                                   if (wasAdded)
                                       listeners.add (new CableRemoveListener (*this, connection, findEnclosingNodeTree (connectionList)));
                                   else
                                   {
                                       for (int i = 0; i < listeners.size(); ++i)
                                           if (listeners[i]->getConnectionTree() == connection)
                                           {
                                               // Taken out without being deleted. When a node goes,
                                               // the path is removeConnection(), removeChild(),
                                               // then this callback, with the listener's own
                                               // function still on the stack; deleting it here
                                               // would return into a dead object.
                                               auto* listener = listeners.removeAndReturn (i);
                                               retired.add (listener);
                                               // Unbound now and not left to the destructor, which
                                               // may run only at the next change: until then the
                                               // parameter would look taken, and addTarget() on
                                               // another source would refuse it.
                                               listener->unbind();
                                               break;
                                           }
                                   }

                                   rebuildConnections();
                               });

    // The connections that were there already were bound before the flag let the owner build its target.
    initialised = true;
    rebuildConnections();
}

// Asks the list and not the listeners, so a connection counts from the moment it is listed, even
// while its target is still to be found.
bool ConnectionSourceManager::isConnectedTo (const Parameter& parameter) const
{
    auto* node = parameter.getParentNode();

    if (node == nullptr)
        return false;

    for (const auto& connection : connectionList)
        if (connection[PropertyIds::NodeId].toString() == node->getId()
            && connection[PropertyIds::ParameterId].toString() == parameter.getId())
            return true;

    return false;
}

juce::var ConnectionSourceManager::addTarget (Parameter& target)
{
    auto* n = network.get();
    auto* targetNode = target.getParentNode();

    if (n == nullptr || targetNode == nullptr)
        return {};

    // One source for each parameter: a second is refused without a word, while this one asking again gets its connection.
    // Two would fight over its value, as a parameter's own addConnectionFrom refuses them too.
    if ((bool) target.getTreeWithValue()[PropertyIds::Automated] && ! isConnectedTo (target))
        return {};

    // "Automated" is left to the binding, so that it is true only while the connection stands.
    const auto connection = getOrCreateConnection (connectionList, targetNode->getId(), target.getId(), n->getUndoManager());
    // Once the list's callback is set, adding the child has already run it, so a new connection
    // whose target exists is bound by now and the runtime target has been rebuilt.
    return juce::var (new ConnectionBase (n, connection));
}

juce::ValueTree ConnectionSourceManager::getOrCreateConnection (juce::ValueTree list, const juce::String& nodeId,
                                                                const juce::String& parameterId, juce::UndoManager* undoManager)
{
    for (const auto& child : list)
        if (child[PropertyIds::NodeId].toString() == nodeId && child[PropertyIds::ParameterId].toString() == parameterId)
            return child;

    juce::ValueTree connection (PropertyIds::Connection);
    // Both ids are set before the child joins the list, because its listener looks for the target
    // by them at once. They bypass the undo manager, which leaves adding the child as the only
    // step recorded here.
    connection.setProperty (PropertyIds::NodeId, nodeId, nullptr);
    connection.setProperty (PropertyIds::ParameterId, parameterId, nullptr);
    list.addChild (connection, -1, undoManager);
    return connection;
}

juce::ValueTree ConnectionSourceManager::findEnclosingNodeTree (const juce::ValueTree& tree)
{
    for (auto t = tree; t.isValid(); t = t.getParent())
        if (t.hasType (PropertyIds::Node))
            return t;

    return {};
}

NodeBase* ConnectionSourceManager::findFirstTargetNode (NodeBase& source, const juce::ValueTree& list)
{
    auto* network = source.getRootNetwork();

    if (network == nullptr || list.getNumChildren() == 0)
        return nullptr;

    return network->getNodeWithId (list.getChild (0)[PropertyIds::NodeId].toString());
}

// Resolves each entry of the list to a runtime target. A lone target that needs no conversion is
// handed back directly, otherwise they are gathered in a chain. Ids and ranges are read at the
// time of the call, so a later change to them needs a new call.
parameter::dynamic_base::Ptr ConnectionSourceManager::createConnectionTarget (NodeBase& source, const juce::ValueTree& list, bool scaled)
{
    auto* network = source.getRootNetwork();

    if (network == nullptr || ! list.isValid() || list.getNumChildren() == 0)
        return nullptr;

    const auto sourceTree = list.getParent();
    const auto sourceRange = vexa::ParameterRange::fromValueTree (sourceTree);
    juce::ReferenceCountedObjectPtr<parameter::dynamic_chain_base> chain;

    const auto addToChain = [&] (parameter::dynamic_base::Ptr target, bool isUnnormalised)
    {
        // Made at first need, so that the direct return for a lone target never creates a chain.
        if (chain == nullptr)
        {
            chain = scaled ? (parameter::dynamic_chain_base*) new parameter::dynamic_chain<1>()
                           : (parameter::dynamic_chain_base*) new parameter::dynamic_chain<0>();
            chain->updateRange (sourceTree);
        }

        chain->addTarget (std::move (target), isUnnormalised);
    };

    for (const auto& connection : list)
    {
        auto* targetNode = network->getNodeWithId (connection[PropertyIds::NodeId].toString());

        if (targetNode == nullptr)
            return nullptr;

        network->getErrorList().clearErrors (targetNode, ErrorCode::UnscaledModRangeMismatch);

        const auto parameterId = connection[PropertyIds::ParameterId].toString();
        parameter::dynamic_base::Ptr target;
        vexa::ParameterRange targetRange;
        bool isUnnormalised = false;

        if (parameterId == PropertyIds::Bypassed.toString())
        {
            // Only a soft bypass fades; any other node would click each time the value crosses the middle.
            if (dynamic_cast<SoftBypassNode*> (targetNode) == nullptr)
            {
                network->getErrorList().recordError (*targetNode, { ErrorCode::SoftBypassRequired }, "Can't add a bypass here");
                return nullptr;
            }

            // The target keeps the node's text of its source and gives it back as it goes, which a rebuild does while
            // the connection stays: the text is brought up to date first, so that what comes back is not an older one.
            targetNode->getDynamicBypassSource (true);
            target = new parameter::DynamicBypassParameter (*targetNode);
            targetRange = target->getRange();
        }
        else
        {
            auto* parameter = targetNode->findParameterById (parameterId);

            if (parameter == nullptr || parameter->getDynamicParameter() == nullptr)
                return nullptr;

            target = parameter->getDynamicParameter();
            isUnnormalised = Parameter::isUnscaled (parameter->getTreeWithValue());
            targetRange = vexa::ParameterRange::fromValueTree (parameter->getTreeWithValue());
        }

        // A lone target skips the chain when there is nothing to convert. With scaled set, a
        // source of 0 to 1 driving a parameter of 0 to 1 returns here, while one of 20 to 20000
        // goes on into the chain, unless that parameter is marked as unscaled.
        if (list.getNumChildren() == 1)
            if (! scaled || isUnnormalised || rangesAreEqual (sourceRange, targetRange))
                return target;

        addToChain (std::move (target), isUnnormalised);
    }

    // Not null here: the list has at least one entry, and each pass of the loop has either
    // returned or added to the chain.
    return parameter::dynamic_base::Ptr (chain.get());
}

//==============================================================================
ConnectionSourceManager::CableRemoveListener::CableRemoveListener (ConnectionSourceManager& m, const juce::ValueTree& c,
                                                                   const juce::ValueTree& source)
    : manager (m), connection (c), sourceNode (source)
{
    auto* network = manager.network.get();

    if (network == nullptr)
        return;

    targetNode = findTargetNode (network->getValueTree().getChild (0), connection);

    if (! sourceNode.isValid() || ! targetNode.isValid())
    {
        // A node at one end may not exist yet, so binding is tried again later. The connection can
        // be gone by then, which is why only a weak reference is held; a deleted listener answers
        // true, as a bound one does.
        network->addPostInitFunction ([weakThis = juce::WeakReference<CableRemoveListener> (this)]
                                      { return weakThis == nullptr || weakThis->initListeners(); });
    }

    // Tried at once in any case. If this binds, the later attempt finds it bound and just answers
    // true.
    initListeners();
}

ConnectionSourceManager::CableRemoveListener::~CableRemoveListener()
{
    unbind();
    masterReference.clear();
}

void ConnectionSourceManager::CableRemoveListener::unbind()
{
    auto* network = manager.network.get();

    // "Automated" follows the connections that are bound: it stays while another still drives the parameter.
    if (std::exchange (bound, false) && targetParameter.isValid())
    {
        // The same parameter can be listed twice, and clearing the flag for the first entry to go
        // would free it while the second still drives it. Only this manager's listeners are asked.
        const auto stillDriven = [this]
        {
            for (auto* other : manager.listeners)
                if (other != this && other->bound && other->targetParameter == targetParameter)
                    return true;

            return false;
        }();

        // Without a network the flag is still cleared, just not as an undoable step. A bypass
        // connection never gets here, as it has no parameter tree.
        if (! stillDriven)
            targetParameter.setProperty (PropertyIds::Automated, false, network != nullptr ? network->getUndoManager() : nullptr);
    }
}

bool ConnectionSourceManager::CableRemoveListener::initListeners()
{
    auto* network = manager.network.get();

    // Answers false without a network and true when already bound, so repeated calls do not set
    // the callbacks twice.
    if (network == nullptr || bound)
        return bound;

    // Looked up again, since the node may have been added after the constructor searched for it.
    targetNode = findTargetNode (network->getValueTree().getChild (0), connection);

    if (! targetNode.isValid())
        return false;

    auto* undoManager = network->getUndoManager();

    // createConnectionTarget() takes ranges from the source's tree and the target's tree only, so
    // range values on the connection itself have no part in the result and are dropped.
    for (const auto& id :
         { PropertyIds::MinValue, PropertyIds::MaxValue, PropertyIds::StepSize, PropertyIds::SkewFactor, juce::Identifier ("Enabled") })
        connection.removeProperty (id, undoManager);

    using enum vexa::valuetree::AsyncMode;

    const auto onRemoval = [this] (juce::ValueTree& removed) { removeConnection (removed); };
    targetRemoveListener.setCallback (targetNode, Synchronous, false, onRemoval);

    if (sourceNode.isValid())
        sourceRemoveListener.setCallback (sourceNode, Synchronous, false, onRemoval);

    const auto parameterId = connection[PropertyIds::ParameterId].toString();

    // A bypass has neither a parameter tree to mark nor a range to follow, so for it only the
    // removal of the nodes is watched.
    if (parameterId != PropertyIds::Bypassed.toString())
    {
        targetParameter = targetNode.getChildWithName (PropertyIds::Parameters).getChildWithProperty (PropertyIds::ID, parameterId);
        targetParameter.setProperty (PropertyIds::Automated, true, undoManager);

        // The runtime target was built from the range as it stood, and the choice between a direct
        // target and a chain depends on it too, so a new range needs a rebuild.
        rangeListener.setCallback (targetParameter, vexa::ParameterRange::getRangePropertyIds(), Synchronous,
                                   [this] (const juce::Identifier&, const juce::var&) { manager.rebuildConnections(); });
    }

    bound = true;
    return true;
}

void ConnectionSourceManager::CableRemoveListener::removeConnection (const juce::ValueTree& removedTree)
{
    auto* network = manager.network.get();

    if (network == nullptr)
        return;

    auto* node = network->getNodeForValueTree (removedTree);

    // A node on its way to another place also leaves its parent for a moment. Its connections must
    // survive that, so only a real removal goes on.
    if (node == nullptr || node->isBeingMoved())
        return;

    // The parent is invalid once the connection has left the list, so a second call, as when both
    // ends are removed together, does nothing. Removing it runs the list's callback, which retires
    // this very listener.
    if (auto list = connection.getParent(); list.isValid())
        list.removeChild (connection, network->getUndoManager());
}
} // namespace nodalis
