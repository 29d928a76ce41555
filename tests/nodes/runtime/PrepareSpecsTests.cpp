/*
 * Tests the specs with which nodes are prepared: how two sets are compared, how a frame buffer
 * sizes itself by them, and which default value each graph property has. errorOf turns what the
 * comparison throws into a value, so that a case can be checked like a result.
 */
#include "nodes/runtime/PrepareSpecs.h"
#include "nodes/runtime/properties/PropertyIds.h"

#include <gtest/gtest.h>

namespace nodalis
{
namespace
{
// A default Error stands for agreement, as checkSameSpecs throws only on a mismatch.
Error errorOf (const PrepareSpecs& a, const PrepareSpecs& b)
{
    try
    {
        checkSameSpecs (a, b);
    }
    catch (const Error& e)
    {
        return e;
    }

    return {};
}
} // namespace

TEST (PrepareSpecs, TwoSetsAgreeOnChannelsThenRateThenBlockSizeAndAnEmptyOneOnEverything)
{
    const PrepareSpecs stereo { 44100.0, 512, 2 };

    struct Case
    {
        PrepareSpecs other;
        Error expected;
    };

    // The third set differs in everything, yet only the channels are reported, so the order of the
    // checks counts. Rates are reported as whole numbers: 48000.7 becomes 48000, not 48001.
    const Case cases[] = {
        { {}, {} },
        { stereo, {} },
        { { 48000.0, 256, 1 }, { ErrorCode::ChannelMismatch, 2, 1 } },
        { { 48000.7, 256, 2 }, { ErrorCode::SampleRateMismatch, 44100, 48000 } },
        { { 44100.0, 256, 2 }, { ErrorCode::BlockSizeMismatch, 512, 256 } },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (errorOf (stereo, c.other), c.expected) << c.other.numChannels << " " << c.other.sampleRate;
        EXPECT_EQ (errorOf (PrepareSpecs {}, c.other), Error {});
    }
}

TEST (PrepareSpecs, AFrameBufferIsZeroedGrowsOnlyAndIsFreedForFrames)
{
    FrameBuffer buffer;
    EXPECT_TRUE (buffer.get().empty());

    buffer.setSize ({ 44100.0, 64, 2 });
    ASSERT_EQ (buffer.get().size(), 128u);
    auto* first = buffer.get().data();
    std::fill (buffer.get().begin(), buffer.get().end(), 1.0f);

    // The storage is reused, so the ones written above have to be cleared by setSize.
    buffer.setSize ({ 44100.0, 32, 2 });
    ASSERT_EQ (buffer.get().size(), 64u);
    EXPECT_EQ (buffer.get().data(), first);
    EXPECT_TRUE (std::all_of (buffer.get().begin(), buffer.get().end(), [] (float s) { return s == 0.0f; }));

    buffer.setSize ({ 44100.0, 512, 2 });
    ASSERT_EQ (buffer.get().size(), 1024u);
    EXPECT_TRUE (std::all_of (buffer.get().begin(), buffer.get().end(), [] (float s) { return s == 0.0f; }));

    // A block of one sample means processing by frames, where no buffer is needed and the memory
    // is given up.
    buffer.setSize ({ 44100.0, 1, 2 });
    EXPECT_TRUE (buffer.get().empty());
    EXPECT_EQ (buffer.get().data(), nullptr);
}

TEST (PrepareSpecs, EachNodeGraphPropertyHasItsDefaultAndOthersNone)
{
    const std::pair<const char*, juce::var> defaults[] = {
        { "Comment", "" },
        { "NodeColour", 0 },
        { "Folded", false },
        { "Expression", "" },
        { "SkewFactor", 1.0 },
        { "StepSize", 0.0 },
        { "Inverted", false },
        { "EmbeddedData", -1 },
        { "Automated", false },
        { "HasTail", true },
        { "SuspendOnSilence", false },
        { "AllowCompilation", false },
        { "AllowPolyphonic", false },
        { "CompileChannelAmount", 2 },
    };

    for (const auto& [id, value] : defaults)
    {
        const auto found = PropertyIds::Helpers::getDefaultValue (id);
        // Equality alone is too weak, since a juce::var of 0 equals one of false.
        EXPECT_TRUE (found.hasSameTypeAs (value)) << id;
        EXPECT_EQ (found, value) << id;
    }

    for (const auto* id : { "MinValue", "MaxValue", "Bypassed", "ID", "Value" })
        EXPECT_TRUE (PropertyIds::Helpers::getDefaultValue (id).isVoid()) << id;
}
} // namespace nodalis
