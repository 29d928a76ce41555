#include "modules/AudioThreadAttributes.h"
#include "modules/effects/ConvolutionEffect.h"

namespace vexa::test
{
namespace
{
TEST_F (AudioThreadAttributes, NeverAllocateOrWaitAndStayNumbers)
{
    const auto modules = makeEveryModule();
    ASSERT_GT (modules.size(), 40u);
    sweepAttributes (modules);
    EXPECT_TRUE (settle());
}

struct Change
{
    const char* type;
    const char* attribute;
    float value;
};

TEST_F (AudioThreadAttributes, TakeEffectSoonAfter)
{
    // What builds, resizes or connects is done on the message thread; the rest at once.
    const Change changes[] {
        { "Analyser", "PreviewType", 3.0f },  { "Analyser", "BufferSize", 4096.0f }, { "AudioLooper", "SyncMode", 2.0f },
        { "Convolution", "Latency", 256.0f }, { "Convolution", "FFTType", 1.0f },    { "Convolution", "UseBackgroundThread", 1.0f },
        { "Convolution", "VxCut", 5000.0f },  { "Convolution", "Damping", -6.0f },   { "HarmonicFilter", "NumFilterBands", 3.0f },
        { "LFO", "NumSteps", 8.0f },          { "MPEModulator", "GestureCC", 2.0f }, { "MacroModulator", "MacroIndex", 2.0f },
        { "PolyphonicFilter", "Mode", 1.0f }, { "SendFX", "SendIndex", 0.0f },       { "ShapeFX", "Oversampling", 4.0f },
    };

    for (const auto& change : changes)
    {
        SCOPED_TRACE (juce::String (change.type) + " " + change.attribute);
        auto module = make (change.type);
        ASSERT_NE (module, nullptr);

        const auto index = module->getParameterIndexForIdentifier (change.attribute);
        setOnAudioThread (*module, change.attribute, change.value);
        EXPECT_TRUE (pumpUntil ([&] { return module->getAttribute (index) == change.value; }));
        EXPECT_TRUE (settle());
    }
}

TEST_F (AudioThreadAttributes, AConvolutionLeavesAFileLoadedOnTheAudioThreadToItsLoader)
{
    auto module = make ("Convolution");
    auto& effect = dynamic_cast<ConvolutionEffect&> (*module);

    // A reload left to the loader, which has ten seconds of impulse to shape and transform, is still under way as the load
    // returns; one made on the audio thread would have ended there.
    const auto impulse = makeNoise (2, 10 * (int) sampleRate, 1, 0.01f);
    auto isReloadingOnReturn = false;
    onAudioThread (
        [&]
        {
            effect.getBuffer().loadFromEmbeddedData (impulse, sampleRate);
            isReloadingOnReturn = effect.isReloading();
        });

    EXPECT_TRUE (isReloadingOnReturn);
    EXPECT_TRUE (pumpUntil ([&] { return ! effect.isReloading(); }));
    EXPECT_TRUE (settle());
}

TEST_F (AudioThreadAttributes, AnEnvelopeTurnedPolyphonicLeavesTheFilterToBuildItsVoicesElsewhere)
{
    auto filter = make ("PolyphonicFilter");
    auto& effect = dynamic_cast<PolyFilterEffect&> (*filter);
    auto& chain = dynamic_cast<Chain&> (*effect.getChildProcessor (PolyFilterEffect::FrequencyChain));
    auto& factory = *chain.getFactoryType();
    auto* envelope = chain.getHandler()->add (factory.createProcessor (factory.getProcessorTypeIndex ("SimpleEnvelope"), "Envelope"));
    ASSERT_NE (envelope, nullptr);

    envelope->setAttribute (envelope->getParameterIndexForIdentifier ("Monophonic"), 1.0f, juce::dontSendNotification);
    effect.setAttribute (PolyFilterEffect::Mode, 1.0f, juce::dontSendNotification);
    ASSERT_FALSE (effect.isPolyphonic());

    // The voices' bank gets the mode when it comes into use, which builds its filters.
    setOnAudioThread (*envelope, "Monophonic", 0.0f);
    EXPECT_TRUE (effect.isPolyphonic());
    pumpPending();
    EXPECT_EQ (effect.getAttribute (PolyFilterEffect::Mode), 1.0f);
}

TEST_F (AudioThreadAttributes, ShapeFXSwitchesToAnOversamplerMadeBeforehand)
{
    auto module = make ("ShapeFX");
    auto& effect = dynamic_cast<MasterEffectProcessor&> (*module);
    setOnAudioThread (effect, "Mix", 0.0f);

    // The dry path waits for the oversampling, so an impulse comes out as late as the oversampler's latency.
    const auto firstSoundFor = [&] (float factor)
    {
        setOnAudioThread (effect, "Oversampling", factor);
        auto buffer = makeConstant (2, blockSize, 0.0f);
        onAudioThread (
            [&]
            {
                const AllocationGuard noAllocation;

                // Until the mix has ramped to the dry path alone.
                for (int i = 0; i < 8; ++i)
                    effect.renderWholeBuffer (buffer);

                buffer.setSample (0, 0, 1.0f);
                effect.renderWholeBuffer (buffer);
            });

        for (int i = 0; i < blockSize; ++i)
            if (std::abs (buffer.getSample (0, i)) > 0.1f)
                return i;

        return -1;
    };

    EXPECT_EQ (firstSoundFor (1.0f), 0);
    const auto late = firstSoundFor (4.0f);
    EXPECT_GT (late, 0);
    EXPECT_GT (firstSoundFor (16.0f), late);
    EXPECT_EQ (firstSoundFor (1.0f), 0);
}
} // namespace
} // namespace vexa::test
