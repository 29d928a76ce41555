// A value broadcast through a global cable to eight targets, against a hand-written loop that calls the same targets,
// in the same run. "ratio" is the cable's time over the loop's: what the lock-free target list and the weak references
// cost on the audio thread.

#include "nodes/graph/routing/GlobalRoutingManager.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
using Manager = nodalis::routing::GlobalRoutingManager;
using Clock = std::chrono::steady_clock;

constexpr int numTargets = 8, numValues = 4096;

struct Adder final : Manager::CableTargetBase
{
    void selectCallback (juce::Component*) override {}
    juce::String getTargetId() const override { return "adder"; }
    void sendValue (double value) override { sum += value; }
    juce::Path getTargetIcon() const override { return {}; }

    double sum = 0.0;
};

template <typename Function>
double timeOf (Function&& function)
{
    const auto start = Clock::now();
    function();
    return std::chrono::duration<double> (Clock::now() - start).count();
}

void broadcast (benchmark::State& state)
{
    Manager::Ptr manager = new Manager();
    Manager::Cable::Ptr cable (dynamic_cast<Manager::Cable*> (manager->findOrAddSlot ("gain", Manager::SlotBase::SlotType::Cable).get()));
    std::array<Adder, numTargets> adders;
    std::vector<Manager::CableTargetBase*> direct;

    for (auto& adder : adders)
    {
        cable->connectTarget (&adder);
        direct.push_back (&adder);
    }

    const auto throughCable = [&]
    {
        for (int i = 0; i < numValues; ++i)
            cable->broadcastValue (nullptr, (double) i / numValues);
    };

    const auto byHand = [&]
    {
        for (int i = 0; i < numValues; ++i)
            for (auto* target : direct)
                target->sendValue (std::clamp ((double) i / numValues, 0.0, 1.0));
    };

    double cableTime = 0.0, loopTime = 0.0;
    int turn = 0;

    for (auto _ : state)
    {
        // In turns, so that neither always finds the cache as the other left it.
        if (++turn % 2 == 0)
        {
            cableTime += timeOf (throughCable);
            loopTime += timeOf (byHand);
        }
        else
        {
            loopTime += timeOf (byHand);
            cableTime += timeOf (throughCable);
        }
    }

    state.counters["ratio"] = cableTime / loopTime;
    benchmark::DoNotOptimize (adders[0].sum);

    for (auto& adder : adders)
        cable->disconnectTarget (&adder);
}
} // namespace

BENCHMARK (broadcast);
