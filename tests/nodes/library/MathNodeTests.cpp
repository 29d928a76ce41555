/*
 * Runs the math operator nodes, the range map and the lookup shapers on small buffers and compares
 * the samples that come out. Tests work through the Node fixture: create() makes and prepares a
 * node, set() moves a parameter by name, and process() or processFrames() returns a changed copy
 * of the input. Most expectations are checked on both paths, so blocks and single frames have to
 * agree. The shaper test also swaps the data a node is bound to, and runs the node while another
 * thread holds that data's write lock.
 */
#include "data/SliderPackData.h"
#include "data/Table.h"
#include "nodes/library/NodeFixture.h"
#include "nodes/library/core/Table.h"
#include "nodes/library/math/ComplexDataLut.h"
#include "nodes/library/math/OpNode.h"

#include <gmock/gmock.h>

#include <limits>
#include <thread>

namespace nodalis
{
namespace
{
using namespace vexa::test;
using nodalis::test::Node;
using nodalis::test::WriterElsewhere;
using plyx::Types::PolyHandler;
namespace op = math::Operations;

/** What an operator makes of one input, with one operand. */
struct Case
{
    // Builds the node inside the fixture it is given, so that cases for different node types fit
    // in one vector.
    std::function<void (Node&)> create;
    double value;
    float input, expected;
};

// Turns a node type into a value: the lambda captures nothing, and std::function hides which type
// it creates.
template <typename Operation, int NumVoices = 1>
std::function<void (Node&)> make()
{
    return [] (Node& fixture) { fixture.create<math::OpNode<Operation, NumVoices>>(); };
}

TEST_F (Node, OperatorsGiveTheirFormulaInBlocksAndFrames)
{
    // A zero or negative divisor has to give 0 even for a NaN or infinite input, which rules out
    // multiplying by zero, as that would give NaN. fmod by 0 passes the input, where std::fmod
    // alone would give NaN. For intensity, 0.25 with input 0.5 gives 0.75 + 0.25 * 0.5 = 0.875.
    const std::vector<Case> cases {
        { make<op::add>(), 0.25, 0.5f, 0.75f },
        { make<op::sub>(), 0.25, 0.5f, 0.25f },
        { make<op::mul, 256>(), 0.5, 0.6f, 0.3f },
        { make<op::div>(), 0.5, 0.3f, 0.6f },
        { make<op::div>(), 0.0, 0.3f, 0.0f },
        { make<op::div>(), -1.0, 0.3f, 0.0f },
        { make<op::div>(), 0.0, std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { make<op::div>(), -1.0, std::numeric_limits<float>::infinity(), 0.0f },
        { make<op::tanh>(), 2.0, 0.25f, std::tanh (0.5f) },
        { make<op::fmod>(), 0.3, 0.7f, std::fmod (0.7f, 0.3f) },
        { make<op::fmod>(), 0.0, 0.7f, 0.7f },
        { make<op::clip>(), 0.5, 0.8f, 0.5f },
        { make<op::clip>(), 0.5, -0.9f, -0.5f },
        { make<op::clip>(), 0.5, 0.2f, 0.2f },
        { make<op::square>(), 0.0, -0.5f, 0.25f },
        { make<op::sqrt>(), 0.0, 0.25f, 0.5f },
        { make<op::pow>(), 3.0, 0.5f, 0.125f },
        { make<op::intensity>(), 0.5, 0.2f, 0.6f },
        { make<op::intensity>(), 0.25, 0.5f, 0.875f },
        { make<op::fill1>(), 0.0, 0.3f, 1.0f },
        { make<op::clear>(), 0.0, 0.3f, 0.0f },
        { make<op::sin>(), 5.0, 0.5f, std::sin (0.5f) },
        { make<op::pi>(), 2.0, 1.0f, 6.2831855f },
        { make<op::sig2mod>(), 0.0, -1.0f, 0.0f },
        { make<op::mod2sig>(), 0.0, 0.75f, 0.5f },
        { make<op::rect>(), 0.0, 0.5f, 1.0f },
        { make<op::rect>(), 0.0, 0.4999f, 0.0f },
        { make<op::mod_inv>(), 0.0, 0.25f, 0.75f },
        { make<op::inv>(), 0.0, 0.25f, -0.25f },
        { make<op::abs>(), 0.0, -0.25f, 0.25f },
    };

    for (const auto& c : cases)
    {
        c.create (*this);
        // Also set for operators that ignore it, such as square or clear. Each of them still needs
        // the parameter, because set() fails the test on an unknown name.
        set ("Value", c.value);
        const auto input = makeConstant (2, 8, c.input);

        for (const auto& out : { process (input), processFrames (input) })
        {
            // The two checks take different channels and positions, up to the last sample of the
            // block, so a channel or a block end left out shows.
            EXPECT_FLOAT_EQ (out.getSample (0, 3), c.expected) << node.getTraits().id << " " << c.value << " " << c.input;
            EXPECT_FLOAT_EQ (out.getSample (1, 7), c.expected) << node.getTraits().id;
        }
    }
}

TEST_F (Node, OperatorsPassNotANumberOnAndKeepTheirDefaults)
{
    create<math::OpNode<op::sqrt, 1>>();
    // NaN is unequal to itself, so only std::isnan can find it.
    EXPECT_TRUE (std::isnan (process (makeConstant (1, 4, -1.0f)).getSample (0, 0)));

    // The first element names std::pair, which fixes the type for the braced elements after it.
    for (const auto& [factory, expected] : { std::pair { make<op::mul>(), 1.0 }, { make<op::sin>(), 2.0 }, { make<op::add>(), 0.0 } })
    {
        factory (*this);
        // Asserts rather than expects, since the lines below read element 0.
        ASSERT_EQ (node.getParameters().size(), 1);
        EXPECT_EQ (node.getParameters()[0].getName(), "Value");
        EXPECT_EQ (node.getParameters()[0].defaultValue, (float) expected);
    }
}

TEST_F (Node, APolyphonicOperandSetInsideAVoiceChangesOnlyThatVoice)
{
    create<math::OpNode<op::mul, 256>>();
    // Set outside a voice, the operand reaches all voices, which is why voice 4 still multiplies
    // by 2 at the end.
    set ("Value", 2.0);

    {
        // Voice 3 is the current one while the scope lives. The inner block ends it before voice 4
        // is chosen.
        const PolyHandler::VoiceScope scope (handler, 3);
        set ("Value", 0.5);
        EXPECT_EQ (processOnes().getSample (0, 0), 0.5f);
    }

    const PolyHandler::VoiceScope scope (handler, 4);
    EXPECT_EQ (processOnes().getSample (0, 0), 2.0f);
}

TEST_F (Node, MapLimitsToTheInputRangeAndScales)
{
    create<math::map>();
    // The input is limited to 0.5 to 1 and then scaled to 0 to 1: 0.25 gives 0, 0.75 gives (0.75 -
    // 0.5) / 0.5 = 0.5, and 2 gives 1.
    set ("InputStart", 0.5);

    juce::AudioBuffer<float> input (1, 3);
    input.setSample (0, 0, 0.25f);
    input.setSample (0, 1, 0.75f);
    input.setSample (0, 2, 2.0f);

    for (const auto& out : { process (input), processFrames (input) })
        EXPECT_THAT (std::vector (out.getReadPointer (0), out.getReadPointer (0) + 3), ::testing::ElementsAre (0.0f, 0.5f, 1.0f));

    // The input range is now empty, from 0.5 to 0.5, where scaling would divide by zero. The
    // output start is expected instead.
    set ("InputEnd", 0.5);
    set ("OutputStart", 0.2);
    EXPECT_FLOAT_EQ (process (input).getSample (0, 1), 0.2f);
}

TEST_F (Node, ShapersLookUpTheirCurveAndPassTheBlockWhileItIsBeingWritten)
{
    juce::ReferenceCountedObjectPtr<vexa::SampleLookupTable> table = new vexa::SampleLookupTable();

    // A straight line, so an output tells which entry was read: 256 / 511 is entry 256, expected
    // for the input 0.5.
    for (int i = 0; i < 512; ++i)
        table->getWritePointer()[i] = (float) i / 511.0f;

    juce::ReferenceCountedObjectPtr<vexa::SliderPackData> pack = new vexa::SliderPackData();
    pack->setNumSliders (4);

    // The sliders alternate 0, 1, 0, 1. Input 0.125 lands at 0.125 * 4 = 0.5, halfway between the
    // first two, and gives 0.5.
    for (int i = 0; i < 4; ++i)
        pack->setValue (i, (float) (i % 2));

    // Binds the data, checks the output and the displayed position, then checks that the input
    // passes while the data is locked.
    const auto check = [&] (vexa::ComplexDataUIBase& data, float input, float expected, float display)
    {
        node.setExternalData (plyx::ExternalData (&data), 0);
        const auto in = makeConstant (1, 4, input);

        for (const auto& out : { process (in), processFrames (in) })
            EXPECT_FLOAT_EQ (out.getSample (0, 2), expected) << node.getTraits().id << " " << input;

        EXPECT_FLOAT_EQ (data.getUpdater().getLastDisplayValue(), display);

        // The writer lives until the lambda returns, so both calls below meet a locked object.
        const WriterElsewhere writer (data);
        EXPECT_EQ (process (in).getSample (0, 0), input);
        EXPECT_EQ (processFrames (in).getSample (0, 0), input);
    };

    create<math::complex_data_lut<512>>();
    check (*table, 0.5f, 256.0f / 511.0f, 0.5f);
    check (*table, 1.5f, 1.0f, 1.0f);

    // Far outside, past what a whole number holds, the ends of the curve hold as they do just outside.
    check (*table, 1.0e10f, 1.0f, 1.0f);
    check (*table, -1.0e10f, 0.0f, 0.0f);

    // Data shorter than the table it reads, here four sliders, leaves the block as it is rather than read past them.
    node.setExternalData (plyx::ExternalData (pack.get()), 0);
    EXPECT_EQ (getLargestDifference (process (makeConstant (1, 4, 0.75f)), makeConstant (1, 4, 0.75f)), 0.0f);

    create<math::complex_data_lut<0>>();
    check (*pack, 0.125f, 0.5f, 0.5f);
    check (*pack, 1.0e10f, 1.0f, 3.0f);
    check (*pack, -1.0e10f, 0.0f, 0.0f);

    create<core::table>();
    // The sign of the input is kept: -0.5 reads entry 256 and gives its negative, while the
    // displayed value stays positive.
    check (*table, -0.5f, -256.0f / 511.0f, 0.5f * 256.0f / 511.0f);

    // The core table offers 0 once after each reset, and nothing in between.
    double value = -1.0;
    // The value starts at -1, so the 0 checked below must have been written by the call.
    node.reset();
    EXPECT_TRUE (node.handleModulation (value));
    EXPECT_EQ (value, 0.0);
    process (makeConstant (1, 4, 0.5f));
    EXPECT_FALSE (node.handleModulation (value));
    node.reset();
    EXPECT_TRUE (node.handleModulation (value));
}
} // namespace
} // namespace nodalis
