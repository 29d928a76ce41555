#include "frontend/GlobalCableRegistration.h"

#include "base/values/FloatSanitizers.h"
#include "core/controller/MainController.h"
#include "nodes/graph/routing/CustomAutomationCableConnection.h"
#include "scripting/content/ContentSeams.h"

namespace vexa
{
namespace
{
using nodalis::routing::GlobalRoutingManager;

/** A component's place on a cable: its turns go out, and what others send is not for it. */
class ComponentCableConnection final : public GlobalCableConnection, public GlobalRoutingManager::CableTargetBase
{
public:
    ComponentCableConnection (GlobalRoutingManager::Cable::Ptr target, const juce::String& name) : cable (std::move (target)), targetId (name)
    {
        if (cable != nullptr)
            cable->connectTarget (this);
    }

    ~ComponentCableConnection() override
    {
        if (cable != nullptr)
            cable->disconnectTarget (this);
    }

    void broadcastValue (double value) override
    {
        if (cable != nullptr)
        {
            auto v = (float) value;
            cable->broadcastValue (this, FloatSanitizers::sanitizeFloatNumber (v));
        }
    }

    void selectCallback (juce::Component*) override {}
    juce::String getTargetId() const override { return targetId; }
    void sendValue (double) override {}

    juce::Path getTargetIcon() const override
    {
        juce::Path path;
        path.addEllipse (0.0f, 0.0f, 1.0f, 1.0f);
        return path;
    }

private:
    const GlobalRoutingManager::Cable::Ptr cable;
    const juce::String targetId;
};
} // namespace

void registerGlobalCables (MainController& controller)
{
    using SlotType = GlobalRoutingManager::SlotBase::SlotType;

    CustomAutomationData::CableConnection::registerMaker (controller);

    auto& factories = controller.getService<ContentFactories>();

    factories.connectToCable = [&controller] (const juce::String& cableId, const juce::String& targetId)
    {
        auto slot = GlobalRoutingManager::obtainShared (&controller)->findOrAddSlot (cableId, SlotType::Cable);
        return std::make_shared<ComponentCableConnection> (dynamic_cast<GlobalRoutingManager::Cable*> (slot.get()), targetId);
    };

    factories.getCableIds = [&controller] { return GlobalRoutingManager::obtainShared (&controller)->getIdList (SlotType::Cable); };
}
} // namespace vexa
