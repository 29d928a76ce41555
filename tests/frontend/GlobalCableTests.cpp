/*
 * Puts a scripted knob and a custom automation slot on one named global cable and checks how
 * values pass between them: the knob's turn reaches the cable and the slot, while the slot's value
 * reaches the cable but leaves the knob where it was. The cables are registered in the fixture's
 * constructor, ahead of the compile that connects the knob.
 */
#include "core/services/presets/CustomAutomationData.h"
#include "frontend/GlobalCableRegistration.h"
#include "nodes/graph/routing/GlobalRoutingManager.h"
#include "scripting/content/ContentFixture.h"

namespace vexa::test
{
namespace
{
using Manager = nodalis::routing::GlobalRoutingManager;

struct GlobalCables : ContentFixture
{
    GlobalCables() { registerGlobalCables (controller); }

    Manager::Cable::Ptr cable (const juce::String& id)
    {
        // An unknown id gets a new slot, so a result here doesn't prove that anything joined the
        // cable; the target counts do.
        auto slot = Manager::obtainShared (&controller)->findOrAddSlot (id, Manager::SlotBase::SlotType::Cable);
        return dynamic_cast<Manager::Cable*> (slot.get());
    }
};
} // namespace

TEST_F (GlobalCables, AComponentsTurnReachesACustomAutomationSlotOnTheSameCable)
{
    CustomAutomationData::Ptr slot = new CustomAutomationData ({}, controller, 0, juce::JSON::parse (R"({"ID": "A", "connections": [{"cableId": "gain"}]})"));
    ASSERT_TRUE (slot->getResult().wasOk()) << slot->getResult().getErrorMessage();

    compile ("var knob = Content.addKnob('Knob', 0, 0); knob.set('processorId', 'GlobalCable'); knob.set('parameterId', 'gain');");

    auto gain = cable ("gain");
    ASSERT_EQ (gain->getNumTargets(), 2);
    // The slot joined before the script was compiled, so it is target 0 and the knob target 1.
    EXPECT_EQ (gain->getTargets()[1]->getTargetId(), "Control: Interface.Knob");

    turn ("Knob", 0.75f);
    EXPECT_EQ (gain->getValue(), 0.75);
    EXPECT_EQ (slot->getValue(), 0.75f);
    EXPECT_EQ (takeCalls(), "") << "a knob on a cable runs no callback";

    slot->setValue (0.25f, dispatch::DispatchType::sync);
    EXPECT_EQ (gain->getValue(), 0.25);
    EXPECT_EQ ((double) get ("Knob").getValue(), 0.75) << "cable values do not move the component";

    EXPECT_TRUE (content().getFactories().getCableIds().contains ("gain"));

    run ("knob.set('processorId', '');");
    EXPECT_EQ (gain->getNumTargets(), 1) << "the component left its cable";
}
} // namespace vexa::test
