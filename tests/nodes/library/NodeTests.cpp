/*
 * Checks the gain, filter and convolution nodes by the sound they put out. Most tests go through
 * the Node fixture, while some hold a core::gain directly to see it without applied defaults or an
 * automatic reset. Filter nodes are compared with a MultiChannelFilter given the same settings,
 * and with what they report to a bound display object. The Convolution fixture loads an impulse
 * and pumps the message loop until the reload is over, before a test listens. Ramps are counted at
 * 44.1 kHz, where 20 ms are 882 samples.
 */
#include "data/Table.h"
#include "data/audio/MultiChannelAudioBuffer.h"
#include "nodes/library/NodeFixture.h"
#include "nodes/library/core/Gain.h"
#include "nodes/library/filters/Convolution.h"
#include "nodes/library/filters/FilterNodeBase.h"
#include "support/MessageLoop.h"
#include "support/Signals.h"

#include <gmock/gmock.h>

namespace nodalis
{
namespace
{
using namespace vexa::test;
using plyx::ExternalData;
using plyx::Types::PolyHandler;

using nodalis::test::Node;

TEST_F (Node, GainRampsAnyNumberOfChannels)
{
    for (const auto numChannels : { 1, 2, 5 })
    {
        create<core::gain<1>>();
        // -6.0206 dB is a factor of 0.5, so the ramp from 1 passes 0.75 at sample 441 and ends at
        // sample 882.
        set ("Gain", -6.0206);

        const auto out = processOnes (numChannels);
        // Reads the last channel, since a ramp that moved on once per channel would be too far
        // along there.
        EXPECT_EQ (out.getSample (numChannels - 1, 0), 1.0f);
        EXPECT_NEAR (out.getSample (numChannels - 1, 441), 0.75f, 1.0e-4);
        EXPECT_NEAR (out.getSample (numChannels - 1, 882), 0.5f, 1.0e-6);
    }

    // Without smoothing the new gain holds from the first sample, and -100 dB counts as silence:
    // exactly 0, not 0.00001.
    set ("Smoothing", 0.0);
    set ("Gain", -100.0);
    std::array frame { 1.0f, 1.0f };
    node.processFrame (frame);
    EXPECT_THAT (frame, ::testing::Each (0.0f));
}

TEST_F (Node, GainStartsAWholeRampAgainFromWhereItStandsForTheSameValue)
{
    create<core::gain<1>>();
    set ("Gain", -6.0206);
    // Sample 440 comes after 440 steps of 0.5 / 882, so it stands at about 0.7506.
    EXPECT_NEAR (process (makeConstant (1, 441, 1.0f)).getSample (0, 440), 1.0f - 440.0f * 0.5f / 882.0f, 1.0e-5);

    // Halfway to 0.5, the same value again takes the whole 882 samples from 0.75.
    set ("Gain", -6.0206);
    const auto out = process (makeConstant (1, 1000, 1.0f));
    // Had the first ramp simply gone on, this sample would already be at 0.5.
    EXPECT_NEAR (out.getSample (0, 441), 0.625f, 1.0e-5);
    EXPECT_NEAR (out.getSample (0, 882), 0.5f, 1.0e-6);
}

TEST_F (Node, GainStartsOnlyTheResetVoiceFromTheResetValue)
{
    create<core::gain<256>>();
    // At -100 dB, a voice that is reset starts from silence and rises to its gain of 1 within 882
    // samples.
    set ("ResetValue", -100.0);

    {
        const PolyHandler::VoiceScope scope (handler, 3);
        node.reset();

        const auto out = processOnes();
        EXPECT_EQ (out.getSample (0, 0), 0.0f);
        EXPECT_EQ (out.getSample (0, 882), 1.0f);

        // Set inside the scope, so only voice 3 fades out. Sample 999 lies past the end of the
        // ramp.
        set ("Gain", -100.0);
        EXPECT_EQ (processOnes().getSample (0, 999), 0.0f);
    }

    const PolyHandler::VoiceScope scope (handler, 4);
    // Voice 4 has seen neither the reset nor the gain of voice 3, so its ones pass unchanged.
    EXPECT_EQ (getLargestDifference (processOnes(), makeConstant (2, 1000, 1.0f)), 0.0f);
}

TEST_F (Node, AGainChangeOutsideAVoiceRampsEveryVoice)
{
    create<core::gain<256>>();
    set ("Gain", -6.0206);

    // Takes in the first and last of the 256 voices. Each must start its ramp at 1 in its own
    // first block, although other voices have played before it.
    for (const auto voice : { 0, 3, 255 })
    {
        const PolyHandler::VoiceScope scope (handler, voice);
        const auto out = processOnes();
        EXPECT_EQ (out.getSample (0, 0), 1.0f) << voice;
        EXPECT_NEAR (out.getSample (0, 441), 0.75f, 1.0e-4) << voice;
        EXPECT_NEAR (out.getSample (0, 882), 0.5f, 1.0e-6) << voice;
    }
}

/** Without its parameters, a gain is silent until it is given one, and smooths over 0.02 ms: one step at 44.1 kHz. */
TEST_F (Node, GainWithoutItsParametersStepsToANewGainAtOnce)
{
    core::gain<1> gain;
    gain.prepare ({ 44100.0, 8, 1, &handler });

    const auto processed = [&gain]
    {
        auto ones = makeConstant (1, 8, 1.0f);
        gain.process ({ channelsOf (ones), 8 });
        return ones;
    };

    EXPECT_EQ (getLargestDifference (processed(), makeConstant (1, 8, 0.0f)), 0.0f);

    gain.setGain (-6.0206);
    const auto stepped = processed();
    // The ramp begins at the old gain, so the new one is heard from the second sample on.
    EXPECT_EQ (stepped.getSample (0, 0), 0.0f);
    EXPECT_NEAR (stepped.getSample (0, 1), 0.5f, 1.0e-6);
}

/** Its reset starts from silence, where it is given no reset value, and ramps to unity, where it is given no gain. */
TEST_F (Node, GainWithoutItsParametersFadesInFromSilenceAtAReset)
{
    core::gain<1> gain;
    gain.setSmoothing (20.0);
    gain.prepare ({ 44100.0, 1000, 1, &handler });
    gain.reset();

    auto ones = makeConstant (1, 1000, 1.0f);
    gain.process ({ channelsOf (ones), 1000 });
    // The ramp from 0 to 1 takes 882 samples, so it passes 0.5 at sample 441.
    EXPECT_EQ (ones.getSample (0, 0), 0.0f);
    EXPECT_NEAR (ones.getSample (0, 441), 0.5f, 1.0e-5);
    EXPECT_EQ (ones.getSample (0, 882), 1.0f);
}

/** As a compiled network holds it, without an OpaqueNode that resets it after each prepare. */
TEST_F (Node, GainIgnoresAResetBeforeItIsPrepared)
{
    core::gain<1> gain;
    gain.setGain (0.0);
    gain.setSmoothing (20.0);
    gain.setResetValue (-100.0);
    gain.reset();
    gain.prepare ({ 44100.0, 1000, 2, &handler });

    const auto processed = [&gain]
    {
        auto ones = makeConstant (2, 1000, 1.0f);
        gain.process ({ channelsOf (ones), 1000 });
        return ones;
    };

    // The early reset must leave no trace: the first block is at unity at once, without a fade
    // from the reset value.
    EXPECT_EQ (getLargestDifference (processed(), makeConstant (2, 1000, 1.0f)), 0.0f);

    // The same reset after the prepare does start a fade, which shows that the reset value given
    // earlier was kept.
    gain.reset();
    const auto fadingIn = processed();
    EXPECT_EQ (fadingIn.getSample (1, 0), 0.0f);
    EXPECT_EQ (fadingIn.getSample (1, 882), 1.0f);
}

//==============================================================================
template <typename SubType>
struct FilterNode : Node
{
};

using SubTypes = ::testing::Types<vexa::SimpleOnePoleSubType, vexa::StateVariableFilterSubType, vexa::StateVariableEqSubType,
                                  vexa::StaticBiquadSubType, vexa::MoogFilterSubType, vexa::LadderSubType, vexa::LinkwitzRiley,
                                  vexa::PhaseAllpassSubType, vexa::RingmodFilterSubType>;
// Runs the test below once for each filter type. FilterNode adds nothing to Node and is a template
// because typed tests need one.
TYPED_TEST_SUITE (FilterNode, SubTypes);

TYPED_TEST (FilterNode, GivesItsParametersToTheVoicesFilter)
{
    constexpr auto lastMode = (int) std::size (TypeParam::modes) - 1;
    const auto noise = makeNoise (2, 500, 1);

    vexa::MultiChannelFilter<TypeParam> filter;
    filter.setFrequency (300.0);
    filter.setQ (2.0);
    // 10 to the power of 0.3 is 6 dB as a factor, 10^(6 / 20), and matches the 6.0 given to the
    // node below.
    filter.setGain (std::pow (10.0, 0.3));
    filter.setType (lastMode);

    auto expected = noise;
    filter.render ({ .channels = channelsOf (expected), .numSamples = 500 });

    // The base class depends on the type parameter here, so its members need this->, and create
    // needs the template keyword.
    this->template create<filters::FilterNodeBase<TypeParam, 256>>();

    {
        const PolyHandler::VoiceScope scope (this->handler, 3);
        this->set ("Frequency", 300.0);
        this->set ("Q", 2.0);
        this->set ("Gain", 6.0);
        // The fraction is cut off, where rounding up would go past the last mode. The NaN after it
        // must leave the mode as it is.
        this->set ("Mode", lastMode + 0.7);
        this->set ("Mode", std::nan (""));
        EXPECT_LT (getLargestDifference (this->process (noise), expected), 1.0e-6f);
    }

    const PolyHandler::VoiceScope scope (this->handler, 4);
    // Voice 4 still has the defaults, so its output has to differ clearly from that of voice 3.
    EXPECT_GT (getLargestDifference (this->process (noise), expected), 0.01f);

    this->set ("Enabled", 0.0);
    EXPECT_EQ (getLargestDifference (this->process (noise), noise), 0.0f);
}

TEST_F (Node, AFilterShowsItsResponseInTheObjectThatItIsBoundTo)
{
    vexa::PooledUIUpdater updater;
    const vexa::FilterDataObject::Ptr display = new vexa::FilterDataObject();
    display->setGlobalUIUpdater (&updater);

    create<filters::one_pole<1>>();
    node.setExternalData (ExternalData (display.get()), 0);
    EXPECT_EQ (display->getSampleRate(), 44100.0);
    // The coefficients arrive by way of the message loop, so the test pumps it until one stage
    // shows. Switched off, the filter shows none.
    EXPECT_TRUE (pumpUntil ([&] { return display->getProviderCoefficients (0).numStages == 1; }));

    set ("Enabled", 0.0);
    EXPECT_TRUE (pumpUntil ([&] { return display->getProviderCoefficients (0).numStages == 0; }));

    // A table in the same slot is of no use to a filter, but binding it must still take the filter
    // off the display.
    const auto table = ExternalData::createDataObject (ExternalData::DataType::Table);
    node.setExternalData (ExternalData (table.get()), 0);
    EXPECT_EQ (display->getNumProviders(), 0);

    node.setExternalData (ExternalData (display.get()), 0);
    // Destroying the node has to remove it from the display too, or the display would keep a
    // provider that is gone.
    node.callDestructor();
    EXPECT_EQ (display->getNumProviders(), 0);
}

TEST_F (Node, AFilterPassesTheRateOfEachPrepareToTheObjectThatItIsBoundTo)
{
    const vexa::FilterDataObject::Ptr display = new vexa::FilterDataObject();
    create<filters::one_pole<256>>();
    node.setExternalData (ExternalData (display.get()), 0);
    EXPECT_EQ (display->getSampleRate(), 44100.0);

    node.prepare ({ 48000.0, 512, 2, &handler });
    EXPECT_EQ (display->getSampleRate(), 48000.0);
    // The display is a local and the node belongs to the fixture, so the node lets go of it before
    // the test ends.
    node.setExternalData ({}, 0);
}

TEST_F (Node, AFilterRunsFramesOfAnyWidthThroughItsFilterAndLeavesThemWhenOff)
{
    // Prepared for one channel, so a stereo frame is wider than the filter thinks it is.
    create<filters::FilterNodeBase<vexa::StaticBiquadSubType, 1>> (44100.0, 512, 1);
    set ("Frequency", 300.0);
    set ("Mode", 4.0);
    set ("Gain", 6.0);

    // Set up to match the filter inside the node, smoothing and channel count included, as the
    // comparison below allows no difference.
    vexa::MultiChannelFilter<vexa::StaticBiquadSubType> filter;
    filter.setSmoothing (0.01);
    filter.setType (4);
    filter.setNumChannels (1);
    filter.setSampleRate (44100.0);
    filter.setFrequency (300.0);
    filter.setGain (std::pow (10.0, 0.3));

    const auto noise = makeNoise (2, 300, 11);
    auto expected = noise;

    for (int i = 0; i < 300; ++i)
    {
        std::array frame { expected.getSample (0, i), expected.getSample (1, i) };
        filter.processFrame (frame);
        expected.setSample (0, i, frame[0]);
        expected.setSample (1, i, frame[1]);
    }

    EXPECT_EQ (getLargestDifference (processFrames (noise), expected), 0.0f);

    set ("Enabled", 0.0);
    const auto mono = makeNoise (1, 50, 12);
    EXPECT_EQ (getLargestDifference (processFrames (mono), mono), 0.0f);
    EXPECT_EQ (getLargestDifference (processFrames (noise), noise), 0.0f);
}

TEST_F (Node, GainKeepsItsRampLengthsThroughARateOfZeroOrBelow)
{
    // 882 samples at 44100 Hz, which a rate that is none, and a smoothing time given with it, leave as they were.
    for (const auto rate : { 0.0, -1.0 })
    {
        // create() prepares at 44100 Hz, which gives the 882 samples that the second prepare must
        // not change.
        create<core::gain<1>>();
        node.prepare ({ rate, 512, 2, &handler });
        // If this were taken, the gain would jump to 0.5 at once and sample 441 would not be at
        // 0.75.
        set ("Smoothing", 0.0);
        set ("Gain", -6.0206);

        const auto out = processOnes();
        EXPECT_NEAR (out.getSample (1, 441), 0.75f, 1.0e-4) << rate;
        EXPECT_NEAR (out.getSample (1, 882), 0.5f, 1.0e-6) << rate;
    }
}

TEST_F (Node, APolyphonicFilterShowsItsFirstVoiceWhicheverVoicePlays)
{
    auto& filter = create<filters::one_pole<256>>();
    // Gives the coefficients of a fresh filter at one frequency, as a vector that EXPECT_EQ can
    // compare and print.
    const auto responseAt = [] (double hertz)
    {
        vexa::MultiChannelFilter<vexa::SimpleOnePoleSubType> one;
        one.setFrequency (hertz);
        const auto [b0, b1, b2, a1, a2] = one.getApproximateCoefficients().coefficients.coefficients;
        return std::vector { b0, b1, b2, a1, a2 };
    };
    const auto shown = [&]
    {
        const auto [b0, b1, b2, a1, a2] = filter.getApproximateCoefficients().coefficients.coefficients;
        return std::vector { b0, b1, b2, a1, a2 };
    };

    {
        const PolyHandler::VoiceScope scope (handler, 3);
        set ("Frequency", 300.0);
        // Voice 3 has changed, but the first voice is shown, which is still at its default of 1000
        // Hz.
        EXPECT_EQ (shown(), responseAt (1000.0));
    }

    {
        const PolyHandler::VoiceScope scope (handler, 0);
        set ("Frequency", 500.0);
        EXPECT_EQ (shown(), responseAt (500.0));
    }

    const PolyHandler::VoiceScope scope (handler, 3);
    // Voice 3 plays at 300 Hz by now, and the response shown is still that of voice 0.
    EXPECT_EQ (shown(), responseAt (500.0));
}

//==============================================================================
struct Convolution : Node
{
    // The node exists once the base is built, and the file is made before the body runs, so load()
    // can use both.
    Convolution() : convolution (create<filters::convolution>()) { load (makeConstant (2, 2000, 0.5f)); }

