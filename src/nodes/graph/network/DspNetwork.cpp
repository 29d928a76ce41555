/*
 * Builds a graph of nodes from a stored tree and runs it, or a compiled node in its place, for the
 * processor that owns it. The constructor fills in the tree's defaults, makes the factories,
 * builds the root through them and then attaches listeners that keep ids, errors and node order in
 * step with the tree. A prepare writes the specs into root and compiled node, under the write lock
 * once the network has been prepared before; rendering, events and frozen modulation only try the
 * read lock and give up if a writer holds it. Errors recorded in the list silence the graph until
 * they are cleared.
 */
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
#include "nodes/runtime/properties/NodePropertyRegistry.h"
#include "nodes/runtime/properties/PropertyIds.h"
#include "pools/expansions/ExpansionHandler.h"

namespace nodalis
{
namespace
{
using WriteLock = vexa::SpinReadWriteLock::ScopedWriteLock;

/** The node and every node below it, without allocating, as the audio thread may. */
void setNonRealtimeBelow (NodeBase& node, bool isNonRealtime) noexcept
{
    node.setNonRealtime (isNonRealtime);

    // The parent is told before its children: for a container A holding B and a container C with
    // D, the order is A, B, C, D. A node that is no container ends the recursion.
    if (auto* container = dynamic_cast<NodeContainer*> (&node))
        for (auto* child : container->getChildren())
            setNonRealtimeBelow (*child, isNonRealtime);
}
} // namespace

// The order of the steps matters: factories have to exist before the root is built, the root
// before the compiled node takes its values, and the synchronous tree listeners come last, so that
// they don't fire while the nodes are being made.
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
    // Lasts to the end of the constructor, so getUndoManager() answers null for whatever the nodes
    // write while they are built, the pending functions at the end included.
    const ScopedLoading building (*this);

    tempoSyncer.publicModValue = &modulationValue;
    ownerProcessor.getMainController()->addTempoListener (&tempoSyncer);

    // What the nodes register as they are made (their unscaled inputs, their flags) has to last as long as the controller.
    ownerProcessor.getMainController()->getService<NodePropertyRegistry::Handle>();

    holder = dynamic_cast<Holder*> (&ownerProcessor);

    // Fills only gaps: a value already in the stored tree wins, and the write bypasses the undo
    // history.
    const auto setDefault = [this] (const juce::Identifier& id, const juce::var& value)
    {
        if (! data.hasProperty (id))
            data.setProperty (id, value, nullptr);
    };

    setDefault (PropertyIds::AllowCompilation, false);
    // Takes its default from the constructor's flag; a stored value may differ from it, and the
    // polyphonic member doesn't follow the property.
    setDefault (PropertyIds::AllowPolyphonic, polyphonic);
    setDefault (PropertyIds::CompileChannelAmount, 2);
    setDefault (PropertyIds::HasTail, true);
    setDefault (PropertyIds::SuspendOnSilence, false);
    setDefault (juce::Identifier ("Version"), "0.0.0");

    // A holder passed in takes precedence over the processor's own data. The result stays null if
    // none is passed and the processor is no data holder.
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
    // The handler keeps its own weak pointer to the root, so code that replaces the root has to
    // set this one too.
    parameterHandler.root = getRootNode();
    // Read before the compiled node is set up below, since that node is offered under the
    // network's id.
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
    // The network may be deleted before the message is delivered, so the callback holds it weakly
    // and then does nothing.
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
                                // A tree that has no node, such as the network's own when its "ID"
                                // changes, is passed over. For a node, the references in the whole
                                // network tree are rewritten at once. During an undo the manager
                                // is null here, so the rewrite isn't recorded as a new edit.
                                if (auto* node = getNodeForValueTree (tree))
                                    changeNodeId (data, node->getInitialId(), tree[PropertyIds::ID].toString(), getUndoManager());
                            });

    removalListener.setTypeToWatch (PropertyIds::Nodes);
    removalListener.setCallback (data, Synchronous,
                                 [this] (juce::ValueTree child, bool wasAdded)
                                 {
                                     // An error left behind by a removed node would keep the count
                                     // above zero, and renderBlock() would go on skipping the
                                     // graph.
                                     if (! wasAdded)
                                         if (auto* node = getNodeForValueTree (child))
                                             errorList.clearErrors (node);
                                 });

    orderListener.setTypeToWatch (PropertyIds::Nodes);
    // Reacts to additions and removals alike. The list's order is what scripts see through
    // network[i] and what getListOfUsedNodes() returns.
    orderListener.setCallback (data, Synchronous, [this] (juce::ValueTree, bool) { reorderNodeList(); });

    // Gives the functions queued while the nodes were built their first run, now that the root and
    // the listeners exist. Those that answer false wait for the next prepare.
    runPendingCallbacks();
}

