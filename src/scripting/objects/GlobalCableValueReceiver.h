#pragma once

#include "modules/modulators/GlobalModulatorContainer.h"
#include "nodes/graph/routing/GlobalRoutingManager.h"

namespace vexa
{
/** Lets a global modulator container send a modulator's values into a global cable, which the modules can't see. */
class GlobalCableValueReceiver final : public GlobalModulatorContainer::ValueReceiver
{
public:
    explicit GlobalCableValueReceiver (nodalis::routing::GlobalRoutingManager::Cable::Ptr target) : cable (std::move (target)) {}

    /** Audio thread: to every target of the cable. */
    void broadcastValue (double value) override
    {
        if (cable != nullptr)
            cable->broadcastValue (nullptr, value);
    }

    /** Another receiver of the same cable counts as this one, whichever script reference made it. */
    bool hasSameTargetAs (const ValueReceiver& other) const override
    {
        const auto* receiver = dynamic_cast<const GlobalCableValueReceiver*> (&other);
        return receiver != nullptr && receiver->cable == cable;
    }

    /** When a target of the cable writes that attribute. */
    bool drivesAttribute (const Processor*, int attributeIndex) const override;

    const nodalis::routing::GlobalRoutingManager::Cable::Ptr cable;
};
} // namespace vexa
