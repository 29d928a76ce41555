/*
 * Feeds constants, sines and impulses through the two shapers and compares single samples or peaks
 * with values worked out beforehand. Gain, mix and dry delay carry state from block to block, so
 * tests that render whole signals let the ramps settle before they measure. The polyphonic shaper
 * is driven by voice instead: start, pre-render, then render.
 */
#include "core/processors/effects/VoiceEffectProcessor.h"
#include "modules/effects/EffectFixture.h"
#include "modules/effects/PolyshapeFX.h"
#include "modules/effects/ShapeFX.h"
#include "modules/effects/Shapers.h"

namespace vexa::test
{
namespace
{
using ShaperTests = EffectFixture;

TEST_F (ShaperTests, AutogainKeepsTheLinearModeAtTheInputLevel)
{
    auto shaper = create<ShapeFX> ("ShapeFX");
    shaper->setAttribute (ShapeFX::Gain, 12.0f, juce::dontSendNotification);
    shaper->setAttribute (ShapeFX::LimitInput, 0.0f, juce::dontSendNotification);
    EXPECT_NEAR (shaper->getAutogainValue(), juce::Decibels::decibelsToGain (-12.0f), 1.0e-5f);

    // The 12 dB make 0.995 of 0.25, still below full scale, and the compensation of 0.251 brings
    // it back to 0.25. Measuring the second half alone leaves out whatever the start of the signal
    // ramps through.
    auto buffer = makeSine (2, 44100, 1000.0, sampleRate);
    buffer.applyGain (0.25f);
    renderInBlocks (*shaper, buffer);
    EXPECT_NEAR (buffer.getMagnitude (0, 22050, 22050), 0.25f, 2.0e-3f);

    // At -100 dB the sum is 0, and the compensation silences the wet path instead of dividing by it.
    shaper->setAttribute (ShapeFX::Gain, -100.0f, juce::dontSendNotification);
    EXPECT_EQ (shaper->getAutogainValue(), 0.0f);
}

TEST_F (ShaperTests, DelaysTheDryPathByTheOversampling)
{
    auto shaper = create<ShapeFX> ("ShapeFX");
    shaper->setAttribute (ShapeFX::Oversampling, 4.0f, juce::dontSendNotification);
    shaper->setAttribute (ShapeFX::Mix, 0.0f, juce::dontSendNotification);

    // After the 40 ms of the mix ramps.
    auto buffer = makeConstant (2, 6 * blockSize, 0.0f);
    buffer.setSample (0, 4 * blockSize, 1.0f);
    renderInBlocks (*shaper, buffer);

    // With the mix at 0 the dry path alone is heard. A peak of exactly 1 means a delay by whole
    // samples, as interpolation would spread the impulse.
    const auto peak = std::max_element (buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples());
    EXPECT_EQ (*peak, 1.0f);
    EXPECT_GT (peak - buffer.getReadPointer (0), 4 * blockSize);
}

TEST_F (ShaperTests, CrossfadesTheDryPathWhenTheOversamplingLatencyChanges)
{
    auto shaper = create<ShapeFX> ("ShapeFX");
    shaper->setAttribute (ShapeFX::Mix, 0.0f, juce::dontSendNotification);
    // Lets the change to a fully dry mix ramp out first, so that the fade below is the only thing
    // that moves.
    auto settle = makeConstant (2, 4 * blockSize, 0.0f);
    renderInBlocks (*shaper, settle);

    // The latency, as a settled line delays an impulse by it.
    auto reference = create<ShapeFX> ("ShapeFX");
    reference->setAttribute (ShapeFX::Oversampling, 4.0f, juce::dontSendNotification);
    reference->setAttribute (ShapeFX::Mix, 0.0f, juce::dontSendNotification);
    auto measured = makeConstant (2, 6 * blockSize, 0.0f);
    measured.setSample (0, 4 * blockSize, 1.0f);
    renderInBlocks (*reference, measured);
    // The search starts at the impulse, so the distance to the peak is the latency itself. At 0
    // the two delays below would fall on the same sample and prove nothing.
    const auto* start = measured.getReadPointer (0) + 4 * blockSize;
    const auto latency = (int) (std::max_element (start, start + 2 * blockSize) - start);
    ASSERT_GT (latency, 0);

    shaper->setAttribute (ShapeFX::Oversampling, 4.0f, juce::dontSendNotification);

    // Half-way through the 1024-sample fade an impulse is heard at both the old and the new delay.
    auto buffer = makeConstant (2, 4 * blockSize, 0.0f);
    buffer.setSample (0, 512, 1.0f);
    renderInBlocks (*shaper, buffer);
    // The old path has no delay and weighs 1 - 512 / 1024 = 0.5 here. The new one is heard later
    // by the latency, when the fade has gone on: a latency of 64 would give 576 / 1024 = 0.5625.
    EXPECT_NEAR (buffer.getSample (0, 512), 0.5f, 0.01f);
    EXPECT_NEAR (buffer.getSample (0, 512 + latency), (512.0f + (float) latency) / 1024.0f, 0.01f);
}

TEST_F (ShaperTests, RestoresAMissingFactorAsNoOversampling)
{
    auto shaper = create<ShapeFX> ("ShapeFX");
    auto state = shaper->exportAsValueTree();
    state.removeProperty ("Oversampling", nullptr);
    shaper->restoreFromValueTree (state);
    EXPECT_EQ (shaper->getAttribute (ShapeFX::Oversampling), 1.0f);

    // Too large a factor is held to the greatest one, 16, and not refused.
    shaper->setAttribute (ShapeFX::Oversampling, 100.0f, juce::dontSendNotification);
    EXPECT_EQ (shaper->getAttribute (ShapeFX::Oversampling), 16.0f);
}

TEST_F (ShaperTests, RefreshesItsDisplayAfterEachChange)
{
    auto shaper = create<ShapeFX> ("ShapeFX");
    // Fetches the table anew on each call, so every check sees the display as it is after the last
    // change. Entry 384 stands for an input of 0.5, as the linear mode shows.
    const auto valueAt = [&] (size_t i) { return shaper->getWaveformTableValues (0).values[i]; };

    EXPECT_NEAR (valueAt (384), 0.5f, 1.0e-6f);
    shaper->setAttribute (ShapeFX::Mode, (float) shapers::Tanh, juce::dontSendNotification);
    EXPECT_NEAR (valueAt (384), std::tanh (0.5f), 1.0e-6f);
    shaper->setAttribute (ShapeFX::Gain, 6.0f, juce::dontSendNotification);
    // The gain comes before the curve: 0.5 times 1.995 is 0.998, and the tanh of that is about
    // 0.76.
    EXPECT_NEAR (valueAt (384), std::tanh (0.5f * juce::Decibels::decibelsToGain (6.0f)), 1.0e-5f);
}

TEST_F (ShaperTests, PolyshapeDoublesAndCompensatesOutsideTheSineModes)
{
    auto shaper = create<PolyshapeFX> ("PolyshapeFX", 4);
    shaper->startVoice (1, VexaEvent (VexaEvent::Type::NoteOn, 60, 100));

    auto buffer = makeConstant (2, 64, 0.25f);
    shaper->preRenderCallback (0, 64);
    shaper->renderVoice (1, buffer, 0, 64);
    // Twice 0.25 over 1.03162 is about 0.4847.
    EXPECT_NEAR (buffer.getSample (0, 63), 2.0f * 0.25f / 1.03162f, 1.0e-5f);

    // A voice beyond the table leaves the buffer alone.
    auto untouched = makeConstant (2, 64, 0.25f);
    shaper->applyEffect (maxNumVoices, untouched, 0, 64);
    EXPECT_EQ (untouched.getSample (0, 10), 0.25f);

    // With oversampling, a voice for which no oversampler was made passes the shaper by.
    shaper->setAttribute (PolyshapeFX::Oversampling, 1.0f, juce::dontSendNotification);
    shaper->setAttribute (PolyshapeFX::Mode, (float) shapers::Atan, juce::dontSendNotification);
    auto beyond = makeConstant (2, 64, 0.25f);
    // The effect was made for 4 voices, so index 6 has no oversampler. The result is the same
    // 0.4847 although Atan is chosen: doubling and compensation still apply, and the curve alone
    // is left out.
    shaper->applyEffect (6, beyond, 0, 64);
    EXPECT_NEAR (beyond.getSample (0, 63), 2.0f * 0.25f / 1.03162f, 1.0e-5f);

    // Unused entries keep their place in the list: without entry 3 the name at 33 would move to
    // 32.
    EXPECT_EQ (shapers::getModeNames (shapers::Family::voice)[3], "unused");
    EXPECT_EQ (shapers::getModeNames (shapers::Family::voice)[33], "Asymetrical Curve");
}

TEST_F (ShaperTests, PolyshapeSavesItsBias)
{
    auto shaper = create<PolyshapeFX> ("PolyshapeFX", 4);
    shaper->setAttribute (PolyshapeFX::Bias, 0.25f, juce::dontSendNotification);
    auto state = shaper->exportAsValueTree();
    EXPECT_EQ ((float) state["Bias"], 0.25f);

    auto restored = create<PolyshapeFX> ("PolyshapeFX", 4);
    restored->setAttribute (PolyshapeFX::Bias, 0.5f, juce::dontSendNotification);
    // Without the property the present 0.5 stays, so a state that lacks the bias does not reset
    // it.
    state.removeProperty ("Bias", nullptr);
    restored->restoreFromValueTree (state);
    EXPECT_EQ (restored->getAttribute (PolyshapeFX::Bias), 0.5f);
}
} // namespace
} // namespace vexa::test
