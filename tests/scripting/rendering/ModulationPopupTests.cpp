/*
 * Puts one LFO in a global container, runs a script that makes three of four controls targets of a
 * modulation matrix, and reads back the popup data held by each control. The data must carry the
 * target's ID and list LFO1 as its source, while a control that is no target has none.
 */
#include "modules/modulators/GlobalModulatorContainer.h"
#include "modules/modulators/ModulatorModules.h"
#include "modules/synths/SynthModules.h"
#include "scripting/rendering/InterfaceFixture.h"
#include "ui/controls/MacroControlledComponent.h"
#include "ui/controls/VxSlider.h"

namespace vexa::test
{
namespace
{
TEST_F (Interface, AControlOfAModulationTargetGetsItsPopupData)
{
    registerModulatorModules (controller.getModuleRegistry());
    registerSynthModules (controller.getModuleRegistry());
    auto& container = addModule<GlobalModulatorContainer> (chain(), GlobalModulatorContainer::typeId, "Global");
    addModule<Modulator> (container.getModulatorChain(), "LFO", "LFO1");
    addModule<ModulatorSynth> (chain(), "SineSynth", "Synth");

    // The script looks up "Global" and "Synth" by name, so both modules are added before it runs.
    // The knob "plain" gets no target and serves as the counterexample.
    open (R"(const var k = Content.addKnob ("k", 0, 0);
             const var p = Content.addPanel ("p", 100, 0);
             const var i = Content.addImage ("i", 200, 0);
             const var plain = Content.addKnob ("plain", 0, 50);
             const var m = Engine.createModulationMatrix ("Global");
             m.setNumModulationSlots ([0, 1, 0]);
             m.addModulatorTarget ({ "ID": "Level", "Target": "Synth", "Component": "k", "Chain": m.Gain });
             m.addModulatorTarget ({ "ID": "Panel", "Target": "Synth", "Component": "p", "Chain": m.Gain });
             m.addModulatorTarget ({ "ID": "Image", "Target": "Synth", "Component": "i", "Chain": m.Gain });)");

    for (const auto& [name, targetId] : { std::pair { "k", "Level" }, { "p", "Panel" }, { "i", "Image" } })
    {
        // Knob, panel and image are different kinds of control, so the data is read through the
        // base class they share.
        auto* macroControlled = dynamic_cast<MacroControlledComponent*> (&control (name));
        ASSERT_NE (macroControlled, nullptr) << name;
        const auto data = macroControlled->getModulationData();
        ASSERT_NE (data, nullptr) << name;
        EXPECT_EQ (data->targetId, targetId) << name;
        EXPECT_EQ (data->sourceIds, juce::StringArray ("LFO1")) << name;
    }

    EXPECT_EQ (control<VxSlider> ("plain").getModulationData(), nullptr);
}
} // namespace
} // namespace vexa::test
