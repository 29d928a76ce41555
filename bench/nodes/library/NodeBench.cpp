// Three signal nodes through OpaqueNode, against a hand-written loop of the same arithmetic in the same run: stereo
// blocks of 256 at 48 kHz. "block" is the node's time over the loop's, "frame" that of the node a frame at a time.

#include "dsp/SharedSineTable.h"
#include "nodes/library/core/FixDelay.h"
#include "nodes/library/core/Oscillator.h"
#include "nodes/library/math/OpNode.h"
#include "NodeComparison.h"

namespace
{
using namespace nodalis;
using namespace nodalis::bench;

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

void oscillator (benchmark::State& state) { compare<core::oscillator<1>, SineLoop> (state, { { "Frequency", 440.0 } }); }
void mul (benchmark::State& state) { compare<math::OpNode<math::Operations::mul, 1>, MulLoop> (state, { { "Value", 0.999 } }); }
void fixDelay (benchmark::State& state) { compare<core::fix_delay, DelayLoop> (state, { { "DelayTime", 10.0 } }); }
} // namespace

BENCHMARK (oscillator)->MinTime (1.0);
BENCHMARK (mul)->MinTime (1.0);
BENCHMARK (fixDelay)->MinTime (1.0);
