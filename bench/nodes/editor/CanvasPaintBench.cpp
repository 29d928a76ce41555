// One paint of a canvas with 64 nodes and 256 knobs, of which 64 are driven by modulation cables, against one paint of
// the same canvas without connections, in the same run. The canvas matches cables to knobs by their ids on every paint,
// so "ratio" is what the cables cost; the aim is at most 4.

#include "core/support/TestController.h"
#include "nodes/editor/DspNetworkGraph.h"
#include "nodes/editor/NodeComponentTable.h"
#include "nodes/graph/NetworkHolder.h"

#include <benchmark/benchmark.h>

namespace vexa::test
{
namespace
{
constexpr int numNodes = 64;

/** 64 control nodes of three knobs, and 64 macro knobs of the root; each node's output drives the next node's "Value". */
juce::ValueTree makeCanvasNetwork (bool withCables)
{
    auto root = makeNode ("container.chain", "net");
    juce::ValueTree nodes ("Nodes"), parameters ("Parameters");

    for (int i = 0; i < numNodes; ++i)
    {
        auto node = makeNode ("control.pma", "pma" + juce::String (i));

        if (withCables)
            node.addChild (juce::ValueTree ("ModulationTargets", {},
                                            { juce::ValueTree ("Connection", { { "NodeId", "pma" + juce::String ((i + 1) % numNodes) },
                                                                               { "ParameterId", "Value" } }) }),
                           -1, nullptr);

        nodes.addChild (node, -1, nullptr);
        parameters.addChild (juce::ValueTree ("Parameter", { { "ID", "M" + juce::String (i) }, { "MinValue", 0.0 }, { "MaxValue", 1.0 } }), -1,
                             nullptr);
    }

    root.addChild (nodes, -1, nullptr);
    root.addChild (parameters, -1, nullptr);
    root.setProperty ("ShowParameters", true, nullptr);
    return makeNetwork ("net", root);
}

struct Canvas
{
    Canvas (TestController& controller, bool withCables) : holder (&controller)
    {
        network = new nodalis::DspNetwork (holder, makeCanvasNetwork (withCables), false);
        graph = std::make_unique<nodalis::DspNetworkGraph> (network.get());
        graph->setVisible (true);

        for (int i = 0; i < 10; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

        image = juce::Image (juce::Image::ARGB, graph->getWidth(), graph->getHeight(), true);
    }

    double paintOnce()
    {
        const auto start = juce::Time::getHighResolutionTicks();
        juce::Graphics g (image);
        graph->paintEntireComponent (g, false);
        return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
    }

    NetworkHolderEffect holder;
    nodalis::DspNetwork::Ptr network;
    std::unique_ptr<nodalis::DspNetworkGraph> graph;
    juce::Image image;
};

void paintCanvas (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    nodalis::registerNodeComponents();

    TestController controller;
    Canvas withCables (controller, true), without (controller, false);
    double cableSeconds = 0.0, plainSeconds = 0.0;

    for (auto _ : state)
    {
        cableSeconds += withCables.paintOnce();
        plainSeconds += without.paintOnce();
    }

    state.counters["with cables (ms)"] = cableSeconds * 1000.0 / (double) state.iterations();
    state.counters["without (ms)"] = plainSeconds * 1000.0 / (double) state.iterations();
    state.counters["ratio"] = cableSeconds / plainSeconds;
}

BENCHMARK (paintCanvas)->Unit (benchmark::kMillisecond)->Iterations (20);
} // namespace
} // namespace vexa::test
