// The gate, the compressor and the limiter on a stereo stream: "load" is the percentage of one core that a 48 kHz stream
// takes. The limiter's cost should not grow with its look-ahead.

#include "dsp/dynamics/Dynamics.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

template <typename Processor>
void render (benchmark::State& state, Processor& processor)
{
    std::vector<double> left (blockSize), right (blockSize);

    for (int i = 0; i < blockSize; ++i)
    {
        left[(size_t) i] = std::sin (i * 0.05) * (i % 97 == 0 ? 4.0 : 0.5);
        right[(size_t) i] = -left[(size_t) i];
    }

    std::int64_t numBlocks = 0;
    const auto start = std::chrono::steady_clock::now();

    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            auto l = left[(size_t) i], r = right[(size_t) i];
            processor.process (l, r);
            benchmark::DoNotOptimize (l);
            benchmark::DoNotOptimize (r);
        }

        ++numBlocks;
    }

    const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    state.counters["load"] = 100.0 * elapsed / ((double) numBlocks * blockSize / sampleRate);
}

void gate (benchmark::State& state)
{
    vexa::Gate processor;
    processor.setSampleRate (sampleRate);
    processor.setThreshold (-20.0);
    render (state, processor);
}

void compressor (benchmark::State& state)
{
    vexa::Compressor processor;
    processor.setSampleRate (sampleRate);
    processor.setThreshold (-20.0);
    processor.setRatio (4.0);
    render (state, processor);
}

/** The argument is the look-ahead in milliseconds. */
void limiter (benchmark::State& state)
{
    vexa::Limiter processor;
    processor.setSampleRate (sampleRate);
    processor.setThreshold (-6.0);
    processor.setAttack ((double) state.range (0));
    render (state, processor);
}
} // namespace

BENCHMARK (gate)->Unit (benchmark::kMicrosecond);
BENCHMARK (compressor)->Unit (benchmark::kMicrosecond);
BENCHMARK (limiter)->Arg (1)->Arg (10)->Arg (200)->Unit (benchmark::kMicrosecond);
