/*
 * Keeps one editable node in step with its value tree and links it to its network, its parameters
 * and scripts. Edits go into the tree, and synchronous listeners carry "Bypassed" and "Frozen"
 * back into the running object. The network is held weakly, so code that needs it asks
 * getRootNetwork() and has an answer for null. Load figures need a prepare() first; ScopedCpuMeter
 * then wraps a block and leaves peaks and a smoothed time for the view to read. Moves and bypass
 * connections are edits of the same tree.
 */
#include "nodes/graph/node/NodeBase.h"

#include "nodes/graph/connections/DragDescription.h"
#include "nodes/graph/connections/SwitchTargetConnections.h"
#include "nodes/graph/containers/NodeContainer.h"
#include "nodes/graph/network/DspNetwork.h"
#include "nodes/graph/node/Parameter.h"
#include "nodes/runtime/properties/PropertyIds.h"

namespace nodalis
{
namespace
{
// Takes null because the constructor calls it for the base class, before rootNetwork is set.
vexa::ScriptHost* getScriptHostOf (DspNetwork* network) { return network != nullptr ? network->getScriptHost() : nullptr; }
} // namespace

NodeBase::Holder::~Holder()
{
    // The nodes go while weak references to the holder still resolve, so getNodeHolder() has an
    // answer during their destruction.
    rootNode = nullptr;
    nodes.clear();
    masterReference.clear();
}

void NodeBase::Holder::setRootNode (NodeBase* newRoot) { rootNode = newRoot; }

//==============================================================================
NodeBase::NodeBase (DspNetwork* network, juce::ValueTree tree)
    : ConstScriptingObject (getScriptHostOf (network)),
      data (std::move (tree)),
      rootNetwork (network),
      nodeHolder (network != nullptr ? &network->getCurrentHolder() : nullptr),
      initialId (data[PropertyIds::ID].toString())
{
    // Written before the listener is attached, so a node made from a bare tree already has a value
    // to listen to. This write uses the undo manager; the defaults below do without.
    if (! data.hasProperty (PropertyIds::Bypassed))
        data.setProperty (PropertyIds::Bypassed, false, getUndoManager());

    bypassListener.setCallback (data, { PropertyIds::Bypassed }, vexa::valuetree::AsyncMode::Synchronous,
                                [this] (const juce::Identifier&, const juce::var& value) { setBypassed ((bool) value); });

    setDefaultValue (PropertyIds::NodeColour, 0);
    setDefaultValue (PropertyIds::Comment, "");

    registerScriptMethods();
}

NodeBase::~NodeBase()
{
    // The parameters go while weak references to the node still resolve. The master reference is
    // cleared only after them.
    while (! parameters.isEmpty())
        parameters.removeLast();

    masterReference.clear();
}

juce::String NodeBase::getId() const { return data[PropertyIds::ID].toString(); }

NodeErrorList& NodeBase::getErrorList() const
{
    if (auto* network = getRootNetwork())
        return network->getErrorList();

    // A node that has outlived its network reports into a list of its own, which nobody reads.
    if (orphanErrors == nullptr)
        orphanErrors = std::make_unique<NodeErrorList>();

    return *orphanErrors;
}

std::unique_ptr<NodeContext::OutputConnections> NodeBase::createOutputConnections (const juce::ValueTree& outputTree,
                                                                               parameter::dynamic_base_holder& holder)
{
    // Callers have to expect null from a node without a network.
    if (getRootNetwork() == nullptr)
        return nullptr;

    return std::make_unique<SwitchTargetConnections> (*this, outputTree, holder);
}

void NodeBase::addPostInitFunction (std::function<bool()> function)
{
    // Without a network the function is dropped and never runs.
    if (auto* network = getRootNetwork())
        network->addPostInitFunction (std::move (function));
}

plyx::ExternalDataHolder* NodeBase::getExternalDataHolder() const
{
    auto* network = getRootNetwork();
    return network != nullptr ? network->getExternalDataHolder() : nullptr;
}

std::vector<NodeContext::HostedNode> NodeBase::findHostedNodes (const juce::String& path, bool includeUnused) const
{
    // The object pointer comes from getObjectPtr(), which is null for a node that does not
    // override it, so an entry can carry null.
    std::vector<HostedNode> list;

    if (auto* network = getRootNetwork())
        for (const auto& node : network->getListOfNodesWithPath (path, includeUnused))
            if (auto* n = node.get())
                list.push_back ({ n->getId(), n->getObjectPtr() });

    return list;
}

void NodeBase::setBypassed (bool shouldBeBypassed) { bypassed = shouldBeBypassed; }

void NodeBase::prepare (PrepareSpecs specs)
{
    // Zero channels mark a node that was not prepared yet. The call looks idle, but it is virtual,
    // so an override hears of a state set before there were specs. It has to run before lastSpecs
    // is overwritten.
    if (lastSpecs.numChannels == 0)
        setBypassed (bypassed);

    lastSpecs = specs;
    // The average starts anew, since a load measured under the old specs says nothing about the
    // new ones.
    cpuTime = 0.0;

    // A parameter marked "Automated" is skipped, as its stored value would override what its
    // connection delivers. A missing mark counts as false.
    for (auto* parameter : parameters)
        if (! (bool) parameter->getTreeWithValue().getProperty (PropertyIds::Automated, false))
            parameter->setValueAsync (parameter->getValue());
}

// A plain node has nothing below it, so the function's answer is passed on as it is; true tells
// the caller to stop.
bool NodeBase::forEach (const std::function<bool (WeakPtr)>& function) { return function (this); }

juce::var NodeBase::addConnectionTo (const juce::var&, Parameter*) { return {}; }

juce::String NodeBase::getPath() const { return data[PropertyIds::FactoryPath].toString().replace (".", "::"); }

DspNetwork* NodeBase::getRootNetwork() const { return rootNetwork.get(); }

juce::UndoManager* NodeBase::getNetworkUndoManager (bool ignoreLoading) const
{
    auto* network = getRootNetwork();

    if (network == nullptr)
        return nullptr;

    if (! ignoreLoading)
        return network->getUndoManager();

    // Past the loading state, but undo still has to be on, and the manager must not be undoing or redoing itself.
    auto* manager = network->getUndoManager (true);
    // JUCE refuses an action handed to a manager in the middle of an undo or redo, so a tree
    // change passed to it would be lost. With null the tree setters write directly.
    return manager != nullptr && ! manager->isPerformingUndoRedo() ? manager : nullptr;
}

// Asking creates a missing child, so even a read through these two can change the tree.
// hasProperty() is const and uses getChildWithName() instead.
juce::ValueTree NodeBase::getParameterTree() { return data.getOrCreateChildWithName (PropertyIds::Parameters, getUndoManager()); }
juce::ValueTree NodeBase::getPropertyTree() { return data.getOrCreateChildWithName (PropertyIds::Properties, getUndoManager()); }

Parameter* NodeBase::getParameterAt (int index) const
{
    return juce::isPositiveAndBelow (index, parameters.size()) ? parameters[index] : nullptr;
}

Parameter* NodeBase::findParameterById (const juce::String& id) const
{
    for (auto* parameter : parameters)
        if (parameter->getId() == id)
            return parameter;

    return nullptr;
}

void NodeBase::addParameter (Parameter* parameter)
{
    // The place follows the tree, not the order of calls. With parameters at tree positions 0, 1
    // and 3 in the list, one at position 2 is inserted at index 2, ahead of the one at 3. The
    // search is binary, so the list must already be in tree order.
    const auto parent = data.getChildWithName (PropertyIds::Parameters);
    const auto positionOf = [&parent] (const Parameter* p) { return parent.indexOf (p->getTreeWithValue()); };
    const auto position = positionOf (parameter);

    const auto* insertion =
        std::upper_bound (parameters.begin(), parameters.end(), position, [&] (int value, Parameter* p) { return value < positionOf (p); });
    parameters.insert ((int) (insertion - parameters.begin()), parameter);
}

void NodeBase::removeParameter (int index)
{
    // Only the object leaves the list; its tree is not touched. JUCE ignores an index outside the
    // list.
    parameters.remove (index);
    parameters.minimiseStorageOverheads();
}

bool NodeBase::hasProperty (const juce::Identifier& id) const
{
    return data.getChildWithName (PropertyIds::Properties).getChildWithProperty (PropertyIds::ID, id.toString()).isValid();
}

juce::var NodeBase::getPropertyValue (const juce::Identifier& id)
{
    // An unknown id gives an invalid tree, whose properties read as void.
    return getPropertyTree().getChildWithProperty (PropertyIds::ID, id.toString())[PropertyIds::Value];
}

void NodeBase::setPropertyValue (const juce::Identifier& id, const juce::var& value)
{
    // An id without an entry is ignored: this changes entries but never makes one.
    if (auto entry = getPropertyTree().getChildWithProperty (PropertyIds::ID, id.toString()); entry.isValid())
        entry.setProperty (PropertyIds::Value, value, getUndoManager());
}

juce::Value NodeBase::getPropertyValueObject (const juce::Identifier& id)
{
    if (auto entry = getPropertyTree().getChildWithProperty (PropertyIds::ID, id.toString()); entry.isValid())
        return entry.getPropertyAsValue (PropertyIds::Value, getUndoManager(), true);

    return {};
}

void NodeBase::setNodeProperty (const juce::Identifier& id, const juce::var& value) { data.setProperty (id, value, getUndoManager()); }

void NodeBase::setDefaultValue (const juce::Identifier& id, const juce::var& value)
{
    // Goes in without undo, so that undoing the user's first step cannot take a default away.
    if (! data.hasProperty (id))
        data.setProperty (id, value, nullptr);
}

NodeBase* NodeBase::findParentNode() const
{
    // The pointer from setParentNode() is the short way. The tree answers before it is set and
    // after the parent object has gone.
    if (auto* parent = parentNode.get())
        return parent;

    // A node tree sits in a list inside its container's tree, so the container is two levels up.
    // For the root there is no "Node" at that place, and the answer is null.
    const auto grandParent = data.getParent().getParent();

    if (! grandParent.hasType (PropertyIds::Node))
        return nullptr;

    auto* network = getRootNetwork();
    return network != nullptr ? network->getNodeForValueTree (grandParent) : nullptr;
}

void NodeBase::setParentNode (NodeBase* newParent)
{
    if (newParent == nullptr)
    {
        if (auto* network = getRootNetwork())
        {
            // Leaving the parent clears the errors of the whole branch, not just of this node. The
            // function answers false so that the walk does not stop early.
            forEach (
                [network] (WeakPtr node)
                {
                    if (node != nullptr)
                        network->getErrorList().clearErrors (node.get());

                    return false;
                });
        }
    }

    parentNode = newParent;
}

bool NodeBase::isBeingMoved() const
{
    // Moving a container moves what is in it, so a flag anywhere up the chain counts.
    for (auto* node = this; node != nullptr; node = node->findParentNode())
        if (node->currentlyMoved || node->beingMovedByParent)
            return true;

    return false;
}

bool NodeBase::isBeingMovedByParent (const NodeBase* node)
{
    for (; node != nullptr; node = node->findParentNode())
        if (node->beingMovedByParent)
            return true;

    return false;
}

bool NodeBase::isInNetwork (bool untilNetworkRoot) const
{
    // Having a parent is the cheap test. The climb is for nodes in a detached branch, which still
    // have parents but no "Network" above them.
    if (! untilNetworkRoot)
        return data.getParent().isValid();

    for (auto tree = data.getParent(); tree.isValid(); tree = tree.getParent())
        if (tree.hasType (PropertyIds::Network))
            return true;

    return false;
}

Parameter* NodeBase::findParameterWithTarget (NodeBase& start, const parameter::dynamic_base* target)
{
    Parameter* result = nullptr;

    // A match answers true, which ends the walk, so result keeps the first one in forEach() order.
    start.forEach (
        [&] (WeakPtr node)
        {
            if (node != nullptr)
                for (auto* parameter : node->getParameters())
                    if (parameter->getDynamicParameter().get() == target)
                        return (result = parameter) != nullptr;

            return false;
        });

    return result;
}

void NodeBase::checkMidiChainParent (const NodeBase* node)
{
    if (node == nullptr)
        return;

    // A polyphonic network settles it at once. Otherwise the climb starts at the parent, so the
    // node's own path does not count, and it ends at the first container whose factory path
    // contains the text. A node without a network counts as not polyphonic.
    auto* network = node->getRootNetwork();
    auto receivesEvents = network != nullptr && network->isPolyphonic();

    for (auto* parent = node->findParentNode(); parent != nullptr && ! receivesEvents; parent = parent->findParentNode())
        receivesEvents = parent->getValueTree()[PropertyIds::FactoryPath].toString().contains ("midichain");

    if (! receivesEvents)
        throwNodeError (ErrorCode::ParentNotFound);
}

// Gives -1 for a tree without a parent.
int NodeBase::getIndexInParent() const { return data.getParent().indexOf (data); }

//==============================================================================
float NodeBase::getSignalLevel (int channel, int row) const noexcept
{
    // Each cell is an atomic of its own: a reader gets whole values while the audio thread writes,
    // but channels read one after the other may come from different blocks.
    if (! juce::isPositiveAndBelow (channel, ProcessDataDyn::maxNumChannels) || ! juce::isPositiveAndBelow (row, (int) levels.size()))
        return 0.0f;

    return levels[(size_t) row][(size_t) channel];
}

void NodeBase::setSignalLevel (int channel, int row, float level) noexcept
{
    if (juce::isPositiveAndBelow (channel, ProcessDataDyn::maxNumChannels) && juce::isPositiveAndBelow (row, (int) levels.size()))
        levels[(size_t) row][(size_t) channel] = level;
}

// Both network switches are read once, here, so turning one during a block cannot leave half a
// measurement. A start of -1 marks profiling as off. The block is held by reference and has to
// outlive the meter.
NodeBase::ScopedCpuMeter::ScopedCpuMeter (NodeBase& n, const ProcessDataDyn& b, int numSamplesToReport) noexcept
    : node (n),
      block (b),
      numSamples (numSamplesToReport < 0 ? b.numSamples : numSamplesToReport),
      measuresPeaks (
          [&n]
          {
              auto* network = n.getRootNetwork();
              return network != nullptr && network->isSignalDisplayEnabled();
          }()),
      start (
          [&n]
          {
              auto* network = n.getRootNetwork();
              return network != nullptr && network->isCpuProfilingEnabled() ? juce::Time::getMillisecondCounterHiRes() : -1.0;
          }())
{
    // The input has to be scanned now, because the destructor scans the same block for the output.
    if (measuresPeaks)
        recordPeaks (true);
}

NodeBase::ScopedCpuMeter::~ScopedCpuMeter()
{
    // This comes before the clock is read, so with both switches on the scan is part of the
    // measured time.
    if (measuresPeaks)
        recordPeaks (false);

    if (start < 0.0)
        return;

    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    // A moving average of one tenth new and nine tenths old: with cpuTime at 1.0 ms, a block of
    // 2.0 ms gives 0.2 + 0.9 = 1.1 ms. After a prepare it climbs from 0, so the first blocks read
    // low.
    node.cpuTime = elapsed * 0.1 + node.cpuTime * 0.9;
    node.setLastProcessedBlock (node.cpuTime, numSamples);
}

void NodeBase::ScopedCpuMeter::recordPeaks (bool input) const noexcept
{
    // The table of levels has a fixed width, so channels beyond it are left out.
    const auto numChannels = std::min (block.getNumChannels(), ProcessDataDyn::maxNumChannels);

    for (int c = 0; c < numChannels; ++c)
    {
        // Magnitudes count: samples of 0.2 and -0.7 give 0.7. A block without samples records 0.
        auto peak = 0.0f;

        for (const auto sample : block[c])
            peak = std::max (peak, std::abs (sample));

        node.setSignalLevel (c, input ? inputRow : outputRow, peak);
    }
}

NodeBase::ScopedMoveFlag::ScopedMoveFlag (NodeBase& n) : node (n), previous (n.beingMovedByParent)
{
    // The state before is kept in previous, so when two of these are nested on one node, the end
    // of the inner one leaves the outer move marked.
    node.beingMovedByParent = true;
    node.currentlyMoved = true;
}

NodeBase::ScopedMoveFlag::~ScopedMoveFlag()
{
    node.beingMovedByParent = previous;
    node.currentlyMoved = previous;
}

//==============================================================================
juce::String NodeBase::getDynamicBypassSource (bool update)
{
    // The text of the last search is enough here and spares a walk over the whole network tree.
    if (! update)
        return dynamicBypassSource;

    // Searches depth first for a connection that targets this node's "Bypassed" and stops at the
    // first. It is a std::function because a lambda held in an auto variable could not call itself
    // by name.
    const std::function<juce::ValueTree (const juce::ValueTree&)> find = [&] (const juce::ValueTree& tree) -> juce::ValueTree
    {
        if (tree.hasType (PropertyIds::Connection) && tree[PropertyIds::NodeId].toString() == getId()
            && tree[PropertyIds::ParameterId].toString() == PropertyIds::Bypassed.toString())
            return tree;

        for (const auto& child : tree)
            if (auto found = find (child); found.isValid())
                return found;

        return {};
    };

    // Cleared first, so an unconnected bypass or a node without a network ends with an empty text.
    dynamicBypassSource.clear();
    auto* network = getRootNetwork();

    if (const auto connection = network != nullptr ? find (network->getValueTree()) : juce::ValueTree(); connection.isValid())
    {
        // Climbs from the connection to the closest tree of the type, or gives an invalid tree.
        const auto above = [&connection] (const juce::Identifier& type)
        {
            for (auto tree = connection; tree.isValid(); tree = tree.getParent())
                if (tree.hasType (type))
                    return tree;

            return juce::ValueTree();
        };

        // A connection below parameter "Rate" of node "lfo" gives "lfo.Rate"; one below the third
        // switch target of node "sw" gives "sw[2]". connectBypassFromDescription() takes these
        // forms apart again, so the two must change together.
        dynamicBypassSource = above (PropertyIds::Node)[PropertyIds::ID].toString();

        if (const auto parameter = above (PropertyIds::Parameter); parameter.isValid())
            dynamicBypassSource << "." << parameter[PropertyIds::ID].toString();
        else if (const auto switchTarget = above (PropertyIds::SwitchTarget); above (PropertyIds::SwitchTargets).isValid())
            dynamicBypassSource << "[" << switchTarget.getParent().indexOf (switchTarget) << "]";
    }

    return dynamicBypassSource;
}

juce::String NodeBase::getCpuUsageText() const
{
    // Without specs there is no block length to divide by.
    if (lastSpecs.sampleRate <= 0.0 || lastSpecs.blockSize <= 0)
        return {};

    // Sets milliseconds against the block's length in seconds: 1.23 ms spent on 480 samples at
    // 48000 Hz, which last 10 ms, gives " - 12.3%".
    const auto percent = cpuTime * 0.001 / (lastSpecs.blockSize / lastSpecs.sampleRate) * 100.0;
    return " - " + juce::String (percent, 1) + "%";
}

bool NodeBase::isShownInGraph() const
{
    for (auto* node = this; node != nullptr; node = node->findParentNode())
        if ((bool) node->data[PropertyIds::Folded])
            return false;

    return true;
}

int NodeBase::parseIntFromVar (const juce::var& value)
{
    if (value.isInt() || value.isInt64())
        return (int) (juce::int64) value;

    if (value.isString())
    {
        // "0xFFFF0000" is 4294901760 in 64 bits and -65536 as an int, which has the same lower 32
        // bits.
        const auto text = value.toString();
        // Colours are stored as unsigned 32-bit numbers, which overflow a plain int parse.
        return (int) (text.startsWith ("0x") ? text.substring (2).getHexValue64() : text.getLargeIntValue());
    }

    return 0;
}

int NodeBase::getEffectiveNodeColour (const juce::ValueTree& tree)
{
    // The top byte is the opacity. The constructor gives a node without a colour 0, so the search
    // passes on to its container. 0x00FF0000 is passed over as well, while 0xFF202020 is taken.
    for (auto t = tree; t.getParent().isValid(); t = t.getParent())
        if (const auto colour = parseIntFromVar (t[PropertyIds::NodeColour]); ((juce::uint32) colour >> 24) != 0)
            return colour;

    return 0;
}

//==============================================================================
void NodeBase::registerScriptMethods()
{
    addMethod ("reset", [] (NodeBase& n) { n.reset(); });
    addMethod<&NodeBase::set> ("set");
    addMethod<&NodeBase::get> ("get");
    addMethod ("setBypassed", [] (NodeBase& n, bool shouldBeBypassed) { n.setBypassed (shouldBeBypassed); });
    addMethod ("isBypassed", [] (NodeBase& n) { return n.isBypassed(); });
    addMethod<&NodeBase::setParent> ("setParent");
    addMethod<&NodeBase::getParameterFromScript> ("getParameter");
    addMethod ("connectTo",
               [] (NodeBase& n, const juce::var& target, const juce::var& sourceInfo)
               {
                   // Scripts give the target first, addConnectionTo() takes it last. A target that
                   // is not a parameter gives undefined and connects nothing.
                   auto* parameter = dynamic_cast<Parameter*> (target.getObject());
                   return parameter != nullptr ? n.addConnectionTo (sourceInfo, parameter) : juce::var();
               });
    addMethod<&NodeBase::connectBypassFromDescription> ("connectToBypass");
    addMethod<&NodeBase::setComplexDataIndex> ("setComplexDataIndex");
    addMethod ("getNumParameters", [] (NodeBase& n) { return n.getNumParameters(); });
    addMethod<&NodeBase::getChildNodes> ("getChildNodes");

    // Only the first few fit.
    constexpr int maxNumConstants = 8;

    // Each constant's value is its own name, which a script can hand to set() or get(). Entries
    // without an id do not use up a place, as that test comes first. This runs in the constructor
    // only, so entries added later get no constant.
    for (int numConstants = 0; const auto& entry : getPropertyTree())
        if (const auto id = entry[PropertyIds::ID].toString(); id.isNotEmpty() && numConstants++ < maxNumConstants)
            addConstant (id, id);
}

void NodeBase::set (const juce::var& id, const juce::var& value)
{
    const auto name = id.toString();

    if (name.isEmpty())
        return;

    if (hasProperty (name))
        setPropertyValue (name, value);

    // A changed tree property also reaches its listener, so setting "Bypassed" this way switches
    // the node and is saved, whereas the script's setBypassed() only switches it.
    if (data.hasProperty (name))
        data.setProperty (name, value, getUndoManager());
}

juce::var NodeBase::get (const juce::var& id)
{
    const auto name = id.toString();
    return name.isEmpty() ? juce::var() : getPropertyValue (name);
}

void NodeBase::setParent (const juce::var& parent, int indexInParent)
{
    // Has to cover both the removal and the adding, so it is made first and lasts to the end of
    // the function.
    const ScopedMoveFlag moving (*this);
    auto* network = getRootNetwork();

    // A tree can have only one parent, so it leaves the old one before it is added again. The
    // member data keeps the branch alive in between.
    if (auto oldParent = data.getParent(); oldParent.isValid())
        oldParent.removeChild (data, getUndoManager());

    if (network == nullptr)
        return;

    // The network itself stands for its root node; anything else is looked up by the network. A
    // target that is no container leaves the node out of the graph.
    auto* target = dynamic_cast<DspNetwork*> (parent.getObject()) == network ? network->getRootNode()
                                                                             : dynamic_cast<NodeBase*> (network->get (parent).getObject());

    if (auto* container = dynamic_cast<NodeContainer*> (target))
    {
        auto nodeTree = container->getNodeTree();
        // With three children, 0 to 3 are kept, 3 being the end. Any other index becomes -1, which
        // JUCE takes as append.
        const auto index = juce::isPositiveAndBelow (indexInParent, nodeTree.getNumChildren() + 1) ? indexInParent : -1;
        nodeTree.addChild (data, index, getUndoManager());
    }
}

juce::var NodeBase::getParameterFromScript (const juce::var& indexOrId)
{
    // A text is looked up as an id, even "0"; any other value is converted to an index.
    auto* parameter = indexOrId.isString() ? findParameterById (indexOrId.toString()) : getParameterAt ((int) indexOrId);

    if (parameter != nullptr)
        return juce::var (parameter);

    if (dynamic_cast<NodeContainer*> (this) == nullptr)
        return {};

    const auto id = indexOrId.toString();
    // The new parameter runs from 0 to 1 without steps or skew and starts at 1. It is filled
    // before it joins the tree, so no undo is needed here and one undo step takes back the whole
    // child.
    juce::ValueTree tree (PropertyIds::Parameter);
    tree.setProperty (PropertyIds::ID, id, nullptr);
    tree.setProperty (PropertyIds::MinValue, 0.0, nullptr);
    tree.setProperty (PropertyIds::MaxValue, 1.0, nullptr);
    tree.setProperty (PropertyIds::StepSize, 0.0, nullptr);
    tree.setProperty (PropertyIds::SkewFactor, 1.0, nullptr);
    tree.setProperty (PropertyIds::Value, 1.0, nullptr);

    // The name here is the tree child and hides the member list of parameter objects.
    if (auto parameters = data.getChildWithName (PropertyIds::Parameters); parameters.isValid())
        parameters.addChild (tree, -1, getNetworkUndoManager (false));

    // This method adds only the tree, so it asks the list again for the object. If there is none,
    // the script gets undefined.
    parameter = findParameterById (id);
    return parameter != nullptr ? juce::var (parameter) : juce::var();
}

void NodeBase::connectBypassFromDescription (const juce::var& description)
{
    auto* network = getRootNetwork();

    if (network == nullptr)
        return;

    // A script names the source as "node.parameter", a drag as an object.
    if (description.isObject() || (description.isString() && description.toString().isNotEmpty()))
    {
        const auto sourceTree = getDragSourceParameterTree (*this, description);

        if (auto connections = sourceTree.getChildWithName (PropertyIds::Connections); connections.isValid())
        {
            connections.addChild (
                juce::ValueTree (PropertyIds::Connection, { { PropertyIds::NodeId, getId() }, { PropertyIds::ParameterId, "Bypassed" } }),
                -1, network->getUndoManager());
            return;
        }

        // A source that was found but has no "Connections" child leaves everything as it is. Only
        // a description that leads to no source goes on to the disconnect.
        if (sourceTree.isValid())
            return;
    }

    // Disconnect: the source that the bypass names.
    const auto source = dynamicBypassSource;
    // Stays invalid if a step below finds nothing, and the loop at the end then has nothing to
    // visit.
    juce::ValueTree connections;

    if (source.containsChar ('.'))
    {
        if (auto* node = network->getNodeWithId (source.upToFirstOccurrenceOf (".", false, false)))
            if (auto* parameter = node->findParameterById (source.fromFirstOccurrenceOf (".", false, false)))
                connections = parameter->getTreeWithValue().getChildWithName (PropertyIds::Connections);
    }
    else if (source.containsChar ('['))
    {
        // For "sw[2]" the text after the bracket is "2]", which getIntValue() reads as 2.
        if (auto* node = network->getNodeWithId (source.upToFirstOccurrenceOf ("[", false, false)))
            connections = node->getValueTree()
                              .getChildWithName (PropertyIds::SwitchTargets)
                              .getChild (source.fromFirstOccurrenceOf ("[", false, false).getIntValue())
                              .getChildWithName (PropertyIds::Connections);
    }

    // Returns right after the removal, because the children must not change under a running loop.
    // Connections to other targets stay.
    for (const auto& connection : connections)
        if (connection[PropertyIds::NodeId].toString() == getId() && connection[PropertyIds::ParameterId].toString() == "Bypassed")
            return connections.removeChild (connection, network->getUndoManager());
}

bool NodeBase::setComplexDataIndex (const juce::String& dataType, int slot, int index)
{
    // A type of "Table" leads to the child "Tables". A missing child or a slot out of range ends
    // in an invalid tree, so one test covers every step.
    auto entry = data.getChildWithName (PropertyIds::ComplexData).getChildWithName (dataType + "s").getChild (slot);

    if (! entry.isValid())
        return false;

    entry.setProperty (PropertyIds::Index, index, getUndoManager());
    return true;
}

juce::var NodeBase::getChildNodes (bool recursive)
{
    // A node that is no container answers with an empty array, not undefined.
    juce::Array<juce::var> list;

    if (auto* container = dynamic_cast<NodeContainer*> (this))
    {
        if (recursive)
        {
            for (auto& node : container->collectDescendants())
                list.add (juce::var (node.get()));
        }
        else
        {
            for (auto* child : container->getChildren())
                list.add (juce::var (child));
        }
    }

    return list;
}
} // namespace nodalis