    void load (const juce::AudioBuffer<float>& impulse)
    {
        file->loadFromEmbeddedData (impulse, 44100.0);
        node.setExternalData (ExternalData (file.get()), 0);
        // The reload ends some time after the data is bound, so a test that went on at once could
        // still hear the old impulse.
        EXPECT_TRUE (pumpUntil ([&] { return ! convolution.isReloading(); }));
    }

    juce::AudioBuffer<float> getResponse()
    {
        auto click = makeConstant (2, 4096, 0.0f);
        // Clears what is left of an earlier response. process() works on a copy, so click is still
        // silent when the 1 is written into it.
        node.reset();
        process (click); // lets the predelay settle

        click.setSample (0, 0, 1.0f);
        return process (click);
    }

    filters::convolution& convolution;
    const vexa::MultiChannelAudioBuffer::Ptr file = new vexa::MultiChannelAudioBuffer();
};

TEST_F (Convolution, PlaysItsFileAtHalfLevelAsTheParametersShapeIt)
{
    // An impulse of 0.5 at half level gives 0.25.
    EXPECT_NEAR (getResponse().getSample (0, 0), 0.25f, 1.0e-5);
    for (const auto* provider : { "SampleMap", "SFZ" })
        EXPECT_TRUE (file->getDeactivatedXYZProviders().contains (provider)) << provider;

    set ("Predelay", 10.0);
    // 10 ms are 441 samples, so sample 400 lies before the delayed impulse and sample 2400 lies
    // near its end, at 2441.
    EXPECT_NEAR (getResponse().getSample (0, 400), 0.0f, 1.0e-5);
    EXPECT_NEAR (getResponse().getSample (0, 2400), 0.25f, 1.0e-5);

    set ("Damping", -100.0);
    // The damped impulse takes effect later, so the response is measured again until its end has
    // become quiet.
    EXPECT_TRUE (pumpUntil ([&] { return getResponse().getSample (0, 2400) < 0.05f; }));

    set ("Gate", 0.0);
    EXPECT_EQ (getResponse().getMagnitude (0, 4096), 0.0f);
}

TEST_F (Convolution, CutsTheHighsOfItsImpulseTowardsItsEndBelowHiCut)
{
    // An impulse at the highest frequency there is: what the cut takes away from its end shows at once.
    auto impulse = makeConstant (2, 2000, 0.0f);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 2000; ++i)
            impulse.setSample (c, i, i % 2 == 0 ? 0.5f : -0.5f);

