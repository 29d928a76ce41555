/*
 * Checks a curve that is edited as a few points and read as a rendered lookup table. Edits go in
 * through points, text or arrays, and the tests compare the rendered values, the exported form and
 * the events. A point is x, y and a curve that bends the segment ending at it. The last test reads
 * the table while two threads edit it.
 */
#include "data/EventLog.h"
#include "data/FloatText.h"
#include "data/Table.h"

#include <thread>

namespace vexa
{
namespace
{
using Points = juce::Array<Table::GraphPoint>;

// Copies the rendered values, so that tables compare sample by sample and the result outlives a
// temporary table.
std::vector<float> lookupOf (const Table& table) { return { table.getReadPointer(), table.getReadPointer() + table.getTableSize() }; }

TEST (Table, StartsAsARampAndReadsItsEndsOutsideTheRange)
{
    const SampleLookupTable table;
    // An input is scaled by the table size of 512, but the ramp reaches 1 at entry 511. So 0.5
    // reads entry 256, which holds 256 / 511, and 0.25 + 1 / 1024 falls half way between entries
    // 128 and 129. Inputs beyond the ends read the end values, and NaN reads the start.
    const std::pair<double, double> readings[] { { 0.0, 0.0 },          { 0.5, 256.0 / 511 }, { 0.25 + 1.0 / 1024, 128.5 / 511 },
                                                 { 1.0, 1.0 },          { 1e30, 1.0 },        { -3.0, 0.0 },
                                                 { std::nan (""), 0.0 } };

    for (const auto& [input, value] : readings)
        EXPECT_NEAR (table.getInterpolatedValue (input), value, 1.0e-6) << input;
}

TEST (Table, BendsLateOrEarly)
{
    // Half way along the bend, x and y are (p0 + 2 * control + p1) / 4.
    for (const auto& [curve, x, y] : { std::tuple (0.0f, 0.75, 0.25), { 1.0f, 0.25, 0.75 }, { 0.25f, 0.625, 0.375 } })
    {
        SampleLookupTable table;
        // The control point lies at (1 - curve, curve). A curve of 0.25 puts it at (0.75, 0.25),
        // so half way x is (0 + 1.5 + 1) / 4 = 0.625 and y is (0 + 0.5 + 1) / 4 = 0.375.
        table.setTablePoint (1, 1.0f, 1.0f, curve);
        EXPECT_NEAR (table.getInterpolatedValue (x), y, 0.004) << curve;
    }
}

TEST (Table, ABentTableSurvivesItsTextFormAndTheDefaultIsEmpty)
{
    SampleLookupTable table, restored;
    EXPECT_EQ (table.toBase64String(), "");
    // No segment ends at the first point, so its curve bends nothing and the table still counts as
    // the default.
    table.setTablePoint (0, 0.0f, 0.0f, 0.3f);
    EXPECT_EQ (table.toBase64String(), "");

    table.addTablePoint (0.4f, 0.9f, 0.2f);
    // Three floats per point in order of x. The first point's 0.3 is written once the table is no
    // longer the default, and the untouched last point has a curve of 0.5.
    const float records[] { 0.0f, 0.0f, 0.3f, 0.4f, 0.9f, 0.2f, 1.0f, 1.0f, 0.5f };
    const auto text = table.toBase64String();
    EXPECT_EQ (text, juce::MemoryBlock (records, sizeof (records)).toBase64Encoding());

    EXPECT_TRUE (restored.fromBase64String (text));
    EXPECT_EQ (lookupOf (restored), lookupOf (table));
    EXPECT_EQ (Table::base64ToVarArray (text), table.getTablePointsAsVarArray());
    EXPECT_EQ (Table::varArrayToBase64 (table.getTablePointsAsVarArray()), text);

    restored.fromBase64String ({});
    EXPECT_EQ (lookupOf (restored), lookupOf (SampleLookupTable()));
}

TEST (Table, GarbageChangesNothing)
{
    SampleLookupTable table;
    table.addTablePoint (0.4f, 0.9f, 0.2f);
    test::EventLog log (table);
    // Clears any event left over from adding the point, so that the final check sees just what the
    // garbage caused.
    log.tick();

    const auto before = table.exportPoints();
    // A copy, because the shared list must not grow. The added texts hold less than one point, one
    // point and a third, and a point whose y is NaN.
    auto texts = test::garbageTexts;
    texts.add (encodeFloats (std::array { 0.0f, 0.5f }));
    texts.add (encodeFloats (std::array { 0.0f, 0.5f, 0.5f, 1.0f }));
    texts.add (encodeFloats (std::array { 0.0f, 0.5f, 0.5f, 1.0f, NAN, 0.5f }));

    for (const auto& text : texts)
        table.restorePoints (text);

    table.setGraphPoints ({});
    table.addTablePoint (NAN, 0.0f);

    EXPECT_EQ (table.exportPoints(), before);
    EXPECT_EQ (log.tick(), "");
}

TEST (Table, PointsFarOutsideStillGiveFiniteValues)
{
    SampleLookupTable table;
    // The y of 3.0e38 is close to the largest float, about 3.4e38, so merely doubling it while
    // computing the bend would overflow to infinity.
    table.restorePoints (encodeFloats (std::array { 0.0f, 3.0e38f, 0.5f, 1.0e30f, -1.0e30f, 1.0e20f }));

    for (const auto value : lookupOf (table))
        ASSERT_TRUE (std::isfinite (value));
}

TEST (Table, ArraysWithHolesAreFilledWithZero)
{
    // The 7 is no point and is skipped, while the missing curve of the first point becomes 0. Two
    // records remain.
    EXPECT_EQ (Table::varArrayToBase64 (juce::JSON::parse ("[[0, 0], 7, [1, 1, 0.5]]")),
               encodeFloats (std::array { 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f }));
    EXPECT_TRUE (Table::base64ToVarArray ({}).isVoid());
}

TEST (Table, EditsClampSortAndNotify)
{
    SampleLookupTable table;
    test::EventLog log (table);

    table.addTablePoint (0.5f, 0.5f);
    EXPECT_EQ (log.take(), "");
    // The event carries 2, although sorting by x places the new point at index 1.
    EXPECT_EQ (log.tick(), "change 2, index 1");

    // The first point stays at x = 0 whatever is asked for; its y of 2 is clamped to 1 and its
    // curve of -1 to 0.
    table.setTablePoint (0, 0.3f, 2.0f, -1.0f);
    table.setTablePoint (1, 0.25f, 0.0f, 0.5f);
    // There is no point 9, so the points stay as they are, yet the event is sent.
    table.setTablePoint (9, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ (log.take(), "change 0, index 1, change 1, index 1, change 9, index 1");

    const Points expected { Table::GraphPoint { 0.0f, 1.0f, 0.0f }, Table::GraphPoint { 0.25f, 0.0f }, Table::GraphPoint { 1.0f, 1.0f } };
    EXPECT_TRUE (table.getCopyOfGraphPoints() == expected);

    // Takes just the first two points, so the curve ends at x = 0.25 with y = 0.
    table.setGraphPoints (expected, 2);
    EXPECT_EQ (log.take(), "change -1, index 1");
    EXPECT_EQ (table.getInterpolatedValue (0.75, juce::sendNotificationAsync), 0.0f) << "past its last point the curve stays level";
    EXPECT_EQ (log.tick(), "index 0.75");
}

TEST (Table, ADelayerHoldsBackLookupAndEvents)
{
    SampleLookupTable table;
    test::EventLog log (table);

    {
        const Table::ScopedUpdateDelayer delayer (table);
        table.setTablePoint (0, 0.0f, 1.0f, 0.5f);
        // The point already has y = 1, but the lookup is rendered again when the delayer goes out
        // of scope. One event with -1 then stands for the edits made meanwhile.
        EXPECT_EQ (table.getInterpolatedValue (0.0), 0.0f);
        EXPECT_EQ (log.tick(), "");
    }

    EXPECT_EQ (table.getInterpolatedValue (0.0), 1.0f);
    EXPECT_EQ (log.tick(), "change -1, index 1");
}

TEST (Table, APathWithEdgesEndsAtTheEdgeValue)
{
    SampleLookupTable table;
    table.setStartAndEndY (-1.0f, 0.25f);

    juce::Path path;
    table.createPath (path, false, true);
    // Paths have y pointing down, so an end value of 0.25 is drawn at 1 - 0.25 = 0.75. The edge
    // values shape the path and leave the lookup as it was.
    EXPECT_EQ (path.getCurrentPosition(), juce::Point (1.0f, 0.75f));
    EXPECT_EQ (path.getBounds(), juce::Rectangle (1.0f, 1.0f));
    EXPECT_EQ (lookupOf (table), lookupOf (SampleLookupTable()));
}

TEST (Table, LabelsGoThroughTheConverters)
{
    SampleLookupTable table;
    table.setYTextConverter (nullptr);
    EXPECT_EQ (table.getXValueText (0.125f), "12%");
    EXPECT_EQ (table.getYValueText (0.5f), "0.50");
}

TEST (Table, CanBeReadWhileTwoThreadsEditIt)
{
    SampleLookupTable table;
    std::atomic<int> numEditing { 2 };

    const auto edit = [&]
    {
        for (int i = 0; i < 50; ++i)
        {
            table.addTablePoint (0.5f, 0.5f);
            table.setTablePoint (1, (float) i / 50.0f, 0.2f, 0.1f);
            // Whichever thread finishes last, its final edit is a reset, so the table must end as
            // the default ramp.
            table.reset();
        }

        --numEditing;
    };

    std::thread one (edit), other (edit);

    // Edits interleave freely, so the one thing known about a reading is that it lies between 0
    // and 1.
    while (numEditing > 0)
        EXPECT_NEAR (table.getInterpolatedValue (0.3), 0.5f, 0.5f);

    one.join();
    other.join();
    EXPECT_EQ (lookupOf (table), lookupOf (SampleLookupTable()));
}
} // namespace
} // namespace vexa
