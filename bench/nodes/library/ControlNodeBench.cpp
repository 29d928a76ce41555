// A "Value" write through control nodes, against hand-written loops of the same formulas that call the same targets, in
// the same run: an eight-output crossfader (over a stand-in list of holders, and over the network's output list), and a
// 256-voice pma with one block a voice. "ratio" is the node's time over the loop's.

#include "nodes/library/control/MultiOutputNodes.h"
#include "nodes/library/control/MultiParameter.h"
#include "nodes/runtime/NodeErrorList.h"
#include "nodes/runtime/OpaqueNode.h"
#include "nodes/runtime/parameter/DynamicList.h"
#include "nodes/runtime/voices/PolyHandler.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
using namespace nodalis;
using Clock = std::chrono::steady_clock;
using plyx::Types::PolyHandler;

constexpr int numOutputs = 8, numWrites = 256;

/** Eight plain targets, which add up what they are given. */
struct Targets
{
    Targets()
    {
        for (auto& target : targets)
            target = new parameter::dynamic_base (ParameterCallback::bind<&Targets::add> (this));
    }

    void add (double value) noexcept { sum += value; }

    std::array<parameter::dynamic_base::Ptr, numOutputs> targets;
    double sum = 0.0;
};

/** An output list of eight holders over the targets, of the interface that the multi-output nodes take. */
struct Outputs
{
    void initialise (NodeContext&) {}
    int getNumOutputs() const noexcept { return numOutputs; }
    void setNumOutputs (int) noexcept {} // a new crossfader asks for two; the measure keeps all eight
    void call (int index, double value) { holders[(size_t) index].call (value); }

    void connect (Targets& targets)
    {
        for (int k = 0; k < numOutputs; ++k)
            holders[(size_t) k].setParameter (targets.targets[(size_t) k]);
    }

    std::array<parameter::dynamic_base_holder, numOutputs> holders;
};

/** A node's place with nothing around it, for the output list. */
struct LoneContext final : NodeContext
{
    juce::String getId() const override { return "fader"; }
    juce::ValueTree getValueTree() const override { return tree; }
    juce::UndoManager* getUndoManager() const override { return nullptr; }
    NodeContext* getParentContext() const override { return nullptr; }
    NodeErrorList& getErrorList() const override { return errors; }
    plyx::ExternalDataHolder* getExternalDataHolder() const override { return nullptr; }
    void setBypassed (bool) override {}

    juce::ValueTree tree { "Node" };
    mutable NodeErrorList errors;
};

template <typename Function>
double timeOf (Function&& function)
{
    const auto start = Clock::now();
    function();
    return std::chrono::duration<double> (Clock::now() - start).count();
}

template <typename NodeRun, typename LoopRun>
void compare (benchmark::State& state, NodeRun&& runNode, LoopRun&& runLoop)
{
    double nodeTime = 0.0, loopTime = 0.0;
    int turn = 0;

    for (auto _ : state)
    {
        // In turns, so that neither always finds the cache as the other left it.
        if (++turn % 2 == 0)
        {
            nodeTime += timeOf (runNode);
            loopTime += timeOf (runLoop);
        }
        else
        {
            loopTime += timeOf (runLoop);
            nodeTime += timeOf (runNode);
        }
    }

    state.counters["ratio"] = nodeTime / loopTime;
}

/** The crossfader's linear fade for each of the writes, by hand. */
void writeByHand (Outputs& direct)
{
    for (int i = 0; i < numWrites; ++i)
    {
        const auto x = (double) i / numWrites;

        for (int k = 0; k < numOutputs; ++k)
            direct.call (k, std::clamp (1.0 - std::abs ((double) k - x * (numOutputs - 1)), 0.0, 1.0));
    }
}

void writeThroughNode (const ParameterCallback& setValue)
{
    for (int i = 0; i < numWrites; ++i)
        setValue ((double) i / numWrites);
}

void xfader (benchmark::State& state)
{
    Targets targets;
    OpaqueNode node;
    auto& fader = node.create<control::xfader<Outputs, faders::dynamic>>();
    fader.holder.connect (targets);
    const auto& setValue = node.getParameters()[0].callback;

    Outputs direct;
    direct.connect (targets);

    compare (
        state,
        [&] { writeThroughNode (setValue); },
        [&] { writeByHand (direct); });

    benchmark::DoNotOptimize (targets.sum);
}

void xfaderOverTheOutputList (benchmark::State& state)
{
    Targets targets;
    LoneContext context;
    OpaqueNode node;
    auto& fader = node.create<control::xfader<parameter::dynamic_list, faders::dynamic>>();
    fader.holder.initialise (context);
    fader.holder.setNumOutputs (numOutputs, false);

    for (int k = 0; k < numOutputs; ++k)
        fader.holder.getOutput (k)->getHolder().setParameter (targets.targets[(size_t) k]);

    const auto& setValue = node.getParameters()[0].callback;

    Outputs direct;
    direct.connect (targets);

    compare (
        state,
        [&] { writeThroughNode (setValue); },
        [&] { writeByHand (direct); });

    benchmark::DoNotOptimize (targets.sum);
}

void pma (benchmark::State& state)
{
    Targets targets;
    PolyHandler handler (true);
    OpaqueNode node;
    node.create<control::multilogic::node<control::multilogic::pma>::type<numPolyphonicVoices>>();
    node.getParameterHolder()->setParameter (targets.targets[0]);
    node.prepare ({ 48000.0, 64, 1, &handler });
    const auto& setValue = node.getParameters()[0].callback;
    std::array<float, 64> samples {};
    std::array<float*, 1> channels { samples.data() };

    parameter::dynamic_base_holder direct;
    direct.setParameter (targets.targets[0]);
    std::array<double, numPolyphonicVoices> values {};
    double written = 0.0;

    compare (
        state,
        [&]
        {
            setValue (0.25);

            for (int voice = 0; voice < numPolyphonicVoices; ++voice)
            {
                const PolyHandler::VoiceScope scope (handler, voice);
                node.process ({ channels, 64 });
            }
        },
        [&]
        {
            written = 0.25;
            values.fill (written);

            for (int voice = 0; voice < numPolyphonicVoices; ++voice)
            {
                const PolyHandler::VoiceScope scope (handler, voice);
                const auto result = values[(size_t) voice] * 1.0 + 0.0;
                direct.call (result < 0.0 ? 0.0 : std::min (result, 1.0));
            }
        });

    benchmark::DoNotOptimize (targets.sum);
}
} // namespace

BENCHMARK (xfader)->MinTime (1.0);
BENCHMARK (xfaderOverTheOutputList)->MinTime (1.0);
BENCHMARK (pma)->MinTime (1.0);
