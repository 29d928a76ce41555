#include "core/processors/modulators/ModulatorChain.h"
#include "core/support/TestModules.h"
#include "modules/effects/EffectFixture.h"
#include "modules/effects/FilterBank.h"
#include "modules/effects/PolyFilterEffect.h"

namespace vexa::test
{
namespace
{
struct PolyFilterEffectTests : EffectFixture
{
    PolyFilterEffectTests()
    {
        controller.getModuleRegistry().add<SteadyModulator> ("LFO");
        controller.getModuleRegistry().add<GateEnvelope> ("SimpleEnvelope");
    }

    ModulatorChain& chainOf (int index) { return dynamic_cast<ModulatorChain&> (*filter->getChildProcessor (index)); }

    /** One block as a synth renders it: the chains, the voice, and then the pass over the mixed buffer. */
    void renderBlock (juce::AudioSampleBuffer& mixed, bool withVoice)
    {
        const auto length = mixed.getNumSamples();
        filter->preRenderCallback (0, length);

        if (withVoice)
        {
            auto voice = makeConstant (2, length, 0.0f);
            filter->renderVoice (0, voice, 0, length);
        }

        filter->renderAllChains (mixed, 0, length);
    }

    static float rms (const juce::AudioSampleBuffer& buffer) { return buffer.getRMSLevel (0, 0, buffer.getNumSamples()); }

