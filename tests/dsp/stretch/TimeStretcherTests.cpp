#include "dsp/stretch/time_stretcher.h"

#include <gtest/gtest.h>

#include <numeric>

namespace vexa
{
namespace
{
/** Copies what it can, and counts how often it forgets. */
struct CopyEngine final : timestretch_engine_base
{
    explicit CopyEngine (int& resetCounter) : resets (resetCounter) {}

    juce::Identifier getEngineId() const override { return "copy"; }

    void process (const float* const* inputs, int numIn, float* const* outputs, int numOut) override
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < numOut; ++i)
                outputs[channel][i] = i < numIn ? inputs[channel][i] : 0.0f;
    }

    void reset() override { ++resets; }
    void configure (int, double) override {}
    void setTransposeSemitones (double, double) override {}
    void setTransposeFactor (double, double) override {}
    void setOutputEnabled (bool) override {}
    double getLatency (double) const override { return 0.0; }

    int& resets;
};

/** Zero crossings per second of the second half of a signal. */
double frequencyOf (const std::vector<float>& signal, double sampleRate)
{
    int crossings = 0;
    const auto start = signal.size() / 2;

    for (auto i = start + 1; i < signal.size(); ++i)
        crossings += (signal[i - 1] < 0.0f) != (signal[i] < 0.0f);

    return crossings / 2.0 / ((double) (signal.size() - start) / sampleRate);
}

/** Feeds a 441 Hz sine through the stretcher in blocks; returns the left output. */
std::vector<float> stretchSine (time_stretcher& stretcher, double ratio, int numOutput)
{
    constexpr int outputBlock = 512;
    const auto inputBlock = juce::roundToInt (outputBlock * ratio);
    std::vector<float> input ((size_t) inputBlock), left (outputBlock), right (outputBlock), result;
    int phase = 0;

    while ((int) result.size() < numOutput)
    {
        for (auto& sample : input)
            sample = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 441.0 * phase++ / 44100.0);

        const float* inputs[2] { input.data(), input.data() };
        float* outputs[2] { left.data(), right.data() };
        stretcher.process (inputs, inputBlock, outputs, outputBlock);
        result.insert (result.end(), left.begin(), left.end());
    }

    return result;
}
} // namespace

TEST (TimeStretcher, ChoosesTheEngineByIdAndFallsBackToTheDefault)
{
    time_stretcher stretcher (false);
    EXPECT_FALSE (stretcher.isEnabled());

    stretcher.setEnabled (true, "nobody");
    EXPECT_EQ (stretcher.getEngineId(), juce::Identifier ("signalsmith"));

    int resets = 0;
    stretcher.addEngineFactory ([&] (const juce::Identifier& id) -> std::unique_ptr<timestretch_engine_base> {
        return id == juce::Identifier ("copy") ? std::make_unique<CopyEngine> (resets) : nullptr;
    });

    stretcher.setEnabled (true, "copy");
    EXPECT_EQ (stretcher.getEngineId(), juce::Identifier ("copy"));
    EXPECT_EQ (resets, 1);

    // The same id again keeps the engine as it is; an unknown one keeps the engine there is.
    stretcher.setEnabled (true, "copy");
    EXPECT_EQ (resets, 1);
    stretcher.setEnabled (true, "nobody");
    EXPECT_EQ (stretcher.getEngineId(), juce::Identifier ("copy"));

    stretcher.setEnabled (false);
    EXPECT_FALSE (stretcher.isEnabled());
}

TEST (TimeStretcher, TheResampleStageWritesTheOutputCountOverTheRatio)
{
    int resets = 0;
    time_stretcher stretcher (false);
    stretcher.addEngineFactory ([&] (const juce::Identifier&) -> std::unique_ptr<timestretch_engine_base> {
        return std::make_unique<CopyEngine> (resets);
    });
    stretcher.prepare (2, 44100.0);
    stretcher.setEnabled (true, "copy");

    std::vector<float> input (512), memory (2 * 512), left (512, -1.0f), right (512, -1.0f);
    std::iota (input.begin(), input.end(), 0.0f);
    stretcher.setResampleStage (2.0, memory.data(), (int) memory.size());

    const float* inputs[2] { input.data(), input.data() };
    float* outputs[2] { left.data(), right.data() };
    stretcher.process (inputs, 512, outputs, 512);

    EXPECT_EQ (left[0], 0.0f);
    EXPECT_EQ (left[255], 510.0f);
    EXPECT_EQ (left[256], -1.0f) << "only 256 samples reach the outputs";
}

TEST (TimeStretcher, TheBuiltInEngineStretchesWithoutChangingThePitchAndTransposesWithoutChangingTheSpeed)
{
    time_stretcher stretcher (true);
    stretcher.prepare (2, 44100.0);

    // Half as many input samples as output samples: twice as long, at the same pitch.
    const auto slower = stretchSine (stretcher, 0.5, 44100);
    EXPECT_NEAR (frequencyOf (slower, 44100.0), 441.0, 441.0 * 0.05);

    stretcher.reset();
    stretcher.setTransposeSemitones (12.0, 0.0);
    const auto higher = stretchSine (stretcher, 1.0, 44100);
    EXPECT_NEAR (frequencyOf (higher, 44100.0), 882.0, 882.0 * 0.05);
}

TEST (TimeStretcher, PrimingFeedsTheLatencyInChunksAndLeavesTheOutputOn)
{
    time_stretcher stretcher (true);
    stretcher.prepare (2, 44100.0);

    std::vector<float> input (16384, 0.25f);
    const float* inputs[2] { input.data(), input.data() };
    const auto used = stretcher.prime (inputs, 1.0);
    EXPECT_EQ (used, (double) juce::roundToInt (stretcher.getLatency (1.0)));

    const auto afterwards = stretchSine (stretcher, 1.0, 8192);
    EXPECT_GT (*std::max_element (afterwards.begin(), afterwards.end()), 0.1f);
}
} // namespace vexa
