#include "nodes/graph/NetworkFixture.h"
#include "nodes/graph/node/Parameter.h"

namespace vexa::test
{
using namespace nodalis;

namespace
{
    juce::ValueTree gainAt (const juce::String& id, double decibels)
    {
        auto node = makeNode ("core.gain", id);
        juce::ValueTree parameters ("Parameters");

        for (const auto& [name, value] : { std::pair { "Gain", decibels }, std::pair { "Smoothing", 0.0 } })
            parameters.addChild (juce::ValueTree ("Parameter", { { "ID", name }, { "Value", value } }), -1, nullptr);

        node.addChild (parameters, -1, nullptr);
        return node;
    }
} // namespace

/** Each child of a chain works on what the one before it left; in a split every child hears the same input. */
TEST_F (NetworkFixture, AChainPassesItsBlockFromChildToChild)
{
    DspNetwork::Ptr network (new DspNetwork (
        holder, makeNetwork ("net", makeNode ("container.chain", "net", { gainAt ("first", -6.0206), gainAt ("second", -6.0206) })), false));

    network->setNumChannels (1);
    network->prepareToPlay (44100.0, 64.0);
    juce::AudioBuffer<float> buffer (1, 64);
    std::fill_n (buffer.getWritePointer (0), 64, 1.0f);
    network->process (buffer);

    EXPECT_NEAR (buffer.getSample (0, 63), 0.25f, 1.0e-4f);
}

/** The block pass of a split skips its bypassed children; the frame pass calls each one, and a chain child
    ignores its own bypass frame by frame, so there it still adds its copy of the input.
*/
TEST_F (NetworkFixture, ASplitSumsItsChildrenFrameByFrameAndBlockByBlock)
{
    auto root = makeNode ("container.chain", "net",
                          { makeNode ("container.split", "split",
                                      { makeNode ("container.chain", "a"), makeNode ("container.chain", "b"), makeNode ("container.chain", "c") }) });
    DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", root), false));
    auto* split = network->getNodeWithId ("split");
    ASSERT_NE (split, nullptr);

    network->setNumChannels (2);
    network->prepareToPlay (44100.0, 1.0);

    std::array<float, 1> mono { 0.5f };
    split->processFrame (mono);
    EXPECT_FLOAT_EQ (mono[0], 1.5f);

    std::array<float, 2> stereo { 0.5f, -0.25f };
    split->processFrame (stereo);
    EXPECT_FLOAT_EQ (stereo[0], 1.5f);
    EXPECT_FLOAT_EQ (stereo[1], -0.75f);

    std::array<float, 3> wide { 1.0f, 1.0f, 1.0f };
    split->processFrame (wide);
    EXPECT_EQ (wide, (std::array { 1.0f, 1.0f, 1.0f }));

    network->getNodeWithId ("b")->setBypassed (true);
    stereo = { 0.5f, -0.25f };
    split->processStereoFrame (stereo);
    EXPECT_FLOAT_EQ (stereo[0], 1.5f);

    network->prepareToPlay (44100.0, 64.0);
    juce::AudioBuffer<float> buffer (2, 64);
    std::fill_n (buffer.getWritePointer (0), 64, 0.5f);
    std::fill_n (buffer.getWritePointer (1), 64, 0.5f);
    network->process (buffer);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 63), 1.0f);

    split->setBypassed (true);
    stereo = { 0.5f, -0.25f };
    split->processStereoFrame (stereo);
    mono = { 0.5f };
    split->processMonoFrame (mono);
    EXPECT_EQ (stereo, (std::array { 0.5f, -0.25f }));
    EXPECT_FLOAT_EQ (mono[0], 0.5f);
}
} // namespace vexa::test