    std::unique_ptr<PolyFilterEffect> filter = create<PolyFilterEffect> ("PolyphonicFilter", 8);
};

TEST_F (PolyFilterEffectTests, TurnsPolyphonicWithAnEnvelopeAndGivesTheVoicesTheCurrentAttributes)
{
    addModule<SteadyModulator> (chainOf (PolyFilterEffect::FrequencyChain), "LFO", "Steady").value = 1.0f;
    EXPECT_FALSE (filter->isPolyphonic());

    // Set while only the summed voices are filtered.
    filter->setAttribute (PolyFilterEffect::Frequency, 200.0f, juce::dontSendNotification);
    filter->setAttribute (PolyFilterEffect::Mode, (float) FilterBank::Mode::LowPass, juce::dontSendNotification);

    auto& envelope = addModule<GateEnvelope> (chainOf (PolyFilterEffect::GainChain), "SimpleEnvelope", "Envelope");
    EXPECT_TRUE (filter->isPolyphonic());
    filter->prepareToPlay (sampleRate, blockSize);

    filter->startVoice (0, VexaEvent (VexaEvent::Type::NoteOn, 60, 100));
    auto voice = makeNoise (2, blockSize, 7, 0.5f);
    const auto input = rms (voice);
    filter->preRenderCallback (0, blockSize);
    filter->renderVoice (0, voice, 0, blockSize);
    EXPECT_LT (rms (voice), 0.2f * input);

    // The summed voices are left alone now.
    auto mixed = makeNoise (2, blockSize, 8, 0.5f);
    const auto unfiltered = mixed;
    filter->renderAllChains (mixed, 0, blockSize);
    EXPECT_EQ (mixed.getSample (0, blockSize - 1), unfiltered.getSample (0, blockSize - 1));

    chainOf (PolyFilterEffect::GainChain).getHandler()->remove (&envelope);
    EXPECT_FALSE (filter->isPolyphonic());
}

TEST_F (PolyFilterEffectTests, SlicesTheSummedVoicesOnAGridThatGoesOnAcrossBlocks)
{
    // Each slice takes one step of the bipolar ramp, of 34 steps at 44.1 kHz, which the display frequency shows.
    addModule<SteadyModulator> (chainOf (PolyFilterEffect::BipolarFrequencyChain), "LFO", "Bipolar").value = 1.0f;
    filter->prepareToPlay (sampleRate, blockSize);
    filter->setAttribute (PolyFilterEffect::Frequency, 1000.0f, juce::dontSendNotification);
    filter->setAttribute (PolyFilterEffect::BipolarIntensity, 1.0f, juce::dontSendNotification);
    filter->startVoice (0, VexaEvent (VexaEvent::Type::NoteOn, 60, 100));

    const auto expectSlicesSoFar = [&] (int numSlices)
    {
        FilterBank reference (1);
        reference.setSampleRate (sampleRate);
        float ramp = 0.0f;

        for (int i = 0; i < numSlices; ++i)
            ramp += 1.0f / 34.0f;

        reference.displayFrequency = (float) (((1000.0 - 20.0) / 19980.0 + ramp) * 19980.0 + 20.0);
        const auto drawn = filter->getCurrentCoefficients(), expected = reference.getDisplayCoefficients();

        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR (drawn.coefficients[i], expected.coefficients[i], 1.0e-3f) << numSlices << " slices, coefficient " << i;
    };

    // 200 samples from the start of the grid: 64, 64, 64 and 8; then 56 to the end of the grid; then 60 within it; then
    // 10 across its end, as 4 and 6.
    const std::pair<int, int> blocks[] { { 200, 4 }, { 56, 5 }, { 60, 6 }, { 10, 8 } };

    for (const auto& [length, slicesSoFar] : blocks)
    {
        auto mixed = makeNoise (2, length, length, 0.5f);
        renderBlock (mixed, true);
        expectSlicesSoFar (slicesSoFar);
    }
}

TEST_F (PolyFilterEffectTests, FiltersTheSummedVoicesFor32BlocksAfterTheLastVoice)
{
    filter->setAttribute (PolyFilterEffect::Frequency, 200.0f, juce::dontSendNotification);
    filter->startVoice (0, VexaEvent (VexaEvent::Type::NoteOn, 60, 100));

    // A note arms the summed voices' filter for 32 blocks; no voice renders after it.
    juce::AudioSampleBuffer mixed;

    for (int block = 0; block < 32; ++block)
    {
        mixed = makeNoise (2, blockSize, block + 2, 0.5f);
        const auto input = rms (mixed);
        renderBlock (mixed, false);
        ASSERT_LT (rms (mixed), 0.5f * input) << block;
    }

    mixed = makeNoise (2, blockSize, 40, 0.5f);
    const auto untouched = mixed;
    renderBlock (mixed, false);

    for (int i = 0; i < blockSize; i += 31)
        ASSERT_EQ (mixed.getSample (0, i), untouched.getSample (0, i)) << i;

    // Once it has stopped, the display shows the attributes alone.
    FilterBank reference (1);
    reference.setSampleRate (sampleRate);
    reference.displayFrequency = 200.0f;
    EXPECT_NEAR (filter->getCurrentCoefficients().coefficients[0], reference.getDisplayCoefficients().coefficients[0], 1.0e-6f);
}

TEST_F (PolyFilterEffectTests, TheDisplayShowsTheAttributesBeforeAnyAudio)
{
    const auto expectDisplayAt = [this] (float frequency, FilterBank::Mode mode)
    {
        FilterBank reference (1);
        reference.setSampleRate (sampleRate);
        reference.setMode ((int) mode);
        reference.displayFrequency = frequency;
        const auto drawn = filter->getCurrentCoefficients(), expected = reference.getDisplayCoefficients();

        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR (drawn.coefficients[i], expected.coefficients[i], 1.0e-6f) << frequency << " Hz, coefficient " << i;
    };

    // As made, and then set; no block has run, so only the attributes can tell the display where the filter is.
    expectDisplayAt (20000.0f, FilterBank::Mode::StateVariableLP);

    for (const auto mode : { FilterBank::Mode::LowPass, FilterBank::Mode::HighPass })
    {
        filter->setAttribute (PolyFilterEffect::Mode, (float) mode, juce::dontSendNotification);
        filter->setAttribute (PolyFilterEffect::Frequency, 1000.0f, juce::dontSendNotification);
        expectDisplayAt (1000.0f, mode);
    }

    // A restored state is such a setting too, and so is one made while an envelope makes the filter polyphonic.
    auto state = filter->exportAsValueTree();
    state.setProperty ("Frequency", 300.0f, nullptr);
    filter->restoreFromValueTree (state);
    expectDisplayAt (300.0f, FilterBank::Mode::HighPass);

    addModule<GateEnvelope> (chainOf (PolyFilterEffect::FrequencyChain), "SimpleEnvelope", "Envelope");
    ASSERT_TRUE (filter->isPolyphonic());
    filter->setAttribute (PolyFilterEffect::Frequency, 2000.0f, juce::dontSendNotification);
    expectDisplayAt (2000.0f, FilterBank::Mode::HighPass);
}
} // namespace
} // namespace vexa::test