namespace nodalis
{
void NodeBase::setEmbeddedNetwork (DspNetwork* network)
{
    // Stored first because the callback reads this weak pointer and not the argument: the nested
    // network may be gone or replaced when "Frozen" changes.
    embeddedNetwork = network;

    // Without a compiled counterpart there is nothing to switch, so "Frozen" is neither added nor
    // listened to here.
    if (network == nullptr || ! network->hasCompiledNode())
        return;

    setDefaultValue (PropertyIds::Frozen, true);

    frozenListener.setCallback (data, { PropertyIds::Frozen }, vexa::valuetree::AsyncMode::Synchronous,
                                [this] (const juce::Identifier&, const juce::var& value)
                                {
                                    auto* nested = embeddedNetwork.get();

                                    if (nested == nullptr || ! nested->hasCompiledNode())
                                        return;

                                    // An Error must not travel through the listener call to
                                    // whoever set the property. It is recorded in the network that
                                    // holds this node, not in the nested one, and dropped if there
                                    // is none.
                                    try
                                    {
                                        nested->setUseFrozenNode ((bool) value);
                                    }
                                    catch (const Error& error)
                                    {
                                        if (auto* own = getRootNetwork())
                                            own->getErrorList().recordError (*this, error);
                                    }
                                });
}

DspNetwork* NodeBase::getEmbeddedNetwork() const { return embeddedNetwork.get(); }
} // namespace nodalis
