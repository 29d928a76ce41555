/*
 * Renders sines through a filter bank and judges by the settled level, compares the coefficients
 * the bank gives a display with designs worked out here, and drives the filter and equaliser
 * effects through attributes, slider packs and events. The bank tests stand alone, while the
 * effect tests create their processors through the fixture and read back what an attribute became.
 * Where a change is announced through a listener, the test pumps the message loop with a time
 * limit until the listener has heard it.
 */
#include "core/processors/modulators/ModulatorChain.h"
#include "core/support/TestModules.h"
#include "data/SliderPackData.h"
#include "modules/effects/CurveEq.h"
#include "modules/effects/EffectFixture.h"
#include "modules/effects/FilterBank.h"
#include "modules/effects/HarmonicFilter.h"
#include "modules/effects/PolyFilterEffect.h"
#include "support/MessageLoop.h"
#include "support/Threads.h"

namespace vexa::test
{
namespace
{
using FilterEffectTests = EffectFixture;

// The level tells which filter is running: with the cutoff at 500 Hz, a 5000 Hz sine falls below
// 0.05 through a low pass and stays above 0.9 through a high pass. After StateVariablePeak the
// reported mode changes but the level stays low, so the mode number and the running filter can
// differ. A peak at 500 Hz would have let the sine through.
TEST (FilterBank, KeepsItsFilterForTheModesThatBuildNothing)
{
    FilterBank bank (8);
    bank.setSampleRate (44100.0);
    bank.setFrequency (500.0);

    const auto render = [&] (int voice)
    {
        // Only the second half of the 4096 samples is measured, so the transient at the start of
        // the sine does not count towards the level.
        auto buffer = makeSine (2, 4096, 5000.0, 44100.0);
        bank.renderVoice (voice, { .channels = channelsOf (buffer), .startSample = 0, .numSamples = 4096 });
        return buffer.getMagnitude (0, 2048, 2048);
    };

    EXPECT_LT (render (3), 0.05f);
    bank.setMode ((int) FilterBank::Mode::StateVariablePeak);
    EXPECT_EQ (bank.getMode(), (int) FilterBank::Mode::StateVariablePeak);
    EXPECT_LT (render (3), 0.05f);

    // A voice beyond the bank's goes through the spare.
    EXPECT_LT (render (300), 0.05f);

    bank.setMode ((int) FilterBank::Mode::HighPass);
    EXPECT_GT (render (3), 0.9f);
}

TEST (FilterBank, TakesItsParametersWhileAnotherThreadSwapsItsFilters)
{
    // The counter is touched by the setter's callback alone, so it needs no lock. The inner block
    // ends the setter's life before the bank renders.
    FilterBank bank (1);
    int calls = 0;

    {
        const Repeater setter ([&]
                               {
                                   // The cutoff runs through 500 to 599 Hz. Whichever call comes
                                   // last, it lies far below the 5000 Hz sine used at the end, so
                                   // the result does not hang on timing.
                                   bank.setFrequency (500.0 + (calls++ % 100));
                                   bank.setQ (2.0);
                               });

        for (int i = 0; i < 200; ++i)
        {
            // Pass 199 is odd, so the loop ends on StateVariableHP and the switch to LowPass below
            // is a real change of filter.
            bank.setMode ((int) (i % 2 == 0 ? FilterBank::Mode::LowPass : FilterBank::Mode::StateVariableHP));
            // Without this wait the 200 swaps could be over before the setter had made more than a
            // few calls, and the two threads would hardly overlap.
            setter.waitForCalls (2);
        }
    }

    // The last filter built has the values set last.
    auto buffer = makeSine (2, 4096, 5000.0, 44100.0);
    bank.setMode ((int) FilterBank::Mode::LowPass);
    bank.render ({ .channels = channelsOf (buffer), .startSample = 0, .numSamples = 4096 });
    EXPECT_LT (buffer.getMagnitude (0, 2048, 2048), 0.05f);
}

TEST (FilterBank, DrawsWithinHalfTheRate)
{
    // The display frequency of 30000 Hz lies above half of 44100 Hz, so the drawn low pass has to
    // equal one designed at 22050 Hz.
    FilterBank bank (1);
    bank.setSampleRate (44100.0);
    bank.displayFrequency = 30000.0f;
    bank.setMode ((int) FilterBank::Mode::LowPass);

    const auto atNyquist = juce::IIRCoefficients::makeLowPass (44100.0, 22050.0);
    const auto drawn = bank.getDisplayCoefficients();

    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ (drawn.coefficients[i], atNyquist.coefficients[i]) << i;

    // The low pass drawn before has a first coefficient near 1, so a zero here shows that an
    // unknown mode does not keep the previous curve.
    bank.setMode (40);
    EXPECT_EQ (bank.getDisplayCoefficients().coefficients[0], 0.0f);
}

/** The normalised biquad that a display draws for a mode, worked out from its design. */
std::array<double, 5> displayDesign (int mode, double f, double q, double gain, double rate)
{
    // For 1000 Hz at 44100 Hz, w is about 0.0712, t about 0.0714 and k about 14.01. The low pass
    // is written in k and the high pass in its inverse t.
    const auto w = juce::MathConstants<double>::pi * f / rate, k = 1.0 / std::tan (w), t = std::tan (w);
    // The argument is the damping 1/Q, so a smaller value gives a sharper peak; sqrt(2) is the
    // flat Butterworth case.
    const auto lowPass = [&] (double resonance)
    {
        const auto n = 1.0 / (1.0 + k * resonance + k * k);
        return std::array { n, 2.0 * n, n, 2.0 * n * (1.0 - k * k), n * (1.0 - k * resonance + k * k) };
    };
    // Here the argument is the damping already multiplied by t, which is why the callers pass t /
    // q and not 1 / q.
    const auto highPass = [&] (double r)
    {
        const auto n = 1.0 / (1.0 + r + t * t);
        return std::array { n, -2.0 * n, n, 2.0 * n * (t * t - 1.0), n * (1.0 - r + t * t) };
    };
    const auto fromJuce = [] (const juce::IIRCoefficients& c)
    {
        return std::array<double, 5> { c.coefficients[0], c.coefficients[1], c.coefficients[2], c.coefficients[3], c.coefficients[4] };
    };
    const auto n = 1.0 / (1.0 + k / q + k * k);

    // Modes that share a design share a case. Modes without a case, such as 5, 6 and 8, fall to
    // the low pass with damping 1/q.
    switch (mode)
    {
        case 0:
        case 9: return lowPass (std::sqrt (2.0));
        case 1:
        case 7: return highPass (t / q);
        case 10: return highPass (std::sqrt (2.0) * t);
        case 16: return highPass (t / (2.0 * q));
        case 2: return fromJuce (juce::IIRCoefficients::makeLowShelf (rate, f, q, (float) gain));
        case 3: return fromJuce (juce::IIRCoefficients::makeHighShelf (rate, f, q, (float) gain));
        case 4:
        case 11: return fromJuce (juce::IIRCoefficients::makePeakFilter (rate, f, q, (float) gain));
        case 12: return fromJuce (juce::IIRCoefficients::makeNotchFilter (rate, f, q));
        // A band pass whose gain at the centre frequency is 1 whatever the Q.
        case 13: return { n * k / q, 0.0, -n * k / q, 2.0 * n * (1.0 - k * k), n * (1.0 - k / q + k * k) };
        case 14:
        case 17:
        {
            // An all-pass has its denominator reversed as its numerator, so its magnitude is 1 at
            // every frequency and only the phase moves.
            const auto a1 = 2.0 * n * (1.0 - k * k), a2 = n * (1.0 - k / q + k * k);
            return { a2, a1, 1.0, a1, a2 };
        }
        case 15: return lowPass (1.0 / (2.0 * q));
        default: return lowPass (1.0 / q);
    }
}

TEST (FilterBank, DrawsEachModeWithItsOwnDesign)
{
    FilterBank bank (1);
    bank.setSampleRate (44100.0);
    // With Q at 2 the dampings sqrt(2), 1/q = 0.5 and 1/(2q) = 0.25 all differ, and a gain other
    // than 1 keeps the shelves and the peak from being flat. A mode drawn with another damping
    // would therefore miss its expected values.
    bank.setQ (2.0);
    bank.setGain (2.0);
    bank.displayFrequency = 1000.0f;

    for (int mode = 0; mode < (int) FilterBank::Mode::numModes; ++mode)
    {
        bank.setMode (mode);
        const auto drawn = bank.getDisplayCoefficients();
        const auto expected = displayDesign (mode, 1000.0, 2.0, 2.0, 44100.0);

        for (size_t i = 0; i < 5; ++i)
            EXPECT_NEAR (drawn.coefficients[i], expected[i], 1.0e-5) << "mode " << mode << ", coefficient " << i;
    }

    // The display's gain factor scales the bank's gain, which is held to 0.01 ... 32, as Q is held to 0.3 ... 8.
    bank.setMode ((int) FilterBank::Mode::Peak);
    // The limit applies after scaling: 2 times 100 is 200, which is held to 32, and the Q of 20 is
    // held to 8.
    bank.displayGain = 100.0f;
    bank.setQ (20.0);
    const auto limited = bank.getDisplayCoefficients();
    const auto expected = displayDesign (4, 1000.0, 8.0, 32.0, 44100.0);

    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR (limited.coefficients[i], expected[i], 1.0e-5) << i;
}

TEST_F (FilterEffectTests, PolyphonicFilterTakesOnlyPowersOfTwoForItsQuality)
{
    auto filter = create<PolyFilterEffect> ("PolyphonicFilter", 8);
    // 100 is not a power of two and reads back as 256, so it is not rounded to its neighbours 64
    // or 128.
    filter->setAttribute (PolyFilterEffect::Quality, 100.0f, juce::dontSendNotification);
    EXPECT_EQ (filter->getAttribute (PolyFilterEffect::Quality), 256.0f);
    filter->setAttribute (PolyFilterEffect::Quality, 128.0f, juce::dontSendNotification);
    EXPECT_EQ (filter->getAttribute (PolyFilterEffect::Quality), 128.0f);

    filter->setAttribute (PolyFilterEffect::BipolarIntensity, 3.0f, juce::dontSendNotification);
    EXPECT_EQ (filter->getAttribute (PolyFilterEffect::BipolarIntensity), 1.0f);
    // Being created with eight voices does not by itself make the filter polyphonic.
    EXPECT_FALSE (filter->isPolyphonic());
}

// An attribute index is 5 * band + field, so 7 is field 2 of the second band, 8 is its field 3,
// and 12 would belong to a third band.
TEST_F (FilterEffectTests, CurveEqCountsFiveAttributesABand)
{
    auto eq = create<CurveEq> ("CurveEq");
    EXPECT_EQ (eq->getNumParameters(), 0);

    const auto lastEvent = [&]
    {
        const auto [name, value] = eq->getEventBroadcaster().getLastValues();
        return name + " " + value.toString();
    };

    eq->addFilterBand (100.0, 0.0);
    eq->addFilterBand (2000.0, -6.0);
    EXPECT_EQ (eq->getNumParameters(), 10);
    EXPECT_EQ (lastEvent(), "BandAdded 1");

    eq->setAttribute (7, 4.0f, juce::dontSendNotification);
    EXPECT_EQ (eq->getAttribute (7), 4.0f);
    // Field 0 holds the second argument of addFilterBand.
    EXPECT_NEAR (eq->getAttribute (5), -6.0f, 1.0e-4f);

    eq->setAttribute (5, -120.0f, juce::dontSendNotification);
    EXPECT_EQ (eq->getAttribute (5), -100.0f);

    // Field 3 is a switch that turns on at 0.5.
    eq->setAttribute (8, 0.49f, juce::dontSendNotification);
    EXPECT_EQ (eq->getAttribute (8), 0.0f);
    eq->setAttribute (8, 0.5f, juce::dontSendNotification);
    EXPECT_EQ (eq->getAttribute (8), 1.0f);

    // No third band exists, so the write is dropped and the read gives 0.
    eq->setAttribute (12, 1.0f, juce::dontSendNotification);
    EXPECT_EQ (eq->getAttribute (12), 0.0f);

    // An index of -1 removes the last band, and the event carries the index that band had.
    eq->removeFilterBand (-1);
    EXPECT_EQ (eq->getNumParameters(), 5);
    EXPECT_EQ (lastEvent(), "BandRemoved 1");
}

TEST_F (FilterEffectTests, CurveEqSaysItsBandsChangedAfterEveryAttributeItIsGiven)
{
    struct Counter final : Processor::OtherListener
    {
        using OtherListener::OtherListener;
        void otherChange (Processor*) override { ++count; }
        int count = 0;
    };

    auto eq = create<CurveEq> ("CurveEq");
    eq->addFilterBand (100.0, 0.0);
    eq->addFilterBand (2000.0, -6.0);
    Counter changes (eq.get(), Processor::childrenChangedSlot);

    // A band that exists, and one that does not.
    for (const auto index : { 7, 12 })
    {
        // Events still pending from adding the bands or from the previous pass are delivered
        // before the count is cleared; otherwise one of them could pass for the answer to this
        // attribute.
        pumpPending();
        changes.count = 0;
        eq->setAttribute (index, 2.0f, juce::dontSendNotification);
        EXPECT_TRUE (pumpUntil ([&] { return changes.count > 0; }, 10000)) << index;
    }
}

TEST_F (FilterEffectTests, HarmonicFilterLeavesItsPacksForAnUnknownBandCount)
{
    auto filter = create<HarmonicFilter> ("HarmonicFilter", 8);
    filter->setAttribute (HarmonicFilter::NumFilterBands, 4.0f, juce::dontSendNotification);
    // The pack has 8 sliders while the attribute is 4, so the attribute's value is not the slider
    // count.
    EXPECT_EQ (filter->getSliderPack (0)->getNumSliders(), 8);

    filter->setAttribute (HarmonicFilter::NumFilterBands, 6.0f, juce::dontSendNotification);
    EXPECT_EQ (filter->getSliderPack (0)->getNumSliders(), 8);

    filter->getSliderPack (0)->setValue (0, -12.0f);
    filter->getSliderPack (1)->setValue (0, 12.0f);
    filter->setAttribute (HarmonicFilter::Crossfade, 0.25f, juce::dontSendNotification);
    // The third pack is a linear blend of the first two: -12 + 0.25 * (12 - -12) = -6.
    EXPECT_NEAR (filter->getSliderPack (2)->getValue (0), -6.0f, 1.0e-5f);
}

TEST_F (FilterEffectTests, HarmonicFilterTakesItsCrossfadeAsItIsGivenBeyondItsEndsToo)
{
    auto filter = create<HarmonicFilter> ("HarmonicFilter", 8);
    filter->getSliderPack (0)->setValue (0, -12.0f);
    filter->getSliderPack (1)->setValue (0, 12.0f);

    // The blend carries on past both ends: 2 gives -12 + 2 * 24 = 36, and -0.5 gives -12 - 12 =
    // -24.
    for (const auto& [crossfade, mixed] : { std::pair (0.25f, -6.0f), std::pair (2.0f, 36.0f), std::pair (-0.5f, -24.0f) })
    {
        filter->setAttribute (HarmonicFilter::Crossfade, crossfade, juce::dontSendNotification);
        EXPECT_EQ (filter->getAttribute (HarmonicFilter::Crossfade), crossfade);
        EXPECT_NEAR (filter->getSliderPack (2)->getValue (0), mixed, 1.0e-5f) << crossfade;
    }

    // A value that is not finite is ignored, so the attribute and the mix stay as the last pass of
    // the loop left them.
    filter->setAttribute (HarmonicFilter::Crossfade, std::numeric_limits<float>::infinity(), juce::dontSendNotification);
    EXPECT_EQ (filter->getAttribute (HarmonicFilter::Crossfade), -0.5f);
    EXPECT_NEAR (filter->getSliderPack (2)->getValue (0), -24.0f, 1.0e-5f);
}
TEST_F (FilterEffectTests, HarmonicFilterShowsItsModulatedCrossfadeInTheMixPack)
{
    struct Listener : ComplexDataUIUpdaterBase::EventListener
    {
        void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var) override
        {
            heard = heard || type == ComplexDataUIUpdaterBase::EventType::ContentChange;
        }

        bool heard = false;
    };

