/*
 * Checks the nodes that turn one value into a value for each clone and deliver it through a
 * holder. RecordingClones takes the holder's place and logs the deliveries in order; its take
 * methods return the log and empty it. Most parameter writes send at once, so a test has to empty
 * the log of what its setup sent before it checks the write it is about.
 */
#include "nodes/library/ControlNodeFixture.h"
#include "nodes/library/control/CloneNodes.h"

#include <gmock/gmock.h>

namespace nodalis
{
namespace
{
using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using test::ControlNode;
using test::WriterElsewhere;

/** A clone holder that records what its node delivers. */
struct RecordingClones
{
    struct Delivery
    {
        int clone;
        double value;
        // The cable and the pack deliver with true here, clone_forward with false.
        bool scaled;
    };

    void callEachClone (int clone, double value, bool scaled) { sent.push_back ({ clone, value, scaled }); }

    std::vector<int> takeClones()
    {
        std::vector<int> clones;

        for (const auto& d : sent)
            clones.push_back (d.clone);

        sent.clear();
        return clones;
    }

    // Fits a log of exactly one pass: the clone numbers must run 0, 1, 2 without a gap, so a
    // second pass in the log fails the check.
    std::vector<double> takeValues (bool expectScaled = true)
    {
        std::vector<double> values;

        // The exchange empties the log before the loop starts, and the loop runs over the old
        // contents.
        for (const auto& d : std::exchange (sent, {}))
        {
            EXPECT_EQ (d.scaled, expectScaled) << d.clone;
            EXPECT_EQ (d.clone, (int) values.size());
            values.push_back (d.value);
        }

        return values;
    }

