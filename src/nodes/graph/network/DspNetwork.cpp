#include "nodes/graph/network/DspNetwork.h"

#include "base/async/Prompts.h"
#include "core/controller/MainController.h"
#include "core/processors/Processor.h"
#include "data/ExternalDataHolder.h"
#include "data/VariantBuffer.h"
#include "nodes/graph/compiled/FrontendHostFactory.h"
#include "nodes/graph/compiled/ProjectNodeHolder.h"
#include "nodes/graph/containers/NodeContainer.h"
#include "nodes/graph/factories/NodeFactory.h"
#include "nodes/graph/modules/DspFactory.h"
#include "nodes/graph/network/FaustManager.h"
#include "nodes/graph/node/Parameter.h"
#include "nodes/runtime/properties/PropertyIds.h"
#include "pools/expansions/ExpansionHandler.h"

namespace nodalis
{
namespace
{
using WriteLock = vexa::SpinReadWriteLock::ScopedWriteLock;

} // namespace

DspNetwork::DspNetwork (vexa::Processor& ownerProcessor, juce::ValueTree networkTree, bool isPolyphonic,
                        plyx::ExternalDataHolder* dataHolder)
    : ConstScriptingObject (dynamic_cast<vexa::ScriptHost*> (&ownerProcessor)),
      owner (&ownerProcessor),
      data (std::move (networkTree)),
      polyphonic (isPolyphonic),
      faustManager (std::make_unique<FaustManager> (ownerProcessor)),
      projectNodeHolder (std::make_unique<ProjectNodeHolder> (*this)),
      polyHandler (isPolyphonic, &tempoSyncer)
{
    const ScopedLoading building (*this);

    tempoSyncer.publicModValue = &modulationValue;
    ownerProcessor.getMainController()->addTempoListener (&tempoSyncer);

    holder = dynamic_cast<Holder*> (&ownerProcessor);

    const auto setDefault = [this] (const juce::Identifier& id, const juce::var& value)
    {
        if (! data.hasProperty (id))
            data.setProperty (id, value, nullptr);
    };

    setDefault (PropertyIds::AllowCompilation, false);
    setDefault (PropertyIds::AllowPolyphonic, polyphonic);
    setDefault (PropertyIds::CompileChannelAmount, 2);
    setDefault (PropertyIds::HasTail, true);
    setDefault (PropertyIds::SuspendOnSilence, false);
    setDefault (juce::Identifier ("Version"), "0.0.0");

    externalDataHolder = dataHolder != nullptr ? dataHolder : dynamic_cast<plyx::ExternalDataHolder*> (&ownerProcessor);

    factories.add (new NodeContainerFactory (this));
    factories.add (new core::Factory (this));
    factories.add (new math::Factory (this));
    factories.add (new envelope::Factory (this));
    factories.add (new routing::Factory (this));
    factories.add (new analyse::Factory (this));
    factories.add (new fx::Factory (this));
    factories.add (new control::Factory (this));
    factories.add (new dynamics::Factory (this));
    factories.add (new filters::Factory (this));
    factories.add (new jdsp::Factory (this));

    // The product's compiled networks, for a network that a holder owns.
    std::shared_ptr<dll::FactoryBase> projectFactory;

    if (holder != nullptr)
        if (auto* controller = ownerProcessor.getMainController())
            if ((projectFactory = controller->getProjectInfo().networkFactory) != nullptr)
                factories.add (new vexa::FrontendHostFactory (this, projectFactory));

    setRootNode (createNodeFromTree (data.getChild (0), true, true));
    parameterHandler.root = getRootNode();
    networkId = data[PropertyIds::ID].toString();

    // A network that the product also has compiled starts frozen, from the values of the root just built.
    if (projectFactory != nullptr)
    {
        projectNodeHolder->init (projectFactory);
        projectNodeHolder->setEnabled (true);
    }

    if (auto* root = getRootNode())
        rootIdListener.setCallback (root->getValueTree(), { PropertyIds::ID }, vexa::valuetree::AsyncMode::Coalesced,
                                    [this] (const juce::Identifier&, const juce::var&) { checkRootId(); });

    checkRootId();
    registerScriptMethods();
    libraryLoader = new vexa::DspFactory::LibraryLoader (&ownerProcessor);
    if (auto* controller = ownerProcessor.getMainController())
        controller->getService<vexa::DspLibraryKeepAlive>();

    selectionUpdater.network = this;
    juce::MessageManager::callAsync (
        [weakThis = juce::WeakReference<DspNetwork> (this)]
        {
            if (auto* network = weakThis.get())
                network->selection.addChangeListener (&network->selectionUpdater);
        });

    using enum vexa::valuetree::AsyncMode;

    idListener.setCallback (data, { PropertyIds::ID }, Synchronous,
                            [this] (const juce::ValueTree& tree, const juce::Identifier&)
                            {
                                if (auto* node = getNodeForValueTree (tree))
                                    changeNodeId (data, node->getInitialId(), tree[PropertyIds::ID].toString(), getUndoManager());
                            });

    removalListener.setTypeToWatch (PropertyIds::Nodes);
    removalListener.setCallback (data, Synchronous,
                                 [this] (juce::ValueTree child, bool wasAdded)
                                 {
                                     if (! wasAdded)
                                         if (auto* node = getNodeForValueTree (child))
                                             errorList.clearErrors (node);
                                 });

    orderListener.setTypeToWatch (PropertyIds::Nodes);
    orderListener.setCallback (data, Synchronous, [this] (juce::ValueTree, bool) { reorderNodeList(); });

    runPendingCallbacks();
}

DspNetwork::~DspNetwork()
{
    stopTimer();

    if (auto* processor = owner.get())
        processor->getMainController()->removeTempoListener (&tempoSyncer);

    rootNode = nullptr;
    nodes.clear();
    projectNodeHolder.reset();
    masterReference.clear();
}

vexa::SpinReadWriteLock& DspNetwork::getNetworkLock() noexcept
{
    if (auto* h = holder.get())
        return h->getNetworkLock();

    return ownLock;
}

juce::var DspNetwork::getAssignedValue (int index) const
{
    return juce::isPositiveAndBelow (index, nodes.size()) ? juce::var (nodes[index].get()) : juce::var();
}

int DspNetwork::toIndex (const juce::var& subscript) const
{
    if (subscript.isString())
    {
        for (int i = 0; i < nodes.size(); ++i)
            if (nodes[i]->getId() == subscript.toString())
                return i;

        return subscript.toString().getIntValue();
    }

    return (int) subscript;
}

plyx::Types::PolyHandler* DspNetwork::getRootPolyHandler()
{
    auto* network = this;

    while (auto* parent = network->getParentNetwork())
        network = parent;

    return &network->polyHandler;
}

//==============================================================================
void DspNetwork::prepareToPlay (double sampleRate, double blockSize)
{
    runPendingCallbacks();

    if (sampleRate <= 0.0)
        return;

    std::optional<WriteLock> guard;

    if (prepared)
        guard.emplace (getNetworkLock());

    currentSpecs.sampleRate = sampleRate;
    currentSpecs.blockSize = (int) blockSize;

    if (currentSpecs.numChannels == 0)
        return;

    auto* root = getRootNode();

    if (root == nullptr)
    {
        prepared = true;
        return;
    }

    currentSpecs.polyHandler = getRootPolyHandler();

    // An error of the root itself stays here, for the root, and silences the network until a prepare succeeds.
    errorList.clearErrors (root);

    try
    {
        root->prepare (currentSpecs);
        runPendingCallbacks();
        root->reset();

        if (projectNodeHolder->isEnabled())
            projectNodeHolder->prepare (currentSpecs);

        prepared = true;
    }
    catch (const Error& error)
    {
        errorList.recordError (*root, error);
    }
    catch (const juce::String&)
    {
    }
}

void DspNetwork::setNumChannels (int numChannels)
{
    if (numChannels == currentSpecs.numChannels)
        return;

    currentSpecs.numChannels = numChannels;
    prepareToPlay (currentSpecs.sampleRate, currentSpecs.blockSize);
}

void DspNetwork::renderBlock (const ProcessDataDyn& block) noexcept
{
    if (! prepared)
        return;

    auto& lock = getNetworkLock();

    if (const vexa::SpinReadWriteLock::ScopedTryReadLock guard (&lock); guard && errorList.getNumErrors() == 0)
    {
        if (projectNodeHolder->isEnabled())
            projectNodeHolder->process (block);
        else if (auto* root = getRootNode())
            root->process (block);
    }
}

void DspNetwork::process (juce::AudioBuffer<float>& buffer, std::span<vexa::VexaEvent> events) noexcept
{
    const auto numChannels = std::min (buffer.getNumChannels(), ProcessDataDyn::maxNumChannels);
    renderBlock ({ { buffer.getArrayOfWritePointers(), (size_t) numChannels }, buffer.getNumSamples(), events });
}

void DspNetwork::handleEvent (vexa::VexaEvent& event) noexcept
{
    if (! prepared)
        return;

    auto& lock = getNetworkLock();

    if (const vexa::SpinReadWriteLock::ScopedTryReadLock guard (&lock); guard)
    {
        if (projectNodeHolder->isEnabled())
            projectNodeHolder->getNode().handleVexaEvent (event);
        else if (auto* root = getRootNode())
            root->handleVexaEvent (event);
    }
}

bool DspNetwork::handleModulation (double& value) noexcept
{
    if (projectNodeHolder->isEnabled())
    {
        if (const vexa::SpinReadWriteLock::ScopedTryReadLock guard (&getNetworkLock()); guard)
            return projectNodeHolder->handleModulation (value);

        return false;
    }

    return modulationValue.getChangedValue (value);
}

void DspNetwork::resetNetwork()
{
    const WriteLock guard (getNetworkLock());

    if (projectNodeHolder->isEnabled())
        projectNodeHolder->getNode().reset();
    else if (auto* root = getRootNode())
        root->reset();
}

vexa::ScriptParameterHandler* DspNetwork::getCurrentParameterHandler()
{
    if (projectNodeHolder->isEnabled())
        return projectNodeHolder.get();

    return &parameterHandler;
}

bool DspNetwork::hasCompiledNode() const noexcept { return projectNodeHolder->isLoaded(); }
bool DspNetwork::isFrozen() const noexcept { return projectNodeHolder->isEnabled(); }

void DspNetwork::setUseFrozenNode (bool shouldBeFrozen)
{
    if (! hasCompiledNode() || shouldBeFrozen == isFrozen())
        return;

    {
        // The compiled node is prepared while the audio thread keeps away.
        const WriteLock guard (getNetworkLock());
        projectNodeHolder->setEnabled (shouldBeFrozen);
    }

    resetNetwork();

    // The compiled node may have more parameters than the root, and each needs its slot for changes.
    if (auto* processor = owner.get())
        processor->updateParameterSlots();
}

void DspNetwork::setExternalData (const plyx::ExternalData& block, int index)
{
    if (projectNodeHolder->isEnabled())
        projectNodeHolder->getNode().setExternalData (block, index);
}

bool DspNetwork::hasTail() const { return data.getProperty (PropertyIds::HasTail, true); }
bool DspNetwork::isSuspendedOnSilence() const { return data.getProperty (PropertyIds::SuspendOnSilence, false); }

void DspNetwork::setVoiceResetter (plyx::Types::VoiceResetter* resetter)
{
    if (polyphonic)
        getRootPolyHandler()->setVoiceResetter (resetter);
}

juce::UndoManager* DspNetwork::getUndoManager (bool ignorePending)
{
    if (! undoEnabled)
        return nullptr;

    if (ignorePending)
        return &undoManager;

    if (isLoading() || undoManager.isPerformingUndoRedo())
        return nullptr;

    return &undoManager;
}

void DspNetwork::setEnableUndoManager (bool shouldBeEnabled)
{
    undoEnabled = shouldBeEnabled;

    if (shouldBeEnabled)
        startTimer (1500);
    else
        stopTimer();
}

void DspNetwork::addPostInitFunction (std::function<bool()> function) { pendingFunctions.push_back (std::move (function)); }

void DspNetwork::runPendingCallbacks()
{
    for (size_t i = 0; i < pendingFunctions.size();)
    {
        auto function = pendingFunctions[i];

        if (function())
            pendingFunctions.erase (pendingFunctions.begin() + (std::ptrdiff_t) i);
        else
            ++i;
    }
}

//==============================================================================
NodeBase* DspNetwork::createNodeFromTree (const juce::ValueTree& tree, bool createPolyIfAvailable, bool forceCreation)
{
    if (! tree.isValid())
        return nullptr;

    const auto id = tree[PropertyIds::ID].toString();

    if (! forceCreation)
        if (auto* existing = getNodeWithId (id); existing != nullptr && existing->getValueTree() == tree)
            return existing;

    auto& target = getCurrentHolder();
    const auto intoOtherHolder = &target != this;

    // The children first, so that the container finds them when it attaches to its "Nodes".
    for (const auto& child : tree.getChildWithName (PropertyIds::Nodes))
    {
        auto* created = createNodeFromTree (child, createPolyIfAvailable, forceCreation);

        if (created == nullptr)
            showError ("Error at node `" + id + "`:  \n> Can't create node with factory path `" + child[PropertyIds::FactoryPath].toString()
                       + "`");
        else if (intoOtherHolder)
            target.addToNodeList (created);
    }

    NodeBase::Ptr node;

    for (auto* factory : factories)
    {
        factory->setNetworkToUse (this);

        if ((node = factory->createNode (tree, createPolyIfAvailable)) != nullptr)
            break;
    }

    if (node == nullptr)
        return nullptr;

    if (currentSpecs.sampleRate > 0.0 && currentSpecs.numChannels > 0)
    {
        try
        {
            node->prepare (currentSpecs);
            node->reset();
        }
        catch (const Error& error)
        {
            errorList.recordError (*node, error);
        }
    }

    if (intoOtherHolder)
    {
        target.addToNodeList (node.get());
        return node.get();
    }

    if (getRootNode() != nullptr)
        if (const auto uniqueId = makeUniqueNodeId (id); uniqueId != id)
            node->setNodeProperty (PropertyIds::ID, uniqueId);

    nodes.add (node);
    return node.get();
}

void DspNetwork::showError (const juce::String& message) const
{
    auto* processor = owner.get();

    if (processor != nullptr && juce::MessageManager::getInstance()->isThisTheMessageThread())
        processor->getMainController()->getPrompts().showMessage ("Error", message, vexa::Prompts::Severity::Error);
}

juce::var DspNetwork::create (const juce::String& path, const juce::String& id)
{
    if (auto* existing = getNodeWithId (id))
        return juce::var (existing);

    // A path without a family or a node id names nothing, and makes no empty identifier.
    const auto parts = NodeFactory::splitPath (path);

    if (! parts.has_value())
        return {};

    juce::ValueTree tree (PropertyIds::Node);
    tree.setProperty (PropertyIds::ID, id.isNotEmpty() ? id : makeUniqueNodeId (parts->second), nullptr);
    tree.setProperty (PropertyIds::FactoryPath, path, nullptr);

    auto* node = createNodeFromTree (tree, polyphonic, false);
    return node != nullptr ? juce::var (node) : juce::var();
}

juce::var DspNetwork::get (const juce::var& id) const
{
    if (auto* node = dynamic_cast<NodeBase*> (id.getObject()))
        return juce::var (node);

    if (id.toString() == data[PropertyIds::ID].toString() && getRootNode() != nullptr)
        return juce::var (getRootNode());

    auto* node = getNodeWithId (id.toString());
    return node != nullptr ? juce::var (node) : juce::var();
}

NodeBase::Holder& DspNetwork::getCurrentHolder() const noexcept
{
    if (auto* current = currentNodeHolder.get())
        return *current;

    return const_cast<DspNetwork&> (*this);
}

NodeBase* DspNetwork::getNodeWithId (const juce::String& id) const
{
    for (auto* node : getCurrentHolder().getNodeList())
        if (node->getId() == id)
            return node;

    return nullptr;
}

NodeBase* DspNetwork::getNodeForValueTree (const juce::ValueTree& tree)
{
    for (auto* node : getCurrentHolder().getNodeList())
        if (node->getValueTree() == tree)
            return node;

    return &getCurrentHolder() != this ? createNodeFromTree (tree, polyphonic, true) : nullptr;
}

juce::String DspNetwork::makeUniqueNodeId (const juce::String& wanted) const
{
    juce::StringArray used;
    return makeUniqueNodeId (wanted, used);
}

juce::String DspNetwork::makeUniqueNodeId (const juce::String& wanted, juce::StringArray& used) const
{
    const auto isTaken = [&] (const juce::String& id) { return getNodeWithId (id) != nullptr || used.contains (id); };

    if (getRootNode() == nullptr)
    {
        used.add (wanted);
        return wanted;
    }

    if (getNodeWithId (wanted) == nullptr)
        return wanted;

    // "gain" gives "gain1", "osc0" gives "osc01" and "filter-2" gives "filter-1".
    const auto digits = wanted.length() - wanted.trimCharactersAtEnd ("0123456789").length();
    auto number = wanted.getLastCharacters (digits).getIntValue();

    if (digits > 0 && wanted.dropLastCharacters (digits).endsWithChar ('-'))
        number = -number;

    auto base = wanted;

    if (number != 0)
        if (const auto position = wanted.lastIndexOf (juce::String (number)); position >= 0)
            base = wanted.substring (0, position);

    for (auto k = number + 1;; ++k)
        if (const auto candidate = base + juce::String (k); ! isTaken (candidate))
        {
            used.add (candidate);
            return candidate;
        }
}

juce::ValueTree DspNetwork::cloneValueTreeWithNewIds (const juce::ValueTree& tree, juce::Array<IdChange>& changes, bool changeIds) const
{
    auto copy = tree.createCopy();

    const std::function<void (juce::ValueTree)> dropAutomation = [&] (juce::ValueTree t)
    {
        if ((bool) t[PropertyIds::Automated])
            t.removeProperty (PropertyIds::Automated, nullptr);

        for (auto child : t)
            dropAutomation (child);
    };

    dropAutomation (copy);

    juce::StringArray used;

    for (auto* node : nodes)
        used.add (node->getId());

    for (const auto& change : changes)
        used.add (change.newId);

    const std::function<void (juce::ValueTree)> renew = [&] (juce::ValueTree t)
    {
        if (const auto id = t[PropertyIds::ID].toString(); t.hasType (PropertyIds::Node) && getNodeWithId (id) != nullptr)
        {
            const auto newId = makeUniqueNodeId (id, used);
            changes.add ({ id, newId });
            t.setProperty (PropertyIds::ID, newId, nullptr);
        }

        for (auto child : t)
            renew (child);
    };

    renew (copy);

    if (changeIds)
        for (const auto& change : changes)
            changeNodeId (copy, change.oldId, change.newId, nullptr);

    return copy;
}

void DspNetwork::changeNodeId (juce::ValueTree& tree, const juce::String& oldId, const juce::String& newId, juce::UndoManager* um)
{
    if (oldId == newId)
        return;

    for (auto child : tree)
    {
        if ((child.hasType (PropertyIds::Connection) || child.hasType (PropertyIds::ModulationTarget)
             || child.hasType (PropertyIds::SwitchTarget))
            && child[PropertyIds::NodeId].toString() == oldId)
            child.setProperty (PropertyIds::NodeId, newId, um);

        if (child.hasType (PropertyIds::Property) && child[PropertyIds::ID].toString() == "Connection"
            && child[PropertyIds::Value].toString() == oldId)
            child.setProperty (PropertyIds::Value, newId, um);

        changeNodeId (child, oldId, newId, um);
    }
}

juce::StringArray DspNetwork::getListOfUnusedNodeIds() const
{
    juce::StringArray ids;

    for (auto& node : getListOfUnusedNodes())
        ids.add (node->getId());

    return ids;
}

juce::Array<NodeBase::WeakPtr> DspNetwork::getListOfUnusedNodes() const
{
    juce::Array<NodeBase::WeakPtr> list;

    // A node inside a container that stands nowhere goes with that container, and is not listed itself.
    for (auto* node : nodes)
        if (! node->isInNetwork (false))
            list.add (node);

    return list;
}

juce::Array<NodeBase::WeakPtr> DspNetwork::getListOfNodesWithPath (const juce::String& path, bool includeUnusedNodes) const
{
    juce::Array<NodeBase::WeakPtr> list;

    for (auto* node : nodes)
        if (node->getPath() == path && (includeUnusedNodes || isInSignalPath (node)))
            list.add (node);

    return list;
}

bool DspNetwork::deleteIfUnused (const juce::String& id)
{
    for (auto* node : nodes)
        if (node->getId() == id && ! isInSignalPath (node))
        {
            nodes.removeObject (node);
            return true;
        }

    return false;
}

juce::StringArray DspNetwork::getListOfAllAvailableModuleIds() const
{
    juce::StringArray ids;

    for (auto* factory : factories)
        ids.addArray (factory->getModuleList());

    return ids;
}

void DspNetwork::addFactory (std::unique_ptr<NodeFactory> factory) { factories.add (factory.release()); }

juce::StringArray DspNetwork::getFactoryList() const
{
    juce::StringArray ids;

    for (auto* factory : factories)
        if (! factory->getModuleList().isEmpty())
            ids.add (factory->getId().toString());

    return ids;
}

juce::Array<juce::WeakReference<Parameter>> DspNetwork::getListOfMarkedParameters() const
{
    juce::Array<juce::WeakReference<Parameter>> list;

    for (auto* node : nodes)
        if (isInSignalPath (node))
            for (auto* parameter : node->getParameters())
                if (parameter->isMarked)
                    list.add (parameter);

    return list;
}

void DspNetwork::reorderNodeList()
{
    juce::Array<NodeBase*> order;

    if (auto* root = getRootNode())
    {
        order.add (root);

        if (auto* container = dynamic_cast<NodeContainer*> (root))
            for (auto& node : container->collectDescendants())
                order.add (node.get());
    }

    std::stable_sort (nodes.begin(), nodes.end(), [&order] (NodeBase* a, NodeBase* b) { return order.indexOf (a) < order.indexOf (b); });
}

void DspNetwork::checkRootId()
{
    auto* root = getRootNode();

    if (root == nullptr)
        return;

    if (root->getId() != networkId)
        errorList.recordError (*root, { ErrorCode::IdMismatch },
                               "ID mismatch between DSP network file and root container.  \n> Rename the root container back to `"
                                   + networkId + "` in order to clear this error.");
    else
        errorList.clearErrors (root, ErrorCode::IdMismatch);
}

//==============================================================================
void DspNetwork::registerScriptMethods()
{
    addMethod<&DspNetwork::processBlock> ("processBlock");
    addMethod ("prepareToPlay", [] (DspNetwork& n, double sampleRate, double blockSize) { n.prepareToPlay (sampleRate, blockSize); });
    addMethod<&DspNetwork::create> ("create");
    addMethod<&DspNetwork::createAndAdd> ("createAndAdd");
    addMethod<&DspNetwork::get> ("get");
    addMethod<&DspNetwork::setForwardControlsToParameters> ("setForwardControlsToParameters");
    addMethod<&DspNetwork::setParameterDataFromJSON> ("setParameterDataFromJSON");
    addMethod ("createTest", [] (DspNetwork&, const juce::var&) { return juce::var(); });
    addMethod<&DspNetwork::clear> ("clear");
    addMethod<&DspNetwork::createFromJSON> ("createFromJSON");
    addMethod<&DspNetwork::undo> ("undo");
}

void DspNetwork::processBlock (const juce::var& buffers)
{
    if (! buffers.isArray())
        return;

    std::array<float*, ProcessDataDyn::maxNumChannels> channels {};
    size_t numChannels = 0;
    int numSamples = -1;

    for (const auto& element : *buffers.getArray())
    {
        auto* buffer = vexa::VariantBuffer::fromVar (element);

        if (buffer == nullptr || numChannels == channels.size())
            continue;

        // Buffers of different lengths: nothing is processed, rather than a shorter one overrun.
        if (numSamples >= 0 && buffer->size() != numSamples)
            return;

        numSamples = buffer->size();
        channels[numChannels++] = buffer->getSamples().data();
    }

    if (numChannels > 0)
        renderBlock ({ { channels.data(), numChannels }, numSamples });
}

juce::var DspNetwork::createAndAdd (const juce::String& path, const juce::String& id, const juce::var& parent)
{
    const auto result = create (path, id);

    if (auto* node = dynamic_cast<NodeBase*> (result.getObject()))
        node->setParent (parent, -1);

    return result;
}

juce::var DspNetwork::createFromJSON (const juce::var& description, const juce::var& parent)
{
    if (! description.isObject())
        return false;

    const auto node = createAndAdd (description["FactoryPath"].toString(), description["ID"].toString(), parent);

    if (dynamic_cast<NodeBase*> (node.getObject()) == nullptr)
        return {};

    if (const auto* children = description["Nodes"].getArray())
        for (const auto& child : *children)
            if (! createFromJSON (child, node).isObject())
                return {};

    return node;
}

bool DspNetwork::setParameterDataFromJSON (const juce::var& values)
{
    if (auto* object = values.getDynamicObject())
    {
        for (const auto& [name, value] : object->getProperties())
        {
            const auto text = name.toString();
            const auto nodeId = text.upToFirstOccurrenceOf (".", false, false);
            const auto parameterId = text.fromFirstOccurrenceOf (".", false, false);

            if (nodeId.isEmpty() || parameterId.isEmpty())
                continue;

            if (auto* node = getNodeWithId (nodeId))
                if (auto* parameter = node->findParameterById (parameterId))
                {
                    parameter->getTreeWithValue().setProperty (PropertyIds::Value, (double) value, getUndoManager());
                    parameter->isMarked = true;
                }
        }
    }

    return true;
}

void DspNetwork::clear (bool removeNodesFromSignalChain, bool removeUnusedNodes)
{
    if (auto* root = getRootNode(); root != nullptr && removeNodesFromSignalChain)
    {
        root->getValueTree().getOrCreateChildWithName (PropertyIds::Nodes, getUndoManager()).removeAllChildren (getUndoManager());
        root->getParameterTree().removeAllChildren (getUndoManager());
    }

    if (! removeUnusedNodes)
        return;

    // The nodes leave the list now, and are deleted on the message thread, which no lock here waits for.
    auto leaving = std::make_shared<juce::ReferenceCountedArray<NodeBase>>();

    for (int i = 0; i < nodes.size(); ++i)
        if (auto* node = nodes.getObjectPointerUnchecked (i); node != getRootNode() && ! node->isInNetwork (true))
        {
            leaving->add (node);
            nodes.remove (i--);
        }

    if (! leaving->isEmpty())
        juce::MessageManager::callAsync ([leaving] { leaving->clear(); });
}

bool DspNetwork::undo() { return undoEnabled && undoManager.undo(); }

bool DspNetwork::isInSignalPath (const NodeBase* node) const
{
    auto* root = getRootNode();

    if (root == nullptr || node == nullptr)
        return false;

    return node == root || node->getValueTree().isAChildOf (root->getValueTree());
}

juce::StringArray DspNetwork::getListOfUsedNodeIds() const
{
    juce::StringArray ids;

    for (auto* node : nodes)
        if (isInSignalPath (node))
            ids.add (node->getId());

    return ids;
}

//==============================================================================
void DspNetwork::selectNodeWithModifiers (NodeBase* node, int modifierFlags)
{
    if (node == nullptr)
        return;

    constexpr int shift = juce::ModifierKeys::shiftModifier, ctrl = juce::ModifierKeys::ctrlModifier, alt = juce::ModifierKeys::altModifier;

    if ((modifierFlags & (shift | ctrl | alt)) != 0)
        for (auto* parent = node->findParentNode(); parent != nullptr; parent = parent->findParentNode())
            if (selection.isSelected (parent))
                return;

    if (selection.getNumSelected() == 1 && selection.isSelected (node))
        selection.deselectAll();
    else if ((modifierFlags & shift) != 0)
        selection.addToSelection (node);
    else if ((modifierFlags & ctrl) != 0 && selection.isSelected (node))
        selection.deselect (node);
    else if ((modifierFlags & ctrl) != 0)
        selection.addToSelection (node);
    else
        selection.selectOnly (node);
}

void DspNetwork::deselect (NodeBase* node) { selection.deselect (node); }

void DspNetwork::addSelectionListener (SelectionListener* listener) { selectionUpdater.listeners.addIfNotAlreadyThere (listener); }
void DspNetwork::removeSelectionListener (SelectionListener* listener) { selectionUpdater.listeners.removeAllInstancesOf (listener); }

void DspNetwork::SelectionUpdater::changeListenerCallback (juce::ChangeBroadcaster*)
{
    const auto current = network->selection.getItemArray();

    for (auto& listener : listeners)
        if (auto* l = listener.get())
            l->selectionChanged (current);
}

//==============================================================================
int DspNetwork::NetworkParameterHandler::getNumParameters() const { return root != nullptr ? root->getNumParameters() : 0; }

juce::Identifier DspNetwork::NetworkParameterHandler::getParameterId (int index) const
{
    auto* parameter = root != nullptr ? root->getParameterAt (index) : nullptr;
    return parameter != nullptr && parameter->getId().isNotEmpty() ? juce::Identifier (parameter->getId()) : juce::Identifier();
}

int DspNetwork::NetworkParameterHandler::getParameterIndex (const juce::Identifier& id) const
{
    for (int i = 0; i < getNumParameters(); ++i)
        if (root->getParameterAt (i)->getId() == id.toString())
            return i;

    return -1;
}

void DspNetwork::NetworkParameterHandler::setParameter (int index, float value)
{
    if (auto* parameter = root != nullptr ? root->getParameterAt (index) : nullptr)
        parameter->setValueAsync (value);
}

float DspNetwork::NetworkParameterHandler::getParameter (int index) const
{
    auto* parameter = root != nullptr ? root->getParameterAt (index) : nullptr;
    return parameter != nullptr ? (float) parameter->getValue() : 0.0f;
}

//==============================================================================
DspNetwork::Holder::Holder() = default;

DspNetwork::Holder::~Holder()
{
    masterReference.clear();
    networks.clear();
    embeddedNetworks.clear();
}

DspNetwork* DspNetwork::Holder::getOrCreate (vexa::Processor& ownerProcessor, const juce::String& id)
{
    for (auto* network : networks)
        if (network->getValueTree()[PropertyIds::ID].toString() == id)
        {
            setActiveNetwork (network);
            return network;
        }

    juce::ValueTree tree (PropertyIds::Network, { { PropertyIds::ID, id } });
    tree.addChild (juce::ValueTree (PropertyIds::Node, { { PropertyIds::FactoryPath, "container.chain" }, { PropertyIds::ID, id } }), -1,
                   nullptr);
    return addNetwork (ownerProcessor, tree);
}

DspNetwork* DspNetwork::Holder::addNetwork (vexa::Processor& ownerProcessor, const juce::ValueTree& tree)
{
    auto* network = new DspNetwork (ownerProcessor, tree, isPolyphonic());

    if (auto* resetter = voiceResetter.get())
        network->setVoiceResetter (resetter);

    networks.add (network);
    setActiveNetwork (network);
    return network;
}

DspNetwork* DspNetwork::Holder::addEmbeddedNetwork (DspNetwork* parent, const juce::ValueTree& tree, plyx::ExternalDataHolder* dataHolder)
{
    auto* ownerProcessor = parent != nullptr ? parent->getOwner() : nullptr;

    if (ownerProcessor == nullptr)
        return nullptr;

    DspNetwork::Ptr network (new DspNetwork (*ownerProcessor, tree, parent->isPolyphonic(), dataHolder));
    network->setParentNetwork (parent);

    {
        const WriteLock guard (networkLock);
        embeddedNetworks.add (network);
    }

    return network.get();
}

void DspNetwork::Holder::setActiveNetwork (DspNetwork* network)
{
    {
        const WriteLock guard (networkLock);
        activeNetwork = network;
    }

    // The active network's parameters may now be the processor's, and each needs its slot for changes.
    if (auto* owner = network != nullptr ? network->getOwner() : nullptr)
        owner->updateParameterSlots();
}

DspNetwork* DspNetwork::Holder::getActiveOrFallbackNetwork() const
{
    if (auto* active = activeNetwork.get())
        return active;

    return fallbackNetwork.get();
}

vexa::ScriptParameterHandler* DspNetwork::Holder::getCurrentParameterHandler (vexa::ScriptParameterHandler* defaultHandler) const
{
    if (auto* network = getActiveOrFallbackNetwork(); network != nullptr && network->isForwardingControlsToParameters())
        return network->getCurrentParameterHandler();

    return defaultHandler;
}

juce::StringArray DspNetwork::Holder::getIdList() const
{
    juce::StringArray ids;

    for (auto* network : networks)
        ids.add (network->getValueTree()[PropertyIds::ID].toString());

    return ids;
}

void DspNetwork::Holder::clearAllNetworks()
{
    juce::ReferenceCountedArray<DspNetwork> leaving;

    juce::ReferenceCountedArray<DspNetwork> leavingEmbedded;

    {
        const WriteLock guard (networkLock);
        leaving.swapWith (networks);
        leavingEmbedded.swapWith (embeddedNetworks);
        activeNetwork = nullptr;
    }
}

void DspNetwork::Holder::setVoiceResetter (plyx::Types::VoiceResetter* resetter)
{
    if (! isPolyphonic())
        return;

    voiceResetter = resetter;

    if (auto* network = getActiveNetwork())
        network->setVoiceResetter (resetter);
}

void DspNetwork::Holder::saveNetworks (juce::ValueTree& state) const
{
    if (networks.isEmpty())
        return;

    juce::ValueTree list ("Networks");

    for (auto* network : networks)
        list.addChild (network->getValueTree().createCopy(), -1, nullptr);

    state.addChild (list, -1, nullptr);
}

void DspNetwork::Holder::restoreNetworks (vexa::Processor& ownerProcessor, const juce::ValueTree& state)
{
    const auto list = state.getChildWithName ("Networks");

    if (! list.isValid())
        return;

    clearAllNetworks();

    auto& files = ownerProcessor.getMainController()->getExpansionHandler().getCurrentFileHandler();

    for (const auto& child : list)
    {
        const auto tree = child.getNumChildren() == 0 ? files.getEmbeddedTree (child[PropertyIds::ID].toString()) : child;
        addNetwork (ownerProcessor, tree.createCopy());
    }
}
} // namespace nodalis
