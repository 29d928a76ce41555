/*
 * Checks control nodes that spread a value over several outputs: a crossfader, a bank scaled by
 * slider data and a pad with two values. RecordingOutputs serves as their output list and records
 * each index and value sent to it. A test sets a parameter, then takes what arrived and compares
 * it in order. Taking or clearing the record between steps matters, since values left over from
 * one step would count towards the next.
 */
#include "nodes/library/ControlNodeFixture.h"
#include "data/SliderPackData.h"
#include "nodes/library/control/MultiOutputNodes.h"

#include <gmock/gmock.h>

namespace nodalis
{
namespace
{
using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using test::ControlNode;

/** An output list that records what its node sends. */
struct RecordingOutputs
{
    void initialise (NodeContext&) { ++numInitialisations; }
    int getNumOutputs() const noexcept { return numOutputs; }
    void setNumOutputs (int newNumOutputs) { numOutputs = newNumOutputs; }
    void call (int index, double value) { sent.emplace_back (index, value); }

    /** The values of the outputs, in the order they were sent. */
    std::vector<double> takeValues (int expectedFirstIndex = 0)
    {
        std::vector<double> values;

        // std::exchange leaves the record empty, and the loop keeps the returned vector alive
        // until it ends.
        for (const auto& [index, value] : std::exchange (sent, {}))
        {
            // Indices must rise by one without a gap: starting at 1, the second value has to be
            // for output 2.
            EXPECT_EQ (index, expectedFirstIndex + (int) values.size());
            values.push_back (value);
        }

        return values;
    }

