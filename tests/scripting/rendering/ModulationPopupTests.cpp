#include "modules/modulators/GlobalModulatorContainer.h"
#include "modules/modulators/ModulatorModules.h"
#include "modules/synths/SynthModules.h"
#include "scripting/rendering/InterfaceFixture.h"
#include "ui/controls/VxSlider.h"

namespace vexa::test
{
namespace
{
TEST_F (Interface, AKnobOfAModulationTargetGetsItsPopupData)
{
    registerModulatorModules (controller.getModuleRegistry());
    registerSynthModules (controller.getModuleRegistry());
    auto& container = addModule<GlobalModulatorContainer> (chain(), GlobalModulatorContainer::typeId, "Global");
    addModule<Modulator> (container.getModulatorChain(), "LFO", "LFO1");
    addModule<ModulatorSynth> (chain(), "SineSynth", "Synth");

    open (R"(const var k = Content.addKnob ("k", 0, 0);
             const var plain = Content.addKnob ("plain", 0, 50);
             const var m = Engine.createModulationMatrix ("Global");
             m.setNumModulationSlots ([0, 1, 0]);
             m.addModulatorTarget ({ "ID": "Level", "Target": "Synth", "Component": "k", "Chain": m.Gain });)");

    const auto data = control<VxSlider> ("k").getModulationData();
    ASSERT_NE (data, nullptr);
    EXPECT_EQ (data->targetId, "Level");
    EXPECT_EQ (data->sourceIds, juce::StringArray ("LFO1"));
    EXPECT_EQ (control<VxSlider> ("plain").getModulationData(), nullptr);
}
} // namespace
} // namespace vexa::test
