// The envelope and the up-down compressor through OpaqueNode, against hand-written loops of the same formulas in the
// same run, and the cubic JUCE delay node against JUCE's delay line called directly: stereo blocks of 256 at 48 kHz.
// "block" is the node's time over its peer's.

#include "NodeComparison.h"
#include "nodes/library/dynamics/UpdownComp.h"
#include "nodes/library/envelope/SimpleAr.h"
#include "nodes/library/jdsp/JDelay.h"

namespace
{
using namespace nodalis;
using namespace nodalis::bench;

/** An output list that goes nowhere. */
struct NoOutputs
{
    void initialise (NodeContext&) {}
    int getNumOutputs() const noexcept { return 2; }
    void setNumOutputs (int, bool) {}
    // Nobody receives the value, so it is pinned here; otherwise the optimiser could drop the work
    // that the node does to produce it.
    void call (int, double value) noexcept { benchmark::DoNotOptimize (value); }
};

constexpr double sampleRate = 48000.0;

// The one-pole factor that leaves 1% of a distance after the given time: 50 ms are 2400 samples,
// so exp (-4.605 / 2400) = 0.99808. At 0 ms the quotient is minus infinity and the factor 0, an
// immediate jump.
double coefficient (double milliseconds) { return std::exp (std::log (0.01) / (milliseconds * 0.001 * sampleRate)); }

/** The attack-release step at a curve below 0.5: the follower blended with the ramp, the last value and whether it
    still sounds. */
struct ArLoop
{
    void operator() (Stereo& s) noexcept
    {
        for (int i = 0; i < s.numSamples; ++i)
        {
            auto value = target;

            if (moving)
            {
                const auto on = target == 1.0f;
                linear = on ? std::min (linear + attackStep, 1.0) : std::max (linear - releaseStep, 0.0);
                smoothed = (smoothed - target) * (smoothed < target ? attack : release) + target;
                // The ramp weighs 2 * 0.3 = 0.6 and the follower 0.4. On the first sample after
                // opening from rest, smoothed is 0.000096 and linear 0.000021, which gives about
                // 0.000051.
                value = std::lerp ((float) smoothed, (float) linear, 2.0f * curve);
                moving = std::abs (target - value) > 0.0001f;
                sounding = moving || on;
                last = value;
            }

            s.left[(size_t) i] *= value;
            s.right[(size_t) i] *= value;
        }
    }

    // Leaves smoothed and linear where they are, so a gate that flips midway carries on from the
    // present level.
    void setGate (bool on) noexcept
    {
        target = on ? 1.0f : 0.0f;
        moving = true;
    }

    double attack = coefficient (1000.0), release = coefficient (1000.0), smoothed = 0.0, linear = 0.0;
    double attackStep = 1.0 / sampleRate, releaseStep = 0.9 / sampleRate;
    float target = 0.0f, curve = 0.3f, last = 0.0f;
    bool moving = false, sounding = false;
};

void simpleAr (benchmark::State& state)
{
    compare<envelope::simple_ar<1, NoOutputs>, ArLoop> (state,
                                                        { { "Attack", 1000.0 }, { "Release", 1000.0 }, { "AttackCurve", 0.3 } },
                                                        [] (OpaqueNode& node, ArLoop& loop, int turn)
                                                        {
                                                            // One turn takes the loop through 64 blocks of 256,
                                                            // or 0.34 s, so the gate flips before a stage of
                                                            // about a second can end and the loop stays in its
                                                            // moving branch.
                                                            node.getParameters()[2].callback (turn % 2 == 0 ? 1.0 : 0.0);
                                                            loop.setGate (turn % 2 == 0);
                                                        });
}

/** The up-down compressor's detector with RMS on, and its gain computer without glides: the settings and the state
    in locals through the block, as a hand-written loop keeps them. */
struct UpdownLoop
{
    // 1440 slots, or 30 ms. window has to stay declared ahead of inverseSize: members initialise
    // in that order, and the second reads the size of the first.
    UpdownLoop() : window ((size_t) std::lrint (sampleRate * 0.03)), inverseSize (1.0 / (double) window.size()) {}

