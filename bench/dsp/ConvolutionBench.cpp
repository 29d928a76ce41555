// Our convolver beside its peers: stereo, 48 kHz, all work on the calling thread or counted as process time.
// "load" is the percentage of one core, and "p99.9" the 99.9th-percentile block time as a percentage of the deadline.

#include "dsp/convolution/ConvolutionEffectBase.h"
#include "dsp/convolution/ConvolverStages.h"
#include "dsp/convolution/MultithreadedConvolver.h"
#include "support/Signals.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>
#include <malloc.h>
#include <numeric>
#include <thread>
#include <zita-convolver.h>

namespace
{
using namespace vexa;
using Buffer = juce::AudioBuffer<float>;

constexpr int sampleRate = 48000;

double getCpuSeconds (clockid_t clock)
{
    timespec time {};
    clock_gettime (clock, &time);
    return (double) time.tv_sec + 1e-9 * (double) time.tv_nsec;
}

Buffer makeImpulse (const benchmark::State& state) { return test::makeNoise (2, (int) state.range (1) * sampleRate, 1, 0.01f); }

/** Block times are the calling thread's CPU time, so that other programs do not show in them. They are taken in a pass
    of their own, because reading that clock costs as much as a short block.
*/
void measure (benchmark::State& state, const std::function<void (Buffer&)>& process)
{
    const auto blockSize = (int) state.range (0);
    const auto deadline = (double) blockSize / sampleRate;
    const auto noise = test::makeNoise (2, blockSize, 2);
    const juce::ScopedNoDenormals noDenormals;
    auto block = noise;

    const auto run = [&] (double seconds)
    {
        for (auto remaining = std::lround (seconds / deadline); remaining > 0; --remaining)
        {
            block.makeCopyOf (noise, true);
            process (block);
        }
    };

    run ((double) state.range (1));
    const auto start = getCpuSeconds (CLOCK_PROCESS_CPUTIME_ID);

    for (auto _ : state)
        run (60.0);

    state.counters["load"] = 100.0 * (getCpuSeconds (CLOCK_PROCESS_CPUTIME_ID) - start) / 60.0;
    std::vector<double> times ((size_t) (60.0 / deadline));

    for (auto& time : times)
    {
        time = -getCpuSeconds (CLOCK_THREAD_CPUTIME_ID);
        run (deadline);
        time += getCpuSeconds (CLOCK_THREAD_CPUTIME_ID);
    }

    std::sort (times.begin(), times.end());
    state.counters["p99.9"] = 100.0 * times[times.size() * 999 / 1000] / deadline;
}

void vexaConvolver (benchmark::State& state)
{
    struct Engine final : ConvolutionEffectBase
    {
        Impulse getImpulse() const override { return { samples, sampleRateOfFile, {} }; }

        std::shared_ptr<const Buffer> samples;
        double sampleRateOfFile = ::sampleRate;
    } engine;

    engine.samples = std::make_shared<const Buffer> (makeImpulse (state));
    engine.prepareBase (sampleRate, (int) state.range (0));
    engine.resetBase();
    measure (state, [&] (Buffer& block) { engine.processBase (test::channelsOf (block), block.getNumSamples()); });
}

void juceConvolver (benchmark::State& state)
{
    using juce::dsp::Convolution;
    Convolution convolution (Convolution::NonUniform { (int) state.range (2) });
    convolution.loadImpulseResponse (makeImpulse (state), sampleRate, Convolution::Stereo::yes, Convolution::Trim::no,
                                     Convolution::Normalise::no);
    convolution.prepare ({ sampleRate, (juce::uint32) state.range (0), 2 });

    measure (state,
             [&] (Buffer& block)
             {
                 juce::dsp::AudioBlock<float> audio (block);
                 convolution.process (juce::dsp::ProcessContextReplacing (audio));
             });
}

/** It gives its large partitions to threads of its own, so its block times leave their work out. */
void zitaConvolver (benchmark::State& state)
{
    auto impulse = makeImpulse (state);
    const auto blockSize = (std::uint32_t) state.range (0);

    Convproc convolver;
    convolver.set_options (Convproc::OPT_VECTOR_MODE);

    if (convolver.configure (2, 2, (std::uint32_t) impulse.getNumSamples(), blockSize, blockSize, Convproc::MAXPART, 0.0f) != 0)
        return state.SkipWithError ("zita-convolver refused the configuration");

    for (std::uint32_t channel = 0; channel < 2; ++channel)
        convolver.impdata_create (channel, channel, 1, impulse.getWritePointer ((int) channel), 0, impulse.getNumSamples());

    convolver.start_process (0, SCHED_OTHER);
    juce::Thread::sleep (500); // it has no way to say that its threads are up

    measure (state,
             [&] (Buffer& block)
             {
                 for (std::uint32_t channel = 0; channel < 2; ++channel)
                     std::copy_n (block.getReadPointer ((int) channel), blockSize, convolver.inpdata (channel));

                 convolver.process (true);

                 for (std::uint32_t channel = 0; channel < 2; ++channel)
                     std::copy_n (convolver.outdata (channel), blockSize, block.getWritePointer ((int) channel));
             });
}

/** The same work in every block, about as much as a convolver's: the head of ours alone, partitions of one block over the
    impulse's first 16384 samples. Whatever its p99.9 has above its mean is what the machine adds, and sets a floor under
    every p99.9 here.
*/
void steadyWork (benchmark::State& state)
{
    const auto impulse = makeImpulse (state);
    const auto blockSize = (size_t) state.range (0);
    HeadStage heads[] { { test::samplesOf (impulse, 0).first (16384), blockSize }, { test::samplesOf (impulse, 1).first (16384), blockSize } };
    std::vector<float> output (blockSize);

    measure (state,
             [&] (Buffer& block)
             {
                 for (int channel = 0; channel < 2; ++channel)
                     heads[channel].process ({ block.getReadPointer (channel), blockSize }, output);
             });
}

/** What the engine's rest saves, and what it costs that the rest comes only once nothing of the impulse is left, with an
    impulse as long as the product's longest (430945 samples at 44.1 kHz, as long at 48 kHz): the CPU time of a second of
    silence while the impulse still reaches back to the sound before it ("reaching"), and of one at rest ("resting"),
    each against a second of noise. "rests_after_s" is how long the input is silent before the engine rests.
*/
void restingAgainstPlaying (benchmark::State& state)
{
    struct Engine final : ConvolutionEffectBase
    {
        Impulse getImpulse() const override { return { samples, ::sampleRate, {} }; }

        std::shared_ptr<const Buffer> samples;
    } engine;

    // Noise that falls by 60 dB in 3 s, as a hall's tail does.
    const auto blockSize = (int) state.range (0);
    auto impulse = test::makeNoise (2, (int) (430945LL * sampleRate / 44100), 1, 0.1f);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < impulse.getNumSamples(); ++i)
            impulse.setSample (channel, i, impulse.getSample (channel, i) * std::pow (10.0f, -3.0f * (float) i / (3.0f * sampleRate)));

