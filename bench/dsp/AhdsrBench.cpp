// The envelope core with many voices at once: "load" is the percentage of one core that a 48 kHz stream of them takes.

#include "dsp/envelopes/AhdsrBase.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace
{
using Envelope = nodalis::envelope::pimpl::ahdsr_base;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** Each voice is started anew whenever it has ended, so that every stage is measured in its share. */
void renderVoices (benchmark::State& state)
{
    Envelope envelope;
    envelope.setSampleRate (sampleRate);
    envelope.setAttackCurve (0.7f);
    envelope.setDecayTime (50.0f);
    envelope.setSustain (0.5f);

    std::vector<Envelope::AhdsrState> voices ((size_t) state.range (0), Envelope::AhdsrState (envelope));
    std::vector<float> output (blockSize);
    std::int64_t numBlocks = 0;
    const auto start = std::chrono::steady_clock::now();

    for (auto _ : state)
    {
        for (auto& voice : voices)
        {
            if (! voice.isActive())
            {
                voice.setAttackTime (envelope.getAttackTime());
                voice.setDecayTime (envelope.getDecayTime());
                voice.setReleaseTime (envelope.getReleaseTime());
                voice.stage = Envelope::Stage::Attack;
            }
            else if (numBlocks % 40 == 0)
            {
                voice.stage = Envelope::Stage::Release;
            }

            for (auto& sample : output)
                sample = voice.tick();

            benchmark::DoNotOptimize (output.data());
        }

        ++numBlocks;
    }

    const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    const auto audioSeconds = (double) numBlocks * blockSize / sampleRate;
    state.counters["load"] = 100.0 * elapsed / audioSeconds;
}
} // namespace

BENCHMARK (renderVoices)->Arg (1)->Arg (64)->Arg (256)->Unit (benchmark::kMicrosecond);
