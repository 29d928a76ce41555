/*
 * Checks how smoothed parameters travel to a target, read one block at a time. A test writes a
 * parameter, then asks the fixture for the modulation value of the following blocks, where an
 * empty optional stands for a block that sent nothing. Smoothing advances once a block, so the
 * expected numbers follow from 44100 / 512 = 86.13 blocks a second. The blocks run in sequence on
 * one node, so an added or dropped call shifts the values after it.
 */
#include "nodes/library/ControlNodeFixture.h"
#include "nodes/library/control/SmoothedParameter.h"
#include "nodes/runtime/properties/NodePropertyRegistry.h"

#include <gmock/gmock.h>

namespace nodalis
{
namespace
{
using test::ControlNode;
using plyx::Types::PolyHandler;

/** The modulation values of so many blocks, nothing where a block sent none. */
std::vector<std::optional<double>> blocks (ControlNode& fixture, int count)
{
    std::vector<std::optional<double>> values;

    for (int i = 0; i < count; ++i)
        values.push_back (fixture.modulationAfterBlock());

    return values;
}

TEST_F (ControlNode, ALinearRampReachesItsTargetOnTheBlockAfterItsSteps)
{
    create<control::smoothed_parameter<1>> (44100.0, 512);
    EXPECT_EQ (modulationAfterBlock(), 0.0) << "a reset sends the value again";
    EXPECT_EQ (modulationAfterBlock(), std::nullopt);

    set ("Value", 1.0); // 100 ms at 86.13 blocks a second: 9 steps
    const auto values = blocks (*this, 11);
    EXPECT_EQ (values[0], std::nullopt) << "the first block still reports the value before the step";
    EXPECT_NEAR (values[1].value_or (-1.0), 1.0 / 9.0, 1.0e-6);
    EXPECT_NEAR (values[8].value_or (-1.0), 8.0 / 9.0, 1.0e-6);
    EXPECT_EQ (values[9], 1.0) << "on the 10th block";
    EXPECT_EQ (values[10], std::nullopt);

    // The same target again ramps the rest of the way afresh, over the whole time.
    set ("Value", 0.0);
    // Three blocks take three of the nine steps, so the value stands at 6/9 when the target comes
    // again. The new ramp covers that 6/9 in nine steps of 6/81, and its second block is the first
    // to show one.
    blocks (*this, 3);
    set ("Value", 0.0);
    const auto restarted = blocks (*this, 11);
    EXPECT_NEAR (restarted[1].value_or (-1.0), 6.0 / 9.0 - 6.0 / 81.0, 1.0e-6);
    EXPECT_EQ (restarted[9], 0.0) << "on the 10th block after it";

    // 0.1 ms at 86.13 blocks a second is 0.0086 steps, which rounds to none.
    set ("SmoothingTime", 0.1);
    set ("Value", 0.25);
    EXPECT_EQ (modulationAfterBlock(), 0.25) << "shorter than half a block: a jump";
}

TEST_F (ControlNode, EnabledOffFreezesTheOutputAndOnJumpsToTheTarget)
{
    create<control::smoothed_parameter_unscaled<1>> (44100.0, 512);
    modulationAfterBlock();
    set ("Value", 0.9);
    // Leaves the ramp to 0.9 unfinished, so that a smoother still moving while disabled would send
    // something in the 12 blocks below.
    blocks (*this, 3);
    set ("Enabled", 0.0);
    set ("Value", 0.1);
    EXPECT_THAT (blocks (*this, 12), ::testing::Each (std::nullopt));

    set ("Enabled", 1.0);
    EXPECT_FLOAT_EQ ((float) modulationAfterBlock().value_or (-1.0), 0.1f);
}

TEST_F (ControlNode, ModesSwitchTheSmootherAndJumpToTheLastTarget)
{
    create<control::smoothed_parameter<1>> (44100.0, 512);
    setMode ("Low Pass");
    modulationAfterBlock();
    set ("Value", 1.0);
    const auto first = modulationAfterBlock().value_or (-1.0);
    // 0.4822 is exp (-2 pi * 10 / 86.13), with 100 ms taken as 10 Hz. Unlike the ramp, the low
    // pass already moves in the first block.
    EXPECT_NEAR (1.0 - first, 0.4822, 1.0e-4) << "the pole at 100 ms and 86.13 blocks a second";

    auto values = blocks (*this, 40);
    // Searches from the back for the last block that sent a value. The double dereference goes
    // through the iterator and then the optional, so the check against rend has to come first.
    const auto last = std::find_if (values.rbegin(), values.rend(), [] (auto v) { return v.has_value(); });
    ASSERT_NE (last, values.rend());
    EXPECT_EQ (**last, 1.0) << "it ends exactly on the target";

    setMode ("Linear Ramp");
    set ("Value", 0.0);
    blocks (*this, 3);
    setMode ("NoSmoothing");
    EXPECT_EQ (modulationAfterBlock(), 0.0) << "a change of mode in mid-ramp jumps";

    setMode ("Nonsense");
    EXPECT_EQ (node.getTraits().id, juce::String ("smoothed_parameter"));
    EXPECT_EQ (static_cast<control::smoothed_parameter<1>*> (node.getObjectPtr())->getSmoother().getMode(),
               smoothers::dynamic<1>::linearRamp);
    // The value stands at 0 and a ramp's first block reports the value before its step, so nothing
    // is sent. Without smoothing this block would send 1.0.
    set ("Value", 1.0);
    EXPECT_EQ (modulationAfterBlock(), std::nullopt) << "an unknown name ramps";
}

TEST_F (ControlNode, PolyphonicSmoothersRampEachVoice)
{
    create<control::smoothed_parameter<256>> (44100.0, 512);
    // Written outside a voice scope, so both voices below ramp to it.
    set ("Value", 1.0);

    for (const auto voice : { 3, 4 })
    {
        const PolyHandler::VoiceScope scope (handler, voice);
        modulationAfterBlock();
        EXPECT_NEAR (modulationAfterBlock().value_or (-1.0), 1.0 / 9.0, 1.0e-6) << voice;
    }

    {
        const PolyHandler::VoiceScope scope (handler, 3);
        set ("Value", 0.0);
        modulationAfterBlock();
    }

    // Voice 4 has run two blocks, so the next two report 2/9 and 3/9. A target of 0 leaking over
    // from voice 3 would turn it back from 2/9.
    const PolyHandler::VoiceScope scope (handler, 4);
    modulationAfterBlock();
    EXPECT_NEAR (modulationAfterBlock().value_or (-1.0), 3.0 / 9.0, 1.0e-6) << "voice 3's target left voice 4 alone";
}

TEST_F (ControlNode, SmoothedParametersRecordTheirModeNamespace)
{
    // Taken before the nodes are created, so that what they record is still held when it is
    // queried.
    const NodePropertyRegistry::Handle registry; // the registry lives while somebody holds it
    create<control::smoothed_parameter_unscaled<256>>();
    create<control::smoothed_parameter<1>>();

    for (const auto* id : { "smoothed_parameter", "smoothed_parameter_unscaled" })
    {
        EXPECT_EQ (registry->getModeNamespace (id), "smoothers");
        EXPECT_TRUE (registry->getNodeIds (PropertyIds::HasModeTemplateArgument).contains (id));
        EXPECT_TRUE (registry->getNodeIds (PropertyIds::TemplateArgumentIsPolyphonic).contains (id));
    }

    EXPECT_TRUE (registry->getNodeIds (PropertyIds::UseUnnormalisedModulation).contains ("smoothed_parameter_unscaled"));
    EXPECT_FALSE (registry->getNodeIds (PropertyIds::UseUnnormalisedModulation).contains ("smoothed_parameter"));
    EXPECT_EQ (registry->getIdList ("smoothed_parameter_unscaled"), juce::Array<juce::Identifier> { "Value" });
}
} // namespace
} // namespace nodalis
