#include "modules/hardcoded/HostedNetwork.h"

#include "core/controller/MainController.h"
#include "data/ring/SimpleRingBuffer.h"
#include "nodes/runtime/factory/FactoryBase.h"
#include "nodes/runtime/properties/NodePropertyRegistry.h"

namespace vexa
{
/** Keeps one slot of the node up to date with its data object. This is how a new impulse response reaches the reverb. */
class HostedNetwork::DataWithListener final : private ComplexDataUIUpdaterBase::EventListener
{
public:
    DataWithListener (nodalis::OpaqueNode& target, int slotIndex, ComplexDataUIBase& dataObject)
        : node (target), index (slotIndex), object (&dataObject)
    {
        object->getUpdater().addEventListener (this);
        updateData();
    }

    ~DataWithListener() override { object->getUpdater().removeEventListener (this); }

private:
    using EventType = ComplexDataUIUpdaterBase::EventType;

    void onComplexDataEvent (EventType type, juce::var) override
    {
        if (type == EventType::ContentChange || type == EventType::ContentRedirected)
            updateData();
    }

    void updateData()
    {
        {
            const SpinReadWriteLock::ScopedWriteLock guard (object->getDataLock());
            node.setExternalData (plyx::ExternalData (object.get()), index);
        }

        if (auto* ringBuffer = dynamic_cast<SimpleRingBuffer*> (object.get()))
            ringBuffer->ensurePropertyObjectType();
    }

    nodalis::OpaqueNode& node;
    const int index;
    const ComplexDataUIBase::Ptr object;
};

//==============================================================================
HostedNetwork::HostedNetwork (MainController& mainController, nodalis::dll::FactoryBase& networkFactory, bool polyphonic)
    : controller (mainController), factory (networkFactory), polyHandler (polyphonic, &tempoSyncer)
{
    // What the nodes register as they are made has to last for as long as the controller.
    controller.getService<nodalis::NodePropertyRegistry::Handle>();
    controller.addTempoListener (&tempoSyncer);
}

std::unique_ptr<HostedNetwork> HostedNetwork::create (MainController& controller, nodalis::dll::FactoryBase& factory, int index,
                                                      bool polyphonic)
{
    std::unique_ptr<HostedNetwork> network (new HostedNetwork (controller, factory, polyphonic));

    if (! factory.initOpaqueNode (network->node, index, polyphonic))
        return nullptr;

    const auto& parameters = network->getParameters();
    network->lastValues = std::vector<std::atomic<float>> ((size_t) parameters.size());
    network->heldValues = std::vector<HeldValue> ((size_t) parameters.size());

    for (int i = 0; i < parameters.size(); ++i)
        network->setParameter (i, parameters[i].defaultValue);

    network->connectToRuntimeTargets (true);
    return network;
}

HostedNetwork::~HostedNetwork()
{
    controller.removeTempoListener (&tempoSyncer);
    dataListeners.clear();

    if (! node.isEmpty())
    {
        connectToRuntimeTargets (false);
        factory.deInitOpaqueNode (node);
    }
}

void HostedNetwork::setParameter (int index, float value)
{
    // No finite number has a place in the range, so the parameter stays as it is.
    if (! juce::isPositiveAndBelow (index, lastValues.size()) || ! std::isfinite (value))
        return;

    // Automation and scripts may send values beyond the range that the node declares, which its code need not take: a
    // position below 0 of a skewed range gives no number.
    const auto& parameter = getParameters()[index];
    const auto limited = std::clamp (value, std::min (parameter.min, parameter.max), std::max (parameter.min, parameter.max));

    lastValues[(size_t) index] = limited;
    auto& held = heldValues[(size_t) index];

    if (const auto ticket = ChangeStamp::getCurrent(); ! ticket.isReleased())
    {
        held.value.store (limited, std::memory_order_relaxed);
        heldBy.store (ticket.stamp, std::memory_order_relaxed);
        held.change.store (ticket.change, std::memory_order_release);
        holdsValues.store (true, std::memory_order_release);
        return;
    }

    // A later value replaces one that waits.
    held.change.store (0, std::memory_order_release);

    const plyx::Types::PolyHandler::AllVoicesScope scope (polyHandler);
    parameter.callback (limited);
}

void HostedNetwork::takeReleasedValues() noexcept
{
    if (! holdsValues.exchange (false, std::memory_order_acq_rel))
        return;

    const ChangeStamp::Ticket release { heldBy.load (std::memory_order_relaxed), 0 };
    auto waits = false;

    for (size_t i = 0; i < heldValues.size(); ++i)
    {
        auto& held = heldValues[i];
        auto change = held.change.load (std::memory_order_acquire);

        if (change == 0)
            continue;

        if (! ChangeStamp::Ticket { release.stamp, change }.isReleased())
        {
            waits = true;
            continue;
        }

        const auto value = held.value.load (std::memory_order_relaxed);

        if (held.change.compare_exchange_strong (change, 0, std::memory_order_acq_rel))
        {
            const plyx::Types::PolyHandler::AllVoicesScope scope (polyHandler);
            getParameters()[(int) i].callback (value);
        }
    }

    if (waits)
        holdsValues.store (true, std::memory_order_release);
}

float HostedNetwork::getParameter (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, lastValues.size()) ? lastValues[(size_t) index].load() : 0.0f;
}

void HostedNetwork::bindData (plyx::ExternalDataHolder& holder)
{
    // The old objects stay alive until the node has been given the new ones.
    const auto previous = std::exchange (dataListeners, {});

    plyx::ExternalData::forEachDataType (
        [&] (plyx::ExternalData::DataType type)
        {
            for (int i = 0; i < getTraits().numDataObjects[type]; ++i)
                if (auto* object = holder.getComplexBaseType (type, i))
                    dataListeners.push_back (std::make_unique<DataWithListener> (node, i, *object));
        });
}

void HostedNetwork::connectToRuntimeTargets (bool connect)
{
    controller.connectToRuntimeTargets (
        [this] (bool c, const runtime_target::connection& source) { node.connectToRuntimeTarget (c, source); }, connect);
}

void HostedNetwork::prepare (double sampleRate, int blockSize)
{
    if (sampleRate <= 0.0 || blockSize <= 0)
        return;

    // To a node, a size of 1 would announce frames. It gets blocks, however short.
    blockSize = std::max (blockSize, 2);
    preparedBlockSize = 0;
    takeReleasedValues();
    error = {};

    try
    {
        // For the network's own width, whatever the routing is now, so that it is ready once the routing fits.
        node.prepare ({ sampleRate, blockSize, std::max (getTraits().numChannels, 1), &polyHandler });
        preparedBlockSize = blockSize;
    }
    catch (const nodalis::Error& thrown)
    {
        error = thrown;
    }
}

void HostedNetwork::process (const nodalis::ProcessDataDyn& block) noexcept
{
    takeReleasedValues();
    block.forEachChunk (preparedBlockSize, [this] (const nodalis::ProcessDataDyn& chunk) { node.process (chunk); });
}

void HostedNetwork::handleVexaEvent (VexaEvent event) noexcept
{
    if (preparedBlockSize > 0)
        node.handleVexaEvent (event);
}

void HostedNetwork::reset() noexcept
{
    takeReleasedValues();

    if (preparedBlockSize > 0)
        node.reset();
}
} // namespace vexa
