#include "data/ring/SimpleRingBuffer.h"
#include "modules/effects/AnalyserEffect.h"
#include "modules/effects/EffectFixture.h"

namespace vexa::test
{
namespace
{
using AnalyserEffectTests = EffectFixture;

TEST_F (AnalyserEffectTests, AFreshAnalyserRecordsItsFirstBlock)
{
    const auto analyser = create<AnalyserEffect> (AnalyserEffect::typeId);
    auto* display = analyser->getDisplayBuffer (0);
    ASSERT_NE (display, nullptr);
    EXPECT_EQ (display->getNumChannels(), 2);
    EXPECT_EQ (display->getNumSamples(), (int) analyser->getDefaultValue (AnalyserEffect::BufferSize));

    auto block = makeSine (2, blockSize, 441.0, sampleRate);
    renderInBlocks (*analyser, block);

    juce::AudioSampleBuffer copy (2, display->getNumSamples());
    ASSERT_EQ (display->read (copy), blockSize);

    // Oldest first: the block is the end of the copy.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (copy.getSample (channel, copy.getNumSamples() - blockSize + i), block.getSample (channel, i)) << i;

    // A size of 0, as an analyser saved before it had one of its own restores, keeps it.
    analyser->setAttribute (AnalyserEffect::BufferSize, 0.0f, juce::dontSendNotification);
    EXPECT_EQ (display->getNumSamples(), copy.getNumSamples());
    analyser->setAttribute (AnalyserEffect::BufferSize, 4096.0f, juce::dontSendNotification);
    EXPECT_EQ (display->getNumSamples(), 4096);
}
} // namespace
} // namespace vexa::test
