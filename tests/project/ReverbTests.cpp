/*
 * Checks the reverb effect against the reference in model(), sample by sample, and checks how it
 * behaves on resets, odd channel layouts, broken input, long silence, a saved state and changes
 * from another thread. The fixture builds a controller and one effect with the stored values; a
 * test loads an impulse if it needs one, calls prepareToPlay and compares what render() returns.
 * The order matters, since preparing starts the effect from rest, as the model starts. The last
 * test leaves the fixture aside and asks the network node itself to refuse bad specs.
 */
#include "core/processors/ScopedSoftBypassDisabler.h"
#include "core/support/TestController.h"
#include "core/support/TestModules.h"
#include "data/audio/MultiChannelAudioBuffer.h"
#include "modules/hardcoded/HardcodedMasterFX.h"
#include "modules/hardcoded/HardcodedModules.h"
#include "project/Factory.h"
#include "project/ReverbModel.h"
#include "support/AllocationGuard.h"
#include "support/Signals.h"
#include "support/TemporaryFolder.h"
#include "support/Threads.h"

#include <gmock/gmock.h>

namespace vexa::test
{
namespace
{
using nodalis::Error;
using nodalis::ErrorCode;
using Buffer = juce::AudioBuffer<float>;

constexpr double rate = 44100.0;
constexpr int blockSize = 256;

struct Reverb : ::testing::Test
{
    Reverb()
    {
        effect.setEffect ("script_fx1");
        setValues (storedValues);
    }

    static ProjectInfo makeProject()
    {
        auto info = makeTestProject();
        info.networkFactory = std::make_shared<project::Factory>();
        return info;
    }

    void setValues (const std::array<float, 7>& values)
    {
        for (int index = 0; const auto value : values)
            effect.setAttribute (index++, value, juce::dontSendNotification);
    }

    void load (const Buffer& newImpulse) { effect.getAudioFile (0)->loadFromEmbeddedData (newImpulse, rate); }

    // Takes the audio by value, so the caller's noise stays as it was and the copy is made before
    // the guard exists. Each block only refers to a stretch of that copy, so the effect writes
    // straight into what is returned. The last block may be shorter: 6000 samples in blocks of 256
    // end with one of 112.
    static Buffer render (MasterEffectProcessor& master, Buffer audio, int size = blockSize)
    {
        const AllocationGuard guard;

        for (int start = 0; start < audio.getNumSamples(); start += size)
        {
            Buffer block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, std::min (size, audio.getNumSamples() - start));
            master.renderWholeBuffer (block);
        }

        return audio;
    }

