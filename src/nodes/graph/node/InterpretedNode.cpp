/*
 * Runs hosted signal code as nodes of the graph, in three forms: audio code, audio code with a
 * modulation output, and control code. postInit() turns the code's parameter descriptions into
 * Parameters over the stored tree. prepare() then clears the node's old errors, passes the specs
 * on and records an Error that the hosted code throws. After that, blocks, frames and events go to
 * the hosted object, and the form with a modulation output forwards its value after them.
 * Connections are stored in the value tree, and the runtime target is rebuilt from there.
 */
#include "nodes/graph/node/InterpretedNode.h"

#include "nodes/graph/compiled/OpaqueNodeDataHolder.h"
#include "nodes/graph/connections/ConnectionBase.h"
#include "nodes/graph/network/DspNetwork.h"
#include "nodes/graph/node/Parameter.h"
#include "nodes/runtime/properties/PropertyIds.h"

namespace nodalis
{
namespace
{
/** A node joins the offline rendering of its network, if there is one, as it is prepared. */
void tellNonRealtime (const NodeBase& node, OpaqueNode& hosted) noexcept
{
    if (auto* network = node.getRootNetwork())
        hosted.setNonRealtime (network->isNonRealtime());
}
} // namespace

void HostHelpers::setNumDataObjectsFromValueTree (OpaqueNode& node, const juce::ValueTree&) noexcept { node.setNumDataObjects ({}); }

void OpaqueNodeDataHolderDeleter::operator() (OpaqueNodeDataHolder* holder) const noexcept { delete holder; }

template <typename T>
plyx::ExternalDataHolder* InterpretedNodeBase<T>::setupDataEditor (NodeBase& hostingNode, bool withDragArea)
{
    // The old holder goes before a new one is made, so two never refer to the hosted node at once.
    // A pointer returned by an earlier call is invalid from here on, even if the node turns out to
    // need no holder.
    dataHolder.reset();

    if (! OpaqueNodeDataHolder::isNeeded (getOpaqueNode()))
    {
        extraComponent = withDragArea ? ExtraComponent::ModulationDragger : ExtraComponent::None;
        return nullptr;
    }

    dataHolder.reset (new OpaqueNodeDataHolder (getOpaqueNode(), hostingNode));
    extraComponent = withDragArea ? ExtraComponent::DataEditorWithDragger : ExtraComponent::DataEditor;
    return dataHolder.get();
}

// The template's body is in this file, so each wrapper type that uses it has to be instantiated
// here; another type that called it would not link.
template plyx::ExternalDataHolder* InterpretedNodeBase<bypass::simple<OpaqueNode>>::setupDataEditor (NodeBase&, bool);
template plyx::ExternalDataHolder*
    InterpretedNodeBase<bypass::simple<wrap::mod<parameter::dynamic_base_holder, OpaqueNode>>>::setupDataEditor (NodeBase&, bool);

namespace
{
/** Records the errors of the hosted prepare for the node, instead of letting them leave it. */
template <typename Function>
void recordingErrors (NodeBase& node, Function&& function)
{
    // Only Error is caught, and other exceptions pass through. The function stops at the step that
    // throws, so its remaining steps do not run. Without a network the error is dropped.
    try
    {
        function();
    }
    catch (const Error& error)
    {
        if (auto* network = node.getRootNetwork())
            network->getErrorList().recordError (node, error);
    }
}

void clearOwnErrors (NodeBase& node)
{
    if (auto* network = node.getRootNetwork())
        network->getErrorList().clearErrors (&node);
}
} // namespace

void WrapperNode::initParameterData (const NodeParameterDataList& descriptions)
{
    auto parameterTree = getParameterTree();

    // A stored list in another order is kept as it is, values and all, and the node says so.
    juce::StringArray stored, expected;

    for (const auto& child : parameterTree)
        stored.add (child[PropertyIds::ID].toString());

    for (const auto& description : descriptions)
        expected.add (description.getName());

    // Each description is held against the stored entry at its place; entries after the last description are kept
    // for nothing and are no error.
    const auto differs = [&]
    {
        // Reading past the end of a StringArray gives an empty string, so a shorter stored list
        // counts as different: with "Freq" stored and "Freq, Gain" expected, index 1 compares ""
        // with "Gain". With "Freq, Gain, Old" stored, only the first two are compared and the
        // lists match.
        for (int i = 0; i < expected.size(); ++i)
            if (stored[i] != expected[i])
                return true;

        return false;
    };

    // A node that has no parameters stored yet is no mismatch; the loop below fills its list
    // without an error.
    if (! stored.isEmpty() && differs())
    {
        const auto listIds = [] (const juce::StringArray& ids)
        {
            juce::String text;

            for (const auto& id : ids)
                text << "`" << id << "`, ";

            return text;
        };

        if (auto* network = getRootNetwork())
            network->getErrorList().recordError (*this, { ErrorCode::InitialisationError },
                                                 "Error when loading " + getId() + ": Wrong parameter list in XML data:  \n> "
                                                     + listIds (stored) + "  \nExpected parameter list:  \n> " + listIds (expected));
    }

    for (const auto& description : descriptions)
    {
        // Looked up by id and not by place. If "Gain, Freq" is stored and "Freq, Gain" expected,
        // Freq still finds its own values in the second entry, while the Parameters are made in
        // the order of the descriptions.
        auto tree = parameterTree.getChildWithProperty (PropertyIds::ID, description.getName());

        if (! tree.isValid())
        {
            tree = description.toValueTree();
            // Index -1 appends, so a missing entry lands behind the stored ones, whatever its
            // place among the descriptions.
            parameterTree.addChild (tree, -1, getUndoManager());
        }

        auto* parameter = new Parameter (this, tree);
        addParameter (parameter);
        parameter->setDynamicParameter (new parameter::dynamic_base (description.callback));
    }
}

//==============================================================================
juce::var WrapperNode::addConnectionTo (const juce::var& sourceInfo, Parameter* target)
{
    auto* network = getRootNetwork();
    auto* targetNode = target != nullptr ? target->getParentNode() : nullptr;
    // A lookup in an invalid tree gives another invalid tree, so one check after the whole chain
    // is enough. With two outputs, a source index of 2 finds no child and the list is invalid.
    const auto list = getValueTree().getChildWithName (PropertyIds::SwitchTargets).getChild ((int) sourceInfo).getChildWithName (PropertyIds::Connections);

    // A null target leaves targetNode null as well, so target can be used without a further test
    // below.
    if (network == nullptr || targetNode == nullptr)
        return {};

    // The caller still gets a connection object here, over an empty tree, unlike the void result
    // above.
    if (! list.isValid())
        return juce::var (new ConnectionBase (network, {}));

    const auto connection = ConnectionSourceManager::getOrCreateConnection (list, targetNode->getId(), target->getId(), network->getUndoManager());
    return juce::var (new ConnectionBase (network, connection));
}

namespace
{
    juce::ValueTree getOrAppendChild (juce::ValueTree tree, const juce::Identifier& type, juce::UndoManager* undoManager)
    {
        auto child = tree.getChildWithName (type);

        if (! child.isValid())
        {
            child = juce::ValueTree (type);
            // A ValueTree is a handle to shared data, so the child also appears in the caller's
            // tree although the parameter is a copy.
            tree.appendChild (child, undoManager);
        }

        return child;
    }
} // namespace

// The second base needs the target tree, which is read from the node's own tree or added to it.
// WrapperNode must therefore stay the first base in the class declaration, which sets the order of
// construction.
ModulationSourceNode::ModulationSourceNode (DspNetwork* network, juce::ValueTree tree)
    : WrapperNode (network, tree), ConnectionSourceManager (network, getModulationTargetTree())
{
}

ModulationSourceNode::~ModulationSourceNode() = default;

juce::ValueTree ModulationSourceNode::getModulationTargetTree()
{
    return getOrAppendChild (getValueTree(), PropertyIds::ModulationTargets, getUndoManager());
}

void ModulationSourceNode::prepareWithHosted (PrepareSpecs specs, OpaqueNode& hosted)
{
    // Comes before the hosted prepare, so that the code already knows the rendering mode when it
    // sets itself up.
    tellNonRealtime (*this, hosted);
    clearOwnErrors (*this);
    recordingErrors (*this,
                     [&]
                     {
                         NodeBase::prepare (specs);
                         // Must be set before rebuildConnections(), which does nothing without it.
                         // The hosted code is prepared last, when its targets are already
                         // connected; if connecting throws, it is not prepared at all.
                         initialised = true;
                         rebuildConnections();
                         hosted.prepare (specs);
                     });
}

void ModulationSourceNode::rebuildConnections()
{
    // Changes of connections before the first prepare build nothing; that prepare reads the tree
    // as it stands by then.
    if (! initialised)
        return;

    // A holder that drives clones looks for them from the node it is connected to.
    if (auto* holder = getParameterHolder())
        holder->setParameter (findFirstTargetNode (*this, getConnectionList()),
                              createConnectionTarget (*this, getConnectionList(), isUsingNormalisedRange()));
}

juce::var ModulationSourceNode::addConnectionTo (const juce::var& sourceInfo, Parameter* target)
{
    if (getValueTree().getChildWithName (PropertyIds::SwitchTargets).isValid())
        return WrapperNode::addConnectionTo (sourceInfo, target);

    return target != nullptr ? addTarget (*target) : juce::var();
}

InterpretedNode::InterpretedNode (DspNetwork* network, juce::ValueTree tree) : WrapperNode (network, std::move (tree)) {}

InterpretedNode::~InterpretedNode() = default;

void InterpretedNode::postInit()
{
    initParameterData (createInternalParameterList());
    // The node and the wrapper each hold a bypass state, and the processing methods here test the
    // wrapper's. It has to be copied now, and again in setBypassed().
    obj.setBypassed (isBypassed());
}

void InterpretedNode::process (const ProcessDataDyn& block) noexcept
{
    const ScopedCpuMeter meter (*this, block);

    if (! obj.isBypassed())
        getOpaqueNode().process (block);
}

void InterpretedNode::processFrame (Frame frame) noexcept
{
    // A frame of any other width, such as four channels, is left as it came.
    if (frame.size() == 1 || frame.size() == 2)
        if (! obj.isBypassed())
            getOpaqueNode().processFrame (frame);
}

void InterpretedNode::processMonoFrame (std::span<float, 1> frame) noexcept
{
    if (! obj.isBypassed())
        getOpaqueNode().processFrame (frame);
}

void InterpretedNode::processStereoFrame (std::span<float, 2> frame) noexcept
{
    if (! obj.isBypassed())
        getOpaqueNode().processFrame (frame);
}

void InterpretedNode::handleVexaEvent (vexa::VexaEvent& event) noexcept { getOpaqueNode().handleVexaEvent (event); }

void InterpretedNode::reset() noexcept
{
    if (! obj.isBypassed())
        getOpaqueNode().reset();
}

void InterpretedNode::prepare (PrepareSpecs specs)
{
    tellNonRealtime (*this, getOpaqueNode());
    clearOwnErrors (*this);
    // Unlike in prepareWithHosted(), the base is prepared outside the recorded step. It runs even
    // after the hosted code has thrown, but an error of its own leaves this method.
    recordingErrors (*this, [&] { getOpaqueNode().prepare (specs); });
    NodeBase::prepare (specs);
}

void InterpretedNode::setBypassed (bool shouldBeBypassed)
{
    NodeBase::setBypassed (shouldBeBypassed);
    obj.setBypassed (shouldBeBypassed);
}

//==============================================================================
InterpretedModNode::InterpretedModNode (DspNetwork* network, juce::ValueTree tree) : ModulationSourceNode (network, std::move (tree)) {}

InterpretedModNode::~InterpretedModNode() = default;

void InterpretedModNode::postInit()
{
    initParameterData (createInternalParameterList());
    obj.setBypassed (isBypassed());
    initConnectionSourceListeners();
}

void InterpretedModNode::process (const ProcessDataDyn& block) noexcept
{
    const ScopedCpuMeter meter (*this, block);

    if (! obj.isBypassed())
    {
        getOpaqueNode().process (block);
        // Sent after the block, so the targets receive what this block produced. A bypassed node
        // sends nothing.
        forwardModulation();
    }
}

void InterpretedModNode::processFrame (Frame frame) noexcept
{
    if ((frame.size() == 1 || frame.size() == 2) && ! obj.isBypassed())
    {
        getOpaqueNode().processFrame (frame);
        forwardModulation();
    }
}

// Widths 1 and 2 both pass the width test in processFrame(), so these two share its bypass check
// and its forwarding.
void InterpretedModNode::processMonoFrame (std::span<float, 1> frame) noexcept { processFrame (frame); }
void InterpretedModNode::processStereoFrame (std::span<float, 2> frame) noexcept { processFrame (frame); }

void InterpretedModNode::handleVexaEvent (vexa::VexaEvent& event) noexcept
{
    // The node hears every event, as other nodes do; while bypassed, nothing asks it for a value, or a node switched off
    // would still move its targets at every note, as it does not after a block.
    getOpaqueNode().handleVexaEvent (event);

    if (! obj.isBypassed())
        forwardModulation();
}

void InterpretedModNode::reset() noexcept
{
    if (! obj.isBypassed())
    {
        getOpaqueNode().reset();
        // Forwarded here too, so the targets need not wait for the next block to follow the reset.
        forwardModulation();
    }
}

void InterpretedModNode::prepare (PrepareSpecs specs) { prepareWithHosted (specs, getOpaqueNode()); }

void InterpretedModNode::setBypassed (bool shouldBeBypassed)
{
    NodeBase::setBypassed (shouldBeBypassed);
    obj.setBypassed (shouldBeBypassed);
}

//==============================================================================
InterpretedCableNode::InterpretedCableNode (DspNetwork* network, juce::ValueTree tree) : ModulationSourceNode (network, std::move (tree)) {}

InterpretedCableNode::~InterpretedCableNode() = default;

void InterpretedCableNode::postInit()
{
    initParameterData (createInternalParameterList());
    initConnectionSourceListeners();
}

// No forwarding follows as in InterpretedModNode: the hosted code has its own parameter holder,
// the one that getParameterHolder() returns, and rebuildConnections() puts the target there.
void InterpretedCableNode::process (const ProcessDataDyn& block) noexcept { obj.process (block); }

// Taking the first element of an empty span is undefined behaviour, hence the test for an empty
// frame.
void InterpretedCableNode::processFrame (Frame frame) noexcept
{
    // Whatever the width, the control code sees the first channel.
    if (! frame.empty())
        obj.processFrame (frame.first (1));
}

void InterpretedCableNode::handleVexaEvent (vexa::VexaEvent& event) noexcept { obj.handleVexaEvent (event); }

void InterpretedCableNode::prepare (PrepareSpecs specs) { prepareWithHosted (specs, obj); }

parameter::dynamic_base_holder* InterpretedCableNode::getParameterHolder() { return obj.getParameterHolder(); }

} // namespace nodalis
