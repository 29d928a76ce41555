/*
 * Couples an automation slot to a cable in both directions, with the slot's range mapped to the
 * cable's 0 to 1. The sending flag, set while a cable value is written to the slot, breaks the
 * loop between the two.
 */
#include "nodes/graph/routing/CustomAutomationCableConnection.h"

#include "core/controller/MainController.h"

namespace vexa
{
using nodalis::routing::GlobalRoutingManager;

namespace
{
/** Marks the calls in which a value must not go back where it came from. */
struct ScopedFlag
{
    explicit ScopedFlag (std::atomic<bool>& f) : flag (f) { flag = true; }
    ~ScopedFlag() { flag = false; }

    std::atomic<bool>& flag;
};
} // namespace

CustomAutomationData::CableConnection::CableConnection (GlobalRoutingManager::Cable::Ptr target) : cable (std::move (target))
{
    // The cable answers with its last value at once; no slot is set yet, so sendValue drops it.
    if (cable != nullptr)
        cable->connectTarget (this);
}

CustomAutomationData::CableConnection::~CableConnection()
{
    // Returns only when no broadcast can still be calling this object.
    if (cable != nullptr)
        cable->disconnectTarget (this);
}

void CustomAutomationData::CableConnection::registerMaker (MainController& controller)
{
    controller.getService<CableConnections>().create =
        [] (MainController& c, const juce::String& cableId) -> std::unique_ptr<ConnectionBase>
    {
        auto manager = GlobalRoutingManager::obtainShared (&c);
        auto slotOfId = manager->findOrAddSlot (cableId, GlobalRoutingManager::SlotBase::SlotType::Cable);
        return std::make_unique<CableConnection> (dynamic_cast<GlobalRoutingManager::Cable*> (slotOfId.get()));
    };
}

void CustomAutomationData::CableConnection::setTargetValue (float value, dispatch::DispatchType)
{
    if (cable == nullptr || sending.load())
        return;

    // The slot's range maps both ways, so that a value that goes out comes back as itself.
    const auto* slot = owner.get();
    auto normalised = std::clamp (value, 0.0f, 1.0f);

    if (slot != nullptr)
    {
        const auto& range = slot->getRange();
        // In a linear range from 20 to 120, 70 goes out as 0.5 and 150 as 1. An empty range gives
        // 0 rather than a division by zero.
        normalised = range.end > range.start ? range.convertTo0to1 (std::clamp (value, range.start, range.end)) : 0.0f;
    }

    cable->broadcastValue (this, normalised);
}

void CustomAutomationData::CableConnection::sendValue (double value)
{
    auto* slot = owner.get();

    if (slot == nullptr || sending.load())
        return;

    // Must be set before the slot is written, since setTargetValue may be called from within that
    // write.
    const ScopedFlag inside (sending);
    slot->setValue (slot->getRange().convertFrom0to1 ((float) value), dispatch::DispatchType::sync);
}
} // namespace vexa
