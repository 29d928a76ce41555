/*
 * Renders a convolution effect made by the fixture and checks its sound, its attributes and its
 * performance warning. An impulse goes into the effect's buffer together with its own sample rate,
 * the attributes mute the dry path where only the convolved signal is to be heard, and audio then
 * runs through in blocks. The rate test prepares the effect anew before it loads, as the fixture
 * has already prepared it at 44.1 kHz. The logging test gives the logger a clock whose readings
 * advance by a set step, kept in atomics at namespace scope, so its verdicts don't depend on the
 * speed of the machine.
 */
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

    // Gives the level in dB of a 1 kHz tone after the wet path alone. The impulse lasts 0.5 s, so
    // the first 0.6 s are left out and the window holds the full response. At 44.1 kHz that skips
    // 26460 samples and measures 8820, which are 200 whole periods, so the phase of the tone
    // doesn't sway the RMS.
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
    // An effect that stayed silent at every rate would pass the comparison below, as the levels
    // would all be equal. This bound rules that out.
    EXPECT_GT (atFileRate, -30.0f);

    // These rates lie below and above the file's own, so the impulse doesn't fit any of them as it
    // stands. 0.5 dB allows about 6 % in amplitude.
    for (const auto rate : { 22050.0, 96000.0, 192000.0 })
        EXPECT_NEAR (getWetLevel (rate), atFileRate, 0.5f) << rate;
}

TEST_F (ConvolutionEffectTests, ANewFileIsMadeIntoConvolversAtOnceAndHeardFromTheNextBlock)
{
    auto effect = create<ConvolutionEffect> ("Convolution");
    effect->setAttribute (ConvolutionEffect::DryGain, -100.0f, juce::dontSendNotification);
    effect->setAttribute (ConvolutionEffect::WetGain, 0.0f, juce::dontSendNotification);

    // A held input gives half the height of a unit impulse.
    const auto play = [&] (int numBlocks)
    {
        // Both channels hold 1 throughout, so a change in the output can come only from the
        // effect.
        auto audio = makeConstant (2, numBlocks * blockSize, 1.0f);

        for (int block = 0; block < numBlocks; ++block)
            effect->applyEffect (audio, block * blockSize, blockSize);

        return audio;
    };
    const auto loadUnitImpulse = [&] (float height) { effect->getBuffer().loadFromEmbeddedData (makeConstant (2, 1, height), sampleRate); };

    // Where nothing has played yet, all there is to hear is the wet gain coming up from 0.
    loadUnitImpulse (2.0f);
    // Half of the height 2 is 1. The very last of the 2048 samples is read, when the gain has had
    // the longest time to rise.
    EXPECT_NEAR (play (4).getSample (0, 4 * blockSize - 1), 1.0f, 1.0e-5f);

    loadUnitImpulse (6.0f);
    EXPECT_FALSE (effect->isReloading()) << "nothing is left to the loader";

    // The next block starts the crossfade of the input from the old impulse to the new, a step of the difference in each
    // of its samples.
    constexpr int crossfade = 882;
    const auto output = play (4);
    EXPECT_NEAR (output.getSample (0, 0), 1.0f, 1.0e-5f);
    // The level goes from 1 to 3, so one step is 2 / 882, about 0.00227. The tolerance is far
    // smaller than a step, so a fade that starts a sample early or late fails.
    EXPECT_NEAR (output.getSample (0, 1), 1.0f + 2.0f / crossfade, 1.0e-5f);
    // Sample 982 lies in the second block of 512, so the fade has to carry on across a block's
    // border to arrive here.
    EXPECT_NEAR (output.getSample (0, crossfade + 100), 3.0f, 1.0e-5f);
    EXPECT_NEAR (output.getSample (1, 4 * blockSize - 1), 3.0f, 1.0e-5f);
}

TEST_F (ConvolutionEffectTests, TurnedOffWithItsDryPathGivesSilenceAtEveryLevel)
{
    // Noise at -110 dB peak, under the chain's threshold of silence, for 1.5 s, with both gains at -100 dB: once the wet
    // gain has glided down, nothing is heard, as the chain never skips the effect and passes a quiet input on.
    auto effect = create<ConvolutionEffect> ("Convolution");
    effect->getBuffer().loadFromEmbeddedData (makeNoise (2, 4410, 12, 0.1f), 44100.0);
    effect->setAttribute (ConvolutionEffect::DryGain, -100.0f, juce::dontSendNotification);
    effect->setAttribute (ConvolutionEffect::WetGain, -100.0f, juce::dontSendNotification);

    auto audio = makeNoise (2, 3 * 22050, 13, 3.16e-6f);
    renderInBlocks (*effect, audio);
    // The first 2048 samples are left to the glide. After them the comparison is with exactly 0,
    // since a tiny remainder of the input would slip through a tolerance.
    EXPECT_EQ (audio.getMagnitude (4 * blockSize, audio.getNumSamples() - 4 * blockSize), 0.0f);
}

