#include "core/services/log/DebugLogger.h"
#include "dsp/convolution/ImpulseShaping.h"
#include "modules/effects/ConvolutionEffect.h"
#include "modules/effects/EffectFixture.h"

namespace vexa::test
{
namespace
{
using ConvolutionEffectTests = EffectFixture;

TEST_F (ConvolutionEffectTests, AToneComesOutAsLoudAtEveryHostRate)
{
    // Half a second of decaying noise at 44.1 kHz, darker towards its end as a room's response is.
    auto impulse = makeNoise (2, 22050, 11, 0.1f);
    applyHighFrequencyDamping (impulse, 4000.0, 44100.0);
    applyExponentialFadeout (impulse, 0.001f);

    const auto getWetLevel = [&] (double rate)
    {
        auto effect = create<ConvolutionEffect> ("Convolution");
        effect->setAttribute (ConvolutionEffect::DryGain, -100.0f, juce::dontSendNotification);
        effect->setAttribute (ConvolutionEffect::WetGain, 0.0f, juce::dontSendNotification);
        effect->prepareToPlay (rate, blockSize);
        effect->getBuffer().loadFromEmbeddedData (impulse, 44100.0);

        const auto settled = juce::roundToInt (rate * 0.6), measured = juce::roundToInt (rate * 0.2);
        auto audio = makeSine (2, settled + measured, 1000.0, rate);
        audio.applyGain (0.5f);
        renderInBlocks (*effect, audio);
        return juce::Decibels::gainToDecibels (audio.getRMSLevel (1, settled, measured));
    };

    const auto atFileRate = getWetLevel (44100.0);
    EXPECT_GT (atFileRate, -30.0f);

    for (const auto rate : { 22050.0, 96000.0, 192000.0 })
        EXPECT_NEAR (getWetLevel (rate), atFileRate, 0.5f) << rate;
}
TEST_F (ConvolutionEffectTests, ARunningLogMeasuresItsRendering)
{
    auto& logger = controller.getDebugLogger();
    logger.startLogging();

    auto effect = create<ConvolutionEffect> ("Convolution");
    effect->prepareToPlay (sampleRate, 16);
    effect->getBuffer().loadFromEmbeddedData (makeNoise (2, 44100, 3, 0.1f), sampleRate);

    // A second in one call, where a block is 16 samples: far more than the tenth of a block that convolution may take.
    auto audio = makeNoise (2, 44100, 5, 0.5f);
    effect->applyEffect (audio, 0, audio.getNumSamples());

    logger.flush();
    const auto log = logger.getLogFile().loadFileAsString();
    EXPECT_TRUE (log.contains ("### PerformanceWarning")) << log;
    EXPECT_TRUE (log.contains ("ConvolutionRendering")) << log;
    logger.stopLogging();
}
} // namespace
} // namespace vexa::test