    engine.samples = std::make_shared<const Buffer> (std::move (impulse));
    engine.prepareBase (sampleRate, blockSize);

    const auto noise = test::makeNoise (2, blockSize, 2);
    const auto silence = test::makeConstant (2, blockSize, 0.0f);
    const juce::ScopedNoDenormals noDenormals;
    double playing = 0.0, reaching = 0.0, resting = 0.0;
    auto block = noise;
    auto restsAfter = 0;

    // Whether a block of silence passed the convolvers by, as it does at rest, is seen in what it costs.
    const auto play = [&] (const Buffer& input, int numBlocks, double* total)
    {
        for (int i = 0; i < numBlocks; ++i)
        {
            block.makeCopyOf (input, true);
            const auto start = getCpuSeconds (CLOCK_THREAD_CPUTIME_ID);
            engine.processBase (test::channelsOf (block), blockSize);
            const auto took = getCpuSeconds (CLOCK_THREAD_CPUTIME_ID) - start;

            if (total != nullptr)
                *total += took;
        }
    };

    const auto second = sampleRate / blockSize, tenth = second / 10;

    for (auto _ : state)
    {
        engine.resetBase();
        play (noise, 2 * second, &playing);
        play (silence, second, &reaching);

        // Until a tenth of a second of silence costs less than half of what one that the impulse still reaches costs.
        restsAfter = second;

        for (double took = 0.0; restsAfter < 20 * second; restsAfter += tenth, took = 0.0)
        {
            play (silence, tenth, &took);

            if (took < 0.05 * reaching)
                break;
        }

        play (silence, second, &resting);
    }

