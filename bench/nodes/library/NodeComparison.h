#pragma once

// What the node benchmarks share: a stereo block, a clock over a run of blocks, and the comparison of a node through
// OpaqueNode with a hand-written loop of its arithmetic, taken in turns in the same run.

#include "nodes/runtime/OpaqueNode.h"
#include "nodes/runtime/voices/PolyHandler.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace nodalis::bench
{
using Clock = std::chrono::steady_clock;

constexpr int blockSize = 256, numBlocks = 64;

struct Stereo
{
    Stereo()
    {
        juce::Random random (1);

        for (auto* channel : { left.data(), right.data() })
            std::generate_n (channel, blockSize, [&] { return random.nextFloat() - 0.5f; });
    }

    std::array<float, blockSize> left {}, right {};
    std::array<float*, 2> pointers { left.data(), right.data() };

    /** As a host hands it over: known only at run time, to the loops as to the nodes. */
    int numSamples = blockSize;
};

template <typename Function>
double timeOf (Function&& function)
{
    const auto start = Clock::now();

    for (int i = 0; i < numBlocks; ++i)
        function();

    return std::chrono::duration<double> (Clock::now() - start).count();
}

/** The parameters that a node is given by name, after its defaults. */
using Settings = std::initializer_list<std::pair<const char*, double>>;

inline void applySettings (OpaqueNode& node, Settings settings)
{
    node.getParameters().applyDefaults();

    for (const auto& [name, value] : settings)
        for (const auto& p : node.getParameters())
            if (p.getName() == name)
                p.callback (value);
}

/** "block" is the node's time over the loop's, "frame" that of the node a frame at a time. Between blocks, both get
    the same call of between(), which may change a setting of each.
*/
template <typename Node, typename Loop, typename Between>
void compare (benchmark::State& state, Settings settings, Between&& between)
{
    const juce::ScopedNoDenormals noDenormals;
    plyx::Types::PolyHandler handler (false);
    OpaqueNode node;
    node.create<Node>();
    applySettings (node, settings);
    node.prepare ({ 48000.0, blockSize, 2, &handler });

    // Its settings known only at run time, as the node's are: folded into the loop, equal coefficients or a constant
    // factor would spare it work that no node can skip.
    Loop loop;
    benchmark::DoNotOptimize (loop);
    Stereo signal;
    double nodeTime = 0.0, loopTime = 0.0, frameTime = 0.0;
    int turn = 0;

    for (auto _ : state)
    {
        // In turns, so that neither always finds the cache and the clock as the other left them.
        between (node, loop, turn);

        if (++turn % 2 == 0)
        {
            nodeTime += timeOf ([&] { node.process ({ signal.pointers, signal.numSamples }); });
            loopTime += timeOf ([&] { loop (signal); });
        }
        else
        {
            loopTime += timeOf ([&] { loop (signal); });
            nodeTime += timeOf ([&] { node.process ({ signal.pointers, signal.numSamples }); });
        }

        frameTime += timeOf (
            [&]
            {
                for (int i = 0; i < blockSize; ++i)
                {
                    std::array frame { signal.left[(size_t) i], signal.right[(size_t) i] };
                    node.processFrame (frame);
                    signal.left[(size_t) i] = frame[0];
                    signal.right[(size_t) i] = frame[1];
                }
            });

        benchmark::DoNotOptimize (signal.numSamples);
        benchmark::DoNotOptimize (signal.left.data());
        benchmark::DoNotOptimize (signal.right.data());
    }

    state.counters["block"] = nodeTime / loopTime;
    state.counters["frame"] = frameTime / loopTime;
}


template <typename Node, typename Loop>
void compare (benchmark::State& state, Settings settings)
{
    compare<Node, Loop> (state, settings, [] (OpaqueNode&, Loop&, int) {});
}
} // namespace nodalis::bench