TEST_F (ConvolutionEffectTests, ReadsAndPassesOnItsAttributesAsTheyAreStated)
{
    using Effect = ConvolutionEffect;
    // Makes a change that sets the pairs in the order given. An attribute may occur twice, as in
    // the FFT type's case, where 2 must survive the 5 that follows. The values are captured by
    // copy because the returned function outlives this call.
    const auto setting = [] (std::vector<std::pair<int, float>> values)
    {
        return [values] (Effect& effect)
        {
            for (const auto& [index, value] : values)
                effect.setAttribute (index, value, juce::dontSendNotification);
        };
    };
    const auto dryGain = [] (const Effect& effect) { return (double) effect.getDryGain(); };
    const auto fftType = [] (const Effect& effect) { return (double) effect.getFFTType(); };
    const auto hiCut = [] (const Effect& effect) { return effect.getHiCut(); };

    const struct
    {
        const char* what;
        std::function<void (Effect&)> change;
        int index;
        float reads;
        // Reads what the effect works with, as opposed to what the attribute reports. Null where
        // only the attribute is checked, and the expected value is then ignored.
        std::function<double (const Effect&)> engineValue;
        double expected;
    } cases[] = {
        { "-100 dB mutes the dry path", setting ({ { Effect::DryGain, -100.0f } }), Effect::DryGain, -100.0f, dryGain, 0.0 },
        { "-99 dB is a dry gain", setting ({ { Effect::DryGain, -99.0f } }), Effect::DryGain, -99.0f, dryGain, 0.0000112 },
        { "the impulse length always reads 1", setting ({ { Effect::ImpulseLength, 0.0f }, { Effect::ImpulseLength, 4096.0f } }),
          Effect::ImpulseLength, 1.0f, nullptr, 0.0 },
        { "FFT type 5 leaves the kind", setting ({ { Effect::FFTType, 2.0f }, { Effect::FFTType, 5.0f } }), Effect::FFTType, 2.0f, fftType,
          2.0 },
        { "a restore without a high cut gives 0 Hz",
          [] (Effect& effect)
          {
              // The effect is restored from its own state, so a restore that skipped the missing
              // property would leave these 8000 Hz standing and fail.
              effect.setAttribute (Effect::HiCut, 8000.0f, juce::dontSendNotification);
              auto tree = effect.exportAsValueTree();
              tree.removeProperty ("VxCut", nullptr);
              effect.restoreFromValueTree (tree);
          },
          Effect::HiCut, 0.0f, hiCut, 0.0 },
        { "the background thread reads as set while rendering offline, which gives the convolvers none",
          [] (Effect& effect)
          {
              effect.setAttribute (Effect::UseBackgroundThread, 1.0f, juce::dontSendNotification);
              effect.nonRealtimeModeChanged (true);
          },
          Effect::UseBackgroundThread, 1.0f, nullptr, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto effect = create<Effect> ("Convolution");
        c.change (*effect);
        EXPECT_NEAR (effect->getAttribute (c.index), c.reads, 1.0e-4f);

        if (c.engineValue != nullptr)
        {
            // The tolerance must stay well below 0.0000112, the gain of -99 dB, or a muted dry
            // path would pass for it.
            EXPECT_NEAR (c.engineValue (*effect), c.expected, 1.0e-7);
        }
    }
}

/** Each reading is so much later than the one before. */
std::atomic<double> clockStepMs { 0.0 }, clockNowMs { 0.0 };

// Returns the time before the step is added, so two readings in a row lie exactly one step apart.
// The state is global because a plain function can't capture any.
double readSteppingClock() noexcept { return clockNowMs.fetch_add (clockStepMs); }

TEST_F (ConvolutionEffectTests, ARunningLogMeasuresItsRendering)
{
    auto& logger = controller.getDebugLogger();
    logger.setClock (readSteppingClock);

    auto effect = create<ConvolutionEffect> ("Convolution");
    effect->prepareToPlay (sampleRate, 16);
    effect->getBuffer().loadFromEmbeddedData (makeNoise (2, 4410, 3, 0.1f), sampleRate);

    // Convolution may take a tenth of a block before it warns.
    const auto limitMs = 0.1 * 16.0 * 1000.0 / sampleRate;

    // The limit is 1.6 samples, about 0.0363 ms, and the steps are 0, 0.0327 and 0.0399 ms. The
    // case that warns comes last, so its warning can't turn up in the log of a case that expects
    // none.
    for (const auto& [renderingMs, warns] : { std::pair { 0.0, false }, { 0.9 * limitMs, false }, { 1.1 * limitMs, true } })
    {
        logger.startLogging();
        clockStepMs = renderingMs;

        auto audio = makeNoise (2, 16, 5, 0.5f);
        effect->applyEffect (audio, 0, audio.getNumSamples());

        logger.flush();
        const auto log = logger.getLogFile().loadFileAsString();
        EXPECT_EQ (log.contains ("### PerformanceWarning"), warns) << renderingMs << log;
        EXPECT_EQ (log.contains ("ConvolutionRendering"), warns) << renderingMs;
        logger.stopLogging();
    }
}
} // namespace
} // namespace vexa::test