DspNetwork::~DspNetwork()
{
    stopTimer();

    // The owner is held weakly and may already be gone.
    if (auto* processor = owner.get())
        processor->getMainController()->removeTempoListener (&tempoSyncer);

    // The root and the node list are inherited, and inherited members are destroyed after this
    // class's own. Released here, the nodes can still reach the error list, the tempo syncer and
    // the voice handler as they go.
    rootNode = nullptr;
    nodes.clear();
    projectNodeHolder.reset();
    // Weak references to the network still resolve while the nodes are released, and give null
    // from here on.
    masterReference.clear();
}

vexa::SpinReadWriteLock& DspNetwork::getNetworkLock() noexcept
{
    // As the lock is shared, a prepare of one network also makes its holder's other networks skip
    // their blocks meanwhile.
    if (auto* h = holder.get())
        return h->getNetworkLock();

    return ownLock;
}

juce::var DspNetwork::makeNodeObject (NodeBase* node) { return juce::var (static_cast<juce::ReferenceCountedObject*> (node)); }

juce::var DspNetwork::getAssignedValue (int index) const
{
    return makeNodeObject (juce::isPositiveAndBelow (index, nodes.size()) ? nodes[index].get() : nullptr);
}

int DspNetwork::toIndex (const juce::var& subscript) const
{
    if (subscript.isString())
    {
        // Ids are compared before the text is read as a number: "2" finds a node with the id "2"
        // first, and the node at index 2 only if there is none.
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

    // With A embedded in B and B in C, A gets C's handler, so that nested networks render the same
    // voice. The chain of parents must not loop.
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

    // The first prepare needs no lock, because the audio thread returns early while prepared is
    // false. A later one has to keep it out while the nodes change.
    if (prepared)
        guard.emplace (getNetworkLock());

    // Stored before the channel count is checked, so the calls may come in either order:
    // prepareToPlay (44100, 512) without channels stops below, and a later setNumChannels (2) runs
    // the full prepare with 44100 and 512.
    currentSpecs.sampleRate = sampleRate;
    currentSpecs.blockSize = (int) blockSize;

    if (currentSpecs.numChannels == 0)
        return;

    auto* root = getRootNode();

    if (root == nullptr)
    {
        // With nothing to prepare, the network counts as prepared, and renderBlock() leaves the
        // graph's block as it is.
        prepared = true;
        return;
    }

    // Looked up at each prepare, since the parent network can be set after construction.
    currentSpecs.polyHandler = getRootPolyHandler();

    // An error of the root itself stays here, for the root, and silences the network until a prepare succeeds: thrown
    // on, it would reach the host through the processor's prepare, which catches nothing.
    errorList.clearErrors (root);

    try
    {
        // Until it has taken the new specs, the compiled node keeps silent.
        if (projectNodeHolder->isEnabled())
            projectNodeHolder->setNotReady();

        // The root is prepared even while frozen, so it already has the current specs when the
        // network is switched back to the graph. The reset follows the pending functions, which
        // may still change the nodes.
        root->prepare (currentSpecs);
        runPendingCallbacks();
        root->reset();

        if (projectNodeHolder->isEnabled())
        {
            projectNodeHolder->getNode().setNonRealtime (isNonRealtime());
            projectNodeHolder->prepare (currentSpecs);
        }

        // Set only once everything above has succeeded: a first prepare that throws leaves the
        // network unprepared.
        prepared = true;
    }
    catch (const Error& error)
    {
        // The throw has also skipped the compiled node's prepare. Marked as not ready above, that
        // node stays silent as well.
        errorList.recordError (*root, error);
    }
    catch (const juce::String&)
    {
    }

    // After the root, which may clear its own errors as it prepares.
    checkRootId();
}

void DspNetwork::setNumChannels (int numChannels)
{
    if (numChannels == currentSpecs.numChannels)
        return;

    // Stored even if the prepare below returns early for want of a valid rate; the next prepare
    // then uses it.
    currentSpecs.numChannels = numChannels;
    prepareToPlay (currentSpecs.sampleRate, currentSpecs.blockSize);
}

void DspNetwork::renderBlock (const ProcessDataDyn& block) noexcept
{
    // Has to come before the lock is tried, since the first prepare runs without holding it.
    if (! prepared)
        return;

    auto& lock = getNetworkLock();

    // The error list speaks of the graph's nodes and silences the graph; the compiled node needs only its own specs.
    const auto canRender = [this] { return projectNodeHolder->isEnabled() ? projectNodeHolder->isReady() : errorList.getNumErrors() == 0; };

    // The compiled path tries the lock too: it is prepared under the write lock, and a block beside that would race it.
    if (const vexa::SpinReadWriteLock::ScopedTryReadLock guard (&lock); guard && canRender())
    {
        // Each prepare, under the write lock, gives a node the flag as it stands; this tells those prepared before.
        if (const auto offline = isNonRealtime(); nodesRenderOffline.exchange (offline) != offline)
        {
            // Graph and compiled node are both told, whichever is running, because the change is
            // noticed only once: for false to true, the exchange returns false in the first block
            // and true in the next. If the lock is missed, the flag isn't exchanged and the next
            // block catches up.
            if (auto* root = getRootNode())
                setNonRealtimeBelow (*root, offline);

            projectNodeHolder->getNode().setNonRealtime (offline);
        }

        if (projectNodeHolder->isEnabled())
            projectNodeHolder->process (block);
        else if (auto* root = getRootNode())
            root->process (block);
    }
}

bool DspNetwork::isNonRealtime() const noexcept
{
    auto* h = holder.get();
    // A network without a holder counts as rendering in real time.
    return h != nullptr && h->isNonRealtime();
}

void DspNetwork::process (juce::AudioBuffer<float>& buffer, std::span<vexa::VexaEvent> events) noexcept
{
    // Channels beyond maxNumChannels are left out of the block and keep their content.
    const auto numChannels = std::min (buffer.getNumChannels(), ProcessDataDyn::maxNumChannels);
    renderBlock ({ { buffer.getArrayOfWritePointers(), (size_t) numChannels }, buffer.getNumSamples(), events });
}

void DspNetwork::handleEvent (vexa::VexaEvent& event) noexcept
{
    if (! prepared)
        return;

    auto& lock = getNetworkLock();

    // Tried on either path, as for a block: an event handled while a prepare remakes the nodes would race it.
    if (const vexa::SpinReadWriteLock::ScopedTryReadLock guard (&lock); guard)
    {
        // An event that arrives while a writer holds the lock is dropped, not queued.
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

        // Means "no new value", so a missed lock looks to the caller like an unchanged modulation.
        return false;
    }

    // Needs no lock: the value is a member of the network, not of a node that a prepare might
    // remake.
    return modulationValue.getChangedValue (value);
}

void DspNetwork::resetNetwork()
{
    // Waits for the lock, unlike the rendering calls, and resets only the side that is running.
    const WriteLock guard (getNetworkLock());

    if (projectNodeHolder->isEnabled())
        projectNodeHolder->getNode().reset();
    else if (auto* root = getRootNode())
        root->reset();
}

vexa::ScriptParameterHandler* DspNetwork::getCurrentParameterHandler()
{
    // The answer changes with setUseFrozenNode(), so a caller should ask again instead of keeping
    // the pointer.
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

    // The scope above has to close first, since this call takes the write lock itself. It clears
    // what the side now running kept from its last use. An Error from setEnabled() releases the
    // lock and skips both this and the slots.
    resetNetwork();

    // The compiled node may have more parameters than the root, and each needs its slot for changes.
    if (auto* processor = owner.get())
        processor->updateParameterSlots();
}

void DspNetwork::setExternalData (const plyx::ExternalData& block, int index)
{
    if (hasCompiledNode())
        projectNodeHolder->getNode().setExternalData (block, index);
}

bool DspNetwork::hasTail() const { return data.getProperty (PropertyIds::HasTail, true); }
bool DspNetwork::isSuspendedOnSilence() const { return data.getProperty (PropertyIds::SuspendOnSilence, false); }

void DspNetwork::setVoiceResetter (plyx::Types::VoiceResetter* resetter)
{
    // An embedded network reaches the outermost handler here, so the resetter applies to the whole
    // nest of networks.
    if (polyphonic)
        getRootPolyHandler()->setVoiceResetter (resetter);
}

plyx::Types::VoiceResetter* DspNetwork::getVoiceResetter() noexcept
{
    return polyphonic ? getRootPolyHandler()->getVoiceResetter() : nullptr;
}

juce::UndoManager* DspNetwork::getUndoManager (bool ignorePending)
{
    // A ValueTree takes a null manager as "don't record", so callers can pass the result straight
    // on. Undo being off wins over ignorePending.
    if (! undoEnabled)
        return nullptr;

    if (ignorePending)
        return &undoManager;

    // Not while loading either: the defaults and bindings that a load writes are no edit, and would fill the history.
    if (isLoading() || undoManager.isPerformingUndoRedo())
        return nullptr;

    return &undoManager;
}

void DspNetwork::setEnableUndoManager (bool shouldBeEnabled)
{
    undoEnabled = shouldBeEnabled;

    // Each tick, in milliseconds, starts a new transaction, which groups edits into undo steps:
    // two made 200 and 900 ms after a tick are undone together, one made at 1600 ms separately.
    // Switching undo off keeps the history.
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
        // Called through a copy, because the function may queue another one, and the vector could
        // then move its elements. The size is read again each time, so the new one runs in this
        // same pass.
        auto function = pendingFunctions[i];

        // The index stays put after an erase, as the next function has moved into its place. If A,
        // B and C answer true, false and true, only B remains.
        if (function())
            pendingFunctions.erase (pendingFunctions.begin() + (std::ptrdiff_t) i);
        else
            ++i;
    }
}

