/*
 * Feeds constants, impulses and silence through a gain effect and reads back single samples whose
 * values can be worked out by hand. Changes of gain and delay glide to their targets, so a test
 * either renders past the glide or measures the glide itself. Sample positions rest on a rate of
 * 44100 Hz, where 50 ms is 2205 samples and 10 ms is 441. Further tests cover saved state, delay
 * modulation and the text shown for modulation values.
 */
#include "core/processors/modulators/ModulatorChain.h"
#include "core/support/TestModules.h"
#include "modules/effects/EffectFixture.h"
#include "modules/effects/GainEffect.h"

namespace vexa::test
{
namespace
{
using GainEffectTests = EffectFixture;

struct GainCase
{
    int attribute;
    float value;
    float left, right; ///< the last samples for an input of 1 on the left and 0.5 on the right
};

TEST_F (GainEffectTests, ShapesTheSignalAsItsAttributesSay)
{
    constexpr auto sqrt2 = std::numbers::sqrt2_v<float>;
    // A gain of -6 dB is 10^(-6/20) = 0.501187, and -100 dB counts as silence. Width works on the
    // middle (1 + 0.5) / 2 = 0.75 and the side 0.25: at 0 both channels are 0.75, and at 200 the
    // side doubles to give 1.25 and 0.25. Balance lifts the favoured channel by up to sqrt(2) and
    // mutes the other, and -250 is held to -100.
    const GainCase cases[] {
        { vexa::GainEffect::Gain, -6.0f, 0.501187f, 0.250594f },   { vexa::GainEffect::Gain, -100.0f, 0.0f, 0.0f },
        { vexa::GainEffect::Width, 0.0f, 0.75f, 0.75f },           { vexa::GainEffect::Width, 200.0f, 1.25f, 0.25f },
        { vexa::GainEffect::Balance, 100.0f, 0.0f, 0.5f * sqrt2 }, { vexa::GainEffect::Balance, -250.0f, sqrt2, 0.0f },
        { vexa::GainEffect::InvertPolarity, 1.0f, -1.0f, -0.5f },
    };

    for (const auto& c : cases)
    {
        // Each case gets a new effect, so no attribute carries over from the case before.
        auto effect = create<vexa::GainEffect> ("SimpleGain");
        effect->setAttribute (c.attribute, c.value, juce::dontSendNotification);

        // Three seconds carry the signal well past the smoothing, and only the last sample is
        // compared.
        auto buffer = makeConstant (2, 44100 * 3, 1.0f);
        buffer.applyGain (1, 0, buffer.getNumSamples(), 0.5f);
        renderInBlocks (*effect, buffer);

        SCOPED_TRACE (effect->getIdentifierForParameterIndex (c.attribute).toString() + " " + juce::String (c.value));
        EXPECT_NEAR (buffer.getSample (0, buffer.getNumSamples() - 1), c.left, 1.0e-3f);
        EXPECT_NEAR (buffer.getSample (1, buffer.getNumSamples() - 1), c.right, 1.0e-3f);
    }
}

TEST_F (GainEffectTests, RampsTheGainOver50Milliseconds)
{
    auto effect = create<vexa::GainEffect> ("SimpleGain");
    effect->setAttribute (vexa::GainEffect::Gain, -100.0f, juce::dontSendNotification);
    EXPECT_EQ (effect->getAttribute (vexa::GainEffect::Gain), -100.0f);

    auto buffer = makeConstant (2, 4410, 1.0f);
    renderInBlocks (*effect, buffer);

    // Each sample takes the gain after its step: the first is already a step down, the last of the 2205 is the target.
    EXPECT_NEAR (buffer.getSample (0, 0), 1.0f - 1.0f / 2205.0f, 1.0e-6f);
    // Sample i has the gain 1 - (i + 1) / 2205, so sample 1102 is at 1 - 1103 / 2205, just under
    // one half.
    EXPECT_NEAR (buffer.getSample (0, 1102), 0.5f, 0.01f);
    // The target is exactly zero, as -100 dB is treated as silence and not as a factor of 0.00001.
    EXPECT_EQ (buffer.getSample (0, 2204), 0.0f);
    EXPECT_EQ (buffer.getSample (0, 2205), 0.0f);
}

TEST_F (GainEffectTests, DelaysBothChannelsAndReturnsWhenTheModulationDoes)
{
    auto effect = create<vexa::GainEffect> ("SimpleGain");
    effect->setAttribute (vexa::GainEffect::Delay, 10.0f, juce::dontSendNotification);

    // The first block fades to the new delay; the impulse comes after it.
    auto silence = makeConstant (2, blockSize, 0.0f);
    renderInBlocks (*effect, silence);

    auto buffer = makeImpulse (2, 2048);
    renderInBlocks (*effect, buffer);

    for (int channel = 0; channel < 2; ++channel)
    {
        EXPECT_EQ (buffer.getSample (channel, 0), 0.0f);
        // At 44100 Hz, 10 ms is a whole 441 samples, so the impulse comes out undivided and the
        // comparison can be exact.
        EXPECT_EQ (buffer.getSample (channel, 441), 1.0f);
    }

    EXPECT_EQ (effect->getAttribute (vexa::GainEffect::Delay), 10.0f);
}

TEST_F (GainEffectTests, FollowsItsDelayModulationAndReturnsToTheAttributesDelay)
{
    controller.getModuleRegistry().add<SteadyModulator> ("LFO");
    auto effect = create<vexa::GainEffect> ("SimpleGain");
    auto& chain = dynamic_cast<ModulatorChain&> (*effect->getChildProcessor (vexa::GainEffect::DelayChain));
    auto& modulator = addModule<SteadyModulator> (chain, "LFO", "Delay");
    modulator.value = 0.5f;
    // Preparing comes after the modulator is added, so that the chain is prepared with the
    // modulator in it.
    effect->prepareToPlay (sampleRate, blockSize);
    effect->setAttribute (vexa::GainEffect::Delay, 10.0f, juce::dontSendNotification);

    /** Where an impulse comes out, after a block of silence through which the delay fades to its new time. */
    const auto impulseComesAt = [&]
    {
        auto silence = makeConstant (2, blockSize, 0.0f);
        renderInBlocks (*effect, silence);

        auto buffer = makeImpulse (2, 2048);
        renderInBlocks (*effect, buffer);
        const auto* left = buffer.getReadPointer (0);
        // A delay between two samples spreads the impulse over both. The larger one marks its
        // place, and max_element takes the earlier if they are equal.
        return (int) (std::max_element (left, left + buffer.getNumSamples()) - left);
    };

    // Half of 441 samples lies between two of them.
    const auto halved = impulseComesAt();
    EXPECT_GE (halved, 220);
    EXPECT_LE (halved, 221);

    // Full modulation leaves the attribute's delay as it is, and the attribute itself reads 10 ms
    // throughout, since modulation does not write to it.
    modulator.value = 1.0f;
    EXPECT_EQ (impulseComesAt(), 441);
    EXPECT_EQ (effect->getAttribute (vexa::GainEffect::Delay), 10.0f);
}

TEST_F (GainEffectTests, RestoresWhatItSaved)
{
    auto effect = create<vexa::GainEffect> ("SimpleGain");
    // The five values all differ, so two attributes swapped in saving or restoring would show.
    const float values[] { -12.0f, 25.0f, 50.0f, -30.0f, 1.0f };

    for (int i = 0; i < 5; ++i)
        effect->setAttribute (i, values[i], juce::dontSendNotification);

    auto restored = create<vexa::GainEffect> ("SimpleGain");
    restored->restoreFromValueTree (effect->exportAsValueTree());

    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (restored->getAttribute (i), values[i], 1.0e-4f) << i;

    EXPECT_EQ (restored->getNumChildProcessors(), 4);
    EXPECT_EQ (restored->getChildProcessor (3)->getId(), "Pan Modulation");
}

TEST_F (GainEffectTests, ShowsItsModulationInItsOwnUnits)
{
    auto effect = create<vexa::GainEffect> ("SimpleGain");
    effect->setAttribute (vexa::GainEffect::Gain, -6.0f, juce::dontSendNotification);
    effect->setAttribute (vexa::GainEffect::Balance, -40.0f, juce::dontSendNotification);

    // The converters are kept by value, so they can still be called after the effect is gone.
    const auto gainText = dynamic_cast<ModulatorChain&> (*effect->getChildProcessor (vexa::GainEffect::GainChain)).getTableValueConverter();
    const auto panText =
        dynamic_cast<ModulatorChain&> (*effect->getChildProcessor (vexa::GainEffect::BalanceChain)).getTableValueConverter();
    // Half the gain is about 6.02 dB down, so -6 dB becomes -12.0 dB; half of a balance of -40 is
    // 20 to the left.
    EXPECT_EQ (gainText (0.5f), "-12.0 dB");
    EXPECT_EQ (panText (0.5f), "20 L");

    effect.reset();
    // Once the effect is destroyed the converter has no gain to start from, so it falls back to a
    // plain percentage.
    EXPECT_EQ (gainText (0.5f), "50%");
}
} // namespace
} // namespace vexa::test