    void operator() (Stereo& s) noexcept
    {
        // Capping the width at half the gap between the thresholds keeps the knees apart: min
        // (0.15, 0.2) = 0.15 gives h = 0.075, with knees from 0.025 to 0.175 and from 0.425 to
        // 0.575.
        const auto w = std::min (kn, (ht - lt) * 0.5f), h = w * 0.5f;

        const auto gainFor = [&] (float l)
        {
            const auto d = l - lt;

            // The strict comparison also keeps a width of zero away from the division. The
            // quadratic meets the straight line at the knee's lower end: both give 0.0625 at l =
            // 0.025.
            if (h > std::abs (d))
                return l - (d - h) * (d - h) * (1.0f / lr - 1.0f) / (2.0f * w);

            if (l < lt - h)
            {
                auto y = std::max (0.0f, d / lr + lt);

                // The line alone would still give 0.05 at l = 0; the blend takes the output down
                // to 0 with the level.
                if (constexpr auto r = 7.943282e-5f; l < r)
                    y = (1.0f - l / r) * l + (l / r) * y;

                return y;
            }

            const auto e = l - ht;

            if (h > std::abs (e))
                return l + (e + h) * (e + h) * (1.0f / hr - 1.0f) / (2.0f * w);

            return l > ht + h ? std::min (1.0f, e / hr + ht) : l;
        };

        auto* const slots = window.data();
        const auto size = window.size();
        auto p = position;
        auto total = sum, follower = envelope;
        auto gain = 0.0f;

        for (int i = 0; i < s.numSamples; ++i)
        {
            auto level = (double) std::max (std::abs (s.left[(size_t) i]), std::abs (s.right[(size_t) i]));
            const auto squared = level * level;
            // The oldest square leaves as the newest enters, so the window is never summed afresh.
            // The clamp stops rounding residue from turning the sum negative and the root into
            // NaN.
            total = std::max (0.0, total - slots[p] + squared);
            slots[p] = squared;

            if (++p == size)
                p = 0;

            level = std::sqrt (total * inverseSize);

            // A rise that ends below the low threshold is followed at once: from 0.02 to 0.05, the
            // gain drops from 3 to about 1.5 in one sample.
            if (level > follower && level < lt)
                follower = level;
            else
                follower = level + (level > follower ? attack : release) * (follower - level);

            const auto y = gainFor ((float) follower);
            // Silence would divide 0 by 0, so it gets a gain of 0. The limit acts on quiet levels:
            // 0.001 maps to 0.0505, and the gain of 50.5 becomes 24.
            gain = follower > 0.0 ? juce::jlimit (-24.0f, 24.0f, (float) (y / follower)) : 0.0f;
            s.left[(size_t) i] *= gain;
            s.right[(size_t) i] *= gain;
        }

        position = p;
        sum = total;
        envelope = follower;
        modulation = juce::jlimit (0.0f, 1.0f, gain);
        benchmark::DoNotOptimize (modulation);
    }

    std::vector<double> window;
    size_t position = 0;
    double inverseSize, sum = 0.0, envelope = 0.0, attack = coefficient (50.0), release = coefficient (50.0);
    float lt = 0.1f, lr = 2.0f, ht = 0.5f, hr = 4.0f, kn = 0.15f, modulation = 0.0f;
};

void updownComp (benchmark::State& state)
{
    // The node takes decibels where the loop holds linear values: -20 dB is 0.1 and -6.0206 dB is
    // 0.5. A change here needs the same change in UpdownLoop.
    compare<dynamics::updown_comp, UpdownLoop> (
        state, { { "LowThreshold", -20.0 }, { "LowRatio", 2.0 }, { "HighThreshold", -6.0206 }, { "HighRatio", 4.0 }, { "RMS", 1.0 } });
}

/** The cubic delay node, and JUCE's line of the same type processing the same blocks. */
void jdelayCubic (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    plyx::Types::PolyHandler handler (false);
    OpaqueNode node;
    node.create<jdsp::jdelay_base<jdsp::jdelay_cubic, 1>>();
    applySettings (node, { { "Limit", 100.0 }, { "DelayTime", 10.3 } });
    node.prepare ({ sampleRate, blockSize, 2, &handler });

    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd> line (1024);
    line.setMaximumDelayInSamples (4800);
    line.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
    // 494.4 samples, within the maximum of 4800 that matches the node's 100 ms limit; the fraction
    // gives the interpolation something to do.
    line.setDelay ((float) (10.3 * 0.001 * sampleRate));

    Stereo signal;
    double nodeTime = 0.0, peerTime = 0.0;
    int turn = 0;

    const auto runNode = [&] { node.process ({ signal.pointers, signal.numSamples }); };
    const auto runPeer = [&]
    {
        juce::dsp::AudioBlock<float> block (signal.pointers.data(), 2, (size_t) signal.numSamples);
        line.process (juce::dsp::ProcessContextReplacing<float> (block));
    };

    for (auto _ : state)
    {
        if (++turn % 2 == 0)
        {
            nodeTime += timeOf (runNode);
            peerTime += timeOf (runPeer);
        }
        else
        {
            peerTime += timeOf (runPeer);
            nodeTime += timeOf (runNode);
        }

        benchmark::DoNotOptimize (signal.left.data());
    }

    state.counters["block"] = nodeTime / peerTime;
}
} // namespace

BENCHMARK (simpleAr)->MinTime (1.0);
BENCHMARK (updownComp)->MinTime (1.0);
BENCHMARK (jdelayCubic)->MinTime (1.0);