    const auto playingSecond = playing / 2.0;
    state.counters["reaching"] = reaching / playingSecond;
    state.counters["resting"] = resting / playingSecond;
    state.counters["rests_after_s"] = (double) restsAfter * blockSize / sampleRate;
}

/** An engine with an impulse as long as the product's longest (430945 samples at 44.1 kHz, as long at 48 kHz), all work
    on the calling thread. */
struct LongestSpace final : ConvolutionEffectBase
{
    Impulse getImpulse() const override
    {
        const std::scoped_lock guard (lock);
        return { samples, ::sampleRate, {} };
    }

    /** The first or the second of two files, which the owner holds from the start. */
    void setSamples (size_t index)
    {
        const std::scoped_lock guard (lock);
        samples = files[index];
    }

    mutable std::mutex lock;
    const std::array<std::shared_ptr<const Buffer>, 2> files {
        std::make_shared<const Buffer> (test::makeNoise (2, (int) (430945LL * ::sampleRate / 44100), 1, 0.01f)),
        std::make_shared<const Buffer> (test::makeNoise (2, (int) (430945LL * ::sampleRate / 44100), 2, 0.01f))
    };
    std::shared_ptr<const Buffer> samples;
};

double getHeapBytes()
{
    const auto info = mallinfo2();
    return (double) (info.uordblks + info.hblkhd);
}

/** What a block costs while the space that a change leaves rings out beside the one in force, against a block of one
    space, over the whole ring-out, from the change until the old convolvers go ("ring_out_ratio"), and over its first
    and last second; "ring_out_s" is how long it lasts. The same blocks of noise either way. */
void ringingOutAgainstOneSpace (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    const auto noise = test::makeNoise (2, blockSize, 3);
    const juce::ScopedNoDenormals noDenormals;
    const auto second = sampleRate / blockSize;
    double ratio = 0.0, first = 0.0, last = 0.0, lasted = 0.0;
    auto block = noise;

    for (auto _ : state)
    {
        LongestSpace engine;
        engine.setSamples (0);
        engine.prepareBase (sampleRate, blockSize);

        std::vector<double> times;
        const auto play = [&]
        {
            block.makeCopyOf (noise, true);
            const auto start = getCpuSeconds (CLOCK_THREAD_CPUTIME_ID);
            engine.processBase (test::channelsOf (block), blockSize);
            return getCpuSeconds (CLOCK_THREAD_CPUTIME_ID) - start;
        };

        // Long enough for the impulse to have the input behind it that it reaches back to.
        for (int i = 0; i < 11 * second; ++i)
            play();

        auto alone = 0.0;

        for (int i = 0; i < 2 * second; ++i)
            alone += play();

        alone /= 2 * second;
        engine.setSamples (1);
        engine.requestUpdate (juce::sendNotificationSync);

        for (play(); engine.getNumPlayingPairs() > 1;)
            times.push_back (play());

        const auto mean = [&] (size_t from, size_t to)
        { return std::accumulate (times.begin() + (std::ptrdiff_t) from, times.begin() + (std::ptrdiff_t) to, 0.0) / (double) (to - from); };

        ratio += mean (0, times.size()) / alone;
        first += mean (0, (size_t) second) / alone;
        last += mean (times.size() - (size_t) second, times.size()) / alone;
        lasted += (double) times.size() / second;
    }

    const auto perRun = 1.0 / (double) state.iterations();
    state.counters["ring_out_ratio"] = ratio * perRun;
    state.counters["first_second_ratio"] = first * perRun;
    state.counters["last_second_ratio"] = last * perRun;
    state.counters["ring_out_s"] = lasted * perRun;
}

