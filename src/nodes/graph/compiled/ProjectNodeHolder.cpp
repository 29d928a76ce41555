/*
 * Runs the compiled counterpart of a network in place of its graph. init picks the factory entry
 * by the network's id, fills the node, sets up the parameter values and hands over the data
 * objects. setEnabled then switches between graph and node, preparing the node first and copying
 * the parameter values across last. While data objects are registered, a change of their content
 * repeats the handover. The factory that filled the node also has to empty it, on destruction and
 * before a refill.
 */
#include "nodes/graph/compiled/ProjectNodeHolder.h"

#include "data/ExternalDataHolder.h"
#include "data/ring/SimpleRingBuffer.h"
#include "nodes/runtime/factory/FactoryBase.h"
#include "nodes/runtime/properties/PropertyIds.h"

namespace nodalis
{
namespace
{
/** Under the object's write lock. A display buffer then takes the kind of display that the compiled node asks for. */
void handOver (OpaqueNode& node, const plyx::ExternalData& data, int index)
{
    // The node comes first, because the display type set up below depends on what it asked for.
    // Data without an object is passed on as well; the cast then gives null and the second step
    // drops out.
    node.setExternalData (data, index);

    if (auto* ringBuffer = dynamic_cast<vexa::SimpleRingBuffer*> (data.obj))
        ringBuffer->ensurePropertyObjectType();
}
} // namespace

DspNetwork::ProjectNodeHolder::ProjectNodeHolder (DspNetwork& owner) : network (owner) {}

DspNetwork::ProjectNodeHolder::~ProjectNodeHolder()
{
    // Unregistered before the node is emptied, so that no content event can reach a node that is
    // already gone.
    for (auto& d : dataObjects)
        d.object->getUpdater().removeEventListener (this);

    // The code that made the compiled object destroys it.
    if (factory != nullptr && ! node.isEmpty())
        factory->deInitOpaqueNode (node);
}

void DspNetwork::ProjectNodeHolder::init (std::shared_ptr<dll::FactoryBase> newFactory)
{
    if (newFactory == nullptr)
        return;

    const auto id = network.getValueTree()[PropertyIds::ID].toString();

    for (int i = 0; i < newFactory->getNumNodes(); ++i)
        if (newFactory->getNodeId (i) == id)
        {
            // A second match refills the same node. The old content is released through the
            // factory still held, before the next line replaces it.
            if (factory != nullptr && ! node.isEmpty())
                factory->deInitOpaqueNode (node);

            factory = newFactory;
            // Takes the result of the latest match, so a later entry that fails leaves the holder
            // not loaded even if an earlier one succeeded.
            loaded = factory->initOpaqueNode (node, i, network.isPolyphonic());
        }

    // A last value for every parameter, however many there are.
    numValues = node.getParameters().size();
    // At least one element, so a node without parameters gets one that the range checks keep out
    // of reach.
    lastValues = std::make_unique<std::atomic<float>[]> ((size_t) std::max (1, numValues));

    // Until a value is set, getParameter so reports the default rather than zero.
    for (int i = 0; i < numValues; ++i)
        lastValues[(size_t) i] = node.getParameters()[i].defaultValue;

    if (loaded)
        sendExternalData();
}

void DspNetwork::ProjectNodeHolder::sendExternalData()
{
    // Old registrations go first, so that a repeated call can't leave the holder listening to an
    // object that the list no longer has.
    for (auto& d : dataObjects)
        d.object->getUpdater().removeEventListener (this);

    dataObjects.clear();
    auto* holder = network.getExternalDataHolder();

    if (holder == nullptr)
        return;

    plyx::ExternalData::forEachDataType (
        [&] (plyx::ExternalData::DataType type)
        {
            for (int i = 0; i < node.getTraits().numDataObjects[type]; ++i)
            {
                const auto data = holder->getData (type, i);
                // Held to the end of this pass, so the registration below also happens under it.
                // Data that offers no lock is handed over without one.
                std::optional<vexa::SpinReadWriteLock::ScopedWriteLock> guard;

                if (auto* dataLock = data.getDataLock())
                    guard.emplace (*dataLock);

                handOver (node, data, i);

                if (data.obj != nullptr)
                {
                    // A missing object has nothing to listen to. The index is stored with the
                    // object because a later handover needs it again.
                    data.obj->getUpdater().addEventListener (this);
                    dataObjects.push_back ({ data.obj, type, i });
                }
            }
        });
}

void DspNetwork::ProjectNodeHolder::onComplexDataEvent (vexa::ComplexDataUIUpdaterBase::EventType type, juce::var)
{
    using enum vexa::ComplexDataUIUpdaterBase::EventType;

    // Other events leave the content as it was, so the node needs no new handover.
    if (type != ContentChange && type != ContentRedirected)
        return;

    // The node takes in the new content, such as another impulse, as it did the first.
    for (auto& d : dataObjects)
    {
        // The event doesn't say which object changed, so the whole list is handed over again, with
        // one object locked at a time.
        const plyx::ExternalData data (d.object.get());
        const vexa::SpinReadWriteLock::ScopedWriteLock guard (d.object->getDataLock());
        handOver (node, data, d.index);
    }
}

void DspNetwork::ProjectNodeHolder::setEnabled (bool shouldBeEnabled)
{
    if (! loaded || shouldBeEnabled == enabled)
        return;

    if (shouldBeEnabled)
    {
        // Zeros mean that the network has no usable specs yet; the switch then goes ahead without
        // preparing the node.
        const auto& specs = network.getCurrentSpecs();

        // An Error here leaves the holder as it was.
        if (specs.numChannels > 0 && specs.sampleRate > 0.0 && specs.blockSize > 0)
        {
            // Works on a copy, since the network's specs are read through a const reference and
            // just the voice handler differs.
            auto withVoices = specs;
            withVoices.polyHandler = network.getRootPolyHandler();
            prepare (withVoices);
        }
    }

    enabled = shouldBeEnabled;

    // Enabling copies from the graph to the node, disabling from the node back to the graph.
    auto& target = shouldBeEnabled ? static_cast<vexa::ScriptParameterHandler&> (*this) : network.parameterHandler;
    auto& source = shouldBeEnabled ? network.parameterHandler : static_cast<vexa::ScriptParameterHandler&> (*this);

    // A graph without parameters, such as one whose root is not built yet, would hand over only zeros.
    if (source.getNumParameters() == 0)
        return;

    // Moves the parameters that both sides have: with four in the target and three in the source,
    // 0 to 2 are copied and 3 keeps its value.
    for (int i = 0; i < target.getNumParameters(); ++i)
        if (i < source.getNumParameters())
            target.setParameter (i, source.getParameter (i));
}

void DspNetwork::ProjectNodeHolder::prepare (const PrepareSpecs& specs)
{
    // Cleared first, so that an exception from the node skips the last line and leaves the node
    // marked as not ready.
    ready = false;
    node.prepare (specs);
    ready = true;
}

void DspNetwork::ProjectNodeHolder::process (const ProcessDataDyn& block) noexcept
{
    if (auto* root = network.getRootNode())
    {
        // The meter lives until the end of this scope and so spans the render call. It needs a
        // root node to report to; without one the block is rendered unmeasured.
        const NodeBase::ScopedCpuMeter meter (*root, block);
        node.process (block);
    }
    else
        node.process (block);
}

bool DspNetwork::ProjectNodeHolder::handleModulation (double& value) noexcept { return node.handleModulation (value); }

int DspNetwork::ProjectNodeHolder::getNumParameters() const { return node.getParameters().size(); }

juce::Identifier DspNetwork::ProjectNodeHolder::getParameterId (int index) const { return network.parameterHandler.getParameterId (index); }

int DspNetwork::ProjectNodeHolder::getParameterIndex (const juce::Identifier& id) const
{
    return network.parameterHandler.getParameterIndex (id);
}

void DspNetwork::ProjectNodeHolder::setParameter (int index, float value)
{
    if (! juce::isPositiveAndBelow (index, getNumParameters()))
        return;

    // numValues is the length of the array, fixed in init, whereas the check above asks the node
    // for its present count. The value is stored before the callback runs.
    if (index < numValues)
        lastValues[(size_t) index] = value;

    node.getParameters()[index].callback ((double) value);
}

float DspNetwork::ProjectNodeHolder::getParameter (int index) const
{
    // An index out of range reads as zero, not as an error.
    return juce::isPositiveAndBelow (index, numValues) ? lastValues[(size_t) index].load() : 0.0f;
}
} // namespace nodalis