    // The type must be registered under this name before addModule asks for it.
    controller.getModuleRegistry().add<SteadyModulator> ("LFO");
    auto filter = create<HarmonicMonophonicFilter> ("HarmonicFilterMono");
    filter->getSliderPack (0)->setValue (0, -12.0f);
    filter->getSliderPack (1)->setValue (0, 12.0f);
    auto& chain = dynamic_cast<ModulatorChain&> (*filter->getChildProcessor (0));
    addModule<SteadyModulator> (chain, "LFO", "Fade").value = 0.75f;
    filter->prepareToPlay (sampleRate, blockSize);

    auto& mix = *filter->getSliderPack (2);
    Listener listener;
    mix.getUpdater().addEventListener (&listener);

    auto buffer = makeNoise (2, blockSize, 5, 0.1f);
    filter->renderAllChains (buffer, 0, blockSize);
    EXPECT_TRUE (pumpUntil ([&] { return listener.heard; }, 10000));
    // With the modulator steady at 0.75 the mix is -12 + 0.75 * 24 = 6. No crossfade attribute was
    // set, so the 0.75 read below is the modulated value.
    EXPECT_NEAR (mix.getValue (0), 6.0f, 1.0e-4f);
    EXPECT_EQ (filter->getAttribute (HarmonicMonophonicFilter::Crossfade), 0.75f);
    // The listener is declared after the filter and is destroyed first, so it is taken off while
    // both still exist.
    mix.getUpdater().removeEventListener (&listener);
}
} // namespace
} // namespace vexa::test