    load (impulse);
    // Sample 1901 is near the end of the 2000. Odd samples are negative, -0.5 at half level, hence
    // the absolute value.
    const auto late = [&] { return std::abs (getResponse().getSample (0, 1901)); };
    EXPECT_NEAR (late(), 0.25f, 1.0e-5);

    set ("HiCut", 100.0);
    EXPECT_TRUE (pumpUntil ([&] { return late() < 0.01f; }));

    // Opening the cut again must bring back the full 0.25, which an impulse filtered on top of its
    // filtered self could not.
    set ("HiCut", 20000.0);
    EXPECT_TRUE (pumpUntil ([&] { return std::abs (late() - 0.25f) < 1.0e-5f; }));
}

TEST_F (Convolution, GivesTheSameOutputWithItsTailOnTheBackgroundThread)
{
    // Long enough for stages past the head, which the thread takes on.
    load (makeNoise (2, 70000, 3, 0.05f));

    const auto play = [&]
    {
        node.reset();
        juce::AudioBuffer<float> all (2, 24 * 4096);

        for (int block = 0; block < 24; ++block)
        {
            // The seed depends only on the block, so both runs get the same input and can be
            // compared sample by sample.
            const auto out = process (makeNoise (2, 4096, 10 + block));

            for (int c = 0; c < 2; ++c)
                all.copyFrom (c, block * 4096, out, c, 0, 4096);
        }

        return all;
    };

    const auto alone = play();
    // Makes sure that there is sound late in the run, as two silent outputs would also be equal.
    EXPECT_GT (alone.getMagnitude (0, 70000, 24 * 4096 - 70000), 0.1f);

    set ("Multithread", 1.0);
    EXPECT_TRUE (convolution.usesBackgroundThread());
    // No difference at all is allowed, so a part of the tail that came late or was left out would
    // show.
    EXPECT_EQ (getLargestDifference (play(), alone), 0.0f);

    set ("Multithread", 0.0);
    EXPECT_FALSE (convolution.usesBackgroundThread());
}

TEST_F (Convolution, KeepsItsImpulseAfterAnEmptyViewUntilItIsPrepared)
{
    node.setExternalData ({}, 0);
    // Taking the data away leaves the loaded impulse playing. The next prepare, with no data
    // bound, makes the node silent.
    EXPECT_NEAR (getResponse().getSample (0, 0), 0.25f, 1.0e-5);

    node.prepare ({ 44100.0, 2, 2 });
    EXPECT_EQ (getResponse().getMagnitude (0, 4096), 0.0f);
    // A block size of 1 is refused with an Error, while 2 was accepted above.
    EXPECT_THROW (node.prepare ({ 44100.0, 1, 2 }), Error);
}
} // namespace
} // namespace nodalis
