#include "dsp/Oscillator.h"

#include <gtest/gtest.h>

namespace vexa
{
namespace
{
struct Expected
{
    double t, saw, square, triangle;
};

/** Ten samples of each band-limited waveform, from 0 and a step of 0.3 of a period: the corrections reach 0.3 (the
    increment without the ratio) into each edge, and with a ratio of 2 half as far. Worked out from the waveforms'
    formulas, not from this code.
*/
void expectWaveforms (double delta, double ratio, const std::array<Expected, 10>& expected)
{
    OscillatorState saw, square, triangle;

    for (auto* s : { &saw, &square, &triangle })
    {
        s->delta = delta;
        s->ratio = ratio;
    }

    for (const auto& e : expected)
    {
        EXPECT_NEAR (waveform::tickSaw (saw), e.saw, 1.0e-4) << "saw at " << e.t << ", ratio " << ratio;
        EXPECT_NEAR (waveform::tickSquare (square), e.square, 1.0e-4) << "square at " << e.t << ", ratio " << ratio;
        EXPECT_NEAR (waveform::tickTriangle (triangle), e.triangle, 1.0e-4) << "triangle at " << e.t << ", ratio " << ratio;
    }
}
} // namespace

TEST (Waveforms, SawSquareAndTriangleAreCorrectedNearTheirEdgesByTheIncrementAlone)
{
    expectWaveforms (614.4, 1.0,
                     { { { 0.0, 0.0, 0.0, 0.0 },
                         { 0.3, -0.4, 0.88889, 0.56852 },
                         { 0.6, 0.2, -0.55556, -0.35 },
                         { 0.9, 0.35556, -0.55556, -0.35 },
                         { 0.2, -0.48889, 0.88889, 0.56852 },
                         { 0.5, 0.0, 0.0, 0.0 },
                         { 0.8, 0.48889, -0.88889, -0.56852 },
                         { 0.1, -0.35556, 0.55556, 0.35 },
                         { 0.4, -0.2, 0.55556, 0.35 },
                         { 0.7, 0.4, -0.88889, -0.56852 } } });

    expectWaveforms (307.2, 2.0,
                     { { { 0.0, 0.0, 0.0, 0.0 },
                         { 0.3, -0.4, 1.0, 0.74074 },
                         { 0.6, 0.2, -0.88889, -0.4 },
                         { 0.9, 0.68889, -0.88889, -0.4 },
                         { 0.2, -0.6, 1.0, 0.74074 },
                         { 0.5, 0.0, 0.0, 0.0 },
                         { 0.8, 0.6, -1.0, -0.74074 },
                         { 0.1, -0.68889, 0.88889, 0.4 },
                         { 0.4, -0.2, 0.88889, 0.4 },
                         { 0.7, 0.4, -1.0, -0.74074 } } });
}
} // namespace vexa
