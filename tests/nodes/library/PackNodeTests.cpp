/*
 * Runs the table and pack control nodes against real data objects. A test makes a node through the
 * ControlNode fixture, hands it a table or pack with setExternalData, sets parameters by name,
 * then looks at what came out with take() or at the pack itself. take() gives only what was sent
 * since the last call, so a call whose result is dropped clears the way for the next check.
 */
#include "data/Table.h"
#include "nodes/library/ControlNodeFixture.h"
#include "nodes/library/control/PackNodes.h"

#include <gmock/gmock.h>

namespace nodalis
{
namespace
{
using ::testing::ElementsAre;
using ::testing::DoubleNear;
using ::testing::IsEmpty;
using test::ControlNode;
using test::WriterElsewhere;
using Holder = parameter::dynamic_base_holder;

// The returned pointer owns the pack; the tests pass on only pack.get(), so they keep it until
// they end.
juce::ReferenceCountedObjectPtr<vexa::SliderPackData> makePack (std::initializer_list<float> values)
{
    juce::ReferenceCountedObjectPtr<vexa::SliderPackData> pack = new vexa::SliderPackData();
    // The count comes first, so that the indices written below lie inside the pack.
    pack->setNumSliders ((int) values.size());

    for (int i = 0; auto value : values)
        pack->setValue (i++, value);

    return pack;
}

std::vector<float> valuesOf (const vexa::SliderPackData& pack)
{
    std::vector<float> values;

    for (int i = 0; i < pack.getNumSliders(); ++i)
        values.push_back (pack.getValue (i));

    return values;
}

TEST_F (ControlNode, CableTableSendsItsValueThroughTheCurve)
{
    juce::ReferenceCountedObjectPtr<vexa::SampleLookupTable> table = new vexa::SampleLookupTable();

    // A ramp from 0 to 1, so an output shows which sample was read: 256 / 511 is sample 256.
    // Interpolating at 0.5 would give 0.5, outside the tolerance used below.
    for (int i = 0; i < 512; ++i)
        table->getWritePointer()[i] = (float) i / 511.0f;

    createControl<control::cable_table<Holder>>();
    set ("Value", 0.5);
    EXPECT_THAT (take(), IsEmpty()) << "no table yet";

    node.setExternalData (plyx::ExternalData (table.get()), 0);
    EXPECT_THAT (take(), ElementsAre (0.0)) << "the value from before it had a table is not kept";
    set ("Value", 0.5);
    EXPECT_THAT (take(), ElementsAre (DoubleNear (256.0f / 511.0f, 1.0e-6)));
    set ("Value", 1.0);
    EXPECT_THAT (take(), ElementsAre (1.0));
    EXPECT_FLOAT_EQ (table->getUpdater().getLastDisplayValue(), 1.0f);

    {
        // The inner scope ends the writer before the table is set again below.
        const WriterElsewhere writer (*table);
        set ("Value", 0.5);
        EXPECT_THAT (take(), IsEmpty()) << "while another thread writes the table";
    }

    node.setExternalData (plyx::ExternalData (table.get()), 0);
    EXPECT_THAT (take(), ElementsAre (DoubleNear (256.0f / 511.0f, 1.0e-6))) << "the value that came meanwhile is kept";
}

TEST_F (ControlNode, CablePackSendsTheSliderItsValueFallsOn)
{
    const auto pack = makePack ({ 0.1f, 0.2f, 0.3f, 0.4f });
    createControl<control::cable_pack<Holder>>();
    node.setExternalData (plyx::ExternalData (pack.get()), 0);
    take();

    // With four sliders the index is the value times 4, rounded down and held to 0 to 3: 0.24
    // gives 0.96, slider 0, and 1.0 gives 4, held to 3.
    for (const auto& [input, expected] : { std::pair { 0.75, 0.4f }, { 0.24, 0.1f }, { 0.25, 0.2f }, { 1.0, 0.4f }, { -1.0, 0.1f } })
    {
        set ("Value", input);
        EXPECT_THAT (take(), ElementsAre (DoubleNear (expected, 1.0e-6))) << input;
    }

    // Follows from the last row above, -1.0, which falls on slider 0.
    EXPECT_FLOAT_EQ (pack->getUpdater().getLastDisplayValue(), 0.0f) << "the slider's index";

    const WriterElsewhere writer (*pack);
    set ("Value", 0.75);
    EXPECT_THAT (take(), IsEmpty());
}

TEST_F (ControlNode, PackWritersSizeTheirPackAndWriteItsSliders)
{
    const auto pack = makePack ({ 0.5f, 0.6f, 0.7f, 0.8f, 0.9f });
    create<control::pack_writer<3>>();
    EXPECT_EQ (node.getTraits().id, juce::String ("pack3_writer"));
    node.setExternalData (plyx::ExternalData (pack.get()), 0);
    EXPECT_THAT (valuesOf (*pack), ElementsAre (0.5f, 0.6f, 0.7f)) << "cut to its count, the first values kept";

    // Parameter names count from 1 and sliders from 0, so this changes the middle one.
    set ("Value2", 0.25);
    EXPECT_THAT (valuesOf (*pack), ElementsAre (0.5f, 0.25f, 0.7f));

    {
        const WriterElsewhere writer (*pack);
        set ("Value1", 0.9);
    }

    EXPECT_THAT (valuesOf (*pack), ElementsAre (0.5f, 0.25f, 0.7f)) << "nothing is written while another thread writes";

    // A table is no slider pack: neither node changes it, nor the pack it had before.
    juce::ReferenceCountedObjectPtr<vexa::SampleLookupTable> table = new vexa::SampleLookupTable();
    // A copy, since the node under test is handed the table itself.
    const std::vector<float> curve (table->getWritePointer(), table->getWritePointer() + 512);
    node.setExternalData (plyx::ExternalData (table.get()), 0);
    set ("Value1", 0.3);
    EXPECT_EQ (std::vector (table->getWritePointer(), table->getWritePointer() + 512), curve);

    create<control::pack_resizer>();
    node.setExternalData (plyx::ExternalData (table.get()), 0);
    set ("NumSliders", 7);
    EXPECT_EQ (std::vector (table->getWritePointer(), table->getWritePointer() + 512), curve);
    EXPECT_EQ (plyx::ExternalData (table.get()).numSamples, 512);
    EXPECT_THAT (valuesOf (*pack), ElementsAre (0.5f, 0.25f, 0.7f));
}

TEST_F (ControlNode, PackResizerSetsTheNearestCountFromOneTo128)
{
    const auto pack = makePack ({ 0.5f, 0.5f });
    create<control::pack_resizer>();
    node.setExternalData (plyx::ExternalData (pack.get()), 0);

    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Rounding halves up would fail
    // at 2.5 and 6.5.
    for (const auto& [value, expected] : { std::pair { 0.0, 1 }, { 2.5, 2 }, { 3.5, 4 }, { 200.0, 128 }, { 7.5, 8 }, { 6.5, 6 } })
    {
        set ("NumSliders", value);
        EXPECT_EQ (pack->getNumSliders(), expected) << value;
    }
}
} // namespace
} // namespace nodalis