    int numOutputs = 0, numInitialisations = 0;
    std::vector<std::pair<int, double>> sent;
};

using Fader = control::xfader<RecordingOutputs, faders::dynamic>;

TEST_F (ControlNode, TheCrossfaderSendsItsCurveToEachOutput)
{
    struct Case
    {
        const char* mode;
        int numOutputs;
        double input;
        std::vector<double> expected;
    };

    // Linear places three outputs at 0, 0.5 and 1, so 0.25 gives the first two 0.5 each; Squared
    // and RMS take the square and the root of that. Switch picks output 1 for 0.3 * 4 = 1.2, stays
    // on the last one at 1.0 and picks none far above. Threshold turns on all outputs up to the
    // picked one. Harmonics multiplies the input by 1, 2 and 3.
    const std::vector<Case> cases {
        { "Linear", 3, 0.25, { 0.5, 0.5, 0 } },
        { "Linear", 3, 1.0, { 0, 0, 1 } },
        { "Linear", 1, 0.25, { 0.75 } },
        { "Switch", 4, 0.3, { 0, 1, 0, 0 } },
        { "Switch", 4, 1.0, { 0, 0, 0, 1 } },
        { "Switch", 4, 1.0e12, { 0, 0, 0, 0 } },
        { "Threshold", 4, 0.3, { 1, 1, 0, 0 } },
        { "Threshold", 4, 0.5, { 1, 1, 1, 0 } },
        { "Cosine Half", 2, 0.5, { 0.70710678, 0.70710678 } },
        { "Cosine", 2, 0.5, { 0.5, 0.5 } },
        { "Squared", 3, 0.25, { 0.25, 0.25, 0 } },
        { "RMS", 3, 0.25, { 0.70710678, 0.70710678, 0 } },
        { "Harmonics", 3, 0.25, { 0.25, 0.5, 0.75 } },
        { "Overlap", 2, 0.25, { 1, 0.5 } },
        { "Overlap", 3, 0.25, { 1, 0.75, 0 } },
        { "Overlap", 3, 0.5, { 1, 1, 0 } },
        { "Overlap", 1, 0.25, { 0 } },
        { "Overlap", 4, 0.25, { 0, 0, 0, 0 } },
        { "Unknown", 2, 0.25, { 0, 0 } },
    };

    for (const auto& c : cases)
    {
        auto& fader = create<Fader>();
        setMode (c.mode);
        fader.holder.numOutputs = c.numOutputs;
        // Drops whatever was sent while the fader was set up, so only the values for this input
        // are compared.
        fader.holder.sent.clear();
        set ("Value", c.input);

        std::vector<::testing::Matcher<double>> expected;

        // The expected roots are rounded to eight digits, so an exact comparison would fail.
        for (auto value : c.expected)
            expected.push_back (DoubleNear (value, 1.0e-6));

        EXPECT_THAT (fader.holder.takeValues(), ElementsAreArray (expected)) << c.mode << " " << c.numOutputs << " " << c.input;
        // A fresh tree for the next fader, so nothing that this case stored in it carries over.
        context.tree = juce::ValueTree ("Node");
    }
}

TEST_F (ControlNode, TheCrossfaderServesNineOutputsAndKeepsItsModeUntilTheNextValue)
{
    auto& fader = create<Fader>();
    fader.holder.numOutputs = 12;
    set ("Value", 0.5);
    EXPECT_EQ (fader.holder.takeValues().size(), 9u);
    EXPECT_TRUE (fader.changed);

    setMode ("Switch");
    EXPECT_TRUE (fader.holder.sent.empty()) << "a new mode waits for the next value";
    // Counted over the whole test: the value and the new mode together cause no second
    // initialisation.
    EXPECT_EQ (fader.holder.numInitialisations, 1);
}

TEST_F (ControlNode, TheSliderBankScalesItsValueBySliders)
{
    juce::ReferenceCountedObjectPtr<vexa::SliderPackData> pack = new vexa::SliderPackData();
    pack->setNumSliders (10);

    // Slider i holds (i + 1) / 10, so the input 0.5 gives 0.05, 0.1 and 0.15 on the first three
    // outputs.
    for (int i = 0; i < 10; ++i)
        pack->setValue (i, 0.1f * (float) (i + 1));

    auto& bank = create<control::sliderbank<RecordingOutputs>>();
    bank.holder.numOutputs = 3;
    node.setExternalData (plyx::ExternalData (pack.get()), 0);
    bank.holder.sent.clear();

    set ("Value", 0.5);
    EXPECT_THAT (bank.holder.takeValues(), ElementsAreArray ({ DoubleNear (0.05, 1.0e-6), DoubleNear (0.1, 1.0e-6), DoubleNear (0.15, 1.0e-6) }));

    // Notifies synchronously, so the bank has reacted before the next line looks. It sends 0.5 *
    // 1.0 for the changed slider alone.
    pack->setValue (1, 1.0f, juce::sendNotificationSync);
    EXPECT_THAT (bank.holder.takeValues (1), ElementsAre (0.5)) << "output 1 only";

    // Ten sliders and ten outputs are there, so the limit of eight is the bank's own.
    bank.holder.numOutputs = 10;
    set ("Value", 1.0);
    EXPECT_EQ (bank.holder.takeValues().size(), 8u) << "eight outputs at most";

    {
        // The lock is held until this block ends, so a bank that waited for it inside set() would
        // never return.
        const test::WriterElsewhere writer (*pack);
        set ("Value", 0.2);
    }

    EXPECT_TRUE (bank.holder.sent.empty()) << "nothing while another thread writes the pack";
}

TEST_F (ControlNode, XYPinsTwoOutputsAndPassesItsValues)
{
    auto& pad = create<control::xy<RecordingOutputs>>();
    // The output list still has a count of 0, so the value has nowhere to go.
    set ("Y", -0.5);
    EXPECT_TRUE (pad.holder.sent.empty()) << "no outputs before it is initialised";

    node.initialise (context);
    EXPECT_EQ (pad.holder.getNumOutputs(), 2);
    set ("X", 0.3);
    set ("Y", -0.5);
    // X goes to output 0 and Y to output 1, unscaled, and a negative value stays negative.
    EXPECT_THAT (pad.holder.takeValues(), ElementsAre (0.3, -0.5));
}
} // namespace
} // namespace nodalis
