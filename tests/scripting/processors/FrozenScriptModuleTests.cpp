#include "core/processors/registry/ModuleRegistry.h"
#include "core/support/TestController.h"
#include "nodes/graph/NetworkHolder.h"
#include "nodes/graph/compiled/ProjectNodeHolder.h"
#include "nodes/graph/network/DspNetwork.h"
#include "nodes/graph/node/InterpretedNode.h"
#include "nodes/graph/node/Parameter.h"
#include "nodes/runtime/factory/StaticLibraryHostFactory.h"
#include "scripting/processors/JavascriptEnvelopeModulator.h"
#include "scripting/processors/JavascriptTimeVariantModulator.h"

#include <gtest/gtest.h>

namespace vexa::test
{
using namespace nodalis;

namespace
{
constexpr char probeId[] = "probe";

/** Compiled code of two parameters, which keeps what reaches them and fills its block with the first. */
struct TwoParameterProbe : VexaDspBase
{
    static constexpr NodeTraits traits { .id = probeId };

    void createParameters (NodeParameterDataList& list)
    {
        list.add<&TwoParameterProbe::set<0>> (this, { .name = "p0" });
        list.add<&TwoParameterProbe::set<1>> (this, { .name = "p1" });
    }

    template <size_t I>
    void set (double value)
    {
        values[I] = value;
    }

    void process (const ProcessDataDyn& data) noexcept
    {
        for (int channel = 0; channel < data.getNumChannels(); ++channel)
            std::ranges::fill (data[channel], (float) values[0].load());
    }

    std::array<std::atomic<double>, 2> values {};
};

/** A network of the probe's id, whose root has the parameters "p0" and "p1". */
juce::ValueTree makeProbeNetworks()
{
    auto root = makeNode ("container.chain", probeId);
    juce::ValueTree parameters ("Parameters");

    for (const auto* id : { "p0", "p1" })
        parameters.addChild (juce::ValueTree ("Parameter", { { "ID", id }, { "MinValue", 0.0 }, { "MaxValue", 1.0 }, { "Value", 0.0 } }), -1,
                             nullptr);

    root.addChild (parameters, -1, nullptr);

    juce::ValueTree state ("State");
    juce::ValueTree list ("Networks");
    list.addChild (makeNetwork (probeId, root), -1, nullptr);
    state.addChild (list, -1, nullptr);
    return state;
}

struct FrozenScriptModules : testing::Test
{
    FrozenScriptModules() { factory->registerNode<TwoParameterProbe>(); }

    static TwoParameterProbe& probeOf (DspNetwork& network)
    {
        return *static_cast<TwoParameterProbe*> (network.getProjectNodeHolder().getNode().getObjectPtr());
    }

    std::shared_ptr<dll::StaticLibraryHostFactory> factory = std::make_shared<dll::StaticLibraryHostFactory>();
    TestController controller { [this]
                                {
                                    auto project = makeTestProject();
                                    project.networkFactory = factory;
                                    return project;
                                }() };
};
} // namespace

/** A modulator that hands its attributes to its network whenever it has one reaches the code that renders: the
    compiled code while the network is frozen, the graph once it is not.
*/
TEST_F (FrozenScriptModules, ANetworkFirstModulatorSetsTheCompiledCodeWhileFrozen)
{
    JavascriptTimeVariantModulator modulator (&controller, "LFO", ModulationMode::GainMode);
    JavascriptEnvelopeModulator envelope (&controller, "Env", 4, ModulationMode::GainMode);

    // The module's attribute that is the network's first parameter, and the module.
    const std::pair<Processor*, int> cases[] { { &modulator, 0 }, { &envelope, 2 } };

    for (const auto& [module, firstIndex] : cases)
    {
        auto& holder = dynamic_cast<DspNetwork::Holder&> (*module);
        holder.restoreNetworks (*module, makeProbeNetworks());
        auto& network = *holder.getActiveNetwork();
        ASSERT_TRUE (network.isFrozen()) << module->getId();

        // These modules hand their attributes to the network whether it forwards the controls or not.
        network.setForwardControlsToParameters (false);

        module->setAttribute (firstIndex + 1, 0.75f, juce::dontSendNotification);
        EXPECT_DOUBLE_EQ (probeOf (network).values[1].load(), 0.75) << module->getId();
        EXPECT_FLOAT_EQ (module->getAttribute (firstIndex + 1), 0.75f) << module->getId();
        EXPECT_EQ (module->getParameterIndexForIdentifier ("p1"), 1) << module->getId();

        network.setUseFrozenNode (false);
        module->setAttribute (firstIndex, 0.5f, juce::dontSendNotification);
        EXPECT_DOUBLE_EQ (network.getRootNode()->getParameterAt (0)->getValue(), 0.5) << module->getId();
        EXPECT_DOUBLE_EQ (probeOf (network).values[0].load(), 0.0) << module->getId() << ": the graph renders now";
    }
}

/** A frozen network's modulation comes from the compiled code that its attributes reach; the graph's once it is not. */
TEST_F (FrozenScriptModules, AFrozenNetworksModulationIsRenderedByTheCompiledCode)
{
    JavascriptTimeVariantModulator modulator (&controller, "LFO", ModulationMode::GainMode);
    modulator.restoreNetworks (modulator, makeProbeNetworks());
    auto& network = *modulator.getActiveNetwork();
    ASSERT_TRUE (network.isFrozen());
    modulator.prepareToPlay (44100.0, 8);
    modulator.setAttribute (0, 0.75f, juce::dontSendNotification);

    const auto render = [&modulator]
    {
        std::vector<float> values (8, 0.25f);
        modulator.setInternalBufferTarget (values.data(), 8);
        modulator.calculateBlock (0, 8);
        return values;
    };

    EXPECT_EQ (render(), std::vector<float> (8, 0.75f));

    // The graph's root holds no node, so it leaves the cleared block.
    network.setUseFrozenNode (false);
    EXPECT_EQ (render(), std::vector<float> (8, 0.0f));
}
} // namespace vexa::test