/** The heap that an instance of the engine holds with the longest impulse, at 48 kHz in blocks of 512, once it has
    played ("megabytes", the shaped impulse and its spectra too, which a second instance would share), and the most that
    a change of impulse adds while music plays, over the 12 s after it ("change_megabytes"). */
void instanceMemory (benchmark::State& state)
{
    constexpr int blockSize = 512;
    const auto noise = test::makeNoise (2, blockSize, 3);
    const juce::ScopedNoDenormals noDenormals;
    double megabytes = 0.0, changeMegabytes = 0.0;
    auto block = noise;

    for (auto _ : state)
    {
        {
            LongestSpace engine;
            engine.setSamples (0);
            const auto samples = getHeapBytes();
            engine.prepareBase (sampleRate, blockSize);

            const auto play = [&]
            {
                block.makeCopyOf (noise, true);
                engine.processBase (test::channelsOf (block), blockSize);
            };

            for (int i = 0; i < sampleRate / blockSize; ++i)
                play();

            // Without the file's own samples, which the owner holds.
            const auto steady = getHeapBytes();
            megabytes += (steady - samples) / 1.0e6;
            engine.setSamples (1);
            engine.requestUpdateInBackground();
            auto most = 0.0;

            for (int i = 0; i < 12 * sampleRate / blockSize; ++i)
            {
                play();
                most = std::max (most, getHeapBytes() - steady);
                std::this_thread::sleep_for (std::chrono::microseconds (i < 20 ? 1000000LL * blockSize / sampleRate : 0));
            }

            changeMegabytes += most / 1.0e6;
        }
    }

    const auto perRun = 1.0 / (double) state.iterations();
    state.counters["megabytes"] = megabytes * perRun;
    state.counters["change_megabytes"] = changeMegabytes * perRun;
}

void once (benchmark::internal::Benchmark* benchmark) { benchmark->Iterations (1)->Unit (benchmark::kMillisecond); }
} // namespace

BENCHMARK (vexaConvolver)->ArgNames ({ "block", "seconds" })->ArgsProduct ({ { 64, 128, 512 }, { 6 } })->Apply (once);
BENCHMARK (zitaConvolver)->ArgNames ({ "block", "seconds" })->ArgsProduct ({ { 64, 128, 512 }, { 6 } })->Apply (once);
BENCHMARK (steadyWork)->ArgNames ({ "block", "seconds" })->Args ({ 64, 6 })->Apply (once);
BENCHMARK (restingAgainstPlaying)->ArgNames ({ "block" })->Args ({ 128 })->Apply (once);
BENCHMARK (ringingOutAgainstOneSpace)->ArgNames ({ "block" })->ArgsProduct ({ { 64, 128, 512 } })->Apply (once);
BENCHMARK (instanceMemory)->Apply (once);
BENCHMARK (juceConvolver)
    ->ArgNames ({ "block", "seconds", "head" })
    ->ArgsProduct ({ { 64, 128, 512 }, { 6 }, { 2048, 4096, 8192, 16384 } })
    ->Apply (once);
BENCHMARK (vexaConvolver)->ArgNames ({ "block", "seconds" })->ArgsProduct ({ { 128 }, { 1, 3, 12, 30 } })->Apply (once);