    // Declared before the effect, which is built with its address, so that it is also destroyed
    // after it.
    TestController controller { makeProject() };
    HardcodedMasterFX effect { &controller, "HardcodedMasterFX1" };
    const Buffer noise = makeNoise (2, 6000, 1, 0.5f), impulse = makeNoise (2, 2500, 2, 0.1f);
    // Half of -90 dB, about 1.6e-5, because the noise is made with a level of 0.5 and not 1.
    const float minus90dB = juce::Decibels::decibelsToGain (-90.0f) * 0.5f;
};

TEST_F (Reverb, MatchesItsModel)
{
    load (impulse);

    // The second set tells every parameter from every other.
    for (const auto& values : { storedValues, std::array { 0.9f, 0.7f, 0.4f, 0.8f, 0.3f, 0.6f, 0.2f } })
    {
        setValues (values);
        const auto expected = model (noise, impulse, values);

        // One sample at a time, a size that does not divide the 6000 samples, and one larger than
        // the usual block: the output must not depend on how the audio is cut.
        for (const auto size : { 1, 100, 512 })
        {
            // Without this, the tail and filter state of the render before would run into the next
            // comparison.
            effect.prepareToPlay (rate, size);
            EXPECT_LT (getLargestDifference (render (effect, noise, size), expected), minus90dB) << size;
        }
    }
}

TEST_F (Reverb, IsDryWithoutAnImpulseAndPlaysOnThroughAReset)
{
    Buffer twice (2, 2 * noise.getNumSamples());

    for (int channel = 0; channel < 2; ++channel)
        for (const auto start : { 0, noise.getNumSamples() })
            twice.copyFrom (channel, start, noise, channel, 0, noise.getNumSamples());

    // The model runs over both halves in one go, so the second half starts with the filter state
    // that the first one left. An impulse without samples silences the wet path.
    const auto dry = model (twice, Buffer (2, 0), storedValues);
    Buffer first (2, noise.getNumSamples()), second (2, noise.getNumSamples());

    for (int channel = 0; channel < 2; ++channel)
    {
        first.copyFrom (channel, 0, dry, channel, 0, noise.getNumSamples());
        second.copyFrom (channel, 0, dry, channel, noise.getNumSamples(), noise.getNumSamples());
    }

    effect.prepareToPlay (rate, blockSize);
    EXPECT_LT (getLargestDifference (render (effect, noise), first), minus90dB);

    // Neither dips nor starts its filters again.
    effect.voicesKilled();
    EXPECT_LT (getLargestDifference (render (effect, noise), second), minus90dB);
}

TEST_F (Reverb, LeavesOneChannelAlone)
{
    // With a single channel the audio must come back bit for bit, hence the comparison with zero
    // and not with the tolerance.
    const auto mono = makeNoise (1, 1000, 3);
    effect.prepareToPlay (rate, blockSize);
    EXPECT_EQ (getLargestDifference (render (effect, mono), mono), 0.0f);

    // The buffer still has two channels here, but only one of them is connected, and that too must
    // leave the audio untouched.
    effect.getMatrix().removeConnection (1, 1);
    effect.prepareToPlay (rate, blockSize);
    EXPECT_EQ (getLargestDifference (render (effect, noise), noise), 0.0f);

    // No prepareToPlay follows: after the connection is back, the effect must play from rest by
    // itself.
    effect.getMatrix().addConnection (1, 1);
    EXPECT_LT (getLargestDifference (render (effect, noise), model (noise, Buffer (2, 0), storedValues)), minus90dB);
}

TEST_F (Reverb, RecoversFromInputThatIsNoNumber)
{
    load (impulse);
    effect.prepareToPlay (rate, blockSize);

    // The bad sample must count as 0. Let into a recursive filter, it would stay in the filter's
    // state and spoil every later sample of that channel.
    auto clean = noise, broken = noise;
    clean.setSample (0, 10, 0.0f);
    broken.setSample (0, 10, std::nanf (""));
    EXPECT_LT (getLargestDifference (render (effect, broken), model (clean, impulse, storedValues)), minus90dB);
}

TEST_F (Reverb, PlaysAnEchoAfterALongGapAndIsNeverSkippedAsSilent)
{
    // The reverb rests by itself, once nothing of it is left at any level; the chain's skip on a quiet input would pass
    // that input on whatever the gains, so the chain never skips it.
    constexpr int echoTime = 88200;
    auto click = makeConstant (2, echoTime + 100, 0.0f), echo = click;
    click.setSample (0, 0, 1.0f);
    echo.setSample (0, echoTime, 1.0f);

    load (echo);
    effect.prepareToPlay (rate, blockSize);
    // The stored values leave about 0.0095 of the click: 0.5 from the model's wet path, 0.107 and
    // 0.344 from the two gains, and 0.52 from the low-pass. The limit is about half of that.
    EXPECT_GT (render (effect, click).getSample (0, echoTime), 0.005f);

    render (effect, makeConstant (2, 44100, 0.0f));
    EXPECT_FALSE (effect.isCurrentlySuspended());

    // Not prepared again, so this click has to wake a reverb that has just had a second of
    // silence.
    EXPECT_GT (render (effect, click).getSample (0, echoTime), 0.005f);
}

TEST_F (Reverb, IsRestoredIntoATreeToTheSameAudio)
{
    const TemporaryFolder folder;
    const auto file = folder / "impulse.wav";

    // The writer is a temporary, so it is destroyed at the end of this statement, which completes
    // the file before it is loaded below.
    std::unique_ptr<juce::AudioFormatWriter> (
        juce::WavAudioFormat().createWriterFor (new juce::FileOutputStream (file), rate, 2, 24, {}, 0))
        ->writeFromAudioSampleBuffer (impulse, 0, impulse.getNumSamples());

    ASSERT_TRUE (effect.getAudioFile (0)->fromBase64String (file.getFullPathName()));
    effect.getAudioFile (0)->setRange ({ 100, 2000 });
    effect.prepareToPlay (rate, blockSize);

    const auto expected = render (effect, noise);
    // A copy that can be written to, since the buffer that refers to samples 100 to 1999 of it
    // needs write pointers.
    auto part = impulse;
    EXPECT_LT (getLargestDifference (expected, model (noise, Buffer (part.getArrayOfWritePointers(), 2, 100, 1900), storedValues)),
               minus90dB);

    // Prepared first, so that the values would be heard ramping if they came after the network.
    registerHardcodedModules (controller.getModuleRegistry());
    // Takes the same id as the first effect, because the two exported states are compared as text.
    auto& restored = addModule<HardcodedMasterFX> (controller.getMainSynthChain()->getEffectChain(), "Hardcoded Master FX", effect.getId());
    restored.prepareToPlay (rate, blockSize);

    const auto state = effect.exportAsValueTree();

    {
        const ScopedSoftBypassDisabler noFades (&controller);
        restored.restoreFromValueTree (juce::ValueTree::fromXml (state.toXmlString()));
    }

    juce::StringArray names;

    for (int i = 0; i < restored.getNumParameters(); ++i)
        names.add (restored.getIdentifierForParameterIndex (i).toString());

    EXPECT_EQ (names.joinIntoString (" "), "WetIn WetOut DryOut LPWet HPWet LPDry HPDry");
    EXPECT_EQ (restored.getNumDataObjects (plyx::ExternalData::DataType::AudioFile), 1);
    EXPECT_EQ (restored.exportAsValueTree().toXmlString(), state.toXmlString());
    // Both effects render from rest with the same state, so not even a rounding difference is
    // allowed.
    EXPECT_EQ (getLargestDifference (render (restored, noise), expected), 0.0f);
}

TEST_F (Reverb, TakesImpulsesAndValuesWhileItPlays)
{
    effect.prepareToPlay (rate, blockSize);
    std::atomic<bool> done { false };

    // Thread 0 loads 20 impulses of 1000 to 2900 samples and sets done after the last, while
    // thread 1 renders until then. Only parameters 0 and 1, the wet gains, are moved, so the dry
    // path at full gain keeps the level above the limit.
    runOnThreads (2,
                  [&] (int thread)
                  {
                      for (int i = 0; thread == 0 && ! done; done = ++i == 20)
                      {
                          load (makeNoise (2, 1000 + 100 * i, i, 0.1f));
                          effect.setInternalAttribute (i % 2, (float) i / 20.0f);
                      }

                      while (thread == 1 && ! done)
                          EXPECT_GT (render (effect, noise).getRMSLevel (0, 0, noise.getNumSamples()), 0.2f);
                  });

    // Prepared again, both paths start from rest.
    load (impulse);
    setValues (storedValues);
    effect.prepareToPlay (rate, blockSize);
    EXPECT_LT (getLargestDifference (render (effect, noise), model (noise, impulse, storedValues)), minus90dB);
}

TEST (ReverbNetwork, RefusesWhatItCannotRun)
{
    project::Factory factory;
    nodalis::OpaqueNode node;

    // Each row breaks one condition and keeps the others valid: one channel where two are needed,
    // a block size of 1, and a polyphonic node.
    for (const auto& [polyphonic, size, numChannels, error] : { std::tuple { false, 64, 1, Error { ErrorCode::ChannelMismatch, 2, 1 } },
                                                                { false, 1, 2, Error { ErrorCode::FrameProcessingUnsupported } },
                                                                { true, 64, 2, Error { ErrorCode::PolyphonicNotAllowed } } })
    {
        // Creating the node succeeds even for the polyphonic row; the refusal comes from prepare.
        ASSERT_TRUE (factory.initOpaqueNode (node, 0, polyphonic));
        EXPECT_EQ (node.getParameters().size(), 7);

        const nodalis::PrepareSpecs specs { rate, size, numChannels };
        EXPECT_THAT ([&] { node.prepare (specs); }, ::testing::Throws<Error> (::testing::Eq (error)));
    }
}
} // namespace
} // namespace vexa::test
