// Three signal nodes through OpaqueNode, against a hand-written loop of the same arithmetic in the same run: stereo
// blocks of 256 at 48 kHz. "block" is the node's time over the loop's, "frame" that of the node a frame at a time.

#include "dsp/SharedSineTable.h"
#include "nodes/library/core/FixDelay.h"
#include "nodes/library/core/Oscillator.h"
#include "nodes/library/math/OpNode.h"
#include "nodes/runtime/OpaqueNode.h"
#include "nodes/runtime/voices/PolyHandler.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
using namespace nodalis;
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

/** The hand loops: the arithmetic of each node, without the node. */
struct SineLoop
{
    void operator() (Stereo& s) noexcept
    {
        const auto table = vexa::SharedSineTable::get();

        for (int i = 0; i < s.numSamples; ++i)
        {
            auto p = position + phaseOffset;
            position += delta * ratio;

            if (p >= 2048.0)
                p -= 2048.0;

            if (position >= 2048.0)
                position -= 2048.0;

            const auto index = (int) p;
            const auto f = (float) (p - index);
            const auto value = ((1.0f - f) * table[(size_t) (index & 2047)] + f * table[(size_t) ((index + 1) & 2047)]) * gain;
            s.left[(size_t) i] += value;
            s.right[(size_t) i] += value;
        }
    }

    double position = 0.0, phaseOffset = 0.0, ratio = 1.0, delta = 440.0 / 48000.0 * 2048.0;
    float gain = 1.0f;
};

struct MulLoop
{
    void operator() (Stereo& s) noexcept
    {
        for (auto* channel : s.pointers)
            for (int i = 0; i < s.numSamples; ++i)
                channel[i] *= factor;
    }

    float factor = 0.999f;
};

struct DelayLoop
{
    void operator() (Stereo& s) noexcept
    {
        for (size_t c = 0; c < 2; ++c)
        {
            auto& line = lines[c];

            for (int i = 0; i < s.numSamples; ++i)
            {
                line[(size_t) write] = s.pointers[c][i];
                s.pointers[c][i] = line[(size_t) ((write - delay) & 65535)];
                write = (write + 1) & 65535;
            }

            write = (write - s.numSamples) & 65535;
        }

        write = (write + s.numSamples) & 65535;
    }

    std::array<std::vector<float>, 2> lines { std::vector<float> (65536), std::vector<float> (65536) };
    int write = 0, delay = 480;
};

template <typename Node, typename Loop>
void compare (benchmark::State& state, const char* parameter, double value)
{
    const juce::ScopedNoDenormals noDenormals;
    plyx::Types::PolyHandler handler (false);
    OpaqueNode node;
    node.create<Node>();
    node.getParameters().applyDefaults();

    for (const auto& p : node.getParameters())
        if (p.getName() == parameter)
            p.callback (value);

    node.prepare ({ 48000.0, blockSize, 2, &handler });

    Loop loop;
    Stereo signal;
    double nodeTime = 0.0, loopTime = 0.0, frameTime = 0.0;
    int turn = 0;

    for (auto _ : state)
    {
        // In turns, so that neither always finds the cache and the clock as the other left them.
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

void oscillator (benchmark::State& state) { compare<core::oscillator<1>, SineLoop> (state, "Frequency", 440.0); }
void mul (benchmark::State& state) { compare<math::OpNode<math::Operations::mul, 1>, MulLoop> (state, "Value", 0.999); }
void fixDelay (benchmark::State& state) { compare<core::fix_delay, DelayLoop> (state, "DelayTime", 10.0); }
} // namespace

BENCHMARK (oscillator)->MinTime (1.0);
BENCHMARK (mul)->MinTime (1.0);
BENCHMARK (fixDelay)->MinTime (1.0);
