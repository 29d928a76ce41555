#pragma once

#include "core/services/presets/CustomAutomationData.h"
#include "nodes/graph/routing/GlobalRoutingManager.h"

namespace vexa
{
/** Sends a custom automation slot's value into a global cable, and what others send on the cable back into the slot.
    A value that the slot got from the cable does not go back out on it.
*/
class CustomAutomationData::CableConnection final : public CustomAutomationData::ConnectionBase,
                                                    public nodalis::routing::GlobalRoutingManager::CableTargetBase
{
public:
    explicit CableConnection (nodalis::routing::GlobalRoutingManager::Cable::Ptr);
    ~CableConnection() override;

    /** Lets every controller's custom automation make these. For the frontend. */
    static void registerMaker (MainController&);

    // ConnectionBase
    bool isValid() const override { return cable != nullptr; }
    juce::String getConnectionName() const override { return cable != nullptr ? "Cable: " + cable->id : "Unknown cable"; }
    float getTargetValue() const override { return cable != nullptr ? (float) cable->getValue() : 0.0f; }
    void setTargetValue (float value, dispatch::DispatchType) override;
    void setOwningSlot (CustomAutomationData& slot) override { owner = &slot; }

    // CableTargetBase
    void selectCallback (juce::Component*) override {}
    juce::String getTargetId() const override { return "Automation"; }
    void sendValue (double value) override;
    juce::Path getTargetIcon() const override { return {}; }

private:
    const nodalis::routing::GlobalRoutingManager::Cable::Ptr cable;
    juce::WeakReference<CustomAutomationData> owner;
    std::atomic<bool> sending { false };
};
} // namespace vexa