//==============================================================================
void DspNetwork::selectNodeWithModifiers (NodeBase* node, int modifierFlags)
{
    if (node == nullptr)
        return;

    constexpr int shift = juce::ModifierKeys::shiftModifier, ctrl = juce::ModifierKeys::ctrlModifier, alt = juce::ModifierKeys::altModifier;

    // Climbs from the node to the root: a selected container already stands for what is inside it.
    // Alt counts only for this check, and otherwise acts as a plain click.
    if ((modifierFlags & (shift | ctrl | alt)) != 0)
        for (auto* parent = node->findParentNode(); parent != nullptr; parent = parent->findParentNode())
            if (selection.isSelected (parent))
                return;

    // Tested before the modifiers, so a shift click on the only selected node clears it too. With
    // A and B selected, ctrl on B leaves A, and a plain click on B leaves B alone.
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
    // A copy, so a listener that changes the selection doesn't alter the list that the others are
    // given.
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
    // An Identifier must not be made from an empty string, so an unnamed parameter gets the null
    // one, as does a missing one.
    return parameter != nullptr && parameter->getId().isNotEmpty() ? juce::Identifier (parameter->getId()) : juce::Identifier();
}

int DspNetwork::NetworkParameterHandler::getParameterIndex (const juce::Identifier& id) const
{
    // Without a root the count is zero, so the loop never touches the null pointer. If two
    // parameters share an id, the first is found.
    for (int i = 0; i < getNumParameters(); ++i)
        if (root->getParameterAt (i)->getId() == id.toString())
            return i;

    return -1;
}

void DspNetwork::NetworkParameterHandler::setParameter (int index, float value)
{
    // Does nothing without a root or a parameter at that index. The value is handed over
    // asynchronously, so getParameter() may not show it straight away.
    if (auto* parameter = root != nullptr ? root->getParameterAt (index) : nullptr)
        parameter->setValueAsync (value);
}

float DspNetwork::NetworkParameterHandler::getParameter (int index) const
{
    auto* parameter = root != nullptr ? root->getParameterAt (index) : nullptr;
    // Zero also stands for a missing parameter; callers that must tell the two apart can check the
    // index against getNumParameters().
    return parameter != nullptr ? (float) parameter->getValue() : 0.0f;
}

} // namespace nodalis