    std::vector<Delivery> sent;
};

// The tolerance lets values that went through float, such as slider values, match decimal
// literals.
std::vector<::testing::Matcher<double>> near (std::initializer_list<double> values)
{
    std::vector<::testing::Matcher<double>> matchers;

    for (auto v : values)
        matchers.push_back (DoubleNear (v, 1.0e-6));

    return matchers;
}

using Cable = control::clone_cable<RecordingClones, duplilogic::dynamic>;

TEST_F (ControlNode, CloneForwardSendsItsValueUnscaledToEveryClone)
{
    auto& node = create<control::clone_forward<RecordingClones>>();
    EXPECT_THAT (node.holder.takeClones(), ElementsAre (0, 0)) << "the default count, then the default value, each reach the one clone";

    set ("NumClones", 4);
    // The new count has already sent the value to the clones, which would mix with the pass
    // checked next.
    node.holder.sent.clear();
    set ("Value", 0.7);
    EXPECT_THAT (node.holder.takeValues (false), ElementsAre (0.7, 0.7, 0.7, 0.7));

    set ("NumClones", 4);
    EXPECT_THAT (node.holder.sent, IsEmpty()) << "the same count sends nothing";
    // This is the container's way to set the count. It is limited to 128, so 200 reaches clones 0
    // to 127.
    node.numClonesChanged (200);
    EXPECT_EQ (node.holder.takeClones().size(), 128u);
}

/** Until a count arrives, from its parameter or its container, a clone node serves no clone; the first count sends. */
TEST (CloneNodes, ServeNoCloneUntilTheyHaveACount)
{
    control::clone_forward<RecordingClones> forward;
    forward.setValue (0.5);
    EXPECT_THAT (forward.holder.sent, IsEmpty());
    // The 0.5 set before was stored, and the first count delivers it.
    forward.numClonesChanged (1.0);
    EXPECT_THAT (forward.holder.takeValues (false), ElementsAre (0.5));

    Cable cable;
    cable.setValue (0.5);
    EXPECT_THAT (cable.holder.sent, IsEmpty());
    EXPECT_EQ (cable.getNumClones(), 0);
    cable.setNumClones (1.0);
    EXPECT_THAT (cable.holder.takeClones(), ElementsAre (0));
}

TEST_F (ControlNode, CloneCableSpreadsItsValueByItsMode)
{
    struct Case
    {
        const char* mode;
        int numClones;
        double value, gamma;
        std::initializer_list<double> expected;
    };

    // Spread fans out around the value: 3 clones at 0.5 get 0.5 - 0.25, 0.5 and 0.5 + 0.25, and a
    // single clone gets the value itself. Scale is linear at a Gamma of 0 and also of 1, while 0.5
    // bends the middle clone to 0.5 to the power 1.5, about 0.354. Harmonics multiplies by the
    // clone's number from 1, so 0.1 gives 0.1, 0.2, 0.3. Ducker at Gamma 0 gives each of 4 clones
    // 1 / 4. A mode that is not in the list sends 0.
    for (const auto& c : { Case { "Spread", 5, 1.0, 0.0, { 0, 0.25, 0.5, 0.75, 1 } },
                           Case { "Spread", 3, 0.5, 0.0, { 0.25, 0.5, 0.75 } },
                           Case { "Spread", 1, 0.5, 0.0, { 0.5 } },
                           Case { "Scale", 3, 1.0, 1.0, { 0, 0.5, 1 } },
                           Case { "Scale", 3, 1.0, 0.0, { 0, 0.5, 1 } },
                           Case { "Scale", 3, 1.0, 0.5, { 0, std::pow (0.5, 1.5), 1 } },
                           Case { "Triangle", 4, 1.0, 0.5, { 0, 1.0 - (0.125 + 0.5 / 3.0), 1.0 - (0.125 + 0.5 / 3.0), 0 } },
                           Case { "Ducker", 4, 1.0, 0.5, { 0.5, 0.5, 0.5, 0.5 } },
                           Case { "Nyquist", 4, 0.25, 0.5, { 1, 1, 0.5, 0 } },
                           Case { "Nyquist", 2, 0.5, 1.0, { 1, 0 } },
                           Case { "Nyquist", 3, 0.3, 0.0, { 0.784, 0.352, 0.028 } },
                           Case { "Harmonics", 3, 0.1, 0.0, { 0.1, 0.2, 0.3 } },
                           Case { "Triangle", 3, 1.0, 0.0, { 0, 1, 0 } },
                           Case { "Fixed", 2, 0.3, 0.0, { 0.3, 0.3 } },
                           Case { "Ducker", 4, 1.0, 0.0, { 0.25, 0.25, 0.25, 0.25 } },
                           Case { "Toggle", 4, 0.5, 0.0, { 1, 1, 1, 0 } },
                           Case { "Nonsense", 2, 0.5, 0.0, { 0, 0 } } })
    {
        auto& node = create<Cable>();
        setMode (c.mode);
        set ("Gamma", c.gamma);
        set ("Value", c.value);
        set ("NumClones", c.numClones);
        EXPECT_THAT (node.holder.sent.back().clone, c.numClones - 1);
        // The writes before each sent a pass of their own, with settings still incomplete. Only
        // the last numClones deliveries come from the full set; for a count of 1, the default,
        // that is the pass of the Value write.
        std::vector<RecordingClones::Delivery> last (node.holder.sent.end() - c.numClones, node.holder.sent.end());
        node.holder.sent = last;
        EXPECT_THAT (node.holder.takeValues(), ElementsAreArray (near (c.expected))) << c.mode;
        // setMode initialises a node only when the tree has no Mode property yet. With the old
        // tree kept, the node of the next case would never be initialised with it.
        context.tree = juce::ValueTree ("Node");
    }

    auto& node = create<Cable>();
    setMode ("Random");
    set ("NumClones", 3);
    node.holder.sent.clear();
    set ("Value", 0.5);
    const auto first = node.holder.takeValues();
    vexa::VexaEvent on (vexa::VexaEvent::Type::NoteOn, 69, 100);
    // The local node is the typed object and hides the fixture's member, which is the one that
    // takes events.
    this->node.handleVexaEvent (on);
    const auto second = node.holder.takeValues();
    ASSERT_EQ (second.size(), 3u);
    EXPECT_NE (first, second) << "a note-on draws again";

    for (const auto v : second)
        EXPECT_TRUE (v >= 0.0 && v <= 1.0) << v;
}

TEST_F (ControlNode, CloneCableFollowsThePitchAndIgnoresTheContainerInToggleMode)
{
    auto& node = create<Cable>();
    setMode ("Harmonics");
    set ("NumClones", 4);
    node.holder.sent.clear();
    vexa::VexaEvent on (vexa::VexaEvent::Type::NoteOn, 69, 100);
    this->node.handleVexaEvent (on);
    // Note 69 is 440 Hz, and 440 / 20000 = 0.022; clone n gets n + 1 times that.
    EXPECT_THAT (node.holder.takeValues(), ElementsAreArray (near ({ 0.022, 0.044, 0.066, 0.088 })));

    setMode ("Toggle");
    node.numClonesChanged (2);
    EXPECT_THAT (node.holder.sent, IsEmpty());
    set ("NumClones", 2);
    EXPECT_EQ (node.holder.takeClones().size(), 2u) << "its own parameter still counts";

    setMode ("Not a mode");
    node.numClonesChanged (5);
    EXPECT_THAT (node.holder.sent, IsEmpty()) << "nor in a mode that is not in the list";
}

TEST_F (ControlNode, ClonePackSendsEachCloneItsSlider)
{
    juce::ReferenceCountedObjectPtr<vexa::SliderPackData> pack = new vexa::SliderPackData();
    pack->setNumSliders (3);

    for (int i = 0; const auto value : { 1.0f, 0.5f, 0.25f })
        pack->setValue (i++, value);

    auto& node = create<control::clone_pack<RecordingClones>>();
    set ("NumClones", 3);
    // Attaching the pack sends the sliders. Until then the three clones have been sent nothing, so
    // the log holds one pass.
    this->node.setExternalData (plyx::ExternalData (pack.get()), 0);
    EXPECT_THAT (node.holder.takeValues(), ElementsAreArray (near ({ 1.0, 0.5, 0.25 }))) << "the default Value 1 sends the sliders";

    set ("Value", 0.8);
    // Each slider is multiplied by Value: 0.5 * 0.8 = 0.4.
    EXPECT_THAT (node.holder.takeValues(), ElementsAreArray (near ({ 0.8, 0.4, 0.2 })));

    // A slider edit reaches its own clone alone, again times Value: 1.0 * 0.8. The synchronous
    // notification has the delivery in the log before the next line reads it.
    pack->setValue (2, 1.0f, juce::sendNotificationSync);
    ASSERT_EQ (node.holder.sent.size(), 1u);
    EXPECT_EQ (node.holder.sent[0].clone, 2);
    EXPECT_NEAR (node.holder.sent[0].value, 0.8, 1.0e-6);
    node.holder.sent.clear();

    set ("NumClones", 1);
    // Going down to 1 sends nothing. Going up to 6 adds clones 1 to 5, but the pack has 3 sliders,
    // so 3 to 5 have no value to get.
    set ("NumClones", 6);
    EXPECT_THAT (node.holder.takeClones(), ElementsAre (1, 2)) << "only the added clones that have a slider";

    {
        // The writer holds the pack until the end of this scope, so the Value write has to fall
        // inside it.
        const WriterElsewhere writer (*pack);
        set ("Value", 0.5);
    }

    EXPECT_THAT (node.holder.sent, IsEmpty()) << "nothing while another thread writes the pack";

    this->node.callDestructor();
    pack->setValue (0, 0.3f, juce::sendNotificationSync); // the listener has gone with the node
}
} // namespace
} // namespace nodalis
